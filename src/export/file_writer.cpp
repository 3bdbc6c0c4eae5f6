#include "file_writer.h"

#include "partial_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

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

std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".scores.txt.vesk-partial-PID-N.tmp" beside scores.txt: hidden, and telling
// whoever finds one after a crash what it is and what it was for. The process
// and a counter keep two writers in one folder apart; a long target name is cut
// (at a character boundary) so the whole stays within a file name's limit.
std::string temporaryNameFor(const std::string &target)
{
    static std::atomic<unsigned> counter{0};
    constexpr std::size_t KeptBytes = 160;
    std::string base = fileNameOf(target);
    if (base.size() > KeptBytes) {
        std::size_t cut = KeptBytes;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    std::string folder = folderOf(target);
    if (folder.back() != '/')
        folder += '/';
    return folder + '.' + base + ".vesk-partial-" + std::to_string(::getpid()) + '-' + std::to_string(counter++)
           + ".tmp";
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

std::string followLinks(const std::string &path)
{
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target = resolved;
        std::free(resolved);
        return target;
    }
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {
        };
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string linked(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), linked.data(), linked.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= linked.size())
            return current;
        linked.resize(static_cast<std::size_t>(length));
        if (linked.front() == '/') {
            current = linked;
        } else {
            std::string beside = folderOf(current);
            beside += '/';
            beside += linked;
            current = std::move(beside);
        }
    }
    return current;
}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed)
        abandon();
}

Result<> ReplacingFile::open(const std::string &path)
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
    m_target = followLinks(path);

    struct stat existing {
    };
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR);

    if (exists && !S_ISREG(existing.st_mode)) {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0)
            return fail(errno);
        return {};
    }
    // The folder may be writable while the file is not: a file the user made
    // read-only is not replaced behind their back.
    if (exists && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno);

    {
        const InterruptsHeld held;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = temporaryNameFor(m_target);
            m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (m_fd >= 0) {
                m_temporary = std::move(name);
                m_slot = registerPartialFile(m_temporary.c_str());
                break;
            }
            if (errno != EEXIST)
                return fail(errno);
        }
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (exists) {
        // The owner first (only root can give a file away; others keep their
        // own), then the mode, which a change of owner may have cleared.
        [[maybe_unused]] const int owned = ::fchown(m_fd, existing.st_uid, existing.st_gid);
        if (::fchmod(m_fd, existing.st_mode & 07777) != 0)
            return fail(errno);
    }
    return {};
}

Result<> ReplacingFile::append(std::string_view content)
{
    if (!m_error.empty())
        return failed();
    if (m_fd < 0)
        return fail(EBADF);
    if (m_buffer.size() + content.size() < BlockSize) {
        m_buffer.append(content);
        return {};
    }
    if (Result<> flushed = flush(); !flushed)
        return flushed;
    if (content.size() >= BlockSize) {
        int error = 0;
        if (!writeAll(m_fd, content.data(), content.size(), error))
            return fail(error);
        return {};
    }
    m_buffer.assign(content);
    return {};
}

Result<> ReplacingFile::flush()
{
    int error = 0;
    if (!writeAll(m_fd, m_buffer.data(), m_buffer.size(), error))
        return fail(error);
    m_buffer.clear();
    return {};
}

Result<> ReplacingFile::commit()
{
    if (!m_error.empty())
        return failed();
    if (m_fd < 0)
        return fail(EBADF);
    if (Result<> flushed = flush(); !flushed)
        return flushed;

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
    forgetPartialFile(m_slot);
    m_slot = -1;
    m_temporary.clear();
    m_committed = true;
    return {};
}

Result<> ReplacingFile::fail(int error)
{
    if (m_error.empty())
        m_error = reasonOf(error);
    abandon();
    return failed();
}

void ReplacingFile::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        forgetPartialFile(m_slot);
        m_slot = -1;
        m_temporary.clear();
    }
    m_buffer.clear();
}

Result<> writeFileReplacing(const std::string &path, std::string_view content)
{
    ReplacingFile file;
    if (Result<> opened = file.open(path); !opened)
        return opened;
    if (Result<> appended = file.append(content); !appended)
        return appended;
    return file.commit();
}

} // namespace vesk
