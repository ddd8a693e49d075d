#pragma once
// TADA162: the ELV ADA16-2 card, eight 12-bit D/A outputs and eight A/D inputs of selectable
// resolution (16 down to 9 bits) with a sign. Registers: base: write resolution x 16 + channel to
// start a conversion, read the low result byte; base + 1: read the high result byte, write the low
// D/A byte; base + 2: write channel x 16 + D/A bits 11..8, read the status (bit 0 conversion ready,
// bit 1 over range, bit 2 sign, set = positive). The output port writes one channel per step; the
// input port starts a conversion, waits 2 ms with board steps, and reads it once the status says
// ready (then starts the next channel's with a 1 ms wait).
#include <string>
#include <vector>

#include "hardware/modules/AdaCardCommon.h"

namespace nemrix {

class TADA162AOutPort : public TAOutPort {
    NEMRIX_CLASS(TADA162AOutPort, TAOutPort)
public:
    TADA162AOutPort();
    void SimStart() override;
    void MachEsJetzt() override;

    int Channel = 0;
};

class TADA162AInPort : public TAInPort {
    NEMRIX_CLASS(TADA162AInPort, TAInPort)
public:
    static constexpr int kResolutionCount = 8;
    // The raw maximum of each resolution, "16 Bit" first.
    static uint16_t RawMaximum(int resolution);
    static const std::vector<std::string>& ResolutionList();

    TADA162AInPort();
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A stored resolution outside 0..7 is refused as an invalid value.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Takes the resolution (0..7) and gives every pin its raw range.
    void SetResolution(int resolution);

    int Resolution = 0;  // bound to the "Auflösung" row
    int Channel = 0;
    bool Started = false;

private:
    void StartConversion();
};

class TADA162 : public TAdaCardInterface {
    NEMRIX_CLASS(TADA162, TAdaCardInterface)

public:
    TADA162();

    TADA162AOutPort& OutPort() const { return static_cast<TADA162AOutPort&>(*SubPorts[0]); }
    TADA162AInPort& InPort() const { return static_cast<TADA162AInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
};

void RegisterAda162();

}  // namespace nemrix
