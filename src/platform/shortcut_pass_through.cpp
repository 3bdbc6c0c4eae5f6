/*
 * Watches for ShortcutOverride, the event by which Qt asks the focused widget whether it wants a
 * key before trying it as a shortcut. For a listed sequence the filter stops that question, and
 * the key press itself is left alone.
 */
#include "platform/shortcut_pass_through.h"

#include <QKeyEvent>

namespace vesk {

ShortcutPassThrough::ShortcutPassThrough(QList<QKeySequence> sequences, QObject *parent)
    : QObject(parent)
    , m_sequences(std::move(sequences))
{
}

void ShortcutPassThrough::installOn(QObject *box)
{
    box->installEventFilter(this);
}

bool ShortcutPassThrough::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // One key press makes a sequence of one chord, so a listed sequence of several chords
        // finds no exact match.
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence &sequence : m_sequences) {
            // Not delivered and so not accepted: the shortcut goes ahead.
            if (sequence.matches(pressed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
