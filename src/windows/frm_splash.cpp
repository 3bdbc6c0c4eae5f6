/*
 * Shows the banner until a single-shot timer, started in the constructor, closes the window and
 * hands control to the caller's callback.
 */
#include "windows/frm_splash.h"

#include "resources/artwork.h"

#include <QPainter>
#include <QTimer>

namespace vesk {

FrmSplash::FrmSplash(std::function<void()> onTimer, QWidget *parent, int interval)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_onTimer(std::move(onTimer))
    , m_banner(artwork::Splash)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // paintEvent() fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(WidthPixels, HeightPixels);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(interval);
    connect(Timer1, &QTimer::timeout, this, &FrmSplash::Timer1_Timer);
    Timer1->start();
}

void FrmSplash::Timer1_Timer()
{
    if (m_ended)
        return;
    // Set before close() and the callback, so that a call arriving from inside either returns at
    // once.
    m_ended = true;
    Timer1->stop();
    // Deletion on close waits for the event loop, so m_onTimer can still be read below.
    close();
    if (m_onTimer)
        m_onTimer();
}

void FrmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_banner.isNull())
        painter.drawImage(rect(), m_banner);
}

} // namespace vesk
