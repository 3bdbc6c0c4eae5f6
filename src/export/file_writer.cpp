#include "file_writer.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

constexpr std::size_t BlockSize = 1 << 20;

std::string reasonOf(int error)
{
    return std::strerror(error);
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A name no other writer uses: the process, a counter and a random part, so that
// two programs saving into one folder at once never meet.
std::string temporaryNameIn(const std::string &folder)
{
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string name = folder;
    if (name.back() != '/')
        name += '/';
    name += ".vesk-" + std::to_string(::getpid()) + '-' + std::to_string(counter++) + '-'
            + std::to_string(random() % 1000000) + ".tmp";
    return name;
}

bool writeAll(int fd, const char *data, std::size_t size, int &error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

ReplacingFile::~ReplacingFile()
{
    if (!m_committed)
        abandon();
}

std::string ReplacingFile::open(const std::string &path)
{
    abandon();
    m_committed = false;
    m_error.clear();
    m_buffer.clear();
    if (path.empty())
        return fail(ENOENT);
    if (path.back() == '/')
        return fail(EISDIR);

    // Replace the file a link points to, not the link.
    m_target = path;
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        m_target = resolved;
        std::free(resolved);
    }

    struct stat existing {};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR);

    if (exists && !S_ISREG(existing.st_mode)) {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0)
            return fail(errno);
        return {};
    }

    const std::string folder = folderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameIn(folder);
        m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd >= 0) {
            m_temporary = std::move(name);
            break;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0)
        return fail(errno);
    return {};
}

std::string ReplacingFile::append(std::string_view content)
{
    if (!m_error.empty())
        return m_error;
    if (m_fd < 0)
        return fail(EBADF);
    if (m_buffer.size() + content.size() < BlockSize) {
        m_buffer.append(content);
        return {};
    }
    if (std::string error = flush(); !error.empty())
        return error;
    if (content.size() >= BlockSize) {
        int error = 0;
        if (!writeAll(m_fd, content.data(), content.size(), error))
            return fail(error);
        return {};
    }
    m_buffer.assign(content);
    return {};
}

std::string ReplacingFile::flush()
{
    int error = 0;
    if (!writeAll(m_fd, m_buffer.data(), m_buffer.size(), error))
        return fail(error);
    m_buffer.clear();
    return {};
}

std::string ReplacingFile::commit()
{
    if (!m_error.empty())
        return m_error;
    if (m_fd < 0)
        return fail(EBADF);
    if (std::string error = flush(); !error.empty())
        return error;

    if (m_temporary.empty()) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return fail(errno);
        m_committed = true;
        return {};
    }
    // The data must be on the disk before the name points at it, or a crash could
    // leave an empty file where the old good one was.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    m_temporary.clear();
    m_committed = true;
    return {};
}

std::string ReplacingFile::fail(int error)
{
    if (m_error.empty())
        m_error = reasonOf(error);
    abandon();
    return m_error;
}

void ReplacingFile::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_buffer.clear();
}

std::string writeFileReplacing(const std::string &path, std::string_view content)
{
    ReplacingFile file;
    if (std::string error = file.open(path); !error.empty())
        return error;
    if (std::string error = file.append(content); !error.empty())
        return error;
    return file.commit();
}

} // namespace vesk
