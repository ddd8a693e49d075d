#pragma once
// TBMC_LIBADX: one freely configured function of the BMC LIBADX device control on one pin: an
// analog or digital input or output, one line of a digital port, or a port's direction, each with
// the index (and range or line) the control's member takes. The device is served on the first
// board step of a run and then on every 101st; outputs go out only when they changed; an error the
// control raises sets the pin to 0.
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/boards/LibadxCommon.h"

namespace nemrix {

class TBMC_LIBADXPort : public TLibadxCountdownPort {
    NEMRIX_CLASS(TBMC_LIBADXPort, TLibadxCountdownPort)

public:
    enum : uint8_t {
        AnalogIn, AnalogOut, DigitalIn, DigitalOut, DigitalInLine, DigitalOutLine, DigitalDirection,
        FunctionCount
    };
    static constexpr double kWaitMs = 5.0;

    TBMC_LIBADXPort();

    uint8_t Function = DigitalOut;
    int32_t Index = 0;
    int32_t RangeOrLine = 0;

    // Stores the function and gives the port the one pin it takes; a pin of that name and kind
    // stays as it is.
    void SetFunction(uint8_t function);
    // The pin remembers its value and level as sent, less one and the opposite, so that the first
    // step of a run sends an output function's value.
    void PrepareFirstStep();
    void MachEsJetzt() override;

private:
    void Serve(TPin& pin);
};

// The function names of the dialog.
const std::vector<std::string>& LibadxFunctionNames();

class TBMC_LIBADX : public TLibadxBoard {
    NEMRIX_CLASS(TBMC_LIBADX, TLibadxBoard)

public:
    TBMC_LIBADX();
    TBMC_LIBADXPort& Port() const { return static_cast<TBMC_LIBADXPort&>(*SubPorts.at(0)); }

    void getKonfigData() override;
    // A number that is no whole number raises the conversion error and nothing changes.
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Takes the control and opens the device; without either the board does not start.
    void SimStart() override;

    // The dialog's copies.
    std::string DialogOpen;
    int DialogFunction = 0;
    std::string DialogIndex;
    std::string DialogRange;
};

void RegisterLibadxDriver();

}  // namespace nemrix
