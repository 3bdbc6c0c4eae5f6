/*
 * Builds the eight controls once in the constructor, without place or text. layout() then gives
 * each its rectangle and opening text, and can be run again when the map or the column changes
 * width. Texts in the boxes go through setGuidance(), which touches the font's size and leaves the
 * colours and weight set at construction. layout() ends by sizing the panel itself around its
 * controls.
 */
#include "windows/guidance_panel.h"

#include "platform/picture_box.h"
#include "windows/colours.h"
#include "windows/control_place.h"

#include <QLabel>
#include <QTextEdit>

namespace vesk {

namespace {

QTextEdit *panelBox(QWidget *parent, const char *name, bool tabStop)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAcceptRichText(false);
    // The panel boxes are small for their texts: no room is wasted on margins.
    box->document()->setDocumentMargin(1);
    // With both scroll bars off, text that outgrows a box is cut off at its edge, so the font
    // sizes in layout() have to suit the box heights.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The centring goes into the document's default option, not into a paragraph, so it still
    // holds after setPlainText() replaces the text.
    QTextOption centred = box->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    box->document()->setDefaultTextOption(centred);
    // A QTextEdit takes the focus by Tab as well as by mouse; click focus keeps the box out of the
    // Tab order while its text can still be selected.
    if (!tabStop)
        box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// White bold Arial on the panel's blue: the panel's title and its advice heading.
void makeBlueHeading(QWidget *widget, QPalette::ColorRole background, QPalette::ColorRole text, int pointSize)
{
    // The roles differ by widget: a label paints Window and WindowText, a text box Base and Text.
    // The wrong pair would leave the colours unchanged on screen.
    QPalette blue = widget->palette();
    blue.setColor(background, colours::Blue);
    blue.setColor(text, Qt::white);
    widget->setPalette(blue);
    QFont bold(QStringLiteral("Arial"), pointSize);
    bold.setBold(true);
    widget->setFont(bold);
}

} // namespace

GuidancePanel::GuidancePanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("guidancePanel"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A label does not fill its background by default, so without this the blue would not show.
    Label1->setAutoFillBackground(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    makeBlueHeading(Label1, QPalette::Window, QPalette::WindowText, 9);

    Text3 = panelBox(this, "Text3", true);
    Text4 = panelBox(this, "Text4", false);
    makeBlueHeading(Text4, QPalette::Base, QPalette::Text, 12);
    Text5 = panelBox(this, "Text5", false);
    Text6 = panelBox(this, "Text6", false);
    Text7 = panelBox(this, "Text7", false);

    Picture2 = new PictureBox(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setBackColor(Qt::black);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Beneath the map and the command column, which share its area.
    lower();
}

void GuidancePanel::layout(int mapWidthTwips, int columnWidthTwips, const LayoutConstants &constants)
{
    const PanelLayout panel = layoutGuidancePanel(mapWidthTwips, columnWidthTwips, constants);
    place(Label1, panel.Label1);
    Label1->setText(QStringLiteral(" The Text Box Below Tells You What Analytical Operations You Are Using"));

    place(Text3, panel.Text3);
    setGuidance(Text3, 12, QStringLiteral("To Begin, Start Drawing the Axial Map in the Map Window, Using the Mouse"));

    // The same size as in the constructor; the bold Arial set there survives, because
    // setGuidance() changes a copy of the box's own font.
    setGuidance(Text4, 12, QStringLiteral("IMPORTANT ADVICE TO USERS"));
    place(Text4, panel.Text4);

    place(Text5, panel.Text5);
    place(Text6, panel.Text6);
    place(Text7, panel.Text7);
    place(Picture2, panel.Picture2);

    place(Label2, panel.Label2);
    Label2->setText(QStringLiteral("Window Shows a Scaled Down Axial Map"));

    setGuidance(Text5, 10,
                QStringLiteral("This is a generalized space syntax program. It computes both the accessibilities "
                               "of axial lines and their intersections at junctions."));
    setGuidance(Text6, 10, QStringLiteral("In short, the accessibilities of the primal and its dual "));
    setGuidance(Text7, 10,
                QStringLiteral(" This program lets you do space syntax  the traditional way using axial lines - "
                               "the primal problem -  as well as the new way based on junctions or nodes - or "
                               "the dual problem"));

    // From the parent's origin to the far corner of the controls.
    QRect extent;
    for (const TwipsRect &twips : {panel.Label1, panel.Text3, panel.Text4, panel.Text5, panel.Text6, panel.Text7,
                                   panel.Picture2, panel.Label2}) {
        const PixelRect p = toPixels(twips);
        // The first union is with a null rectangle, which yields the control's rectangle alone;
        // each later one grows it.
        extent |= QRect(p.x, p.y, p.width, p.height);
    }
    // QRect::right() is the last pixel inside: a control at x 100 and 50 wide gives 149, so the
    // panel must be 150 wide to hold it.
    resize(extent.right() + 1, extent.bottom() + 1);
}

void GuidancePanel::setControlsVisible(bool visible)
{
    // The list's type is spelled out because the controls are of three different classes and no
    // common type could be deduced.
    for (QWidget *control :
         std::initializer_list<QWidget *>{Text3, Text4, Text5, Text6, Text7, Label1, Label2, Picture2})
        control->setVisible(visible);
}

void GuidancePanel::clearAdvice()
{
    for (QTextEdit *box : {Text5, Text6, Text7})
        box->clear();
}

void setGuidance(QTextEdit *box, int pointSize, const QString &text)
{
    QFont font = box->font();
    font.setPointSize(pointSize);
    box->setFont(font);
    box->setPlainText(text);
}

} // namespace vesk
