#pragma once

namespace vesk {

// Maps the font families the windows name ("MS Sans Serif", "Arial",
// "Century Gothic") to the faces installed with the program, keeping every
// size, and makes "MS Sans Serif" 8 pt the application's default font. Call
// once after the QApplication exists; a missing face falls back quietly.
void installFontSubstitutes();

} // namespace vesk
