#pragma once

#include <QString>

class QWidget;

namespace vesk {

class Dialogs;
class PictureBox;
class PictureStore;
struct CommonDialog;

// The picture commands of the map window and of both result windows: Save,
// Open, Copy, Paste and Clear. Each begins with its explanatory message when
// showMessage is true (the main window passes "Switch off Menu Messages?"
// unticked, the result windows always true), then acts on the window's own
// picture box, its own file dialog and, for Copy and Paste, the shared picture
// store. Cancel ends a command silently; a file that cannot be read or written
// shows one box naming the file and the reason and changes nothing. None of
// them touches the project state.
namespace picture_commands {

// Whose texts the Save message uses: the main window's names jpg, gif and bmp,
// the result windows' names jpeg.
enum class Window { Main, Result };

// The filter of the picture file dialogs: one entry, "Graphics (*.jpg, *.gif,
// *.bmp*)", listing JPEG (.jpg and .jpeg), GIF, BMP and PNG files.
QString pictureFilter();

// Writes the picture's persistent image (picture and drawings) to the chosen
// file; the content follows the name, and a name with no or another extension
// gets ".bmp" added. Returns the name written, or an empty string.
QString save(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, const PictureBox &picture, Window texts,
             bool showMessage);

// Result windows: loads a picture file as the picture's background picture,
// which replaces everything it showed and sizes the box to it. Returns true
// when a picture was loaded.
bool open(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, PictureBox &picture);

// The picture's drawings become part of its picture, which goes to the store.
void copy(QWidget *window, Dialogs &dialogs, PictureBox &picture, PictureStore &store, bool showMessage);

// The box takes the store's size and the stored picture is painted over it at
// (0, 0), without clearing what it showed.
void paste(QWidget *window, Dialogs &dialogs, PictureBox &picture, PictureStore &store, bool showMessage);

// Picture and drawings gone: only the box's background colour remains, at
// the box's size.
void clear(QWidget *window, Dialogs &dialogs, PictureBox &picture, bool showMessage);

} // namespace picture_commands
} // namespace vesk
