#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vesk {

// The settings that one window's file dialog keeps between its commands: the
// filter in the "Text (*.txt)|*.txt" form and the name chosen last, which the
// next dialog proposes again. Extension rules are the caller's: the dialogs
// return the name exactly as the user chose it.
struct CommonDialog {
    QString filter;
    QString fileName;
};

// How a map is laid out as a drawing for print: the paper, which way up, the
// page's colour behind the map, and the title above it (none when empty).
struct PrintSettings {
    enum class Paper { A4, A3 };
    Paper paper = Paper::A4;
    bool landscape = false;
    bool blackBackground = false;
    QString title;
    bool operator==(const PrintSettings &) const = default;
};

// What a segment analysis is asked for: the radii as typed ("n,400,1200"), how they
// are measured, and whether choice is made too.
struct SegmentSettings {
    enum class RadiusType { Metric, Steps, Angular };
    QString radii = QStringLiteral("n");
    RadiusType radiusType = RadiusType::Metric;
    bool choice = true;
    bool operator==(const SegmentSettings &) const = default;
};

// Every modal step a window takes: message boxes and file dialogs. Windows never
// call QMessageBox or QFileDialog themselves, so a test can answer every box.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A box with a question-mark icon and a single OK button.
    virtual void message(QWidget *parent, const QString &title, const QString &text) = 0;

    // A box with a question-mark icon and Yes and No; true for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text) = 0;

    // A box with a warning icon and OK, for a command that could not be done: a
    // file that could not be read or written (the text names the file and the
    // reason), or memory that ran out.
    virtual void fileError(QWidget *parent, const QString &title, const QString &text) = 0;

    // The open and save dialogs. On success the chosen name is stored in
    // dialog.fileName and returned; Cancel gives nothing and leaves the
    // settings as they were.
    virtual std::optional<QString> showOpen(QWidget *parent, CommonDialog &dialog) = 0;
    virtual std::optional<QString> showSave(QWidget *parent, CommonDialog &dialog) = 0;

    // A box with a warning icon and Save, Discard and Cancel (Save the
    // default), asked before unsaved work would be lost.
    enum class UnsavedAnswer { Save, Discard, Cancel };
    virtual UnsavedAnswer askUnsavedChanges(QWidget *parent, const QString &title, const QString &text) = 0;

    // A box with a warning icon, Yes and No (No the default), asking whether
    // the existing file may be replaced; true for Yes.
    virtual bool confirmReplace(QWidget *parent, const QString &fileName) = 0;

    // The print settings of a map drawing, starting from those proposed; the
    // settings chosen, or nothing for Cancel.
    virtual std::optional<PrintSettings> askPrintSettings(QWidget *parent, const PrintSettings &proposed) = 0;

    // The settings of a segment analysis, starting from those proposed; the
    // settings chosen, or nothing for Cancel.
    virtual std::optional<SegmentSettings> askSegmentSettings(QWidget *parent, const SegmentSettings &proposed) = 0;

    // Every save command's way to its file: the save dialog, then the name
    // the file is written under (fileNameFor applied to the chosen name, for
    // the command's extension rule). When a file of that name exists, it is
    // replaced only after a Yes to confirmReplace; No shows the dialog again.
    // The dialog keeps the name as chosen, as showSave() leaves it. Cancel
    // gives nothing.
    std::optional<QString> chooseSaveTarget(QWidget *parent, CommonDialog &dialog,
                                            const std::function<QString(const QString &)> &fileNameFor);
};

} // namespace vesk
