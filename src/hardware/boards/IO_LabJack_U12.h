#pragma once
// TLabJack_U12: the LabJack U12 USB module through the vendor's device control (where none can be
// made, as on Linux, through LabJack's C library, DLL_LJackLM, with the same calls): 8 analog inputs
// (single-ended, or 4 differential pairs with a range of their own), 2 analog outputs, the digital
// lines IO0 .. IO3 and D0 .. D15 with a direction per line, a counter with reset, and the LED.
//
// At most every 100 ms the device gathers outputs and directions from its ports, makes one call
// for the digital lines, counter and analog outputs and three analog-input calls, and hands the
// results out to its ports. The control returns results through by-reference arguments. An error
// the control raises ends that exchange; the next one tries again.
//
// Per analog-input pair the even pin keeps the mode (option 0: 0 single ended, 1 differential)
// and the range choice (option 1: 0 .. 7, ±20 V .. ±1 V); its range button opens the channel
// dialog.
//
// GUI thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hardware/boards/DeviceControlCommon.h"

namespace nemrix {

inline constexpr const char* kLabJackU12ClassId = "{E46BCC05-8469-11D5-B00B-00008654A834}";

namespace U12DispId {
inline constexpr int AISample = 1;   // read four analog channels
inline constexpr int MakeList = 2;   // pack four channel numbers or range choices
inline constexpr int DigitalIO = 6;  // digital lines, counter and analog outputs
}  // namespace U12DispId

// What the device hands from port to port in one exchange.
struct TU12Exchange {
    double Counter = 0.0;
    int32_t ResetCounter = 0;
    int32_t Led = 1;
    int32_t DirectionD = 0;
    int32_t DirectionIO = 0;
    int32_t OutputD = 0;
    int32_t OutputIO = 0;
    int32_t ReadD = 0;
    int32_t ReadIO = 0;
};

class TLabJack_U12Port : public TControlPort {
    NEMRIX_CLASS(TLabJack_U12Port, TControlPort)
public:
    TU12Exchange Exchange;

protected:
    TLabJack_U12Port() = default;
    // `count` digital pins description + n / label + n from 0, range 0 .. 5.
    void AddLines(const std::string& description, const std::string& label, int count);
};

class TLabJack_U12_AInPort : public TLabJack_U12Port {
    NEMRIX_CLASS(TLabJack_U12_AInPort, TLabJack_U12Port)
public:
    static constexpr int kModeOption = 0;
    static constexpr int kRangeOption = 1;
    TLabJack_U12_AInPort();
    // The packed lists for the run, made by the control.
    void SimStart() override;
    void MachEsJetzt() override;
    // The lists packed at the start: channels 0..3, 4..7, the pairs 8..11, and the pairs' ranges.
    std::array<int32_t, 4> Lists{};

private:
    // One analog-input call; the four voltages.
    std::array<float, 4> Sample(int32_t channels, int32_t ranges);
};

class TLabJack_U12_AOutPort : public TLabJack_U12Port {
    NEMRIX_CLASS(TLabJack_U12_AOutPort, TLabJack_U12Port)
public:
    TLabJack_U12_AOutPort();
    void MachEsJetzt() override;
};

// A port of digital lines: an input shows the word read back, an output makes the output word, a
// direction port the direction word.
class TLabJack_U12_LinePort : public TLabJack_U12Port {
    NEMRIX_CLASS(TLabJack_U12_LinePort, TLabJack_U12Port)
public:
    enum class TKind { Input, Output, Direction };
    void MachEsJetzt() override;
    // The word the step made (outputs and directions).
    int32_t Word = 0;

protected:
    TLabJack_U12_LinePort(TKind kind, bool dLines);
    TKind kind_;
    bool dLines_;
};

class TLabJack_U12_IO_IN0bis3 : public TLabJack_U12_LinePort {
    NEMRIX_CLASS(TLabJack_U12_IO_IN0bis3, TLabJack_U12_LinePort)
public:
    TLabJack_U12_IO_IN0bis3();
};

class TLabJack_U12_IO_OUT0bis3 : public TLabJack_U12_LinePort {
    NEMRIX_CLASS(TLabJack_U12_IO_OUT0bis3, TLabJack_U12_LinePort)
public:
    TLabJack_U12_IO_OUT0bis3();
};

class TLabJack_U12_DIR0bis3 : public TLabJack_U12_LinePort {
    NEMRIX_CLASS(TLabJack_U12_DIR0bis3, TLabJack_U12_LinePort)
public:
    TLabJack_U12_DIR0bis3();
};

class TLabJack_U12_DIN0bis15 : public TLabJack_U12_LinePort {
    NEMRIX_CLASS(TLabJack_U12_DIN0bis15, TLabJack_U12_LinePort)
public:
    TLabJack_U12_DIN0bis15();
};

class TLabJack_U12_DOUT0bis15 : public TLabJack_U12_LinePort {
    NEMRIX_CLASS(TLabJack_U12_DOUT0bis15, TLabJack_U12_LinePort)
public:
    TLabJack_U12_DOUT0bis15();
};

class TLabJack_U12_DIR0bis15 : public TLabJack_U12_LinePort {
    NEMRIX_CLASS(TLabJack_U12_DIR0bis15, TLabJack_U12_LinePort)
public:
    TLabJack_U12_DIR0bis15();
};

class TLabJack_U12_Control : public TLabJack_U12Port {
    NEMRIX_CLASS(TLabJack_U12_Control, TLabJack_U12Port)
public:
    TLabJack_U12_Control();
    void MachEsJetzt() override;
};

class TLabJack_U12_Counter : public TLabJack_U12Port {
    NEMRIX_CLASS(TLabJack_U12_Counter, TLabJack_U12Port)
public:
    TLabJack_U12_Counter();
    void MachEsJetzt() override;
};

// The range choices of the channel dialog and their limits in volts.
const std::vector<std::string>& U12RangeNames();
long double U12RangeLimit(int choice);

class TLabJack_U12 : public TControlBoard {
    NEMRIX_CLASS(TLabJack_U12, TControlBoard)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr uint32_t kExchangeIntervalMs = 100;

