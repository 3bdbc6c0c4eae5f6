#pragma once

#include "platform/dialogs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vesk {

// "Print Settings": the paper (A4, A3), which way up, the page's colour behind
// the map and the title, with OK and Cancel. Opens on the settings proposed.
class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrintDialog(const PrintSettings &proposed, QWidget *parent = nullptr);

    PrintSettings settings() const;

    QComboBox *paper = nullptr;
    QComboBox *orientation = nullptr;
    QComboBox *background = nullptr;
    QLineEdit *title = nullptr;
};

} // namespace vesk
