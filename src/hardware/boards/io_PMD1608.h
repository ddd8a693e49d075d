#pragma once
// The PMD-1608FS USB module through the Universal Library (DLL_cbw32, PMDCommon): 8 analog inputs
// of 16 bit over a range chosen per pin, 8 digital lines whose direction is chosen per pin, and an
// event counter with its reset. The pin-settings dialog offers the range of an analog pin (pin
// kind 0 in Option2) and the direction of a digital line (kind 1). A step does nothing while one
// of its ports waits.
//
// GUI thread only.
#include <string>

#include "hardware/boards/PMDCommon.h"

namespace nemrix {

// CH0..CH7: "cbAIn" with the range's code (+/- 10, 5, 2, 1 V: 1, 0, 14, 4), counts over 0..65535.
class TPMD1608_AInPort : public TULPort {
    NEMRIX_CLASS(TPMD1608_AInPort, TULPort)
public:
    TPMD1608_AInPort();
    void MachEsJetzt() override;
    static const std::vector<std::string>& RangeTexts();
    static int32_t ChoiceCode(int choice);
    static long double ChoiceMaximum(int choice);
};

// DIO0..DIO7: a line of direction 0 is read, one of direction 1 written, in every step.
class TPMD1608_DPort : public TULPort {
    NEMRIX_CLASS(TPMD1608_DPort, TULPort)
public:
    TPMD1608_DPort();
    void MachEsJetzt() override;
    // Every line's direction to the board.
    void SetConfig() const { ConfigureLines(); }
};

class TPMD1608_Control : public TULControl {
    NEMRIX_CLASS(TPMD1608_Control, TULControl)
};

class TPMD1608_Counter : public TULCounter {
    NEMRIX_CLASS(TPMD1608_Counter, TULCounter)
};

class TPMD1608 : public TULBoard {
    NEMRIX_CLASS(TPMD1608, TULBoard)
public:
    TPMD1608();

    TPMD1608_AInPort& AInPort() const { return static_cast<TPMD1608_AInPort&>(*SubPorts[0]); }
    TPMD1608_DPort& DPort() const { return static_cast<TPMD1608_DPort&>(*SubPorts[3]); }

    // Counter reset, digital lines, counter, analog inputs.
    void MachEsJetzt() override { StepPorts({1, 3, 2, 0}); }
    std::string Praefix() const override { return "1608FS-"; }
    // The pin editor's pin: its range (kind 0) or its direction (kind 1).
    void PinDialog(TPin& pin);

protected:
    void ApplyBoardConfig() override;
    void AddOwnRows() override { InstallPinHandler(); }
    void InstallPinHandler() override;
};

void RegisterPMD1608Driver();

}  // namespace nemrix
