#pragma once
// The driver model of the hardware layer.
//
// TPin       one connection of a device: a digital line, an analog channel or a text channel.
// TIOPort    a group of pins of one device with MachEsJetzt, the operation that serves them once
//            per board step; also the waiting (Delay), interval and bit-mask helpers of all drivers.
// TIOInterface  a hardware driver: a TIOPort that owns its sub-ports and keeps a flat pin table
//            mapping the hosting component's inputs and outputs to (sub-port, pin).
//
// Values travel in volts (long double; digital high 5.0, low 0.0). On the hardware side a value
// counts as high when it is strictly above 2.5.
//
// Everything here runs in the GUI thread. TIOPort::Delay is re-entrant: while a port waits, the
// wait callback steps the whole circuit (the hosting component and this driver included) and the
// application's events are processed.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/Hex_Fkt.h"
#include "core/model/ClassRegistry.h"

class QIODevice;

namespace nemrix {

class TWriter;
class TReader;
class TIniFile;
class TPropDialog;
class TPropScrollbox;

// ===================================================================================== run state

// The fast-mode flag of the run control: the run loop steps as fast as it can instead of once per
// timer tick. TIOPort::Delay does not sleep while it is set.
bool RunFastMode();
void SetRunFastMode(bool on);

// "Listenindex überschreitet das Maximum (n)": a pin or port index outside its list.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index);
};

// ===================================================================================== TPin

class TPin {
public:
    static constexpr int kOptionCount = 11;
    static constexpr long double kHigh = 5.0L;
    static constexpr long double kLow = 0.0L;
    static constexpr long double kThreshold = 2.5L;  // high when strictly above

    TPin() = default;
    TPin(const TPin&) = delete;
    TPin& operator=(const TPin&) = delete;

    // Fields in declared order.
    int32_t RecordVersion = 1;
    std::string Description;   // comment, e.g. "Bit 0"
    std::string Label;         // short label, e.g. "DO0"; a leading '$' makes a text pin
    std::string TextValue;
    int32_t PortIndex = 0;     // in the driver's flat table: the owning sub-port
    int32_t PinIndex = 0;      // in the driver's flat table: the pin within that sub-port
    long double RangeMin = 0.0L;
    long double RangeMax = 0.0L;
    bool RangeEditable = false;
    long double Value = 0.0L;  // the stored value (GetValue applies the median filter)
    long double ScratchValue = 0.0L;  // drivers' run-time state; neither copied nor streamed
    uint8_t ScratchState = 0;
    std::string ScratchText;
    uint16_t RawMin = 0;
    uint16_t RawMax = 255;
    long double Factor = 1.0L;
    long double Offset = 0.0L;
    uint8_t Direction = 0;     // 0 input of the hardware (feeds a component output), 1 output
    uint8_t Option1 = 0;
    uint8_t Option2 = 0;
    uint8_t DirectionSelectable = 0;  // 1: the pin dialog offers a direction instead of the range
    std::array<int32_t, kOptionCount> Options{};
    // The entries of Options (bit i: Options[i]) that a driver works out at the start of a run from
    // the pin's settings: a record of settings only (RecordingSettingsOnly) writes them as 0.
    uint32_t RunOptions = 0;
    int32_t FilterLength = 0;  // values the median filter holds (0: no filter)
    bool Wired = false;        // the hosting component's pin has a wire
    int64_t TimeStamp = 0;     // performance counter at the last value change

    bool IsTextPin() const { return !Label.empty() && Label[0] == '$'; }

    // Names, ranges, scales, direction and options (with the run's options marked); value, text,
    // indexes, history, filter length, wired flag and time stamp stay.
    void Assign(const TPin& other);

    // Stores the value, stamps the time and feeds the median filter.
    void SetValue(long double x);
    // The value, or the median of the history when it holds more than 2 entries.
    long double GetValue() const;
    long double MedianValue() const;
    // (range max - range min) / (raw max - raw min); 0 for a raw range of zero width.
    long double RawStep() const;
    // The value as a converter count within the raw range (nearest, halves to even). A range or
    // raw range of zero width (or a value that is not a number) gives the raw minimum.
    int32_t GetRawValue() const;
    // value := range min + raw step * (count - raw min); the history is not touched. A range or raw
    // range of zero width gives the range minimum.
    void SetRawValue(uint16_t count);
    void SetDigital(bool high) { SetValue(high ? kHigh : kLow); }
    bool IsHigh() const { return GetValue() > kThreshold; }
    // GetValue to the nearest integer (halves to even), kept within the 32-bit range; 0 for a value
    // that is not a number.
    int32_t GetRoundedValue() const;

