/*
 * Runs each question as a modal Qt dialog and reduces its outcome to a plain answer: a bool, an
 * enum value, or an optional that is empty when the user backs out. Opening and saving share
 * runFileDialog(), which has setUpFileDialog() configure the dialog from the caller's
 * CommonDialog, runs it and writes the chosen name back there. qtNameFilters() translates the
 * bar-separated filter for that setup. The print and segment questions start from the proposed
 * settings and are read only after OK.
 */
#include "platform/qt_dialogs.h"

#include "platform/print_dialog.h"
#include "platform/segment_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace vesk {

namespace {

// The chosen name goes into dialog.fileName, where the next dialog on the same CommonDialog starts
// from it, as well as into the return value. On cancel or an empty selection the earlier name
// stays.
std::optional<QString> runFileDialog(QWidget *parent, CommonDialog &dialog, QFileDialog::AcceptMode mode)
{
    QFileDialog fileDialog(parent);
    setUpFileDialog(fileDialog, dialog, mode);
    if (fileDialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = fileDialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    dialog.fileName = chosen.first();
    return dialog.fileName;
}

} // namespace

void setUpFileDialog(QFileDialog &fileDialog, const CommonDialog &dialog, QFileDialog::AcceptMode mode)
{
    // Comes first because Qt wants this option settled before other properties of the dialog are
    // changed.
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    // The list shows each description as the command wrote it; the patterns
    // that really filter follow it in brackets, hidden.
    fileDialog.setOption(QFileDialog::HideNameFilterDetails);
    fileDialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        fileDialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // A save may name a file that does not exist yet, which ExistingFile would refuse.
        fileDialog.setFileMode(QFileDialog::AnyFile);
        // The question comes after the command's extension rule, from
        // chooseSaveTarget(), about the name that is really written: asking
        // here too would ask about another name, or twice.
        fileDialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = qtNameFilters(dialog.filter);
    if (!filters.isEmpty())
        fileDialog.setNameFilters(filters);
    if (!dialog.fileName.isEmpty())
        fileDialog.selectFile(dialog.fileName);
}

void QtDialogs::message(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Dialogs::UnsavedAnswer QtDialogs::askUnsavedChanges(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedAnswer::Discard;
    // Escape and closing the box end here along with Cancel, so changes are given up only on an
    // explicit Discard.
    default:
        return UnsavedAnswer::Cancel;
    }
}

void QtDialogs::fileError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::confirmReplace(QWidget *parent, const QString &fileName)
{
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Confirm Save As"),
        QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(fileName)),
        QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, unlike in askYesNo(), so a hasty Enter answers against replacing the
    // file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::showOpen(QWidget *parent, CommonDialog &dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::showSave(QWidget *parent, CommonDialog &dialog)
{
    return runFileDialog(parent, dialog, QFileDialog::AcceptSave);
}

std::optional<PrintSettings> QtDialogs::askPrintSettings(QWidget *parent, const PrintSettings &proposed)
{
    PrintDialog dialog(proposed, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

std::optional<SegmentSettings> QtDialogs::askSegmentSettings(QWidget *parent, const SegmentSettings &proposed)
{
    SegmentDialog dialog(proposed, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

QStringList qtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Matches brackets only at the end of the description: "Maps (old) file" counts as having
    // none.
    static const QRegularExpression trailingBrackets(QStringLiteral("\\([^()]*\\)\\s*$"));
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    // Part i is a description and part i + 1 its patterns; a last description without a partner
    // keeps an empty pattern list.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList patterns;
        if (i + 1 < parts.size())
            patterns = parts.at(i + 1).split(separators, Qt::SkipEmptyParts);
        // An empty filter splits into one empty part, and a trailing bar leaves another; both are
        // skipped here.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString patternList = patterns.join(QLatin1Char(' '));
        if (description.isEmpty())
            description = patternList;
        // The dialog hides the last bracket, so one must remain to be shown. "Text|*.txt;*.csv"
        // becomes "Text (*.txt *.csv)" here and "Text (*.txt *.csv) (*.txt *.csv)" in the result,
        // of which the user sees the first two words' worth of text and one bracket.
        if (!description.contains(trailingBrackets))
            description += QStringLiteral(" (%1)").arg(patternList);
        result << QStringLiteral("%1 (%2)").arg(description, patternList);
    }
    return result;
}

} // namespace vesk
