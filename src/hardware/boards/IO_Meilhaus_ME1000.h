#pragma once
// TME1000: one 32-bit port (A .. D, library codes 0 .. 3) of a Meilhaus ME-1000 board, input or
// output, through "ME1000.dll" (on Linux libME1000.so), whose loader heads this unit. The library
// stays loaded until the program ends.
//
// An output port writes its 32 bits when they differ from the last value written, also in an
// earlier run: the memory is not reset at the start. The hardware settings store the board under
// "Device".
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

namespace me1000 {
extern int32_t (*me1000DIGetLong)(int32_t board, int32_t port, int32_t* value);
extern int32_t (*me1000DOSetLong)(int32_t board, int32_t port, int32_t value);
extern int32_t (*me1000DIOSetPortDirection)(int32_t board, int32_t port, int32_t direction);
}  // namespace me1000

bool LoadME1000Library();
bool ME1000LibraryLoaded();
platform::VendorLibrary& ME1000Library();

class TME1000DIOPort : public TMeilhausLetterPort {
    NEMRIX_CLASS(TME1000DIOPort, TMeilhausLetterPort)
public:
    TME1000DIOPort();
    int32_t PortCode() const { return LetterIndex(); }

    void SimStart() override;
    void MachEsJetzt() override;

    uint32_t LastWritten = 0;  // kept from run to run
};

class TME1000 : public TMeilhausBoard {
    NEMRIX_CLASS(TME1000, TMeilhausBoard)
public:
    TME1000();
    TME1000DIOPort& Port() const { return static_cast<TME1000DIOPort&>(*SubPorts[0]); }

    void getKonfigData() override;
    void ApplyConfig() override;
    // "Name" and "Device" (the board as 4 hexadecimal digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    int PortIndex = 0;
    int Direction = 0;
};

void RegisterME1000Driver();

}  // namespace nemrix
