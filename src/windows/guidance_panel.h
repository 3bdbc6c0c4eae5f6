#pragma once

#include "windows/main_layout.h"

#include <QWidget>

class QLabel;
class QTextEdit;

namespace vesk {

class PictureBox;

// The guidance panel right of the command column: its title (Label1), the box
// that says what the user is doing (Text3), the advice heading (Text4) and
// advice (Text5 to Text7), the scaled-down drawing (Picture2) and its caption
// (Label2). The panel shares its parent's origin, so each control stands where
// the layout puts it in the parent's twips; it lies beneath the map and the
// command column and paints nothing itself. Owned by its parent.
class GuidancePanel : public QWidget
{
    Q_OBJECT

public:
    explicit GuidancePanel(QWidget *parent);

    // Places the controls for a map window of this outer width and a command
    // column of this width, and sets the panel's opening texts (at start-up
    // and when a base map is opened).
    void layout(int mapWidthTwips, int columnWidthTwips, const LayoutConstants &constants);
    // Shows or hides the panel's controls one by one.
    void setControlsVisible(bool visible);
    // Empties the three advice boxes.
    void clearAdvice();

    QLabel *Label1 = nullptr;
    QTextEdit *Text3 = nullptr;
    QTextEdit *Text4 = nullptr;
    QTextEdit *Text5 = nullptr;
    QTextEdit *Text6 = nullptr;
    QTextEdit *Text7 = nullptr;
    PictureBox *Picture2 = nullptr;
    QLabel *Label2 = nullptr;
};

// A guidance text: font size first, then the text; an empty text empties.
void setGuidance(QTextEdit *box, int pointSize, const QString &text);

} // namespace vesk
