/*
 * Computes where the main window's controls stand, in twips, from the map's size and three layout
 * constants. Nothing here touches a widget: callers turn the rectangles into pixels with
 * toPixels(). Sums are made in float and rounded to whole twips as each rectangle is built.
 */
#include "windows/main_layout.h"

#include "platform/twips.h"

#include <cmath>
#include <initializer_list>

namespace vesk {

namespace {

constexpr float MapOffset = 1700; // map window's Left beyond the side margin
constexpr float ControlWidth = 1250; // every control of the command column
constexpr float ControlHeight = 750;
constexpr float LogoGap = 25;
constexpr float PanelGap = 100;
constexpr float MapTop = 500;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int twips(float value)
{
    return static_cast<int>(std::nearbyint(value));
}

TwipsRect rect(float left, float top, float width, float height)
{
    return {twips(left), twips(top), twips(width), twips(height)};
}

} // namespace

PixelRect toPixels(const TwipsRect &t)
{
    const int x = pixelsFromTwips(t.left);
    const int y = pixelsFromTwips(t.top);
    return {x, y, pixelsFromTwips(t.left + t.width) - x, pixelsFromTwips(t.top + t.height) - y};
}

ColumnLayout layoutCommandColumn(int mapWidth, int mapHeight, const LayoutConstants &c)
{
    ColumnLayout layout;
    layout.restoreWidth = twips(static_cast<float>(mapWidth) + c.sideMargin);
    layout.restoreHeight = twips(static_cast<float>(mapHeight) + c.rowPitch);
    layout.map = rect(c.sideMargin + MapOffset, MapTop, static_cast<float>(mapWidth), static_cast<float>(mapHeight));

    const float left = c.sideMargin + c.controlIndent;
    float top = 500;
    // The order of this list is the order on screen, so Command8 stands between Command2 and
    // Command3. With the default constants the tops run 500, 1350, 2200 and so on to 7300 for
    // Check1, which puts Image1 at 7300 + 850 + 25 = 8175.
    for (TwipsRect *control : {&layout.Text1, &layout.Text2, &layout.Command1, &layout.Command2, &layout.Command8,
                               &layout.Command3, &layout.Command4, &layout.Command5, &layout.Check1}) {
        *control = rect(left, top, ControlWidth, ControlHeight);
        top += c.rowPitch;
    }
    layout.Image1 = rect(left, static_cast<float>(layout.Check1.top) + c.rowPitch + LogoGap, 1250, 1250);
    return layout;
}

PanelLayout layoutGuidancePanel(int mapWidth, int command5Width, const LayoutConstants &c)
{
    PanelLayout p;
    // The panel keeps the same gap to the map as the command column does on the other side. With
    // the default constants, a map 6000 wide and a Command5 of 1250, the map ends at 8200, the gap
    // is 1700 - 1450 = 250 and the panel starts at 8450.
    const float left = (c.sideMargin + MapOffset + static_cast<float>(mapWidth))
                       + (MapOffset - (static_cast<float>(command5Width) + c.controlIndent));
    p.Label1 = rect(left, 500, 3300, 510);
    const float width = static_cast<float>(p.Label1.width);
    // Each box hangs from the rounded bottom of the one above, so they must be laid out from top
    // to bottom: Label1 ends at 1010 and Text3 starts at 1110.
    const auto below = [](const TwipsRect &above, float gap) {
        return static_cast<float>(above.top + above.height) + gap;
    };
    p.Text3 = rect(left, below(p.Label1, PanelGap), width, 1000);
    p.Text4 = rect(left, below(p.Text3, PanelGap), width, 600);
    p.Text5 = rect(left, below(p.Text4, PanelGap), width, 1000);
    p.Text6 = rect(left, below(p.Text5, 0), width, 500);
    p.Text7 = rect(left, below(p.Text6, PanelGap), width, 1250);
    // Square: the height is the panel's width.
    p.Picture2 = rect(left, below(p.Text7, PanelGap), width, width);
    p.Label2 = rect(left, below(p.Picture2, PanelGap), 3300, 200);
    return p;
}

float previewScaleFor(int previewWidth, int mapWidth)
{
    // The map width must not be zero. A preview of 3300 for a map of 6000 gives 0.55.
    return static_cast<float>(previewWidth) / static_cast<float>(mapWidth);
}

} // namespace vesk
