// The menu commands on files, pictures and the auxiliary windows.

#include "windows/form1.h"

namespace vesk {

void Form1::mnuQuit_Click()
{
    close();
}

// NOT YET BUILT: the file, picture and window commands of the menu. Until
// they arrive the items are present and do nothing.
void Form1::mnuOpen_Click() {}
void Form1::mnuOpenLines_Click() {}
void Form1::mnuMap_Click() {}
void Form1::mnuAxial_Click() {}
void Form1::mnuJunctions_Click() {}
void Form1::mnuData_Click() {}
void Form1::mnuUndo_Click() {}
void Form1::mnuCopy_Click() {}
void Form1::mnuPaste_Click() {}
void Form1::mnuClear_Click() {}
void Form1::mnuComing_Click() {}
void Form1::mnuProgram_Click() {}

} // namespace vesk
