// The two analyses and their colour maps.

#include "windows/form1.h"

namespace vesk {

// NOT YET BUILT: the axial and junction analyses and the colour maps arrive
// with the result windows. Until then these buttons do nothing.
void Form1::Command3_Click() {}
void Form1::Command4_Click() {}
void Form1::Command9_Click() {}
void Form1::Command11_Click() {}

} // namespace vesk
