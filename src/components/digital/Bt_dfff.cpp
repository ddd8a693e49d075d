/*
 * Passes the data input to the output in two stages, with Master holding the value between the
 * rising and the falling clock edge. Calculate drives the outputs only on a change of the state,
 * so SimStart and LoadState drive them directly.
 */
#include "components/digital/Bt_dfff.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTDFFF::TBTDFFF() {
    SetInputCount(4);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = ByLanguage("DF", "D-MS", "D-MS");
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTDFFF::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas != nullptr) DrawClockMark(canvas, 2);
}

// Master is saved as well, because it can differ from the state until the falling edge.
void TBTDFFF::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteBool(section, "Q", State);
    ini.WriteBool(section, "Qinternal", Master);
}

bool TBTDFFF::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    State = ini.ReadBool(section, "Q", false);
    Master = ini.ReadBool(section, "Qinternal", false);
    DriveQ(*this, State);
    return true;
}

void TBTDFFF::Calculate() {
    const bool setN = GetInputBool(0);
    const bool d = GetInputBool(1);
    const bool clock = GetInputBool(2);
    const bool resetN = GetInputBool(3);
    // Reset is tested first, so it wins when both are low; with both high the state is the
    // starting value.
    bool q = !resetN ? false : !setN ? true : State;
    if (setN && resetN) {
        // If "1D" is high at the rise and low again before the fall, the output still goes high
        // here.
        if (Clock.Falling(clock)) q = Master;
        if (Clock.Rising(clock)) Master = d;
    }
    if (q != State) {
        State = q;
        DriveQ(*this, q);
    }
    // The clock level is taken in every call, even when set or reset kept the edges from acting.
    Clock.Take(clock);
}

void TBTDFFF::SimStart() {
    State = false;
    Master = false;
    DriveQ(*this, false);
}

void TBTDFFF::NameInputPins() { NamePins(Inputs, {"/S", "1D", "|C1", "/R"}); }

void TBTDFFF::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TBTDFFF::GetTypeName() const { return ByLanguage("D-FF\r(flankengest.)", "D-FF\r(master-slave)", "D-FF\r(ma\xEEtre-esclave)"); }

}  // namespace nemrix
