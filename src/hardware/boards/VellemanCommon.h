#pragma once
// What the Velleman USB boards share: the captions and pin descriptions of their channel kinds,
// a port base (named channels, "may talk to the card" and the wait after a library call), the
// digital output port that writes its mask only when it changed, and the board base with the card
// address row and the "Name"/"Device" settings. A board adds its ports' library calls, its run
// start and stop, and its names.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

// The kinds of channel the Velleman boards share captions and pin descriptions for.
enum class TVellemanChannel { AnalogIn, DigitalIn, AnalogOut, DigitalOut, Counter, CounterReset };

// The port caption in the current language ("Analogeingänge", "Analogue inputs", ...).
std::string VellemanPortCaption(TVellemanChannel kind);
// The description of channel n in the current language ("Analogeingang 1", ...).
std::string VellemanPinDescription(TVellemanChannel kind, int n);

// How a board's ports reach its vendor library.
struct TVellemanLink {
    bool (*LibraryLoaded)();
    double WaitMs;  // the wait inside TIOPort::Delay after a library call
};

class TVellemanPort : public TIOPort {
    NEMRIX_CLASS(TVellemanPort, TIOPort)

protected:
    // A port captioned after its kind with `count` pins "<label>1" .. "<label>count" over
    // 0..max (range editable or not), input or output; rawMax 0 keeps the pins' default.
    TVellemanPort(const TVellemanLink& link, TVellemanChannel kind, const char* label, int count, long double max,
                  bool editable, bool input, uint16_t rawMax = 0);

    // The port may talk to the card: it runs and the library is there (a stop inside an earlier
    // port's wait may have unloaded it).
    bool Serving() const { return Running && link_.LibraryLoaded(); }
    // The wait after a library call.
    void Wait() { Delay(link_.WaitMs); }
    // The card address (the board's base address).
    int32_t CardAddress() const { return static_cast<int32_t>(BaseAddress); }
    // A pin a damaged record left out is no pin.
    TPin* PinOrNull(int index) const;

private:
    const TVellemanLink& link_;
};

// DO1 .. DO8 as a mask (DO1 = bit 0), written when it changed since the last write.
class TVellemanDOutPort : public TVellemanPort {
    NEMRIX_CLASS(TVellemanDOutPort, TVellemanPort)

public:
    void MachEsJetzt() override;
    void SimStart() override;
    // The last mask written ($FFFF from the run start on, a value no output takes).
    uint16_t LastWritten = 0xFFFF;

protected:
    explicit TVellemanDOutPort(const TVellemanLink& link, uint16_t rawMax = 0);
    virtual void WriteMask(uint16_t mask) = 0;
};

class TVellemanBoard : public TIOInterface {
    NEMRIX_CLASS(TVellemanBoard, TIOInterface)

public:
    // The address row "Adresse [0..n]".
    void getKonfigData() override;
    void ApplyConfig() override;
    // "Name" and "Device" (the card address as 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    // model: "Velleman K8055"; the card address runs from 0 to maxAddress.
    TVellemanBoard(const char* model, int maxAddress);
    // After the ports are added: the pin table, card address 0.
    void FinishPorts();

private:
    const char* model_;
    int maxAddress_;
};

}  // namespace nemrix