    // The history, newest first.
    const std::vector<long double>& History() const { return history_; }

    void WriteToStream(TWriter& writer);
    // With takeNames the stored description and label replace the pin's own.
    void ReadFromStream(TReader& reader, bool takeNames);

private:
    std::vector<long double> history_;
    mutable std::vector<long double> scratch_;  // median work space, reused
};

// Splits "text^version" at its first '^'. No '^': the whole text and version 0. A version text
// that is not a decimal number throws EReadError.
void SplitVersionedText(const std::string& stored, std::string& text, int32_t& version);

// ===================================================================================== TIOPort

class TIOPort : public TPersistent {
    NEMRIX_CLASS(TIOPort, TPersistent)

public:
    using TPinList = std::vector<std::unique_ptr<TPin>>;
    using TWaitCallback = std::function<void()>;

    TIOPort();
    ~TIOPort() override;

    // Fields in declared order.
    bool IsInputPort = false;
    bool EditedInRuntimeMode = false;
    bool EditedWhileRunning = false;
    std::vector<std::string> InfoLines;
    TPinList Pins;
    uint16_t BaseAddress = 0;
    std::string Name;
    std::unique_ptr<TPropDialog> PropertyDialog;  // the dialog of the current property edit
    bool Running = false;
    bool Busy = false;             // waiting inside Delay
    TWaitCallback WaitCallback;    // the root board's step during a run
    bool NoPumping = false;        // Delay processes no events
    int32_t RecordVersion = 1;
    int32_t ReadVersion = 0;
    int64_t IntervalStart = 0;
    int32_t WiredCount = 0;

    // Virtual operations in slot order.
    virtual int PinCount() const;
    virtual void MachEsJetzt();
    // No range check: an index outside the pins throws EListError.
    virtual void SetPinValue(int index, long double value);
    virtual void SetPinString(int index, const std::string& text);
    virtual long double GetPinValue(int index);
    // With range check: 0.0, empty text, 0 outside the pins.
    virtual long double GetOutputValue(int index);
    virtual std::string getStringInput(int index);
    virtual int64_t GetPinTime(int index);
    virtual void ClearPins();
    virtual void ApplyConfig();
    virtual void getKonfigData();
    virtual void writeToStream(QIODevice* stream, TWriter& writer);
    virtual void readFromStream(QIODevice* stream, TReader& reader);
    virtual void ClearPinList();
    virtual void SimStart();
    virtual void SimStop();
    virtual void SimPrepare();
    virtual void BuildInfoLines();
    virtual void StartReceive();
    // 0 when access to the device's I/O ports is granted or not needed. A driver that uses I/O
    // ports overrides it to request its port range.
    virtual uint32_t RequestPortAccess();
    virtual void SetPinWired(int index, bool wired);
    virtual void SetOutputPinWired(int index, bool wired);

    // Appends a pin: value 0.0 (through SetValue), raw range 0..255, direction 0.
    TPin& AddPin(const std::string& description, const std::string& label, long double rangeMin,
                 long double rangeMax, bool rangeEditable);
    // Brings the port to `count` pins at its end: the pins past `count` go, a missing pin is made
    // by `addPin`(its index) (which appends it); every pin that remains keeps what it has: comment,
    // label, range, factor, offset, direction and value. The one way a port takes another number
    // of pins of the same kind.
    void ResizePins(int count, const std::function<void(int index)>& addPin);
    // Makes the port's pins anew, `count` of them by `addPin`(index) (which appends one), for a
    // port that takes another layout of the same device; but a pin of the old layout whose label
    // the new one gives again is that pin: it takes the new one's place with everything the user
    // gave it (comment, range, factor, offset, value). The caller sets the directions after.
    void RebuildPins(int count, const std::function<void(int index)>& addPin);
    // Input-port flag; every pin gets direction 0 (input port) or 1 (output port).
    void SetIsInput(bool input);
    // Unless running: counts the wired pins and clears every pin that is neither wired nor of
    // direction 1. While running: the stored count.
    int CountWiredPins();
    // Waits the given milliseconds (may be fractional) while the port runs. A positive time steps
    // the circuit through the wait callback, processes events (unless NoPumping) and sleeps 1 ms
    // per pass outside fast mode; a negative one waits its absolute value doing nothing else.
    void Delay(double milliseconds);
    // True (and the interval restarts) when strictly more than ms milliseconds have passed since
    // the interval start.
    bool TimeElapsed(uint32_t milliseconds);
    // Pin i := 5.0 when bit (i mod 32) is set, else 0.0; straight into the value (no history), all
    // with one time stamp.
    void SetPinsFromWord(uint16_t mask);
    void SetPinsFromLongWord(uint32_t mask);
    // Bit i set when pin i is high (strictly above 2.5), for the first 16 (32) pins.
    uint16_t GetPinsAsWord() const;
    uint32_t GetPinsAsLongWord() const;

