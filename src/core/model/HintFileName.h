#pragma once
// The file a component's hover hint names. The hint text is an engine text of the 8-bit code page,
// where a name shows "?" for a letter the page lacks; the board shows the hint with the name as the
// system has it. The family that owns such components adds one teller for them
// (AddHintFileNameTeller, at its registration).
#include <QString>
#include <string>

namespace nemrix {

class TBauteil;

// The name (the system's bytes) the object's hint names, or "" when it names none or the object is
// not one of the teller's family.
using THintFileNameTeller = std::string (*)(TBauteil& object);
// Adds a teller (once; a teller added again is ignored).
void AddHintFileNameTeller(THintFileNameTeller teller);
// The name the object's hint names, from the first teller that knows one; "" when none does.
std::string HintFileName(TBauteil& object);
// The object's hint as the board shows it: GetHintText, with the line that names the file showing
// the name as the system has it.
QString HintOnScreen(TBauteil& object);

}  // namespace nemrix
