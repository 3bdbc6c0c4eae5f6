#pragma once

#include "platform/dialogs.h"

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
};

// "Text (*.txt)|*.txt|All (*.*)|*.*" as Qt's name filters: one entry per
// description and pattern pair, the patterns taken from the part after the
// bar ("; " or ";" between them) and written in brackets after the
// description, whose own bracketed pattern text is dropped. An empty filter
// gives no entries; a description without patterns is kept with "*".
QStringList qtNameFilters(const QString &filter);

} // namespace vesk
