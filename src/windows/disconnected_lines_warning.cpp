/*
 * Words the warning about disconnected axial lines: one fixed sentence for a single line,
 * otherwise a count with the first numbers listed.
 */
#include "windows/disconnected_lines_warning.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {
constexpr std::size_t LinesNamed = 20;
} // namespace

QString disconnectedLinesWarning(std::span<const int> lines)
{
    // An empty list lands here too, so the plural text always has at least two lines.
    if (lines.size() <= 1) {
        return QStringLiteral("I think you have an axial line disconnected from the rest of the system, I will "
                              "proceed anyway");
    }
    QStringList named;
    for (std::size_t i = 0; i < std::min(lines.size(), LinesNamed); ++i)
        named << QString::number(lines[i]);
    QString list = named.join(QStringLiteral(", "));
    // With 23 lines the loop names 20 and this adds "and 3 more"; with exactly 20 nothing is
    // added.
    if (lines.size() > LinesNamed)
        list += QStringLiteral(" and %1 more").arg(lines.size() - LinesNamed);
    return QStringLiteral("I think you have %1 axial lines disconnected from the rest of the system (lines %2), I "
                          "will proceed anyway")
        .arg(lines.size())
        .arg(list);
}

} // namespace vesk
