#pragma once
// TME630: the Meilhaus ME-630 board through "ME630.dll" (on Linux libME630.so), whose loader heads
// this unit: 16 relays, 8 TTL inputs (port A) and 8 opto-isolated inputs (port B).
//
// The relay step asks the board for its relay word and writes the circuit's word only when they
// differ, then waits 50 ms; each input step reads its byte and waits 1 ms. The circuit keeps
// stepping during the waits.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

namespace me630 {
extern int32_t (*_me630DIGetTTLByte)(int32_t board, int32_t* value);
extern int32_t (*_me630DIGetOptoByte)(int32_t board, int32_t* value);
extern int32_t (*_me630DOSetRelayWord)(int32_t board, int32_t value);
extern int32_t (*_me630DIGetRelayWord)(int32_t board, int32_t* value);
}  // namespace me630

bool LoadME630Library();
bool ME630LibraryLoaded();
void FreeME630Library();
platform::VendorLibrary& ME630Library();

class TME630Relais : public TMeilhausPort {
    NEMRIX_CLASS(TME630Relais, TMeilhausPort)
public:
    static constexpr double kWaitMs = 50.0;
    TME630Relais();
    void MachEsJetzt() override;
};

// An input port of 8 pins read through one library entry, then a 1 ms wait.
class TME630InPort : public TMeilhausPort {
    NEMRIX_CLASS(TME630InPort, TMeilhausPort)
public:
    static constexpr double kWaitMs = 1.0;
    void MachEsJetzt() override;

protected:
    using TReadEntry = int32_t (**)(int32_t board, int32_t* value);
    TME630InPort(const char* caption, const char* description, const char* label, TReadEntry entry);

private:
    TReadEntry entry_;
};

class TME630TTLIn : public TME630InPort {
    NEMRIX_CLASS(TME630TTLIn, TME630InPort)
public:
    TME630TTLIn();
};

class TME630OptoIn : public TME630InPort {
    NEMRIX_CLASS(TME630OptoIn, TME630InPort)
public:
    TME630OptoIn();
};

class TME630 : public TMeilhausBoard {
    NEMRIX_CLASS(TME630, TMeilhausBoard)
public:
    TME630();
    TME630Relais& Relays() const { return static_cast<TME630Relais&>(*SubPorts[0]); }
    TME630TTLIn& TTLIn() const { return static_cast<TME630TTLIn&>(*SubPorts[1]); }
    TME630OptoIn& OptoIn() const { return static_cast<TME630OptoIn&>(*SubPorts[2]); }

    std::string ReportCaption() const override { return "ME630"; }
    // One row: "Board number", 0 .. 31.
    void getKonfigData() override;
    void ApplyConfig() override;
};

void RegisterME630Driver();

}  // namespace nemrix
