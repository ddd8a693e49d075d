#pragma once
// What the drivers of the Universal Library boards share (PMD USB modules, RedLab temperature
// modules, PMD-31xx boards; library in DLL_cbw32): the board number the user gave the board in the
// vendor's configuration program (0..127, kept in the base address and handed to every port), the
// library check, the "Name"/"Device" settings, the run start and the board row of the property
// page; the ports the PMD modules have in common (8-bit ports A and B, port C in two nibbles, the
// counter and its reset, the analog inputs with single-ended or differential channels); and the
// base of the modules with a differential mode (port directions, the mode row, the range dialog).
// A module adds its ports, its configuration step and its names.
//
// Without the library a driver is still made with all its ports; its property dialog and every run
// start warn that the vendor's driver is required, and no port calls anything.
//
// GUI thread only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "hardware/boards/DLL_cbw32.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

// ===================================================================================== ports

class TULBoard;

class TULPort : public TIOPort {
    NEMRIX_CLASS(TULPort, TIOPort)

public:
    // The wait after every library call that reads or writes the hardware in a step.
    static constexpr double kWaitMs = 2.0;

    // The direction of each of the first 8 pins to the board's bit-addressable lines
    // ("cbDConfigBit": 2 for direction 0, 1 for direction 1); nothing without the library.
    void ConfigureLines() const;

    // The board the port belongs to (set by the board; null for a port on its own).
    const TULBoard* Owner = nullptr;

protected:
    // The port may talk to the board: it runs and the library is there with every entry its
    // board calls.
    bool Serving() const;
    // The library is there with every entry the port's board calls.
    bool Served() const;
    int32_t Board() const { return static_cast<int32_t>(BaseAddress); }
    void Wait() { Delay(kWaitMs); }
    TPin* PinOrNull(int index) const {
        return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Appends pins "<label>n" described "<description>n" for n = first .. last over 0..5.
    void AddDigitalPins(const std::string& description, const std::string& label, int first, int last);
};

// The analog inputs "CH0".. of the PMD modules: 8 single-ended channels over -10..+10 V, or 4
// differential ones whose range the user chooses per pin (the choice in Options[0], the
// differential flag in Option1), raw 0..4095.
class TULAInPort : public TULPort {
    NEMRIX_CLASS(TULAInPort, TULPort)

public:
    TULAInPort();
    // 4 differential or 8 single-ended channels; pins are made anew only when the count changes.
    void SetDiffInputs(bool differential);
    bool Differential() const { return differential_; }
    // The library's range code of channel i: its chosen range when differential, else +/- 10 V.
    int32_t RangeCode(int index) const;
    // The range choices "+/- 20.0 V" .. "+/- 1.00 V", their library codes and their maxima.
    static const std::vector<std::string>& RangeTexts();
    static int32_t ChoiceCode(int choice);
    static long double ChoiceMaximum(int choice);
    // The channels a step reads: the pins, at most 8.
    int Channels() const { return PinCount() < 8 ? PinCount() : 8; }

private:
    bool differential_ = false;
};

// Port A (code 10) or B (11), 8 lines: an input port reads without waiting, an output port writes
// when its value changed since the last write (a run starts with the complement, so the first
// step writes).
class TULBytePort : public TULPort {
    NEMRIX_CLASS(TULBytePort, TULPort)

public:
    TULBytePort(int32_t code, const char* letter);
    void MachEsJetzt() override;
    void SimStart() override;
    uint16_t LastWritten = 0;

private:
    int32_t code_;
};

// Port C: the high nibble through code 13, the low one through 12; an output port writes each
// nibble only when it changed.
class TULPortC : public TULPort {
    NEMRIX_CLASS(TULPortC, TULPort)

public:
    TULPortC();
    void MachEsJetzt() override;
    void SimStart() override;
    uint16_t LastHigh = 0;
    uint16_t LastLow = 0;
};

// "/RES": every falling edge resets counter 1 (a pin low from the run start resets nothing).
class TULControl : public TULPort {
    NEMRIX_CLASS(TULControl, TULPort)

public:
    TULControl();
    void MachEsJetzt() override;
    void SimStart() override;
    bool WasLow = true;
};

// "CNT": counter 1, unsigned 32-bit.
class TULCounter : public TULPort {
    NEMRIX_CLASS(TULCounter, TULPort)

public:
    TULCounter();
    void MachEsJetzt() override;
};

// Eight bit-addressable lines "<label>0".. described "Digital IO0".., each of its own direction
// (pin kind 1 in Option2): a line of direction 0 is read, one of direction 1 written when its level
// changed (the last level in the pin's ScratchState; a new or newly read line sends its first
// level). One wait after all lines.
class TULLinePort : public TULPort {
    NEMRIX_CLASS(TULLinePort, TULPort)

public:
    static constexpr uint8_t kLineKind = 1;
    static constexpr uint8_t kNoLevel = 2;  // no level sent yet

