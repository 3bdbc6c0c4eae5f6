/*
 * Keeps the signals of InterruptSignals blocked in the calling thread while the object lives;
 * destruction restores the saved mask.
 */
#include "partial_files.h"

#include <pthread.h>

namespace vesk {

InterruptsHeld::InterruptsHeld()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : InterruptSignals)
        sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

InterruptsHeld::~InterruptsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace vesk
