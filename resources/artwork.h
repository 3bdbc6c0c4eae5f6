#pragma once

#include <QString>

namespace vesk {

// Resource paths of the built-in pictures (compiled in by vesk_resources).
namespace artwork {
inline const QString BaseMap = QStringLiteral(":/vesk/basemap.png"); // 593 x 593
inline const QString Logo = QStringLiteral(":/vesk/logo.png"); // square
inline const QString Splash = QStringLiteral(":/vesk/splash.jpg"); // 600 x 289
inline const QString About = QStringLiteral(":/vesk/about.jpg"); // 459 x 221
inline const QString HelpIcon = QStringLiteral(":/vesk/help.png"); // 76 x 76
} // namespace artwork

} // namespace vesk
