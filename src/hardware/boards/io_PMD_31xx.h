#pragma once
// The PMD-31xx analog output boards through the Universal Library (DLL_cbw32, PMDCommon): 16
// analog outputs, each over 0..10 V, +/- 10 V or 0..20 mA (the choice in Options[0]; the range is
// set in the vendor's configuration program too), 8 digital lines with a direction per line, and
// an event counter with its reset. Outputs and output lines are written only when they changed;
// the last values carry over from one run to the next (a new board sends every output once).
//
// GUI thread only.
#include <string>
#include <vector>

#include "hardware/boards/PMDCommon.h"

namespace nemrix {

class TPMDCounterControlPort : public TULControl {
    NEMRIX_CLASS(TPMDCounterControlPort, TULControl)
};

class TPMDCounterPort : public TULCounter {
    NEMRIX_CLASS(TPMDCounterPort, TULCounter)
};

// CH0..CH15: "cbFromEngUnits" and "cbAOut" with the channel's range code (100, 1, 204) when its
// value changed; the last value sent in the pin's ScratchValue.
class TPMD_UOutPort : public TULPort {
    NEMRIX_CLASS(TPMD_UOutPort, TULPort)
public:
    explicit TPMD_UOutPort(int channels = 8);
    void MachEsJetzt() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    static const std::vector<std::string>& RangeTexts();
    static int32_t ChoiceCode(int choice);
    // The range of a choice: 0..10, -10..10, 0..20.
    static void ApplyChoice(TPin& pin);
};

// DIO0..DIO7 under the heading "Digital".
class TPMD_DIOPort : public TULLinePort {
    NEMRIX_CLASS(TPMD_DIOPort, TULLinePort)
public:
    TPMD_DIOPort();
};

class TPMD_31xx : public TULBoard {
    NEMRIX_CLASS(TPMD_31xx, TULBoard)
public:
    TPMD_31xx();

    TPMD_UOutPort& UOutPort() const { return static_cast<TPMD_UOutPort&>(*SubPorts[2]); }
    TPMD_DIOPort& DIOPort() const { return static_cast<TPMD_DIOPort&>(*SubPorts[3]); }

    // The ports in list order; nothing while one waits.
    void MachEsJetzt() override { StepPorts({0, 1, 2, 3}); }
    std::string Praefix() const override { return "PMD31xx-"; }
    // The pin editor's pin: its range (analog output) or its direction (digital line).
    void PinDialog(TPin& pin);

protected:
    void ApplyBoardConfig() override;
    void AddOwnRows() override { InstallPinHandler(); }
    void InstallPinHandler() override;
};

void RegisterPMD31xxDriver();

}  // namespace nemrix
