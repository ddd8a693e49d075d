#pragma once
// The frame and background of an element or page as the frame dialog edits them, and the hook
// through which the element base reaches that dialog (installed by the widget layer; unset means
// the dialog counts as cancelled).
#include <QString>

class QPainter;
class QRect;
#include <cstdint>
#include <functional>

namespace nemrix {

struct TPanelLook {
    enum TBevel { bvNone = 0, bvLowered = 1, bvRaised = 2 };

    bool Transparent = false;
    int Outer = bvNone;       // outer bevel
    int Inner = bvNone;       // inner bevel
    int BorderWidth = 0;
    int BevelWidth = 1;
    int32_t FrameColor = 0xD8E9EC;       // $00BBGGRR
    bool FrameFollowsPanel = true;       // the frame colour is the panel's colour
    int32_t BackgroundColor = 0xD8E9EC;  // $00BBGGRR
    bool BackgroundFollowsPanel = true;  // the background colour is the panel's colour

    bool operator==(const TPanelLook&) const = default;
};

// One bevel of a panel frame: `width` rings inside the rectangle, light above and left and dark
// below and right when raised, the other way round when lowered; nothing for bvNone. The
// rectangle shrinks by the rings drawn.
void DrawBevel(QPainter& painter, QRect& rect, int kind, int width);

// Shows the frame and background dialog titled with the caption; true on OK with the look changed.
using TPanelDlgService = std::function<bool(const QString& caption, TPanelLook& look)>;

inline TPanelDlgService& PanelDlgService() {
    static TPanelDlgService service;
    return service;
}

inline bool EditPanelLook(const QString& caption, TPanelLook& look) {
    return PanelDlgService() ? PanelDlgService()(caption, look) : false;
}

}  // namespace nemrix
