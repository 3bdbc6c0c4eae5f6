// The main window owns every window it opens: none outlives it, so none can
// call into it after it is gone.

#include "form1_test_fixture.h"

#include "windows/result_window.h"

#include <QPointer>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

using WindowLifetimesTest = Form1Test;

TEST_F(WindowLifetimesTest, ResultWindowsGoWithTheMainWindow)
{
    openBothResultWindows();
    const QPointer<ResultWindow> windows[] = {form->ui().Form3, form->ui().Form4};
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // What a user could still do in a result window left on screen: each
    // command reaches back into the main window for its store, its colour
    // map or its scores.
    QTemporaryDir folder;
    for (const QPointer<ResultWindow> &window : windows) {
        EXPECT_FALSE(window) << "a result window outlived the main window";
        if (!window)
            continue;
        window->mnuCopy_Click();
        window->mnuPaste_Click();
        window->mnuSyntax_Click();
        dialogs.chooseSave(folder.filePath(window->objectName() + QStringLiteral(".txt")));
        window->mnuAccessData_Click();
        delete window.data();
    }
}

} // namespace
} // namespace vesk::test
