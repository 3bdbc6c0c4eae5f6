/*
 * Checks that a file is either replaced whole or left as it was. The tests write through
 * writeFileReplacing in one call, or through a ReplacingFile that is opened, appended to and
 * committed, then compare the target's bytes and the listing of the folder, where a leftover
 * partial file would show. An empty error text means success; a failure is expected to give the
 * system's own wording. Work that gives up privileges or ends by a signal runs in a forked child,
 * so the test process itself stays as it was.
 */
#include "export/file_writer.h"

#include "export/partial_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder of its own, removed afterwards. The tests run as
// root here, so permission bits stop nothing: failures are made with paths that no
// one can write (a folder that is missing, a "folder" that is a file, a target that is
// a folder), a file size limit, and /dev/full.
class FileWriter : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::path(testing::TempDir())
                   / ("vesk-writer-" + std::to_string(::getpid()) + '-'
                      + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string contentOf(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Everything in the folder, so a stray temporary file shows up.
    std::vector<std::string> entries() const
    {
        // The names are relative to the test's folder and include subfolders and hidden files.
        // They are sorted because a folder is listed in no fixed order, and the tests compare with
        // fixed lists.
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(m_folder))
            names.push_back(entry.path().lexically_relative(m_folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

TEST_F(FileWriter, CreatesAndReplacesWholeFiles)
{
    const fs::path path = m_folder / "scores.txt";
    EXPECT_EQ(writeFileReplacing(path.string(), "1,1\r\n2,1\r\n").error(), "");
    EXPECT_EQ(contentOf(path), "1,1\r\n2,1\r\n");

    EXPECT_EQ(writeFileReplacing(path.string(), "1,0.5\r\n").error(), "");
    EXPECT_EQ(contentOf(path), "1,0.5\r\n");

    // Empty content is a valid write: it must leave a file of no bytes, neither the old content
    // nor a missing file.
    EXPECT_EQ(writeFileReplacing(path.string(), "").error(), "");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(entries(), std::vector<std::string>{"scores.txt"});
}

TEST_F(FileWriter, AwkwardNamesWork)
{
    const fs::path folder = m_folder / "maps é ß 中";
    fs::create_directories(folder);
    const char *const names[] = {"Straße é 中.txt", "-scores.txt", "two  blanks .txt", "no extension"};
    for (const char *name : names) {
        const fs::path path = folder / name;
        // Each file holds its own name, so content that landed under another name would be
        // noticed.
        EXPECT_EQ(writeFileReplacing(path.string(), name).error(), "") << name;
        EXPECT_EQ(contentOf(path), name);
    }
    // A bare name lands in the current folder.
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process and must be put back for later tests. The
    // check in between is an EXPECT, which goes on after a failure and so still reaches that line.
    fs::current_path(folder);
    EXPECT_EQ(writeFileReplacing("bare.txt", "x").error(), "");
    fs::current_path(before);
    EXPECT_EQ(contentOf(folder / "bare.txt"), "x");
}

TEST_F(FileWriter, UnwritablePathsChangeNothing)
{
    const fs::path regular = m_folder / "a-file.txt";
    std::ofstream(regular) << "keep";
    const fs::path folderTarget = m_folder / "a-folder";
    fs::create_directories(folderTarget);

    // Each reason is the system's text for the error. "new/" does not exist, yet the trailing
    // slash makes it a folder's name, so it must not end up as a file called "new".
    const struct {
        const char *name;
        std::string path;
        const char *reason;
    } cases[] = {
        {"missing folder", (m_folder / "missing" / "out.txt").string(), "No such file or directory"},
        {"parent is a file", (regular / "out.txt").string(), "Not a directory"},
        {"target is a folder", folderTarget.string(), "Is a directory"},
        {"name ends in a slash", (m_folder / "new").string() + "/", "Is a directory"},
        {"empty name", "", "No such file or directory"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(writeFileReplacing(c.path, "data").error(), c.reason) << c.name;
    }
    EXPECT_EQ(contentOf(regular), "keep");
    EXPECT_TRUE(fs::is_empty(folderTarget));
    // Neither "missing" nor "new" appears: the writer creates no folders on the way to a target.
    EXPECT_EQ(entries(), (std::vector<std::string>{"a-file.txt", "a-folder"}));
}

TEST_F(FileWriter, GoodFileSurvivesAFailedWrite)
{
    const fs::path path = m_folder / "lines.txt";
    std::ofstream(path) << "1,0,0,1,1\r\n";

    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit previous {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without privileges.
    struct rlimit small = previous;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 3 << 20 is 3145728 bytes against a limit of 4096. The error is kept and checked only after
    // the limit is lifted, because the limit holds for every regular file this process writes.
    const std::string error = writeFileReplacing(path.string(), std::string(3 << 20, 'x')).error();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(contentOf(path), "1,0,0,1,1\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"lines.txt"});
}

TEST_F(FileWriter, UncommittedFileLeavesTheTargetAlone)
{
    const fs::path path = m_folder / "incidence.txt";
    std::ofstream(path) << "old";
    {
        // The inner block ends the object's life without a commit. Its destructor must then remove
        // the partial file, which the listing after the block confirms.
        ReplacingFile file;
        ASSERT_EQ(file.open(path.string()).error(), "");
        ASSERT_EQ(file.append(std::string(5 << 20, '1')).error(), ""); // past one block: on disk
        EXPECT_EQ(contentOf(path), "old");
    }
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"incidence.txt"});

    ReplacingFile file;
    ASSERT_EQ(file.open(path.string()).error(), "");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(file.append("piece\r\n").error(), "");
    // Only the commit puts the new content in the target: three pieces of 7 bytes, in the order
    // they were appended.
    ASSERT_EQ(file.commit().error(), "");
    EXPECT_EQ(contentOf(path), "piece\r\npiece\r\npiece\r\n");
}

TEST_F(FileWriter, KeepsPermissionsAndFollowsLinks)
{
    const fs::path real = m_folder / "real.txt";
    std::ofstream(real) << "old";
    ::chmod(real.c_str(), 0640);
    const fs::path link = m_folder / "link.txt";
    // The link holds a bare file name, which counts from the link's own folder and not from the
    // current one.
    fs::create_symlink(real.filename(), link);

    EXPECT_EQ(writeFileReplacing(link.string(), "new").error(), "");
    // Renaming over the link itself would have turned it into a regular file and left real.txt
    // old.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(real), "new");
    struct stat info {
    };
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask removes the file type from st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Runs body in a child process, as the unprivileged user "nobody" when the tests
// run as root (root may write any file, whatever its mode), and returns the text
// the body gave back; nullopt when privileges cannot be dropped here.
std::optional<std::string> asOrdinaryUser(const std::function<std::string()> &body)
{
    // The child has its own copy of memory, so its answer has to come back through a pipe.
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        // The order matters: groups first, then the group id, then the user id, since the right to
        // change the first two goes with root. Real, effective and saved ids are all set, so
        // nothing of root remains. The byte \1 marks an answer that did not come from body.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            answer = "\1cannot drop privileges";
        else
            answer = body();
        [[maybe_unused]] const ssize_t sent = ::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[256];
    // read returns 0 once no write end is open. The parent has closed its own copy above, without
    // which this loop would never end; the child's copy closes when it exits.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (child < 0 || answer.starts_with('\1'))
        return std::nullopt;
    return answer;
}

TEST_F(FileWriter, ReadOnlyFilesAreRefusedAndModesKept)
{
    ::chmod(m_folder.c_str(), 0777);
    // The folder is open to everyone, so the ordinary user could rename a new file over this one
    // whatever its mode. The refusal therefore has to come from the writer looking at the target's
    // own permissions.
    const fs::path readOnly = m_folder / "read-only.txt";
    std::ofstream(readOnly) << "keep";
    ::chmod(readOnly.c_str(), 0444);
    const fs::path shared = m_folder / "shared.txt";
    std::ofstream(shared) << "old";
    ::chmod(shared.c_str(), 0666);

    // Both writes happen in one child, their errors joined by '|'. "Permission denied|" thus means
    // that the first was refused and the second succeeded with an empty error.
    const std::optional<std::string> answers = asOrdinaryUser([&] {
        return writeFileReplacing(readOnly.string(), "new").error() + '|'
               + writeFileReplacing(shared.string(), "new").error();
    });
    if (!answers)
        GTEST_SKIP() << "privileges cannot be dropped here";
    EXPECT_EQ(*answers, "Permission denied|");
    EXPECT_EQ(contentOf(readOnly), "keep");
    EXPECT_EQ(contentOf(shared), "new");
    struct stat info {
    };
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u) << "not the writer's default mode";
    EXPECT_EQ(entries(), (std::vector<std::string>{"read-only.txt", "shared.txt"}));
}

TEST_F(FileWriter, LinksToFilesNotYetMadeAreFollowed)
{
    fs::create_directories(m_folder / "results");
    const fs::path dangling = m_folder / "latest.txt";
    // The target does not exist yet, and its relative path counts from the link's folder. The
    // writer has to find the final name by itself and create the file there.
    fs::create_symlink("results/scores.txt", dangling);
    const fs::path chain = m_folder / "chain.txt";
    // Two steps: chain.txt leads to latest-junctions.txt, which leads to results/junctions.txt.
    // Stopping after the first would replace the second link.
    fs::create_symlink("latest-junctions.txt", chain);
    fs::create_symlink("results/junctions.txt", m_folder / "latest-junctions.txt");
    // Here the folder behind the link is missing as well, so the write fails and the link stays.
    const fs::path nowhere = m_folder / "nowhere.txt";
    fs::create_symlink("missing/scores.txt", nowhere);

    EXPECT_EQ(writeFileReplacing(dangling.string(), "1,1\r\n").error(), "");
    EXPECT_EQ(writeFileReplacing(chain.string(), "1,1,2,0,0\r\n").error(), "");
    EXPECT_EQ(writeFileReplacing(nowhere.string(), "x").error(), "No such file or directory");

    for (const fs::path &link : {dangling, chain, nowhere})
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(contentOf(m_folder / "results" / "scores.txt"), "1,1\r\n");
    EXPECT_EQ(contentOf(m_folder / "results" / "junctions.txt"), "1,1,2,0,0\r\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"chain.txt", "latest-junctions.txt", "latest.txt", "nowhere.txt",
                                                   "results", "results/junctions.txt", "results/scores.txt"}));
}

// The partial file says what it is, and an interrupt removes it: the process ends
// with 128 + the signal's number and the target is as it was.
TEST_F(FileWriter, InterruptsRemoveThePartialFile)
{
    const fs::path target = m_folder / "incidence.txt";
    std::ofstream(target) << "old";
    {
        ReplacingFile file;
        ASSERT_EQ(file.open(target.string()).error(), "");
        // While the file is open the folder holds the target and the partial file. The leading dot
        // sorts before letters, so the partial file is names[0].
        const std::vector<std::string> names = entries();
        ASSERT_EQ(names.size(), 2u);
        const std::string prefix = ".incidence.txt.vesk-partial-" + std::to_string(::getpid()) + '-';
        EXPECT_TRUE(names[0].starts_with(prefix) && names[0].ends_with(".tmp")) << names[0];
    }

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        if (child == 0) {
            // A test run in the background may have inherited the signal as ignored; each child
            // starts from the default instead.
            std::signal(signal, SIG_DFL);
            removePartialFilesOnInterrupt();
            // The signal ends the process before this object is destroyed, so its destructor
            // cannot be what removes the partial file. Exit status 1 means that the file could not
            // be prepared, 2 that the process outlived the signal.
            ReplacingFile file;
            if (!file.open(target.string()).ok() || !file.append(std::string(3 << 20, '1')).ok())
                ::_exit(1);
            ::raise(signal);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child has to exit with a status of its own, not be killed by the signal: 130 for
        // SIGINT, 143 for SIGTERM and 129 for SIGHUP.
        ASSERT_TRUE(WIFEXITED(status)) << strsignal(signal);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << strsignal(signal);
        EXPECT_EQ(contentOf(target), "old") << strsignal(signal);
        EXPECT_EQ(entries(), std::vector<std::string>{"incidence.txt"}) << strsignal(signal);
    }
}

// A device is written in place: renaming over it would replace the device node.
TEST_F(FileWriter, DevicesAreWrittenInPlace)
{
    struct stat info {
    };
    // Both must be character devices before anything is written: a missing or regular file of that
    // name would make the test create or replace it.
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode) || ::stat("/dev/null", &info) != 0
        || !S_ISCHR(info.st_mode))
        GTEST_SKIP() << "no /dev/full or /dev/null device here";

    // /dev/full refuses every write for lack of space, so an error from the device must reach the
    // caller; /dev/null accepts everything.
    EXPECT_EQ(writeFileReplacing("/dev/full", "1,1\r\n").error(), "No space left on device");
    EXPECT_EQ(writeFileReplacing("/dev/null", "1,1\r\n").error(), "");
    // A second look at both nodes shows that they are still devices, after the failed write as
    // well as the successful one.
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

} // namespace
} // namespace vesk
