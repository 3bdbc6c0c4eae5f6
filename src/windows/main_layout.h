#pragma once

namespace vesk {

// A control's outer position and size within the main window's client area,
// in twips.
struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipsRect &) const = default;
};

// The same in whole pixels for a widget: each edge rounded on its own, so
// boxes that touch in twips still touch on screen.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect &) const = default;
};
PixelRect toPixels(const TwipsRect &twips);

// The layout constants of the project state.
struct LayoutConstants {
    float sideMargin = 500;
    float controlIndent = 200;
    float rowPitch = 850;
};

// Start-up placement of the map window and the command column, computed from
// the map window's outer size; restoreWidth and restoreHeight are the size the
// main window takes when restored from maximised.
struct ColumnLayout {
    int restoreWidth = 0, restoreHeight = 0;
    TwipsRect map;
    TwipsRect Text1, Text2, Command1, Command2, Command8, Command3, Command4, Command5, Check1;
    TwipsRect Image1;
    bool operator==(const ColumnLayout &) const = default;
};
ColumnLayout layoutCommandColumn(int mapWidth, int mapHeight, const LayoutConstants &constants);

// The guidance panel and the preview window to the right of the map window,
// from the map window's outer width and the width of Command5.
struct PanelLayout {
    TwipsRect Label1, Text3, Text4, Text5, Text6, Text7, Picture2, Label2;
    bool operator==(const PanelLayout &) const = default;
};
PanelLayout layoutGuidancePanel(int mapWidth, int command5Width, const LayoutConstants &constants);

// Preview width over map width (outer widths), as a 32-bit float.
float previewScaleFor(int previewWidth, int mapWidth);

} // namespace vesk
