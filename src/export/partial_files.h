#pragma once

#include <cstddef>

#include <signal.h>

namespace vesk {

// The temporary files that writers are filling, so that an interrupted run removes
// them instead of leaving partial output beside the user's files. A writer registers
// its file once created and forgets it once renamed or removed; the registry is a
// fixed table that a signal handler may read. A name that does not fit (more than
// PartialFilePathLimit bytes, or every slot taken) is not registered, and the file
// then simply loses this protection.
inline constexpr std::size_t PartialFilePathLimit = 4096;

// Returns the slot to pass to forgetPartialFile, or -1 when the name was not taken.
int registerPartialFile(const char *path);
// A folder of files being made (and of folders of files, one level down): all of
// it goes on an interrupt. Forgotten with forgetPartialFile.
int registerPartialFolder(const char *path);
void forgetPartialFile(int slot);

// Installs handlers for SIGINT, SIGTERM and SIGHUP (each one that is not ignored,
// so nohup keeps working) that remove every registered file and end the process
// with status 128 + the signal's number (130 for Ctrl+C), as a shell reports it.
void removePartialFilesOnInterrupt();

// The interrupts that remove the registered files.
inline constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Blocks those signals on the calling thread while it lives, so that a file is
// never created without being registered, nor registered without being created.
class InterruptsHeld
{
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld &) = delete;
    InterruptsHeld &operator=(const InterruptsHeld &) = delete;

private:
    sigset_t m_previous; // the caller's signal mask
};

} // namespace vesk
