#pragma once

#include <QColor>

namespace vesk::colours {

// The colours the windows draw and paint with, as red, green and blue 0..255.
inline const QColor Black(0, 0, 0);
inline const QColor White(255, 255, 255);
inline const QColor Red(255, 0, 0);
inline const QColor Blue(0, 0, 255); // junction marks and the guidance panel's headings
// The light grey of the buttons, the check box and the result windows' client area.
inline const QColor LightGrey(224, 224, 224);
// The usual 3D-light grey of desktop windows, for the main window's own background.
inline const QColor ThreeDLight(227, 227, 227);

} // namespace vesk::colours
