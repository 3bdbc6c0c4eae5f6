#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QTimer;

namespace vesk {

// The splash window shown while the program starts: the 600 x 289 banner,
// borderless, above every other window without taking the focus. Its Timer1
// starts at creation; interval ms later (2500 unless a test asks for less) it
// closes the splash (which then deletes itself) and runs the callback given at
// construction, once. A missing banner leaves the window plain white.
class FrmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WidthPixels = 600;
    static constexpr int HeightPixels = 289;
    static constexpr int TimerInterval = 2500;

    explicit FrmSplash(std::function<void()> onTimer, QWidget *parent = nullptr, int interval = TimerInterval);

    // The end of the splash: close, then the callback; later ticks do nothing.
    void Timer1_Timer();

    QTimer *Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onTimer;
    QImage m_banner;
    bool m_ended = false;
};

} // namespace vesk
