#pragma once

#include "platform/dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vesk {

// "Segment Analysis": the radii, how they are measured and whether choice is made,
// with OK and Cancel. Opens on the settings proposed.
class SegmentDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SegmentDialog(const SegmentSettings &proposed, QWidget *parent = nullptr);

    SegmentSettings settings() const;

    QLineEdit *radii = nullptr;
    QComboBox *radiusType = nullptr;
    QCheckBox *choice = nullptr;
};

} // namespace vesk
