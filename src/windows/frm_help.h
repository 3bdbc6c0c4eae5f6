#pragma once

#include <QWidget>

class QTextEdit;

namespace vesk {

// The help window: a small tool window whose one text box says that no manual
// exists yet and where the program lives on the web. Deleted on close, so the
// next Help command makes it afresh.
class FrmHelp : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ClientWidthTwips = 3975;
    static constexpr int ClientHeightTwips = 1935;

    explicit FrmHelp(QWidget *parent = nullptr);

    // The text Text1 receives at creation.
    static QString helpText();

    QTextEdit *Text1 = nullptr;
};

} // namespace vesk
