/*
 * Keeps a flip-flop in two stages: the J and K levels stored at a rising clock edge decide what
 * the next falling edge does to the state. Calculate drives the outputs only when the state
 * changes, so SimStart and LoadState have to drive them themselves.
 */
#include "components/digital/Bt_JKFF.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTJKFF::TBTJKFF() {
    SetInputCount(5);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = "JK";
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTJKFF::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas != nullptr) DrawClockMark(canvas, 2);
}

// The stored J and K are saved too, so that a state saved while the clock is high keeps what the
// next falling edge needs.
void TBTJKFF::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteBool(section, "Q", State);
    ini.WriteBool(section, "J1internal", StoredJ);
    ini.WriteBool(section, "K1internal", StoredK);
}

bool TBTJKFF::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    // A missing key gives high, the same level SimStart sets.
    State = ini.ReadBool(section, "Q", true);
    StoredJ = ini.ReadBool(section, "J1internal", false);
    StoredK = ini.ReadBool(section, "K1internal", false);
    DriveQ(*this, State);
    return true;
}

void TBTJKFF::Calculate() {
    const bool setN = GetInputBool(0);
    const bool j = GetInputBool(1);
    const bool clock = GetInputBool(2);
    const bool k = GetInputBool(3);
    const bool resetN = GetInputBool(4);
    bool q = !resetN ? false : !setN ? true : State;
    // While "/S" or "/R" is low, clock edges neither change the state nor store J and K.
    if (setN && resetN) {
        if (Clock.Falling(clock)) {
            // With both stored levels low no line applies and q keeps the state; with both high a
            // high state turns low.
            if (StoredJ && !StoredK) q = true;
            if (StoredK && !StoredJ) q = false;
            if (StoredJ && StoredK) q = !State;
        }
        if (Clock.Rising(clock)) {
            StoredJ = j;
            StoredK = k;
        }
    }
    if (q != State) DriveQ(*this, q);
    State = q;
    // Runs in every call, also during set or reset, and after both edge tests.
    Clock.Take(clock);
}

void TBTJKFF::SimStart() {
    State = true;
    StoredJ = false;
    StoredK = false;
    DriveQ(*this, true);
}

void TBTJKFF::NameInputPins() { NamePins(Inputs, {"/S", "1J", "|C1", "1K", "/R"}); }

void TBTJKFF::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TBTJKFF::GetTypeName() const { return ByLanguage("JK-FlipFlop\r(master-slave)", "JK-FF\r(master-slave)", "JK-FF\r(ma\xEEtre-esclave)"); }

}  // namespace nemrix
