#pragma once
// TME8100: one 16-bit port (A or B, library ports 0 and 1) of a Meilhaus ME-8100 board through
// "ME8100.dll" (on Linux libME8100.so), whose loader heads this unit.
//
// An input port reads its word every step (a negative reading leaves the pins). An output port
// has, besides its 16 bit pins, the pin "OE" (output enable) and sink or source drivers, set at
// the start. Its step puts the outputs to high impedance when OE falls before it writes a changed
// word, and drives them when OE rises after the word is written. The OE state is remembered from
// run to run: a port whose OE stays low from its first run makes no tristate call.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/MeilhausCommon.h"

namespace nemrix {

namespace me8100 {
extern int32_t (*me8100EnableInt)(int32_t board);
extern int32_t (*me8100DisableInt)(int32_t board);
extern int32_t (*me8100DIGetWord)(int32_t board, int32_t port, int32_t* value);
extern int32_t (*me8100DOSetWord)(int32_t board, int32_t port, int32_t value);
extern int32_t (*me8100SetSinkSourceMode)(int32_t board, int32_t port, int32_t mode);
extern int32_t (*me8100DIOSetTristateON)(int32_t board, int32_t port);
extern int32_t (*me8100DIOSetTristateOFF)(int32_t board, int32_t port);
}  // namespace me8100

bool LoadME8100Library();
bool ME8100LibraryLoaded();
void FreeME8100Library();
platform::VendorLibrary& ME8100Library();

class TME8100DIOPort : public TMeilhausLetterPort {
    NEMRIX_CLASS(TME8100DIOPort, TMeilhausLetterPort)
public:
    TME8100DIOPort();
    int32_t PortCode() const { return LetterIndex(); }

    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    uint8_t OutputMode = 0;        // 0 sink, 1 source
    int32_t LastWritten = -1;      // -1 from the run start on
    bool LastOutputEnable = false; // kept from run to run

protected:
    // 16 bit pins and, for an output, "OE".
    void AddLetterPins() override;
    bool PinsFollowDirection() const override { return true; }
};

class TME8100 : public TMeilhausBoard {
    NEMRIX_CLASS(TME8100, TMeilhausBoard)
public:
    TME8100();
    TME8100DIOPort& Port() const { return static_cast<TME8100DIOPort&>(*SubPorts[0]); }

    void getKonfigData() override;
    void ApplyConfig() override;

    int PortIndex = 0;
    int Direction = 0;
    int Mode = 0;

private:
    TComboPropEditor* directionRow_ = nullptr;
    TComboPropEditor* portRow_ = nullptr;
    TComboPropEditor* modeRow_ = nullptr;
    // Port and direction as the open dialog shows them: pins, the mode row's visibility, layout.
    void ApplyAtOnce();
};

void RegisterME8100Driver();

}  // namespace nemrix
