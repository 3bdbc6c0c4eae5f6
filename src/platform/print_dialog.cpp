/*
 * Turns the proposed print settings into a form of three two-entry lists and a title box, and
 * reads the same widgets back into a fresh PrintSettings. An entry's position in its list is the
 * only link between the two directions: the constructor maps a setting to index 0 or 1, and
 * settings() maps the index back. OK and Cancel only end the dialog as accepted or rejected and
 * store nothing, so the caller asks for settings() after an accepted exec().
 */
#include "platform/print_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace vesk {

PrintDialog::PrintDialog(const PrintSettings &proposed, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintDialog"));
    setWindowTitle(QStringLiteral("Print Settings"));
    auto *form = new QFormLayout(this);

    paper = new QComboBox(this);
    paper->setObjectName(QStringLiteral("paper"));
    paper->addItems({QStringLiteral("A4"), QStringLiteral("A3")});
    // Index 1 means A3 here and in settings(), so a change to the order of the entries has to be
    // made in both places.
    paper->setCurrentIndex(proposed.paper == PrintSettings::Paper::A3 ? 1 : 0);
    form->addRow(QStringLiteral("&Paper:"), paper);

    orientation = new QComboBox(this);
    orientation->setObjectName(QStringLiteral("orientation"));
    orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientation->setCurrentIndex(proposed.landscape ? 1 : 0);
    form->addRow(QStringLiteral("&Orientation:"), orientation);

    background = new QComboBox(this);
    background->setObjectName(QStringLiteral("background"));
    background->addItems({QStringLiteral("White"), QStringLiteral("Black")});
    background->setCurrentIndex(proposed.blackBackground ? 1 : 0);
    form->addRow(QStringLiteral("&Background:"), background);

    title = new QLineEdit(proposed.title, this);
    title->setObjectName(QStringLiteral("title"));
    title->setMinimumWidth(300);
    form->addRow(QStringLiteral("&Title:"), title);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

PrintSettings PrintDialog::settings() const
{
    PrintSettings chosen;
    // A list with nothing selected has index -1, which reads as A4, portrait and white.
    chosen.paper = paper->currentIndex() == 1 ? PrintSettings::Paper::A3 : PrintSettings::Paper::A4;
    chosen.landscape = orientation->currentIndex() == 1;
    chosen.blackBackground = background->currentIndex() == 1;
    chosen.title = title->text();
    return chosen;
}

} // namespace vesk
