#include "staged_files.h"

#include "export/file_writer.h"
#include "export/partial_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "name.shp.xml" belongs to "name" with the extension "shp.xml".
bool companionOf(const std::string &file, const std::string &stem, const std::vector<std::string> &extensions,
                 bool &matched)
{
    matched = false;
    if (file.size() <= stem.size() + 1 || file.compare(0, stem.size(), stem) != 0 || file[stem.size()] != '.')
        return false;
    const std::string extension = lower(file.substr(stem.size() + 1));
    matched = std::ranges::find(extensions, extension) != extensions.end();
    return matched;
}

} // namespace

StagedFiles::~StagedFiles()
{
    removeFolder();
}

void StagedFiles::removeFolder()
{
    if (m_staging.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_staging, ignored);
    forgetPartialFile(std::exchange(m_interruptSlot, -1));
    m_staging.clear();
}

namespace {

// A file the user made read-only (no write bit for anyone, or none for them)
// is not replaced behind their back, even by one who may write the folder.
Result<> mayReplace(const std::string &path, const struct stat &info)
{
    if ((info.st_mode & 0222) == 0)
        return Result<>::failure(path + " is read-only");
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Result<>::failure(path + ": " + std::strerror(errno));
    return {};
}

} // namespace

namespace {

// Takes away the staging folders in folder that runs no longer alive left behind
// (killed before they could clean up).
void sweepStaleStagings(const std::string &folder)
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".vesk-"))
            continue;
        long long pid = 0;
        const char *first = name.data() + 6, *last = name.data() + name.size();
        const auto [end, failed] = std::from_chars(first, last, pid);
        if (failed != std::errc() || end == last || *end != '-' || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace

Result<> StagedFiles::open(const std::string &target)
{
    removeFolder();
    m_committed = false;
    if (target.empty())
        return Result<>::failure(std::strerror(ENOENT));
    if (target.back() == '/')
        return Result<>::failure(std::strerror(EISDIR));

    // A link is followed, also one whose file does not exist yet: the file it
    // names is written, and the link stays.
    const std::string resolved = followLinks(target);
    struct stat existing {
    };
    if (::stat(resolved.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return Result<>::failure(std::strerror(EISDIR));
        if (!S_ISREG(existing.st_mode))
            return Result<>::failure("not a regular file");
        if (const Result<> writable = mayReplace(resolved, existing); !writable)
            return writable;
    }

    const std::size_t slash = resolved.rfind('/');
    m_folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : resolved.substr(0, slash));
    const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    m_stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // A writer adds to the name for its side files ("-journal", ".aux.xml"): a name
    // at the file system's limit would fail inside GDAL with a puzzling message.
    if (name.size() + 16 > static_cast<std::size_t>(NAME_MAX))
        return Result<>::failure(std::strerror(ENAMETOOLONG));

    sweepStaleStagings(m_folder);
    // The owner's process number in the name lets a later run tell a staging
    // folder left by a killed run from one in use.
    std::string pattern = m_folder + "/.vesk-" + std::to_string(::getpid()) + "-XXXXXX";
    {
        // An interrupt takes the folder away, once it is made and known.
        const InterruptsHeld held;
        if (::mkdtemp(pattern.data()) == nullptr)
            return Result<>::failure(std::strerror(errno));
        m_interruptSlot = registerPartialFolder(pattern.c_str());
    }
    m_staging = pattern;
    m_name = name;
    m_staged = m_staging + '/' + name;
    return {};
}

Result<> StagedFiles::commit(const std::vector<std::string> &companions)
{
    if (m_staging.empty())
        return Result<>::failure(std::strerror(ENOENT));
    std::error_code error;

    // The new files, and the old target files they replace or leave stale.
    std::vector<std::string> made;
    for (const auto &entry : fs::directory_iterator(m_staging, error))
        made.push_back(entry.path().filename().string());
    if (error)
        return Result<>::failure(error.message());
    if (made.empty())
        return Result<>::failure("the writer made no file");
    // On disk before the names change, so a crash leaves the old files or the new ones.
    for (const std::string &file : made) {
        const int fd = ::open((m_staging + '/' + file).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Result<>::failure(std::strerror(errno));
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
        const int reason = errno;
        ::close(fd);
        if (!synced)
            return Result<>::failure(std::strerror(reason));
    }
    std::vector<std::string> old;
    for (const auto &entry : fs::directory_iterator(m_folder, error)) {
        const std::string file = entry.path().filename().string();
        bool matched = false;
        const bool replaced = std::ranges::find(made, file) != made.end();
        if (replaced || companionOf(file, m_stem, companions, matched))
            old.push_back(file);
    }
    if (error)
        return Result<>::failure(error.message());
    // A set is replaced whole or not at all: one read-only member keeps it all.
    for (const std::string &file : old) {
        struct stat info {
        };
        if (::stat((m_folder + '/' + file).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            if (const Result<> writable = mayReplace(m_folder + '/' + file, info); !writable)
                return writable;
    }
    // The new files keep the owner and permission bits of those they replace;
    // a member new to the set takes those of the file named.
    struct stat named {
    };
    const bool hadNamed = ::stat((m_folder + '/' + m_name).c_str(), &named) == 0;
    for (const std::string &file : made) {
        struct stat before {
        };
        const bool replaces = ::stat((m_folder + '/' + file).c_str(), &before) == 0;
        if (!replaces && !hadNamed)
            continue;
        const struct stat &like = replaces ? before : named;
        const std::string staged = m_staging + '/' + file;
        // The owner first (only root can give a file away), then the mode,
        // which a change of owner may have cleared.
        [[maybe_unused]] const int owned = ::chown(staged.c_str(), like.st_uid, like.st_gid);
        if (::chmod(staged.c_str(), like.st_mode & 07777) != 0)
            return Result<>::failure(std::strerror(errno));
    }

    const std::string keep = m_staging + "/.old";
    if (!old.empty() && ::mkdir(keep.c_str(), 0700) != 0)
        return Result<>::failure(std::strerror(errno));

    // From the first rename to the last, an interrupt waits: a set half moved
    // would be neither the old files nor the new.
    const InterruptsHeld held;
    std::vector<std::string> keptAway;
    std::vector<std::string> placed;
    auto undo = [&](int reason) {
        for (const std::string &file : placed)
            ::rename((m_folder + '/' + file).c_str(), (m_staging + '/' + file).c_str());
        for (const std::string &file : keptAway)
            ::rename((keep + '/' + file).c_str(), (m_folder + '/' + file).c_str());
        return Result<>::failure(std::string(std::strerror(reason)));
    };
    for (const std::string &file : old) {
        if (::rename((m_folder + '/' + file).c_str(), (keep + '/' + file).c_str()) != 0)
            return undo(errno);
        keptAway.push_back(file);
    }
    for (const std::string &file : made) {
        if (::rename((m_staging + '/' + file).c_str(), (m_folder + '/' + file).c_str()) != 0)
            return undo(errno);
        placed.push_back(file);
    }
    m_committed = true;
    removeFolder();
    return {};
}

} // namespace vesk