    TLabJack_U12();

    TLabJack_U12_AInPort& AIn() const { return PortAt<TLabJack_U12_AInPort>(0); }
    TLabJack_U12_AOutPort& AOut() const { return PortAt<TLabJack_U12_AOutPort>(1); }
    TLabJack_U12_LinePort& Lines(std::size_t port) const { return PortAt<TLabJack_U12_LinePort>(port); }
    TLabJack_U12_Control& ControlPort() const { return PortAt<TLabJack_U12_Control>(8); }
    TLabJack_U12_Counter& Counter() const { return PortAt<TLabJack_U12_Counter>(9); }

    // The local ID (the base address) and the control to every port: the vendor's device control,
    // or where none can be made, the control over LabJack's C library (DLL_LJackLM).
    void UpdatePorts() override;
    // With the library's control the dialog opens without the driver warning.
    int RunConfigDialog() override;
    void getKonfigData() override;
    // A local ID that is no number raises the conversion error before anything changed.
    void ApplyConfig() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    // Without the device control: the library's control, made now when the library is there (the
    // start says so once when it is not).
    void SimStart() override;
    // The exchange, at most every 100 ms.
    void MachEsJetzt() override;

    // The channel dialog of an analog-input pin (the pin editor's range button).
    void EditChannel(TPin& pin);

private:
    // The control over LabJack's C library, where no device control could be made.
    std::unique_ptr<platform::ActiveXControl> libraryControl_;
    void Exchange();
    // Ranges symmetric, the even pins range-editable.
    void FixAnalogRanges();
    uint32_t lastExchange_ = 0;
};

void RegisterLabJackU12Driver();

}  // namespace nemrix
