#pragma once
// TBMC_AD25A: the BMC iM-AD25a, reached by its IP address through the LIBADX device control
// (pooled as "im:" + address): 16 analog inputs and 4 digital outputs. Served on the first board
// step of a run and then on every 101st, with a 25 ms wait after each channel read and each
// output written (the circuit keeps stepping).
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/boards/LibadxCommon.h"

namespace nemrix {

class TBMC_AD25APort : public TLibadxCountdownPort {
    NEMRIX_CLASS(TBMC_AD25APort, TLibadxCountdownPort)
public:
    static constexpr double kWaitMs = 25.0;

protected:
    TBMC_AD25APort() = default;
    // The port runs, has a control, and this step serves the device.
    bool Serving() { return Running && Control != nullptr && Due(); }
};

class TBMC_AD25A_AInPort : public TBMC_AD25APort {
    NEMRIX_CLASS(TBMC_AD25A_AInPort, TBMC_AD25APort)
public:
    TBMC_AD25A_AInPort();
    void MachEsJetzt() override;
    // 0: ±5.12 V, 1: ±10.24 V.
    int32_t RangeIndex = 1;
};

class TBMC_AD25A_Digital1bis4 : public TBMC_AD25APort {
    NEMRIX_CLASS(TBMC_AD25A_Digital1bis4, TBMC_AD25APort)
public:
    TBMC_AD25A_Digital1bis4();
    void MachEsJetzt() override;
};

class TBMC_AD25A : public TLibadxBoard {
    NEMRIX_CLASS(TBMC_AD25A, TLibadxBoard)

public:
    TBMC_AD25A();
    TBMC_AD25A_AInPort& AIn() const { return static_cast<TBMC_AD25A_AInPort&>(*SubPorts.at(0)); }
    TBMC_AD25A_Digital1bis4& DOut() const { return static_cast<TBMC_AD25A_Digital1bis4&>(*SubPorts.at(1)); }

    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Takes the control (which may be none: the ports then stay idle) and starts.
    void SimStart() override;

protected:
    std::string PoolName() const override { return "im:" + OpenName; }
};

void RegisterAD25ADriver();

}  // namespace nemrix