    // The pin at index, or EListError.
    TPin& PinAt(int index) const;
    bool IsPinIndex(int index) const { return index >= 0 && index < static_cast<int>(Pins.size()); }

protected:
    // Set by the base RequestPortAccess: tells the driver start whether a driver overrode it.
    bool portAccessNotRequested_ = false;
};

// The ready-made ports; the names follow the language index.
class TDOutPort : public TIOPort {
    NEMRIX_CLASS(TDOutPort, TIOPort)
public:
    TDOutPort();
};

class TDInPort : public TIOPort {
    NEMRIX_CLASS(TDInPort, TIOPort)
public:
    TDInPort();
};

class TAOutPort : public TIOPort {
    NEMRIX_CLASS(TAOutPort, TIOPort)
public:
    TAOutPort();
};

class TAInPort : public TIOPort {
    NEMRIX_CLASS(TAInPort, TIOPort)
public:
    TAInPort();
};

// ===================================================================================== TIOInterface

class TIOInterface : public TIOPort {
    NEMRIX_CLASS(TIOInterface, TIOPort)

public:
    using TPortList = std::vector<std::unique_ptr<TIOPort>>;

    static constexpr int kDefaultHelpContext = 35500;

    TIOInterface();
    ~TIOInterface() override;

    // Fields added, in declared order.
    std::string BaseAddressText;   // the base address as 4 hex digits, bound to the address row
    int32_t SelectedBoard = 0;
    TPortList SubPorts;
    int32_t InputCount = 8;        // input pins of the hosting component
    int32_t HelpContext = kDefaultHelpContext;
    bool IsLegacy = false;         // older hardware: listed last and grey in the palette
    // During a run: the word that the device does not answer (NoAnswerNotice), which the hosting
    // component's hint shows until the device answers again; empty otherwise.
    std::string SilenceText;

    // TIOPort operations, forwarded through the flat table.
    void MachEsJetzt() override;
    void SetPinValue(int index, long double value) override;
    void SetPinString(int index, const std::string& text) override;
    long double GetPinValue(int index) override;
    long double GetOutputValue(int index) override;
    std::string getStringInput(int index) override;
    int64_t GetPinTime(int index) override;
    void ClearPins() override;
    void ApplyConfig() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // readFromStream in two halves, for a reader that needs the table as stored before the
    // device is asked: the record alone, then what only the device knows (its channel counts).
    // Reading the record alone and then asking the device is readFromStream.
    virtual void readStoredFromStream(QIODevice* stream, TReader& reader);
    virtual void AskDeviceAfterRecord();
    void SimStart() override;
    void SimStop() override;
    void BuildInfoLines() override;
    void StartReceive() override;
    void SetPinWired(int index, bool wired) override;
    void SetOutputPinWired(int index, bool wired) override;

