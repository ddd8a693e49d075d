#pragma once
// Pieces shared by the clock generators: their square-wave symbol and the one-row dialog of the
// two clocks with a fixed period or frequency.
#include <string>

class QPainter;

namespace nemrix {

class TIOBauteil;

// The set-up both clock generators share: no inputs, one output, no element, tag "G", ticked by
// the display timer, a dialog, the given help context.
void SetUpClockGenerator(TIOBauteil& component, int helpContext);

// Two and a half square-wave periods in the upper half of the body (pen width 2, red while
// selected, else the symbol colour).
void DrawClockSymbol(QPainter* canvas, const TIOBauteil& component);

// The clock dialog on the shared property dialog: caption = the component's caption, help context
// = its help context, one spin row (width 64) bound to value with the given limits, then the
// options block while no run is active and the program is not in runtime mode. On OK the value,
// the name and the run-time flag are taken. Returns the modal result.
int EditClockProperties(TIOBauteil& component, const std::string& rowCaption, int& value, int minimum, int maximum);

}  // namespace nemrix
