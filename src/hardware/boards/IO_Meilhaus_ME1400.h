#pragma once
// TME1400: one 8-bit port (A .. F) of a Meilhaus ME-1400 board, input or output, through the
// vendor's library "ME1400.dll" (on Linux libME1400.so in the program's library folder), whose
// loader heads this unit.
//
// The port's library code: A 0, B 1, C 2, D 8, E 9, F 10. At the start the port's direction is
// set on the board; an input port reads its byte every step, an output port writes its pattern
// when it changed (the first step of every run writes it).
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

// The entries of "ME1400.dll", null while it is not loaded. The interrupt entries are looked up
// but never called, so a library may lack them.
namespace me1400 {
extern int32_t (*me1400EnableInt)(int32_t board);
extern int32_t (*me1400DisableInt)(int32_t board);
extern int32_t (*me1400DIOSetPortDirection)(int32_t board, int32_t port, int32_t direction);
extern int32_t (*me1400DIGetByte)(int32_t board, int32_t port, int32_t* value);
extern int32_t (*me1400DOSetByte)(int32_t board, int32_t port, int32_t value);
}  // namespace me1400

// True when the library is loaded (already or now). No message.
bool LoadME1400Library();
bool ME1400LibraryLoaded();
// Releases the library (at the main window's end).
void FreeME1400Library();
platform::VendorLibrary& ME1400Library();

class TME1400DIOPort : public TMeilhausLetterPort {
    NEMRIX_CLASS(TME1400DIOPort, TMeilhausLetterPort)
public:
    TME1400DIOPort();
    // The library's code of the letter.
    int32_t PortCode() const;

    void SimStart() override;
    void MachEsJetzt() override;

    int32_t LastWritten = -1;  // -1 from the run start on
};

class TME1400 : public TMeilhausBoard {
    NEMRIX_CLASS(TME1400, TMeilhausBoard)
public:
    TME1400();
    TME1400DIOPort& Port() const { return static_cast<TME1400DIOPort&>(*SubPorts[0]); }

    void getKonfigData() override;
    void ApplyConfig() override;

    // Dialog copies.
    int PortIndex = 0;
    int Direction = 0;
};

void RegisterME1400Driver();

}  // namespace nemrix
