/*
 * Checks what file and print dialogs make of the values handed to them. Filter text written with
 * bars is converted to Qt name filters, first as plain strings and then as an open dialog lists
 * them. The print dialog is read through settings() before and after its controls are changed.
 */
#include "platform/print_dialog.h"
#include "platform/qt_dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The patterns are appended in brackets, with spaces in place of semicolons. A description without
// brackets of its own gets them twice, as in "All files (*.*) (*.*)": the last group does the
// filtering and the one before it is for reading. Text without a bar matches everything, and empty
// text gives no filter at all.
TEST(QtNameFiltersTest, ConvertsThePipeFormToQtFilters)
{
    struct Case {
        const char *filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Text (*.txt)|*.txt", {"Text (*.txt) (*.txt)"}},
        {"Graphics (*.jpg, *.gif, *.bmp*)|*.jpg; *.jpeg; *.gif; *.bmp; *.png",
         {"Graphics (*.jpg, *.gif, *.bmp*) (*.jpg *.jpeg *.gif *.bmp *.png)"}},
        {"Pictures (*.bmp)|*.bmp|All files|*.*", {"Pictures (*.bmp) (*.bmp)", "All files (*.*) (*.*)"}},
        {"Bitmap|*.bmp;*.BMP", {"Bitmap (*.bmp *.BMP) (*.bmp *.BMP)"}},
        {"Anything", {"Anything (*) (*)"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

// The dialog's list shows the description as the command wrote it, while the
// files it lists are those of the patterns after the bar.
TEST(QtNameFiltersTest, TheDialogShowsTheWrittenDescriptionAndFiltersByThePatterns)
{
    CommonDialog dialog;
    dialog.filter = QStringLiteral("Graphics (*.jpg, *.gif, *.bmp*)|*.jpg; *.jpeg; *.gif; *.bmp; *.png|Text|*.txt");
    QFileDialog fileDialog;
    setUpFileDialog(fileDialog, dialog, QFileDialog::AcceptOpen);
    // This is the name of the combo box inside Qt's own file dialog, which a native dialog would
    // not offer.
    auto *types = fileDialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), QStringLiteral("Graphics (*.jpg, *.gif, *.bmp*)"));
    EXPECT_EQ(types->itemText(1), QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(fileDialog.nameFilters().first(),
              QStringLiteral("Graphics (*.jpg, *.gif, *.bmp*) (*.jpg *.jpeg *.gif *.bmp *.png)"));
}

TEST(PrintDialogTest, OpensOnTheSettingsProposedAndGivesThoseChosen)
{
    PrintSettings proposed;
    proposed.landscape = true;
    proposed.title = QStringLiteral("Connectivity");
    PrintDialog dialog(proposed);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Settings"));
    // The untouched dialog has to give back exactly what it was given.
    EXPECT_EQ(dialog.settings(), proposed);
    dialog.paper->setCurrentIndex(1);
    dialog.orientation->setCurrentIndex(0);
    dialog.background->setCurrentIndex(1);
    dialog.title->setText(QStringLiteral("Barnsbury"));
    // Paper entry 1 stands for A3, orientation entry 0 for landscape being false, and background
    // entry 1 for the true in third place.
    const PrintSettings chosen{PrintSettings::Paper::A3, false, true, QStringLiteral("Barnsbury")};
    EXPECT_EQ(dialog.settings(), chosen);
}

} // namespace
} // namespace vesk
