#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vesk {

// What a step that can fail gives back: its value, or a message that says what went
// wrong and where (the file, the line, the reason), never both. The core's messages
// are std::string; the platform layer's are QString, in the same type. A result must
// be looked at: ignoring one is a compile warning.
//
//   Result<std::vector<PreciseLine>> read = readLinesFile(path);
//   if (!read.ok())
//       return report(read.error());
//   use(*read);
template <class T = void, class Message = std::string> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    static Result failure(Message message) { return Result(std::move(message), 0); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Empty when the step succeeded.
    const Message &error() const { return m_error; }

    // Only when ok().
    T &value() & { return *m_value; }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    T &operator*() & { return *m_value; }
    const T &operator*() const & { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }

private:
    Result(Message message, int)
        : m_error(std::move(message))
    {
    }

    std::optional<T> m_value;
    Message m_error;
};

// A step that gives nothing but success or its message.
template <class Message> class [[nodiscard]] Result<void, Message>
{
public:
    Result() = default;
    static Result failure(Message message) { return Result(std::move(message), 0); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Message &error() const { return m_error; }

private:
    Result(Message message, int)
        : m_error(std::move(message))
        , m_failed(true)
    {
    }

    Message m_error;
    bool m_failed = false;
};

} // namespace vesk
