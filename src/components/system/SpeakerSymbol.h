#pragma once
// The loudspeaker symbol of the components that make or control sound.
class QPainter;

namespace nemrix {

class TIOBauteil;

// Pen width 2 in the symbol colour (red while selected); with (cx, cy) the body centre moved 14
// units up: a box from (cx - 10, cy - 10) to (cx, cy + 10) and a cone through (cx, cy - 10),
// (cx + 10, cy - 20), (cx + 10, cy + 20), (cx, cy + 10).
void DrawSpeakerSymbol(QPainter* canvas, const TIOBauteil& component);

}  // namespace nemrix
