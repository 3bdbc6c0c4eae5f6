#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vesk::test {

// A Dialogs double for window tests. Every box and file dialog a window shows
// is recorded with its title and text (file dialogs with the filter and the
// name they proposed); Yes/No boxes and file dialogs take their answers from a
// queue filled beforehand. A box that finds no answer queued, or an answer of
// the wrong kind, fails the running test; answers left unused at destruction
// fail it too. OK-only boxes need no answer.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, YesNo, FileError, Open, Save, Replace, Unsaved, Print, Segments };

    struct Shown {
        Kind kind;
        QString title;
        QString text; // message text, or the filter of a file dialog
        QString fileName; // file dialogs: the name proposed when it opened;
            // replace questions: the file asked about
    };

    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;
    ~ScriptedDialogs() override;

    // Queue answers, consumed in order.
    ScriptedDialogs &answerYes();
    ScriptedDialogs &answerNo();
    ScriptedDialogs &answers(std::initializer_list<bool> yesNo);
    ScriptedDialogs &chooseOpen(const QString &fileName);
    ScriptedDialogs &chooseSave(const QString &fileName);
    ScriptedDialogs &cancelOpen();
    ScriptedDialogs &cancelSave();
    // The answer to "save the changes?".
    ScriptedDialogs &answerUnsaved(UnsavedAnswer answer);
    // The answer to "replace the existing file?".
    ScriptedDialogs &allowReplace();
    ScriptedDialogs &refuseReplace();
    // The print settings: those proposed, changed by change (if any), or Cancel.
    ScriptedDialogs &answerPrint(std::function<void(PrintSettings &)> change = {});
    ScriptedDialogs &cancelPrint();
    // The settings the last print dialog proposed.
    const PrintSettings &proposedPrint() const { return m_proposedPrint; }
    // The segment analysis settings: those proposed, changed by change (if any), or Cancel.
    ScriptedDialogs &answerSegments(std::function<void(SegmentSettings &)> change = {});
    ScriptedDialogs &cancelSegments();
    // Runs while the box answered by the last queued answer is open, to look
    // at the windows at that moment.
    ScriptedDialogs &whileShown(std::function<void()> look);

    const std::vector<Shown> &shown() const { return m_shown; }
    // The titles, or the texts, of every box shown so far, in order.
    QStringList titles() const;
    QStringList texts() const;
    void clearShown() { m_shown.clear(); }
    std::size_t pendingAnswers() const { return m_answers.size(); }

    void message(QWidget *parent, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void fileError(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<QString> showOpen(QWidget *parent, CommonDialog &dialog) override;
    std::optional<QString> showSave(QWidget *parent, CommonDialog &dialog) override;
    bool confirmReplace(QWidget *parent, const QString &fileName) override;
    UnsavedAnswer askUnsavedChanges(QWidget *parent, const QString &title, const QString &text) override;
    std::optional<PrintSettings> askPrintSettings(QWidget *parent, const PrintSettings &proposed) override;
    std::optional<SegmentSettings> askSegmentSettings(QWidget *parent, const SegmentSettings &proposed) override;

private:
    struct Answer {
        Kind kind;
        bool yes = false;
        std::optional<QString> fileName;
        std::function<void()> look;
        UnsavedAnswer unsaved = UnsavedAnswer::Cancel;
        std::function<void(PrintSettings &)> print = {};
        std::function<void(SegmentSettings &)> segments = {};
    };
    PrintSettings m_proposedPrint;

    std::optional<Answer> take(Kind kind, const QString &title, const QString &text);
    std::optional<QString> fileDialog(Kind kind, CommonDialog &dialog);

    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

const char *kindName(ScriptedDialogs::Kind kind);

} // namespace vesk::test
