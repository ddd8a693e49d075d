/*
 * Drives one digital port of 8 pins, with the library's entries held in function pointers that its
 * loader fills. A start sets the direction and forgets the last written pattern; after that each
 * step reads the byte into the pins or writes the pins' pattern when it differs. Both check first
 * that the library is loaded, since the pointers are null before that. The port letter chosen in
 * the dialog is turned into the library's own port code at every call.
 */
#include "hardware/boards/IO_Meilhaus_ME1400.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace me1400 {
int32_t (*me1400EnableInt)(int32_t) = nullptr;
int32_t (*me1400DisableInt)(int32_t) = nullptr;
int32_t (*me1400DIOSetPortDirection)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*me1400DIGetByte)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*me1400DOSetByte)(int32_t, int32_t, int32_t) = nullptr;
}  // namespace me1400

platform::VendorLibrary& ME1400Library() {
    using namespace me1400;
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    // Never freed; unloaded at the main window's end.
    static auto* lib = new platform::VendorLibrary(
        "ME1400.dll", {
                          OptionalEntry("me1400EnableInt", me1400EnableInt),
                          OptionalEntry("me1400DisableInt", me1400DisableInt),
                          RequiredEntry("me1400DIOSetPortDirection", me1400DIOSetPortDirection),
                          RequiredEntry("me1400DIGetByte", me1400DIGetByte),
                          RequiredEntry("me1400DOSetByte", me1400DOSetByte),
                      });
    return *lib;
}

bool LoadME1400Library() { return ME1400Library().Load(); }
bool ME1400LibraryLoaded() { return ME1400Library().Loaded(); }
void FreeME1400Library() { ME1400Library().Unload(); }

// ===================================================================================== port

TME1400DIOPort::TME1400DIOPort() : TMeilhausLetterPort(ME1400LibraryLoaded, "ME-1400 Port ", 'F', 8) {
    SetLetter('A');
}

// The codes are not consecutive, so the letter's index goes through a table: letter E has index 4
// and gives 9. An index outside 0 .. 5 gives 0, the code of port A.
int32_t TME1400DIOPort::PortCode() const {
    static constexpr int32_t kCodes[] = {0, 1, 2, 8, 9, 10};
    const int index = LetterIndex();
    return index >= 0 && index < 6 ? kCodes[index] : 0;
}

void TME1400DIOPort::SimStart() {
    if (!LibraryLoaded()) return;
    me1400::me1400DIOSetPortDirection(Board(), PortCode(), IsInputPort ? 0 : 1);
    TIOPort::SimStart();
    // A pattern is taken as an unsigned word and can never be -1, so even a pattern of 0 counts as
    // a change in the first step.
    LastWritten = -1;
}

void TME1400DIOPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    if (IsInputPort) {
        int32_t value = 0;
        me1400::me1400DIGetByte(Board(), PortCode(), &value);
        // Only the low 8 bits belong to the port; a value of 0x1F3 would reach the pins as 0xF3.
        SetPinsFromWord(static_cast<uint16_t>(value & 0xFF));
        return;
    }
    const uint16_t w = GetPinsAsWord();
    if (TakeChange(LastWritten, w)) me1400::me1400DOSetByte(Board(), PortCode(), w);
}

// ===================================================================================== board

TME1400::TME1400() : TMeilhausBoard(&ME1400Library(), "ME1400-", "Meilhaus\rME-1400 Port", "ME-1400") {
    Name = "Meilhaus ME-1400 Port";
    // Has to be the first port added, because Port() casts SubPorts[0] to this type.
    SubPorts.push_back(std::make_unique<TME1400DIOPort>());
    FinishPorts();
}

void TME1400::getKonfigData() {
    TIOInterface::getKonfigData();
    AddLetterRows(Port(), 'F', PortIndex, Direction);
}

void TME1400::ApplyConfig() {
    // PortIndex and Direction are the copies that getKonfigData gave to the dialog rows; the port
    // itself takes them only here.
    ApplyLetterConfig(Port(), 'F', PortIndex, Direction);
}

void RegisterME1400Driver() { RegisterClass<TME1400>(); }

}  // namespace nemrix
