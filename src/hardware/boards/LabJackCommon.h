#pragma once
// What the LabJack UD devices (UE9, U3, U6; library in DLL_LabJackUD) share: a port base that holds
// the device handle and queues its requests before the one batch call of a step, the digital line
// port, the timer/counter port, the list of timer modes, the channel settings kept in the pins'
// option data, and the board base: address text, library check, run start with the timer and
// counter configuration, line reservation for timers and counters, the step (requests of every
// port, timer/counter requests, one "GoOne", results), the address and timer rows of the property
// page and the "Name"/"ADDRESS" settings.
//
// Without the library a driver is still made with all its ports; its property dialog and every run
// start warn that the vendor's driver is required, and nothing calls the library.
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TPropDialog;

// Where the channel settings live in a pin's option integers.
namespace lj_pin {
constexpr int kFunction = 0;     // 0 Digital IN, 1 Digital OUT, 2 Analog IN, 3 DAC, 4 buzzer, 5 timer/counter
constexpr int kDialogKind = 1;   // UE9: 0 analog, 1 digital; U3/U6: 0 flexible/analog, 1 digital, 2 disable only
constexpr int kNegChannel = 2;   // the negative-channel choice (0: single ended)
constexpr int kDisabled = 3;     // "Kanal deaktivieren"
constexpr int kReserved = 4;     // the line serves a timer or counter during the run
constexpr int kDigital = 5;      // the line is digital
constexpr int kPolarity = 6;     // UE9 analog: 0 unipolar, 1 bipolar
constexpr int kRange = 7;        // UE9 analog: 0 "5,000 V" .. 3 "0,625 V"
constexpr int kNoDialog = 99;

enum TFunction : int32_t { DigitalIn = 0, DigitalOut = 1, AnalogIn = 2, Dac = 3, Buzzer = 4, TimerCounter = 5 };
}  // namespace lj_pin

// The timer modes every LabJack timer row offers; the index is the mode number.
const std::vector<std::string>& LabJackTimerModes();
// The library's reading as an unsigned 32-bit count: nearest integer (halves to even), wrapped
// into 0 .. 2^32 - 1 (-1 reads 4294967295); a value that is no number reads 0.
uint32_t LabJackCount(double value);

// ===================================================================================== ports

class TLJPort : public TIOPort {
    NEMRIX_CLASS(TLJPort, TIOPort)

public:
    // The device handle of the run (0 while no device is open).
    int32_t Handle = 0;
    // The device was opened at this run's start: only then does the port call the library.
    bool Open = false;

    // Queues the port's requests for the step's batch (nothing in the base).
    virtual void AddRequests() {}

    static bool Disabled(const TPin& pin) { return pin.Options[lj_pin::kDisabled] != 0; }
    static bool Reserved(const TPin& pin) { return pin.Options[lj_pin::kReserved] != 0; }
    // Neither disabled nor reserved.
    static bool Usable(const TPin& pin) { return !Disabled(pin) && !Reserved(pin); }

    // One request of the step's batch ("AddRequest" with user data 0).
    void Request(int32_t ioType, int32_t channel, double value = 0.0, int32_t x1 = 0);
    // The batch's result (0.0 when the library leaves it untouched).
    double Result(int32_t ioType, int32_t channel);

protected:
    bool Serving() const;
    // Appends a pin with its dialog kind and function.
    TPin& AddChannel(const std::string& description, const std::string& label, long double rangeMin,
                     long double rangeMax, bool editable, int32_t dialogKind, int32_t function, bool output);
};

// Digital lines "<letter>IO0".. on the device's lines from `lineOffset` on: an output pin is
// written in every step, an input pin read; disabled and reserved lines are neither requested nor
// read (they read 0.0).
class TLJDigitalPort : public TLJPort {
    NEMRIX_CLASS(TLJDigitalPort, TLJPort)

public:
    TLJDigitalPort(char letter, int count, int lineOffset);
    void AddRequests() override;
    void MachEsJetzt() override;
    char Letter() const { return letter_; }
    int LineOffset() const { return lineOffset_; }

protected:
    // For derived ports with pins of their own.
    TLJDigitalPort() = default;

private:
    char letter_ = 'F';
    int lineOffset_ = 0;
};

