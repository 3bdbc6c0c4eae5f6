#pragma once

// A disk that refuses bytes, for tests of failed writes: while a
// TinyFileSizeLimit lives, no file of the process may grow beyond 8 bytes, so
// every real write fails part way as on a full disk. Root ignores permission
// bits, but not this limit. The signal such a write raises is ignored for the
// time, so the write only fails.

#include <csignal>

#include <sys/resource.h>

namespace vesk::test {

class TinyFileSizeLimit
{
public:
    TinyFileSizeLimit()
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit tiny = m_old;
        tiny.rlim_cur = 8;
        m_set = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~TinyFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    TinyFileSizeLimit(const TinyFileSizeLimit &) = delete;
    TinyFileSizeLimit &operator=(const TinyFileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

} // namespace vesk::test
