#pragma once
// TLabJack_U6: the LabJack U6 USB module through the UD library (DLL_LabJackUD): 14 analog inputs
// (single-ended or differential with the next channel) and the temperature, two DACs, the digital
// lines FIO0..7, EIO0..7 and CIO0..3 with a direction per line. Up to 4 timers and 2 counters take
// lines from the pin offset on while the run lasts.
//
// Ports in list order: T (Timer/Counter), D (DAC), A (AIN), C (CIO), F (FIO), E (EIO). A step
// queues the requests, executes them in one batch, takes the results and waits 5 ms; a timer value
// is sent only when it changed.
//
// GUI thread only.
#include "hardware/boards/LabJackCommon.h"

namespace nemrix {

class TU6FlexiblePort : public TLJFlexiblePort {
    NEMRIX_CLASS(TU6FlexiblePort, TLJFlexiblePort)
public:
    explicit TU6FlexiblePort(char letter);
    // "Differential" reads against the next channel.
    bool NegativeChannel(const TPin& pin, int index, int32_t& x1) const override;
};

class TLabJack_U6 : public TLabJackFlexBoard {
    NEMRIX_CLASS(TLabJack_U6, TLabJackFlexBoard)
public:
    static constexpr double kWaitMs = 5.0;
    TLabJack_U6();

protected:
    // "Neg. Channel" ("Single ended", "Differential") and "Kanal deaktivieren".
    void FlexibleChannelDialog(TPin& pin) override;
};

void RegisterLabJackU6Driver();

}  // namespace nemrix