// "Timer/Counter": CNT0, CNT1 (inputs), |RST0, |RST1 (outputs), T0R.. (inputs), T0V.. (outputs,
// 0..255). The board serves it in its own step phase.
class TLJTimerCounterPort : public TLJPort {
    NEMRIX_CLASS(TLJTimerCounterPort, TLJPort)

public:
    explicit TLJTimerCounterPort(int timers);
    // The timer values count as never sent.
    void SimStart() override;
    int Timers() const { return timers_; }
    TPin* CounterPin(int c) const { return PinOrNull(c); }
    TPin* ResetPin(int c) const { return PinOrNull(2 + c); }
    TPin* TimerReadPin(int i) const { return PinOrNull(4 + i); }
    TPin* TimerValuePin(int i) const { return PinOrNull(4 + timers_ + i); }

private:
    TPin* PinOrNull(int index) const {
        return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)].get() : nullptr;
    }
    int timers_;
};

// A port of the U3 and U6, whose pins each have a function (option data): digital lines, analog
// inputs (single-ended or against a negative channel), DAC outputs and the U3 buzzer. A pin's line
// is its index plus the port's line offset. Outputs are sent only when they changed since the last
// send (a digital output keeps its start level unsent); disabled and reserved pins are neither
// requested nor read (inputs read 0.0).
class TLJFlexiblePort : public TLJPort {
    NEMRIX_CLASS(TLJFlexiblePort, TLJPort)

public:
    char Letter() const { return letter_; }
    int LineOffset() const { return lineOffset_; }
    int Line(int index) const { return lineOffset_ + index; }
    // Line functions and DAC enables for the pins that are not reserved; the change memories.
    void SimStart() override;
    void AddRequests() override;
    void MachEsJetzt() override;
    // The x1 of a differential reading of the pin at `index`; false when it reads single-ended.
    virtual bool NegativeChannel(const TPin& pin, int index, int32_t& x1) const = 0;

protected:
    // forceDigitalOut: every output pin gets the function Digital OUT at the port's start.
    TLJFlexiblePort(char letter, std::string caption, int lineOffset, bool forceDigitalOut);

private:
    char letter_;
    int lineOffset_;
    bool forceDigitalOut_;
};

// ===================================================================================== board

class TLabJackBoard : public TIOInterface {
    NEMRIX_CLASS(TLabJackBoard, TIOInterface)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    // Fields in the order of the stream.
    std::string Address;  // USB local ID or IP address
    int32_t TimerCount = 0;
    int32_t PinOffset = 0;  // U3/U6: the first timer/counter line
    int32_t ClockBase = 0;
    int32_t Divisor = 1;
    std::vector<int32_t> TimerModes;
    bool CounterEnabled[2] = {false, false};

    int32_t Handle = 0;
    // The last levels of the two counter-reset pins (low from the run start on).
    bool LastResetHigh[2] = {false, false};
    // The lines the run gave the timers and counters (-1: none).
    std::vector<int32_t> TimerLines;
    int32_t CounterLines[2] = {-1, -1};

    // Loads the library; when it is missing or lacks an entry the board calls, the driver-required
    // warning (with the file and the entries it lacks). True when the board can run.
    bool CheckLibrary();
    // The library's entries the board calls.
    virtual std::vector<std::string> CalledEntries() const;
    // Refused with the driver warning (result 2, nothing shown) while the library is missing.
    int RunConfigDialog() override;
    void ApplyConfig() override;
    // "Name" and "ADDRESS".
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    // A record that breaks off changes nothing.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    std::string BiboName() const override { return Name; }
    std::string Beschriftung() const override { return Name; }

