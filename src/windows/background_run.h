#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QAbstractButton;
class QEventLoop;

namespace vesk {

class DepthProgress;

// A long computation of a window run on a thread of its own while the window
// waits for it. The handler that starts it returns only when it has ended, as
// when the computation held the window's thread, but meanwhile the windows
// paint, the progress moves, and the one thing the user can do is stop it: the
// Cancel button, or Escape. Every other input of the program (mouse, keys,
// shortcuts, menus, the close buttons of the other windows) is swallowed for the
// run, so no command can start, nor change what the computation reads; nothing
// is queued for later. The window of the Cancel button may close (stopAndWait).
class BackgroundRun : public QObject
{
    Q_OBJECT

public:
    // The work's progress report: done out of total; it answers Stop once the run
    // is cancelled.
    using Work = std::function<void(const DepthProgress &report)>;
    // Shows a report on the window's thread.
    using Show = std::function<void(std::size_t done, std::size_t total)>;

    // cancel is shown for each run and stops it when clicked; it must outlive
    // this object's runs.
    explicit BackgroundRun(QAbstractButton *cancel, QObject *parent = nullptr);
    // Stops a run still going and waits for its thread.
    ~BackgroundRun() override;

    // Runs work on another thread and returns when it has returned. Reports
    // reach show on this thread (only the latest when they come faster than the
    // window takes them; the last one always). True when the run went to its
    // end uncancelled; false when it was cancelled, also after the work had
    // finished, so the caller then drops whatever the work made. An exception
    // from work, or from show, stops the run and is thrown here once the
    // thread has ended.
    bool run(const Work &work, const Show &show);

    // As run, for work that may not come back when asked to stop (a library's
    // reading of a hostile file): once cancelled, or the program quits, it is
    // given up if it has not returned within a second, and run returns false at
    // once. Work given up goes on alone to its end, if any, touching nothing of
    // this object's: it must own everything it uses, its result included.
    bool runAbandonable(const Work &work, const Show &show);

    bool running() const { return m_running; }
    // Stops the run: its reports answer Stop from now on. No effect outside a run.
    void cancel();
    // Cancels the run, if any, and waits for its work to return (the window is
    // closing); run() then returns false.
    void stopAndWait();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the worker shares with this object: once the work is given up, it
    // no longer reaches this object.
    struct Worker {
        std::mutex mutex;
        bool abandoned = false;
    };

    bool start(const Work &work, const Show &show, bool abandonable);
    // On the window's thread: shows the latest report; an exception stops the run.
    void showLatest();
    void workEnded();
    void fail(std::exception_ptr failure);

    QPointer<QAbstractButton> m_cancel;
    std::thread m_thread;
    QEventLoop *m_loop = nullptr;
    Show m_show;
    bool m_running = false;
    bool m_abandonable = false;
    std::shared_ptr<Worker> m_worker;
    std::exception_ptr m_failure; // the first exception of either thread
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_showPosted{false};
    std::atomic<bool> m_workDone{false};
    std::mutex m_mutex; // guards the latest report and m_failure
    std::size_t m_done = 0;
    std::size_t m_total = 0;
    bool m_reported = false;
};

} // namespace vesk
