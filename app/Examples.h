#pragma once
// The example projects the "Beispiele..." command offers, made from the program's own components
// and written with the project writer: a gate circuit whose levels change every step, a PI loop
// on an arithmetic plant, a macro; and with front panels that show something while running:
// switches and a LED on a gate, a knob into a PT1 with a pointer instrument and the Y(t) recorder,
// a counter on a seven-segment display, a PID loop with a slider set point and the recorder, and
// a macro with a front-panel page of its own. Writing them needs the widget application (the
// elements are widgets). Each board keeps what its text names in a band across its top or at its
// left, and each front panel is no larger than its elements need: an opened example's panel
// window goes to the board's lower right, and leaves those components in view.
#include <QString>
#include <string>
#include <vector>

namespace nemrix {

// The file names of the examples (without folder).
std::vector<std::string> ExampleProjectNames();

// Writes every example into the folder (made when missing). The classes must be registered. False
// with the reason (naming the file as it is) when an example could not be written.
bool WriteExampleProjects(const std::string& folder, QString* errorText = nullptr);

}  // namespace nemrix
