/*
 * Stores two bits, Master and State, so that a value taken at the rising clock edge reaches the
 * outputs only at the falling one. Calculate handles the direct inputs first, then the edges, and
 * drives the pins only when State changes; SimStart and LoadState therefore drive them themselves.
 */
#include "components/digital/Bt_rsfff.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTRSFFF::TBTRSFFF() {
    SetInputCount(5);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = ByLanguage("RSF", "RS-MS", "RS-MS");
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTRSFFF::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas != nullptr) DrawClockMark(canvas, 2);
}

void TBTRSFFF::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteBool(section, "Q", State);
    // Between the two edges Master can differ from State, so both are needed to resume.
    ini.WriteBool(section, "Qinternal", Master);
}

bool TBTRSFFF::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    State = ini.ReadBool(section, "Q", true);
    Master = ini.ReadBool(section, "Qinternal", true);
    DriveQ(*this, State);
    return true;
}

void TBTRSFFF::Calculate() {
    const bool setN = GetInputBool(0);
    const bool s = GetInputBool(1);
    const bool clock = GetInputBool(2);
    const bool r = GetInputBool(3);
    const bool resetN = GetInputBool(4);
    bool q = State;
    if (!setN) {
        // Master is set too, or the next falling edge would bring the old value back.
        Master = true;
        q = true;
    }
    if (!resetN) {
        Master = false;
        q = false;
    }
    // Edges act only while both direct inputs are high. With "1S" high, a rising edge sets Master
    // and leaves q; the falling edge then copies Master to q.
    if (setN && resetN) {
        if (Clock.Falling(clock)) q = Master;
        if (Clock.Rising(clock)) {
            if (s) Master = true;
            if (r) Master = false;
        }
    }
    if (q != State) DriveQ(*this, q);
    State = q;
    // Taken even while "/S" or "/R" is low, so an edge that passed meanwhile is not acted on
    // later.
    Clock.Take(clock);
}

void TBTRSFFF::SimStart() {
    State = true;
    Master = true;
    DriveQ(*this, true);
}

void TBTRSFFF::NameInputPins() { NamePins(Inputs, {"/S", "1S", "|C1", "1R", "/R"}); }

void TBTRSFFF::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TBTRSFFF::GetTypeName() const { return ByLanguage("RS-FF\r(flankengest.)", "RS-FF\r(master-slave)", "RS-FF\r(ma\xEEtre-esclave)"); }

}  // namespace nemrix
