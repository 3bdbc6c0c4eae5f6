/*
 * Registers replacement families with Qt's font matching, then sets an application font whose own
 * family name is one of those replaced.
 */
#include "platform/font_substitutes.h"

#include <QApplication>
#include <QFont>

namespace vesk {

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Century Gothic"), QStringLiteral("URW Gothic"));
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
}

} // namespace vesk
