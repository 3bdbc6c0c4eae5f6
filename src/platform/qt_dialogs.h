#pragma once

#include "platform/dialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace vesk {

// The dialogs of the running program: Qt message boxes and Qt's own file
// dialog (not the desktop's, so that every run looks and behaves the same).
// Holds no state; the file settings live in the caller's CommonDialog.
class QtDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void fileError(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QString> showOpen(QWidget *parent, CommonDialog &dialog) override;
    std::optional<QString> showSave(QWidget *parent, CommonDialog &dialog) override;
    UnsavedAnswer askUnsavedChanges(QWidget *parent, const QString &title, const QString &text) override;
    bool confirmReplace(QWidget *parent, const QString &fileName) override;
    std::optional<PrintSettings> askPrintSettings(QWidget *parent, const PrintSettings &proposed) override;
    std::optional<SegmentSettings> askSegmentSettings(QWidget *parent, const SegmentSettings &proposed) override;
};

// Qt's own file dialog for one open or save step: the command's filter, its
// file name, and no overwrite question (the commands ask about the name they
// really write). The filter list shows each description exactly as written.
void setUpFileDialog(QFileDialog &fileDialog, const CommonDialog &dialog, QFileDialog::AcceptMode mode);

// "Text (*.txt)|*.txt|All (*.*)|*.*" as Qt's name filters: one entry per
// description and pattern pair, "description (patterns)", the patterns taken
// from the part after the bar ("; " or ";" between them). A description keeps
// its own bracketed text, which the dialog shows while the appended patterns
// filter; one without brackets gets the pattern list in brackets to show. An
// empty filter gives no entries; a description without patterns gets "*".
QStringList qtNameFilters(const QString &filter);

} // namespace vesk
