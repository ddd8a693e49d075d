#pragma once
// The classic look of a scroll area's bars: a dithered track (the button colour in a checkerboard
// with white), a raised thumb and raised arrow buttons in the button colour. The desktop style
// draws the thumb lighter than its track, which reads as a thumb standing on the other side of
// the view; here the thumb is the raised block, where the view is. Sizes, places and what a click
// hits stay the style's.
class QAbstractScrollArea;
class QScrollBar;

namespace nemrix {

void UseKitScrollBarLook(QScrollBar& bar);
// Both bars of the area.
void UseKitScrollBarLook(QAbstractScrollArea& area);

}  // namespace nemrix
