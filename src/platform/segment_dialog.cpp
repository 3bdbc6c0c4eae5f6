/*
 * Fills a form from the proposed segment settings and gathers its widgets into a new
 * SegmentSettings on request. The radii travel as free text, which the caller has to interpret,
 * and the way they are measured travels as a list index cast to and from the enum. The buttons
 * only close the dialog, so settings() is meant to be read once exec() has returned accepted.
 */
#include "platform/segment_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace vesk {

SegmentDialog::SegmentDialog(const SegmentSettings &proposed, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SegmentDialog"));
    setWindowTitle(QStringLiteral("Segment Analysis"));
    auto *form = new QFormLayout(this);

    auto *about = new QLabel(QStringLiteral("The axial lines are cut where they meet, and each piece is analysed "
                                            "by the angle turned on the way to every other piece."),
                             this);
    // Without wrapping, the whole sentence would stand on one line and set the dialog's width.
    about->setWordWrap(true);
    form->addRow(about);

    radii = new QLineEdit(proposed.radii, this);
    radii->setObjectName(QStringLiteral("radii"));
    radii->setToolTip(QStringLiteral("n (the whole map) and radii, separated by commas, e.g. n,400,1200"));
    radii->setMinimumWidth(220);
    form->addRow(QStringLiteral("&Radii:"), radii);

    radiusType = new QComboBox(this);
    radiusType->setObjectName(QStringLiteral("radiusType"));
    // The entries must stand in the order of the RadiusType values, counted from 0, because the
    // index is cast straight to that type and back. Reordering or inserting an entry here alone
    // would change the meaning of a choice without any compile error.
    radiusType->addItems({QStringLiteral("Metric (map units walked)"), QStringLiteral("Steps (segments passed)"),
                          QStringLiteral("Angular (quarter turns)")});
    radiusType->setCurrentIndex(static_cast<int>(proposed.radiusType));
    form->addRow(QStringLiteral("Radius &type:"), radiusType);

    choice = new QCheckBox(QStringLiteral("&Choice (routes through each segment)"), this);
    choice->setObjectName(QStringLiteral("choice"));
    choice->setChecked(proposed.choice);
    form->addRow(choice);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

SegmentSettings SegmentDialog::settings() const
{
    SegmentSettings chosen;
    // Only the outer spaces go: " n, 400 " becomes "n, 400", and a box of blanks gives an empty
    // string.
    chosen.radii = radii->text().trimmed();
    chosen.radiusType = static_cast<SegmentSettings::RadiusType>(radiusType->currentIndex());
    chosen.choice = choice->isChecked();
    return chosen;
}

} // namespace vesk
