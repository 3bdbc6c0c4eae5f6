#include "platform/qt_dialogs.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(QtNameFiltersTest, ConvertsThePipeFormToQtFilters)
{
    struct Case {
        const char *filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Text (*.txt)|*.txt", {"Text (*.txt)"}},
        {"Graphics (*.jpg, *.gif, *.bmp*)|*.jpg; *.gif; *.bmp", {"Graphics (*.jpg *.gif *.bmp)"}},
        {"Graphics (*.jpg, *.gif, *.bmp*)|*.jpg; *.jpeg; *.gif; *.bmp; *.png", {"Graphics (*.jpg *.jpeg *.gif *.bmp *.png)"}},
        {"Pictures (*.bmp)|*.bmp|All files|*.*", {"Pictures (*.bmp)", "All files (*.*)"}},
        {"Bitmap|*.bmp;*.BMP", {"Bitmap (*.bmp *.BMP)"}},
        {"Anything", {"Anything (*)"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

} // namespace
} // namespace vesk
