/*
 * Drives one digital port of 32 pins through three function pointers that stay null until the
 * library object has looked them up. Starting a run sets the port's direction on the board, and
 * each step then either reads the whole port into the pins or writes the pins' pattern out when it
 * changed. The port's start and step both return at once while the library is not loaded, which
 * keeps the null pointers from being called. The board object owns the port and carries the
 * dialog's letter and direction to it.
 */
#include "hardware/boards/IO_Meilhaus_ME1000.h"

#include "core/stream/IniFile.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

// ===================================================================================== loader

namespace me1000 {
int32_t (*me1000DIGetLong)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*me1000DOSetLong)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*me1000DIOSetPortDirection)(int32_t, int32_t, int32_t) = nullptr;
}  // namespace me1000

platform::VendorLibrary& ME1000Library() {
    using namespace me1000;
    using platform::RequiredEntry;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "ME1000.dll", {
                          RequiredEntry("me1000DIGetLong", me1000DIGetLong),
                          RequiredEntry("me1000DOSetLong", me1000DOSetLong),
                          RequiredEntry("me1000DIOSetPortDirection", me1000DIOSetPortDirection),
                      });
    return *lib;
}

bool LoadME1000Library() { return ME1000Library().Load(); }
bool ME1000LibraryLoaded() { return ME1000Library().Loaded(); }

// ===================================================================================== port

TME1000DIOPort::TME1000DIOPort() : TMeilhausLetterPort(ME1000LibraryLoaded, "ME-1000 Port ", 'D', 32) {
    SetLetter('A');
}

void TME1000DIOPort::SimStart() {
    if (!LibraryLoaded()) return;
    TIOPort::SimStart();
    me1000::me1000DIOSetPortDirection(Board(), PortCode(), IsInputPort ? 0 : 1);
}

void TME1000DIOPort::MachEsJetzt() {
    if (!LibraryLoaded()) return;
    if (IsInputPort) {
        // Starts at 0 because the call's return code is not looked at: a read that stores nothing
        // leaves all 32 pins low.
        int32_t value = 0;
        me1000::me1000DIGetLong(Board(), PortCode(), &value);
        SetPinsFromLongWord(static_cast<uint32_t>(value));
        return;
    }
    const uint32_t v = GetPinsAsLongWord();
    // The cast keeps the bit pattern, so a set bit 31 goes to the library as a negative number.
    if (TakeChange(LastWritten, v)) me1000::me1000DOSetLong(Board(), PortCode(), static_cast<int32_t>(v));
}

// ===================================================================================== board

TME1000::TME1000() : TMeilhausBoard(&ME1000Library(), "ME1000-", "Meilhaus\rME-1000 Port", "ME-1000") {
    // Port() casts SubPorts[0], so this port has to stay the first one added.
    Name = "Meilhaus ME-1000 Port";
    SubPorts.push_back(std::make_unique<TME1000DIOPort>());
    FinishPorts();
}

void TME1000::getKonfigData() {
    TIOInterface::getKonfigData();
    AddLetterRows(Port(), 'D', PortIndex, Direction);
}

void TME1000::ApplyConfig() {
    ApplyLetterConfig(Port(), 'D', PortIndex, Direction);
}

void TME1000::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TME1000::ReadSettings(TIniFile& ini, const std::string& section) {
    // Without a "Device" key the board becomes 0. UpdatePorts has to follow, as the port and not
    // the board object makes the library calls.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void RegisterME1000Driver() { RegisterClass<TME1000>(); }

}  // namespace nemrix
