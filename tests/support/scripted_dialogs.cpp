/*
 * Plays the user's part in window tests: a test queues answers first, then the window's questions
 * use them up from the front. Each question is recorded in m_shown before take() looks for its
 * answer, so even a question that fails the test can be inspected. take() is the one place that
 * checks the kind of an answer and removes it from the queue. When it has nothing to give, the
 * caller falls back to the reply of a cancelled or declined box.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

namespace vesk::test {

// Gives the wording for failure messages. The switch has no default, so compilers that check enum
// switches can point out a kind added without a name.
const char *kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Message:
        return "OK box";
    case ScriptedDialogs::Kind::YesNo:
        return "Yes/No box";
    case ScriptedDialogs::Kind::FileError:
        return "file error box";
    case ScriptedDialogs::Kind::Open:
        return "open dialog";
    case ScriptedDialogs::Kind::Save:
        return "save dialog";
    case ScriptedDialogs::Kind::Replace:
        return "replace question";
    case ScriptedDialogs::Kind::Unsaved:
        return "save-the-changes question";
    case ScriptedDialogs::Kind::Print:
        return "print settings";
    case ScriptedDialogs::Kind::Segments:
        return "segment analysis settings";
    }
    return "?";
}

// Reports a failure without throwing, and names only the kind of the first answer left, which is
// where the window's questions and the script parted.
ScriptedDialogs::~ScriptedDialogs()
{
    if (!m_answers.empty()) {
        ADD_FAILURE() << m_answers.size() << " queued answer(s) never used; the first was for a "
                      << kindName(m_answers.front().kind);
    }
}

ScriptedDialogs &ScriptedDialogs::answerYes()
{
    m_answers.push_back({Kind::YesNo, true, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerUnsaved(UnsavedAnswer answer)
{
    // The yes flag plays no part for this kind; askUnsavedChanges reads only the unsaved field.
    Answer a{Kind::Unsaved, false, std::nullopt, {}};
    a.unsaved = answer;
    m_answers.push_back(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerPrint(std::function<void(PrintSettings &)> change)
{
    Answer a{Kind::Print, true, std::nullopt, {}};
    // An empty change becomes a function that does nothing, because askPrintSettings calls print
    // without testing it and calling an empty std::function throws.
    a.print = change ? std::move(change) : [](PrintSettings &) {};
    m_answers.push_back(a);
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerSegments(std::function<void(SegmentSettings &)> change)
{
    Answer a{Kind::Segments, true, std::nullopt, {}};
    // As for print settings, askSegmentSettings calls this unchecked, so it must not be empty.
    a.segments = change ? std::move(change) : [](SegmentSettings &) {};
    m_answers.push_back(std::move(a));
    return *this;
}

ScriptedDialogs &ScriptedDialogs::cancelSegments()
{
    m_answers.push_back({Kind::Segments, false, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::cancelPrint()
{
    m_answers.push_back({Kind::Print, false, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerNo()
{
    m_answers.push_back({Kind::YesNo, false, std::nullopt, {}});
    return *this;
}

// Queues one answer per value in the order given: {true, false} answers Yes to the first box and
// No to the second.
ScriptedDialogs &ScriptedDialogs::answers(std::initializer_list<bool> yesNo)
{
    for (bool yes : yesNo)
        m_answers.push_back({Kind::YesNo, yes, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::chooseOpen(const QString &fileName)
{
    m_answers.push_back({Kind::Open, true, fileName, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::chooseSave(const QString &fileName)
{
    m_answers.push_back({Kind::Save, true, fileName, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::cancelOpen()
{
    // The missing file name is what makes this a cancel; fileDialog does not read the yes flag.
    m_answers.push_back({Kind::Open, false, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::cancelSave()
{
    m_answers.push_back({Kind::Save, false, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::allowReplace()
{
    m_answers.push_back({Kind::Replace, true, std::nullopt, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::refuseReplace()
{
    m_answers.push_back({Kind::Replace, false, std::nullopt, {}});
    return *this;
}

// Attaches to the answer queued last, so it has to follow that answer directly in the chain. A
// second call on the same answer replaces the first function.
ScriptedDialogs &ScriptedDialogs::whileShown(std::function<void()> look)
{
    if (m_answers.empty())
        ADD_FAILURE() << "whileShown() needs an answer queued before it";
    else
        m_answers.back().look = std::move(look);
    return *this;
}

QStringList ScriptedDialogs::titles() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        result << s.title;
    return result;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        result << s.text;
    return result;
}

// Hands out the front answer if its kind fits the question. Answers are never searched for by
// kind, so the script must follow the exact order in which the window asks.
std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Kind kind, const QString &title, const QString &text)
{
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected " << kindName(kind) << " \"" << title.toStdString() << "\": \""
                      << text.toStdString() << "\" with no answer queued";
        return std::nullopt;
    }
    // Copied before the pop, which destroys the queued element.
    Answer answer = m_answers.front();
    m_answers.pop_front();
    // An answer of the wrong kind is already off the queue here, so the next question is matched
    // against the one after it.
    if (answer.kind != kind) {
        ADD_FAILURE() << "A " << kindName(kind) << " \"" << title.toStdString()
                      << "\" appeared where the queued answer was for a " << kindName(answer.kind);
        return std::nullopt;
    }
    // The function runs after the pop and before the caller returns to the window. A box opened
    // from inside it therefore takes the next answer in the queue, not this one.
    if (answer.look)
        answer.look();
    return answer;
}

// Only recorded: a box with nothing to decide takes no answer from the queue.
void ScriptedDialogs::message(QWidget *, const QString &title, const QString &text)
{
    m_shown.push_back({Kind::Message, title, text, {}});
}

bool ScriptedDialogs::askYesNo(QWidget *, const QString &title, const QString &text)
{
    m_shown.push_back({Kind::YesNo, title, text, {}});
    const auto answer = take(Kind::YesNo, title, text);
    // A missing or mismatched answer counts as No, besides failing the test.
    return answer && answer->yes;
}

void ScriptedDialogs::fileError(QWidget *, const QString &title, const QString &text)
{
    m_shown.push_back({Kind::FileError, title, text, {}});
}

std::optional<QString> ScriptedDialogs::fileDialog(Kind kind, CommonDialog &dialog)
{
    // Recorded before the answer is applied, so the entry keeps the name the window proposed and
    // not the one chosen below.
    m_shown.push_back({kind, QString(), dialog.filter, dialog.fileName});
    const auto answer = take(kind, QString(), dialog.filter);
    if (!answer || !answer->fileName)
        return std::nullopt;
    // The chosen name goes both into the dialog and into the result. On a cancel the dialog keeps
    // its proposed name.
    dialog.fileName = *answer->fileName;
    return dialog.fileName;
}

std::optional<QString> ScriptedDialogs::showOpen(QWidget *, CommonDialog &dialog)
{
    return fileDialog(Kind::Open, dialog);
}

std::optional<QString> ScriptedDialogs::showSave(QWidget *, CommonDialog &dialog)
{
    return fileDialog(Kind::Save, dialog);
}

bool ScriptedDialogs::confirmReplace(QWidget *, const QString &fileName)
{
    // The file name is stored as the text too, so texts() lists it for this question.
    m_shown.push_back({Kind::Replace, QString(), fileName, fileName});
    const auto answer = take(Kind::Replace, QString(), fileName);
    return answer && answer->yes;
}

std::optional<PrintSettings> ScriptedDialogs::askPrintSettings(QWidget *, const PrintSettings &proposed)
{
    // Kept even if the answer is a cancel or missing, so a test can check the proposal either way.
    m_proposedPrint = proposed;
    m_shown.push_back({Kind::Print, QStringLiteral("Print Settings"), proposed.title, {}});
    const auto answer = take(Kind::Print, QStringLiteral("Print Settings"), proposed.title);
    if (!answer || !answer->yes)
        return std::nullopt;
    // The change works on a copy of the proposal, so settings it does not touch come back as
    // proposed.
    PrintSettings chosen = proposed;
    answer->print(chosen);
    return chosen;
}

std::optional<SegmentSettings> ScriptedDialogs::askSegmentSettings(QWidget *, const SegmentSettings &proposed)
{
    // The proposed radii serve as the recorded text, so a test can read them through texts().
    m_shown.push_back({Kind::Segments, QStringLiteral("Segment Analysis"), proposed.radii, {}});
    const auto answer = take(Kind::Segments, QStringLiteral("Segment Analysis"), proposed.radii);
    if (!answer || !answer->yes)
        return std::nullopt;
    SegmentSettings chosen = proposed;
    answer->segments(chosen);
    return chosen;
}

Dialogs::UnsavedAnswer ScriptedDialogs::askUnsavedChanges(QWidget *, const QString &title, const QString &text)
{
    m_shown.push_back({Kind::Unsaved, title, text, {}});
    const auto answer = take(Kind::Unsaved, title, text);
    // Without a fitting answer the reply is Cancel, the same value an Answer holds by default.
    return answer ? answer->unsaved : UnsavedAnswer::Cancel;
}

} // namespace vesk::test
