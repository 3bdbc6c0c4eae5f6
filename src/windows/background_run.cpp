#include "windows/background_run.h"

#include "analysis/depth_progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace vesk {

namespace {

constexpr int AbandonAfterMs = 1000;

// What the user does with mouse, keys, pen or touch: none of it reaches a window
// during a run but the Cancel button and Escape.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool isKeyThatPressesAButton(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

BackgroundRun::BackgroundRun(QAbstractButton *cancel, QObject *parent)
    : QObject(parent)
    , m_cancel(cancel)
{
    if (m_cancel) {
        m_cancel->hide();
        connect(m_cancel, &QAbstractButton::clicked, this, &BackgroundRun::cancel);
    }
}

BackgroundRun::~BackgroundRun()
{
    stopAndWait();
}

bool BackgroundRun::run(const Work &work, const Show &show)
{
    return start(work, show, false);
}

bool BackgroundRun::runAbandonable(const Work &work, const Show &show)
{
    return start(work, show, true);
}

bool BackgroundRun::start(const Work &work, const Show &show, bool abandonable)
{
    // Input is swallowed during a run, so none can start inside another.
    if (m_running)
        return false;
    m_running = true;
    m_abandonable = abandonable;
    auto worker = std::make_shared<Worker>();
    m_worker = worker;
    m_show = show;
    m_failure = nullptr;
    m_stop = false;
    m_showPosted = false;
    m_workDone = false;
    m_reported = false;

    QEventLoop loop;
    m_loop = &loop;
    qApp->installEventFilter(this);
    if (m_cancel) {
        m_cancel->setEnabled(true);
        m_cancel->show();
    }

    const DepthProgress report = [this, worker](std::size_t done, std::size_t total) {
        const std::lock_guard reaching(worker->mutex);
        if (worker->abandoned)
            return ProgressAnswer::Stop;
        {
            const std::lock_guard lock(m_mutex);
            m_done = done;
            m_total = total;
            m_reported = true;
        }
        if (!m_showPosted.exchange(true))
            QMetaObject::invokeMethod(this, &BackgroundRun::showLatest, Qt::QueuedConnection);
        return m_stop ? ProgressAnswer::Stop : ProgressAnswer::GoOn;
    };
    const auto endRun = [this] {
        m_loop = nullptr;
        qApp->removeEventFilter(this);
        if (m_cancel)
            m_cancel->hide();
        m_show = nullptr;
        m_running = false;
    };
    try {
        // The thread keeps its own copy of the work, which work given up needs.
        m_thread = std::thread([this, work, report, worker] {
            std::exception_ptr failure;
            try {
                work(report);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard reaching(worker->mutex);
            if (worker->abandoned)
                return;
            if (failure)
                fail(failure);
            m_workDone = true;
            QMetaObject::invokeMethod(this, &BackgroundRun::workEnded, Qt::QueuedConnection);
        });
    } catch (...) {
        // No thread to be had: the window is given back as it was.
        endRun();
        throw;
    }

    loop.exec();
    m_loop = nullptr;
    // The loop also ends when the program quits: the work is stopped then.
    if (!m_workDone)
        m_stop = true;
    if (abandonable) {
        const std::lock_guard reaching(worker->mutex);
        if (!m_workDone) {
            worker->abandoned = true;
            m_thread.detach();
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    // The last report, which the loop may not have shown.
    showLatest();

    endRun();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    return !m_stop;
}

void BackgroundRun::cancel()
{
    if (!m_running)
        return;
    m_stop = true;
    if (m_cancel)
        m_cancel->setEnabled(false);
    if (m_abandonable) {
        // Work that does not come back within a second is given up.
        QTimer::singleShot(AbandonAfterMs, this, [this, worker = std::weak_ptr<Worker>(m_worker)] {
            if (m_running && m_loop && m_worker == worker.lock() && !m_workDone)
                m_loop->quit();
        });
    }
}

void BackgroundRun::stopAndWait()
{
    cancel();
    // Work that may be given up is not waited for: the run's loop ends now.
    if (m_running && m_abandonable) {
        if (m_loop)
            m_loop->quit();
        return;
    }
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundRun::showLatest()
{
    m_showPosted = false;
    if (!m_running || !m_show)
        return;
    std::size_t done = 0;
    std::size_t total = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_reported)
            return;
        done = m_done;
        total = m_total;
    }
    try {
        m_show(done, total);
    } catch (...) {
        fail(std::current_exception());
    }
}

void BackgroundRun::workEnded()
{
    if (m_loop)
        m_loop->quit();
}

void BackgroundRun::fail(std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::move(failure);
    }
    m_stop = true;
}

bool BackgroundRun::eventFilter(QObject *watched, QEvent *event)
{
    // A key that would fire a shortcut is claimed, so it arrives as a plain key
    // press, below.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Shortcut)
        return true;
    // The user may close the window the run belongs to (it stops the run
    // first), no other: a result window that asked for the run must outlive it.
    if (event->type() == QEvent::Close && event->spontaneous() && watched->isWidgetType()
        && !(m_cancel && watched == m_cancel->window())) {
        event->ignore();
        return true;
    }
    // A window hands its input on to one of its widgets: judged there.
    if (!isInput(event->type()) || !watched->isWidgetType())
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    const bool onCancel = m_cancel && (watched == m_cancel || m_cancel->isAncestorOf(static_cast<QWidget *>(watched)));
    if (onCancel && (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    if (onCancel && isKeyThatPressesAButton(event))
        return false;
    return true;
}

} // namespace vesk
