#pragma once
// Pieces shared by the P, PI, PID and PD controllers: output limiting, the step-response symbol
// and the dialog rows they have in common.
#include <string>

#include <QPoint>

class QPainter;

namespace nemrix {

class TIOBauteil;
class TPropScrollbox;

// Above the upper limit the value becomes the upper limit, then below the lower limit the lower
// limit (so limits given the wrong way round make the lower one win).
inline long double LimitValue(long double value, long double lower, long double upper) {
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    return value;
}

// The controller symbol: a black frame from (cx - 40, cy - 54) to (cx + 40, cy + 26) with a red
// step-response sketch through the given points (offsets from the body centre), pen width 2.
void DrawControllerSymbol(QPainter* canvas, const TIOBauteil& component, const QPoint* points, int count);

// The options block that component dialogs end with while no run is active and the program is not
// in runtime mode: heading "Optionen", edit row "Name" (width 120) bound to name, check row
// "Zur Laufzeit einstellbar" bound to adjustable. Returns whether the rows were added.
bool AddOptionRows(TPropScrollbox& page, std::string& name, bool& adjustable);

}  // namespace nemrix
