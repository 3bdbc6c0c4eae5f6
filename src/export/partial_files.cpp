/*
 * Keeps a fixed table of paths that a signal handler deletes before it ends the process.
 * Registration claims a free slot, copies the path in and only then marks the slot InUse; the
 * handler passes over slots in another state, such as one whose path is still being copied.
 * Forgetting a slot only sets its state back to Free. The table has no effect until the handlers
 * are installed.
 */
#include "partial_files.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vesk {
namespace {

enum SlotState : int { Free, Filling, InUse };

struct Slot {
    // Guards the two fields below, which are written only between the exchange to Filling and the
    // store of InUse.
    std::atomic<int> state{Free};
    bool folder = false;
    char path[PartialFilePathLimit];
};

constexpr std::size_t SlotCount = 64;
std::array<Slot, SlotCount> slots;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// Removes the folder `name` in `parent` and what it holds, `depth` levels of
// folders down, with calls a signal handler may make (no allocation). True
// when the folder is gone.
bool removeTree(int parent, const char *name, int depth)
{
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, so the contents of the
    // folder it points to are left alone.
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        // The kernel's records are read in place as dirent64, whose 64-bit fields need this
        // alignment.
        alignas(8) char entries[4096];
        // Entries go while the folder is listed: list it again until it is empty.
        for (bool removed = true; removed;) {
            // A pass that removes nothing ends the loop, so an entry that cannot be deleted does
            // not keep it running for ever.
            removed = false;
            ::lseek(folder, 0, SEEK_SET);
            long got = 0;
            while ((got = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
                for (long at = 0; at < got;) {
                    const auto *entry = reinterpret_cast<const struct dirent64 *>(entries + at);
                    at += entry->d_reclen;
                    const char *entryName = entry->d_name;
                    if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0)
                        continue;
                    // A folder is emptied and removed, depth allowing.
                    if (::unlinkat(folder, entryName, 0) == 0
                        || (errno == EISDIR && depth > 0 && removeTree(folder, entryName, depth - 1)))
                        removed = true;
                }
            }
        }
        ::close(folder);
    }
    // Fails while anything is left inside, so the result covers the contents as well.
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

extern "C" void removeAndEnd(int signal)
{
    for (Slot &slot : slots) {
        if (slot.state.load() != InUse)
            continue;
        // Depth 1 empties the folder's direct subfolders too; a folder nested deeper stays, and so
        // do the folders that hold it.
        if (slot.folder)
            removeTree(AT_FDCWD, slot.path, 1);
        else
            ::unlink(slot.path);
    }
    ::_exit(128 + signal);
}

int registerPartial(const char *path, bool folder)
{
    const std::size_t length = std::strlen(path);
    // The terminating zero needs a byte as well, so the longest path that fits has 4095 bytes.
    if (length >= PartialFilePathLimit)
        return -1;
    for (std::size_t i = 0; i < SlotCount; ++i) {
        // Set anew for each slot, because a failed exchange overwrites it with the state it found.
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].folder = folder;
        slots[i].state.store(InUse);
        return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int registerPartialFile(const char *path)
{
    return registerPartial(path, false);
}

int registerPartialFolder(const char *path)
{
    return registerPartial(path, true);
}

void forgetPartialFile(int slot)
{
    // The -1 of a failed registration is ignored here, so callers can pass it on unchecked.
    if (slot >= 0 && static_cast<std::size_t>(slot) < SlotCount)
        slots[static_cast<std::size_t>(slot)].state.store(Free);
}

void removePartialFilesOnInterrupt()
{
    for (int signal : InterruptSignals) {
        struct sigaction current {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {
        };
        action.sa_handler = removeAndEnd;
        // Blocks other signals on this thread while the handler runs, so a second Ctrl+C does not
        // start a nested removal there.
        sigfillset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace vesk
