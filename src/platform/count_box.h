#pragma once

#include <QFont>
#include <QLineEdit>

namespace vesk {

// A count box of the command column: a single-line text box, centred, in its
// own font. Up to four characters beside the leading blank the font keeps its
// size; a longer text gets the largest smaller size (in half points) at which
// it shows whole in the box, so a count is never cut to read as another
// number. The box stays editable.
class CountBox : public QLineEdit
{
    Q_OBJECT

public:
    CountBox(const QFont &font, QWidget *parent = nullptr);

    // The width the text has in the box, in pixels: the contents less the
    // text box's own margins.
    int textRoom() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitFont();

    QFont m_font;
};

} // namespace vesk
