#pragma once
// TLabJack_U3: the LabJack U3 USB module through the UD library (DLL_LabJackUD). Its lines FIO0..7
// and EIO0..7 are flexible: each a digital input, a digital output or an analog input (single-ended
// or against a chosen negative channel); CIO0..3 are digital lines; two DACs and the buzzer. Up to
// 2 timers and 2 counters take lines from the pin offset on while the run lasts.
//
// Ports in list order: T (Timer/Counter), B (Buzzer), D (DAC), C (CIO), F (FIO), E (EIO). A step
// queues the requests, executes them in one batch, takes the results and waits 0.3 ms.
//
// GUI thread only.
#include "hardware/boards/LabJackCommon.h"

namespace nemrix {

class TU3FlexiblePort : public TLJFlexiblePort {
    NEMRIX_CLASS(TU3FlexiblePort, TLJFlexiblePort)
public:
    explicit TU3FlexiblePort(char letter);
    // "Neg. Channel": FIO0..EIO7 give 0..15, "V ref" 30, "0 - 3.6" 32.
    bool NegativeChannel(const TPin& pin, int index, int32_t& x1) const override;
    static const std::vector<std::string>& NegativeChannelTexts();
};

class TLabJack_U3 : public TLabJackFlexBoard {
    NEMRIX_CLASS(TLabJack_U3, TLabJackFlexBoard)
public:
    static constexpr double kWaitMs = 0.3;
    TLabJack_U3();

protected:
    // "Flexible mode", "Neg. Channel" (only in "Analog. IN"), "Kanal deaktivieren".
    void FlexibleChannelDialog(TPin& pin) override;
};

void RegisterLabJackU3Driver();

}  // namespace nemrix
