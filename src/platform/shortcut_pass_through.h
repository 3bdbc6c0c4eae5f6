#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

namespace vesk {

// Lets a window's own shortcuts through the text boxes it is installed on. A
// text box claims keys such as Ctrl+Z for its own editing before the window's
// shortcuts see them; for the sequences given here it is not asked, so the
// window's command runs wherever the focus is. Every other key reaches the
// box as before. Owned by its parent; install with installOn().
class ShortcutPassThrough : public QObject
{
    Q_OBJECT

public:
    ShortcutPassThrough(QList<QKeySequence> sequences, QObject *parent);

    void installOn(QObject *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QKeySequence> m_sequences;
};

} // namespace vesk
