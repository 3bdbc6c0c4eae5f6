#include "partial_files.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace vesk {
namespace {

enum SlotState : int { Free, Filling, InUse };

struct Slot {
    std::atomic<int> state{Free};
    char path[PartialFilePathLimit];
};

constexpr std::size_t SlotCount = 64;
std::array<Slot, SlotCount> slots;

constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

extern "C" void removeAndEnd(int signal)
{
    for (Slot &slot : slots) {
        if (slot.state.load() == InUse)
            ::unlink(slot.path);
    }
    ::_exit(128 + signal);
}

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : Interrupts)
        sigaddset(&set, signal);
    return set;
}

} // namespace

int registerPartialFile(const char *path)
{
    const std::size_t length = std::strlen(path);
    if (length >= PartialFilePathLimit)
        return -1;
    for (std::size_t i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(InUse);
        return static_cast<int>(i);
    }
    return -1;
}

void forgetPartialFile(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < SlotCount)
        slots[static_cast<std::size_t>(slot)].state.store(Free);
}

void removePartialFilesOnInterrupt()
{
    for (int signal : Interrupts) {
        struct sigaction current {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {
        };
        action.sa_handler = removeAndEnd;
        sigfillset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

InterruptsHeld::InterruptsHeld()
{
    const sigset_t set = interruptSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

InterruptsHeld::~InterruptsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace vesk