    // The channel dialog of the pin editor's pin.
    virtual void ChannelDialog(TPin& pin) = 0;
    // The device is open for this run.
    bool DeviceOpen() const { return open_; }

protected:
    struct TTimerSetup {
        int maxTimers = 0;              // 0: no timers, counters or timer/counter port
        bool pinOffset = false;         // U3/U6: timers from a chosen line, clock base + 20
        std::vector<std::string> clockTexts;
        std::vector<int32_t> valueModes;  // modes whose timer value is sent
        bool valueOnChange = false;     // U6: a timer value only when it changed
        bool quadratureReset = false;   // U3: a counter reset also clears timer c in mode 8
    };

    TLabJackBoard(const std::string& name, int32_t deviceType, std::string address, double waitMs);
    // After the ports are added: the pin table, the ports.
    void FinishPorts();
    void SetTimerSetup(TTimerSetup setup);
    const TTimerSetup& TimerSetup() const { return setup_; }

    // The device's own start requests after the timer configuration (nothing in the base) and its
    // stop (counters and timers off in U3/U6).
    virtual void StartRequests() {}
    // The timer/counter port, or nullptr.
    virtual TLJTimerCounterPort* TimerCounterPort() const { return nullptr; }
    // The ports whose lines timers and counters take: lines 0..7 on `f`, 8..15 on `e` (may be null).
    virtual TIOPort* FlexLinesF() const = 0;
    virtual TIOPort* FlexLinesE() const { return nullptr; }

    // The property page's address rows: heading, address edit; then the timer rows when the board
    // has timers.
    void AddAddressRows(const std::string& heading);
    void AddTimerRows();
    // The shared dialog for a channel: the pin's description as caption, help context 0, no pins
    // button.
    static TPropDialog& OpenChannelDialog(const TPin& pin);
    // After a channel dialog: the pin editor shows the pin again, the handler is set again.
    void ChannelDialogDone(TPin& pin);
    void InstallChannelHandler();
    // "Richtung" and "Kanal deaktivieren": direction (and, with setFunction, the function 0 or 1).
    void DigitalChannelDialog(TPin& pin, bool setFunction);

    std::vector<TLJPort*> LJPorts() const;

private:
    void ReadRecord(QIODevice* stream, TReader& reader);
    void ReserveLines();
    void TimerCounterRequests(TLJTimerCounterPort& port);
    void TimerCounterResults(TLJTimerCounterPort& port);

    int32_t deviceType_;
    double waitMs_;
    TTimerSetup setup_;
    bool open_ = false;
};

// The U3 and U6: ports T, then the flexible ports; timers from a chosen pin offset; stop switches
// counters and timers off. A device adds its ports and its dialog of kind-0 pins.
class TLabJackFlexBoard : public TLabJackBoard {
    NEMRIX_CLASS(TLabJackFlexBoard, TLabJackBoard)

public:
    static constexpr int kFirstFlexiblePort = 1;

    // Counters and timers off (when the device is open), then the ports stop. The handle stays.
    void SimStop() override;
    // The pin editor's port list, heading "Local ID", the address and timer rows.
    void getKonfigData() override;
    // Kind 0: the device's own dialog; 1: direction and disable; 2: disable only.
    void ChannelDialog(TPin& pin) override;
    std::string Praefix() const override { return praefix_; }

    TLJTimerCounterPort& TimerPort() const { return static_cast<TLJTimerCounterPort&>(*SubPorts.front()); }
    // The flexible port with that letter ('B', 'D', 'A', 'C', 'F', 'E'), or nullptr.
    TLJFlexiblePort* Port(char letter) const;

protected:
    TLabJackFlexBoard(const std::string& name, std::string praefix, int32_t deviceType, int maxTimers,
                      double waitMs, bool valueOnChange, bool quadratureReset);
    virtual void FlexibleChannelDialog(TPin& pin) = 0;
    TLJTimerCounterPort* TimerCounterPort() const override { return &TimerPort(); }
    TIOPort* FlexLinesF() const override { return Port('F'); }
    TIOPort* FlexLinesE() const override { return Port('E'); }

private:
    std::string praefix_;
};

// The clock bases of the U3 and U6 ("4 MHz" .. "48 MHz / Divisor").
const std::vector<std::string>& LabJackFlexClockTexts();

}  // namespace nemrix
