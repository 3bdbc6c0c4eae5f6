/*
 * Shows a fixed-size tool window with a short notice in a grey text box. The constructor does all
 * the work, taking the wording from helpText, and the window deletes itself when closed.
 */
#include "windows/frm_help.h"

#include "platform/picture_box.h"
#include "platform/twips.h"
#include "resources/artwork.h"
#include "windows/colours.h"

#include <QIcon>
#include <QPixmap>
#include <QTextEdit>

namespace vesk {

FrmHelp::FrmHelp(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help Is On Its Way ....."));
    setWindowIcon(QIcon(QPixmap(artwork::HelpIcon)));
    setFixedSize(pixelsFromTwips(ClientWidthTwips), pixelsFromTwips(ClientHeightTwips));

    // Larger than the window: the window shows its upper part.
    Text1 = new QTextEdit(this);
    Text1->setGeometry(0, 0, pixelsFromTwips(4000), pixelsFromTwips(3135));
    Text1->setAcceptRichText(false);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setFont(QFont(QStringLiteral("Century Gothic"), 12, QFont::Normal));
    QPalette colours = Text1->palette();
    // The namespace is written out because the local palette is also called colours and hides it.
    colours.setColor(QPalette::Base, vesk::colours::LightGrey);
    colours.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(colours);
    // Set as the document's default, so it centres every paragraph; QTextEdit::setAlignment would
    // reach only the current one.
    QTextOption centred = Text1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Text1->document()->setDefaultTextOption(centred);
    Text1->setPlainText(helpText());
}

QString FrmHelp::helpText()
{
    return QStringLiteral("As yet there is no help or manual for this program. In version 1.01, we "
                          "will produce a manual. In time, we will put all this online. Visit our "
                          "web site at https://vesk.example.org.");
}

} // namespace vesk