    // New virtual operations in slot order.
    virtual int PinCountOfPorts() const;
    virtual std::string OutputPinName(int index);
    virtual std::string InputPinName(int index);
    virtual std::string OutputPinLabel(int index);
    virtual std::string InputPinLabel(int index);
    virtual void BuildPinTable();
    // Shows the property dialog; any result but OK restores the snapshot. The modal result.
    virtual int RunConfigDialog();
    // A new property dialog (help context 0, the driver's name as caption, pins button shown),
    // kept in PropertyDialog until the edit ends.
    virtual TPropDialog* CreateConfigDialog();
    virtual void RestoreConfig();
    virtual void UpdatePorts();
    virtual void FreePorts();
    virtual void WriteSettings(TIniFile& ini, const std::string& section);
    virtual void ReadSettings(TIniFile& ini, const std::string& section);
    virtual std::string Praefix() const;
    virtual std::string BiboName() const;
    virtual std::string Beschriftung() const;
    // The vendor libraries the driver loads, by the names their loaders know them by (the Windows
    // file names, such as "K8055D.dll"); a packaged project carries each, under the name its
    // loader looks for, from the program's library folder. None by default.
    virtual std::vector<std::string> PackageLibraries() const { return {}; }
    // The files of the program folder the driver opens in a run, by their places in it ("/"
    // separated, such as "Firmware/SERAI812USB_IN.HEX"; the run opens each at
    // TSettingsLocation::ShippedPath of the name). A packaged project carries each to the same
    // place in the package's folder, which is the packaged run's program folder. None by default.
    virtual std::vector<std::string> ProgramFiles() const { return {}; }
    // The flat pin index of output 0: the input count, unless one of the driver's inputs is no
    // pin (the clock of the port and COM receivers), whose drivers give the number of input pins.
    virtual int FirstOutputPin() const { return InputCount; }

    // Rebuilds the flat table and returns its pin count minus the input count.
    int OutputCount();
    // Brings the sub-ports to `count` at their end: the ports past `count` go (the pin editor
    // forgets them), a missing port is made by `makePort`(its index); every port that remains
    // keeps its pins as they are. The flat table is left to the caller.
    void ResizePorts(int count, const std::function<std::unique_ptr<TIOPort>(int index)>& makePort);
    // The wait callback of the driver and of every sub-port (set at run preparation).
    void SetWaitCallbacks(const TWaitCallback& callback);
    // The page of the open property dialog (CreateConfigDialog must have run).
    TPropScrollbox& ConfigPage() const;
    // Frees the property dialog of the finished edit.
    void FreeConfigDialog();
    // The sub-ports as the pin editor takes them.
    std::vector<TIOPort*> PortPointers() const;
    // Hands the sub-ports to the pin editor of the pin dialog.
    void ShowPortsInPinEditor() const;

    // The cancel snapshot of the open property dialog belongs to this driver.
    bool HasConfigSnapshot() const;
};

// ===================================================================================== routines

// HexToWord and WordToHex4: core/Hex_Fkt.h.
// x to the given number of significant digits (1..11; otherwise x unchanged).
long double RoundToDigits(int digits, long double x);
// Feeds one byte into a 16-bit CRC (polynomial 0xA001, low bit first).
void Crc16Update(uint8_t byte, uint16_t& crc);

// "Für dieses Gerät ist der Treiber des Herstellers erforderlich. ..." in the current language.
std::string DriverRequiredText();
// The warning box with that text and the given caption. The GUI installs the box; without one
// the text goes to the log.
void ShowDriverRequiredMessage(const std::string& caption);
// The same warning box with a text of the caller's (current language, Windows-1252). Said once
// per run when the components are started again inside the run (DriverNoticeDue).
void ShowDriverMessage(const std::string& caption, const std::string& text);
using TDriverMessageHook = std::function<void(const std::string& caption, const std::string& text)>;
void SetDriverMessageHook(TDriverMessageHook hook);

// Whether a driver's word to the user (caption and text) is to be given now: always, except while
// the components of a running circuit start again (RunRestarting) and the same word was given at
// the run's start or at an earlier restart of the run: by the same component when one prepares or
// starts (TDriverNoticeSource in DriverRun.h, whatever caption it names), else under the same
// caption. The run calls BeginRunStartNotices as it starts (the words of the last run are
// forgotten) and EndRunStartNotices once it runs.
bool DriverNoticeDue(const std::string& caption, const std::string& text);
void BeginRunStartNotices();
void EndRunStartNotices();

// The shared board list "Board #0" .. "Board #127", created by the first property edit of any
// driver; empty before.
const std::vector<std::string>& BoardList();

// Registers the driver root class (and with it TIOPort).
void RegisterIoPortClasses();

}  // namespace nemrix
