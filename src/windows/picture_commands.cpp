/*
 * Carries out the picture commands for whichever window calls them, keeping no state of its own.
 * Each function gets the window, its dialogs and its picture box as arguments, shows its
 * explanation if asked to, and then passes the work to the picture files, the box or the store.
 * The commands that use a file dialog leave early on Cancel or on a file error.
 */
#include "windows/picture_commands.h"

#include "platform/dialogs.h"
#include "platform/picture_box.h"
#include "platform/picture_files.h"
#include "windows/picture_store.h"

namespace vesk::picture_commands {

namespace {

const QString SaveTitle = QStringLiteral("Saving the Map Window");
const QString OpenTitle = QStringLiteral("Opening the Map Window");
const QString CopyTitle = QStringLiteral("Copying the Map Window");
const QString PasteTitle = QStringLiteral("Pasting into the Map Window");
const QString ClearTitle = QStringLiteral("Clearing the Map Window");

} // namespace

QString pictureFilter()
{
    // The description stays as the program always showed it; PNG, which the
    // picture files read and write, is listed too.
    return QStringLiteral("Graphics (*.jpg, *.gif, *.bmp*)|*.jpg; *.jpeg; *.gif; *.bmp; *.png");
}

QString save(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, const PictureBox &picture, Window texts,
             bool showMessage)
{
    if (showMessage) {
        dialogs.message(window, SaveTitle,
                        texts == Window::Main ? QStringLiteral("This let's you save the graphics in the window as a "
                                                               "jpg,gif or bmp file")
                                              : QStringLiteral("This let's you save the graphics in the window as a "
                                                               "jpeg file"));
    }
    // Set before each use, because a result window uses the same CommonDialog for its text and
    // table files and leaves their filters in it.
    dialog.filter = pictureFilter();
    // pictureSaveName is passed as a function, so the dialog step can settle the final name before
    // it returns; what comes back is the name to write.
    const std::optional<QString> chosen = dialogs.chooseSaveTarget(window, dialog, pictureSaveName);
    if (!chosen)
        return QString();
    const QString target = *chosen;
    const Result<void, QString> written = writePictureFile(picture.imageWithOverlay(), target);
    if (!written) {
        dialogs.fileError(window, SaveTitle, written.error());
        // Cancel and a failed write both return an empty string; the difference is that a failure
        // has already been reported to the user.
        return QString();
    }
    return target;
}

bool open(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, PictureBox &picture)
{
    dialogs.message(window, OpenTitle,
                    QStringLiteral("This let's you open a map in the window from a jpeg or bitmap file"));
    dialog.filter = pictureFilter();
    const std::optional<QString> chosen = dialogs.showOpen(window, dialog);
    if (!chosen)
        return false;
    // The file is read in full before the box is touched, so a failed read leaves the old picture
    // standing.
    const PictureRead read = readPictureFile(*chosen);
    if (!read.ok()) {
        dialogs.fileError(window, OpenTitle, read.error());
        return false;
    }
    // Reached with a good read alone, since *read has a value only then.
    picture.setPicture(*read);
    return true;
}

void copy(QWidget *window, Dialogs &dialogs, PictureBox &picture, PictureStore &store, bool showMessage)
{
    if (showMessage)
        dialogs.message(window, CopyTitle,
                        QStringLiteral("This let's you copy the contents of the window to a clipboard"));
    // put() also changes the source, by merging its drawings into its picture, which is why the
    // box is not const here.
    store.put(picture);
}

void paste(QWidget *window, Dialogs &dialogs, PictureBox &picture, PictureStore &store, bool showMessage)
{
    if (showMessage)
        dialogs.message(window, PasteTitle,
                        QStringLiteral("This let's you paste whatever you most recently copied to "
                                       "the clipboard to the current window"));
    // The box may change size here, because it takes the size of the stored picture.
    store.take(picture);
}

void clear(QWidget *window, Dialogs &dialogs, PictureBox &picture, bool showMessage)
{
    if (showMessage)
        dialogs.message(window, ClearTitle, QStringLiteral("This let's you clear whatever is in the current window"));
    picture.clearPicture();
}

} // namespace vesk::picture_commands
