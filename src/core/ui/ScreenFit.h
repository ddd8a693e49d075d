#pragma once
// Keeping windows where the user can reach them: stored bounds from another resolution, another
// scale factor or a monitor that is gone are moved onto the screen that holds most of them and
// shrunk to its available area.
#include <QRect>
#include <vector>

class QWidget;

namespace nemrix {

// A window rectangle fitted into the screens' available areas: on the screen it overlaps most
// (the first one when it is off every screen), no larger than that area, and moved inside it.
QRect FitIntoScreens(const QRect& wanted, const std::vector<QRect>& available);

// The available areas of the screens the program sees now.
std::vector<QRect> AvailableScreenAreas();

// Moves a top-level window fully onto the screen that holds most of it, its frame included (a
// window not framed yet counts with its owner's frame); a maximised window stays maximised there.
// True when the window was moved.
bool KeepWindowOnScreen(QWidget& window);

}  // namespace nemrix
