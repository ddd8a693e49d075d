#pragma once
// The mouse pointer's screen position. Setting it works where the display allows a program to
// move the pointer and does nothing elsewhere (Wayland, the offscreen platform).
#include <QPoint>

namespace nemrix::platform {

QPoint PointerPos();
void SetPointerPos(QPoint screenPos);

}  // namespace nemrix::platform