    TULLinePort(const std::string& caption, const std::string& label);
    void MachEsJetzt() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

// ===================================================================================== boards

class TULBoard : public TIOInterface {
    NEMRIX_CLASS(TULBoard, TIOInterface)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int kBoardRowWidth = 100;

    // Loads the library (when it is there) with every entry the module calls; otherwise the
    // driver-required warning.
    bool LibraryAvailable();
    // The library is loaded with every entry the module calls (the common ones and NeededEntries).
    bool Served() const;
    // Refused with the driver warning (result 2) while the library is missing.
    int RunConfigDialog() override;
    // The board row "Gerät (InstaCal Bd#)" over "Board #0" .. "Board #127", then AddOwnRows.
    void getKonfigData() override;
    // The board number, TakeOwnRows, the configuration step.
    void ApplyConfig() override;
    // "Name" and "Device" (the board number as 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    // Ports, configuration step, port starts, library check (a warning once per start).
    void SimStart() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string BiboName() const override { return "Meilhaus\r" + Name; }
    std::string Beschriftung() const override { return Name; }

    // The result of the last run start: false while the library is missing.
    bool StartResult = false;

    // The library's directions: 2 for an input, 1 for an output.
    static int32_t DirectionCode(bool input) { return input ? 2 : 1; }

protected:
    // Loads the library (result ignored), names the driver.
    explicit TULBoard(const std::string& name);
    // The library's entries this module calls beyond the common ones every module calls (these
    // are optional in the library: a library without one serves the modules that do not call it).
    std::vector<std::string> NeededEntries;
    // Makes this board the owner of each of its ports.
    void AdoptPorts();
    // After the ports are added: board 0, ports, pin table.
    void FinishPorts();
    // The module's library calls that set directions and channel counts (only when the library is
    // loaded), then ports and pin table.
    virtual void ApplyBoardConfig() = 0;
    virtual void AddOwnRows() {}
    virtual void TakeOwnRows() {}
    // A one-row dialog for the pin editor's pin-settings handler: a combo row over the items bound
    // to `choice`. True on OK. The pin editor shows the pin again and the handler is set again.
    bool PinChoiceDialog(TPin& pin, const std::string& caption, const std::vector<std::string>& items, int width,
                         int& choice);
    // The same with the rows `addRows` puts on the page.
    bool PinRowsDialog(TPin& pin, const std::function<void(TPropScrollbox& page)>& addRows);
    // "Richtung" over "Eingang"/"Ausgang" for a digital line; the direction changes on OK.
    void LineDirectionDialog(TPin& pin, int width);
    virtual void InstallPinHandler() {}
    // The ports and the pin table after a configuration change.
    void Rebuild();
    // The ports' steps in the given order; nothing while any port waits.
    void StepPorts(std::initializer_list<std::size_t> order);
};

// The PMD modules with digital ports of a chosen direction: the heading "Digital" and a row
// "Port A" .. per port over "Eingang"/"Ausgang".
class TPMDPortBoard : public TULBoard {
    NEMRIX_CLASS(TPMDPortBoard, TULBoard)

protected:
    explicit TPMDPortBoard(const std::string& name) : TULBoard(name) {}
    // The ports with a direction row, with their row captions.
    virtual std::vector<std::pair<TIOPort*, const char*>> DirectionPorts() const = 0;
    void AddOwnRows() override;
    void TakeOwnRows() override;
    // The ports' directions through "cbDConfigPort" (port C as both of its nibbles).
    void ConfigurePorts();

    std::vector<int> DirectionRows;
};

// The modules with a differential mode: the mode, streamed before the driver record, the mode row
// under the heading "Analog", whose change shows the new analog pins while the dialog is open, and
// the range dialog of the differential channels.
class TPMDDiffBoard : public TPMDPortBoard {
    NEMRIX_CLASS(TPMDDiffBoard, TPMDPortBoard)

public:
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Stores the mode and runs the configuration step.
    void SetDiffMode(bool differential);
    bool DiffMode = false;

    // The range dialog of the pin editor's pin.
    void RangeDialog(TPin& pin);

protected:
    explicit TPMDDiffBoard(const std::string& name) : TPMDPortBoard(name) {}
    virtual TULAInPort& AnalogInputs() const = 0;
    void AddOwnRows() override;
    void TakeOwnRows() override;
    void InstallPinHandler() override;
    // The analog channel count, then the ports' directions, then ports and pin table.
    void ConfigureDiffBoard();

    int ModeRow = 0;
};

}  // namespace nemrix
