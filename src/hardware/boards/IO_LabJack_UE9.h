#pragma once
// TLabJack_UE9: the LabJack UE9 over USB (local ID) or Ethernet (IP address), through the UD
// library (DLL_LabJackUD): 14 analog inputs with a range per channel, 2 analog outputs and the
// digital lines FIO0..7, EIO0..7, CIO0..3 and MIO0..2, each line input or output.
// TLabJack_UE9_Timer_Counter adds up to 6 timers and 2 counters, which take FIO lines from FIO0 on
// while the run lasts.
//
// A run opens the device and configures it with one batch; each step queues one request per used
// channel, executes the batch once, takes the results and waits 0.3 ms.
//
//   component inputs (hardware outputs): DA0, DA1, output lines; timer variant |RST0, |RST1, T0V..T5V
//   component outputs (hardware inputs): AI0 .. AI13, input lines; timer variant CNT0, CNT1, T0R..T5R
//
// GUI thread only.
#include "hardware/boards/LabJackCommon.h"

namespace nemrix {

// AI0 .. AI13: one reading per enabled channel; the range is set at the port's start.
class TLabJack_UE9AINPort : public TLJPort {
    NEMRIX_CLASS(TLabJack_UE9AINPort, TLJPort)
public:
    TLabJack_UE9AINPort();
    void SimStart() override;
    void AddRequests() override;
    void MachEsJetzt() override;
    // The library's range code of a pin: 3 when bipolar, else 103, 105, 107 or 109 by the range.
    static int32_t RangeCode(const TPin& pin);
};

// DA0, DA1: a value is sent when it changed since the last one sent (-99 from the run start on).
class TLabJack_UE9AOutPort : public TLJDigitalPort {
    NEMRIX_CLASS(TLabJack_UE9AOutPort, TLJDigitalPort)
public:
    TLabJack_UE9AOutPort();
    void SimStart() override;
    void AddRequests() override;
    void MachEsJetzt() override {}
};

class TLabJack_UE9CounterTimerPort : public TLJTimerCounterPort {
    NEMRIX_CLASS(TLabJack_UE9CounterTimerPort, TLJTimerCounterPort)
public:
    TLabJack_UE9CounterTimerPort() : TLJTimerCounterPort(6) {}
};

class TLabJack_UE9 : public TLabJackBoard {
    NEMRIX_CLASS(TLabJack_UE9, TLabJackBoard)
public:
    static constexpr double kWaitMs = 0.3;

    TLabJack_UE9();

    // The ports by position (the timer variant puts its timer/counter port first).
    TLabJack_UE9AINPort& AINPort() const;
    TLabJack_UE9AOutPort& DACPort() const;
    // 'F', 'E', 'C' or 'M'.
    TLJDigitalPort& DigitalPort(char letter) const;

    // The pin editor's port list, the address heading and row.
    void getKonfigData() override;
    std::string Praefix() const override { return "UE9"; }
    // The common entries and eGet, which sets the analog inputs' ranges.
    std::vector<std::string> CalledEntries() const override;
    // Analog pins: polarity, range, "Kanal deaktivieren"; digital lines: direction and the flag.
    void ChannelDialog(TPin& pin) override;

protected:
    // The port list from `first` on (the timer variant inserts its port before).
    std::size_t FirstDevicePort() const { return SubPorts.size() - 6; }
    TIOPort* FlexLinesF() const override { return &DigitalPort('F'); }
};

class TLabJack_UE9_Timer_Counter : public TLabJack_UE9 {
    NEMRIX_CLASS(TLabJack_UE9_Timer_Counter, TLabJack_UE9)
public:
    TLabJack_UE9_Timer_Counter();
    std::string BiboName() const override { return "LabJack UE9\rTimer/Counter"; }

protected:
    TLJTimerCounterPort* TimerCounterPort() const override {
        return static_cast<TLJTimerCounterPort*>(SubPorts.front().get());
    }
};

// The clock bases of the UE9's timers.
const std::vector<std::string>& UE9ClockTexts();

// Registers both UE9 drivers for streaming and the palette.
void RegisterLabJackUE9Drivers();

}  // namespace nemrix
