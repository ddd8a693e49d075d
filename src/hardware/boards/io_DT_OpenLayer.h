#pragma once
// What the Data Translation Open Layers drivers share (the library: DLL_Oldaapi32). The library
// presents each installed board by name and each board as a set of subsystems of five types
// (analog input and output, digital input and output, counter/timer), numbered per type by an
// element number. One driver serves one subsystem of one board: the user picks the board by name
// and types the element number; the subsystem drivers (Io_DT_OpenLayer_*_Subsystem) add the
// configuration of their type and the exchange of single values in each step.
//
// TOpenLayerPort: the one port, a numbered family of channel pins made from a template pin.
// TOpenLayerDevice: board choice, library check, opening and closing; not offered in the palette.
//
// The board is kept by its name (stored with the project); the base address holds its position in
// the dialog's list, which only tells whether a board was chosen (0 "Kein"). The dialog's board
// row shows the board by its name; both change only when the user chooses in that row, and a
// dialog confirmed without that keeps them.
//
// Per analog pin the first option byte holds the differential flag (used of the first pin only);
// the pin's factor is the gain the library is given. GUI thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TComboPropEditor;
class TSpinPropEditor;

class TOpenLayerPort : public TIOPort {
    NEMRIX_CLASS(TOpenLayerPort, TIOPort)
public:
    // A port of `channels` pins from the template (label "DO", description "Ausgang " in the
    // current language, 0 .. 5, not editable, direction 0, kind 0).
    TOpenLayerPort();

    // The pin each channel is made from: label and description get the channel number appended.
    TPin Template;

    // Adds pins from the template numbered on from the current count, or frees pins from the end.
    void SetChannelCount(int count);

protected:
    // Sets the template and makes `channels` pins of it.
    void UseTemplate(const std::string& label, const std::string& description, long double minimum,
                     long double maximum, bool editable, uint8_t direction, uint8_t kind, int channels);
};

// "Port A" .. "Port F": the ports of a digital subsystem.
const std::vector<std::string>& OpenLayerPortChoices();

class TOpenLayerDevice : public TIOInterface {
    NEMRIX_CLASS(TOpenLayerDevice, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr const char* kReportCaption = "Data Translation";
    // Board names taken from the library's enumeration, each up to this many characters.
    static constexpr std::size_t kMaxNameLength = 255;
    static constexpr int kMaxBoards = 255;

    TOpenLayerDevice();

    // Stored fields, in record order (after the base record).
    int32_t ElementNumber = 0;       // "Subsystem #"
    std::string BoardName;
    std::array<int32_t, 3> Reserved{};

    // Run state.
    uint32_t DeviceHandle = 0;
    uint32_t SubsystemHandle = 0;
    int32_t InitResult = 0;
    // Encoding and resolution (bits) an analog subsystem reported at the run start.
    uint32_t Encoding = 0;
    uint32_t Resolution = 0;

    // The channel count the dialog shows.
    int ChannelCount = 8;

    TOpenLayerPort& Port() const { return static_cast<TOpenLayerPort&>(*SubPorts.front()); }

    // Loads the library; still missing, or without an entry the driver calls: the driver-required
    // warning captioned "Data Translation" (with the file and the entries it lacks).
    bool LibraryAvailable();
    // The library's entries the driver calls in a run: opening and closing the board and its
    // subsystem, and the subsystem's own (SubsystemEntries).
    std::vector<std::string> CalledEntries() const;
    // The list of the dialogs: "Kein", then every board the library enumerates.
    static void RefreshBoardList();
    static const std::vector<std::string>& BoardList();

    // Configures the opened board's subsystem at the run start (empty here).
    virtual void ConfigureSubsystem() {}

    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A record that breaks off changes nothing.
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Without the library nothing starts (not even the ports). Otherwise the board is opened by
    // name and the subsystem configured, every pin set to 0, then the base start.
    void SimStart() override;
    void SimStop() override;
    // The subsystem's step, while a subsystem is open and the port does not wait.
    void MachEsJetzt() override;
    std::string Praefix() const override { return praefix_; }
    std::string BiboName() const override { return biboName_; }
    std::string Beschriftung() const override { return beschriftung_; }

    // ---- the open property dialog (tests reach its rows through these)
    TComboPropEditor* BoardRow = nullptr;
    TSpinPropEditor* ElementRow = nullptr;
    TSpinPropEditor* ChannelRow = nullptr;
    // The range dialog of an analog pin (the pin editor's handler for the analog drivers): range
    // and gain as texts; a text that is no number gives the range 0 .. 5 and gain 1.
    void ShowRangeDialog(TPin& pin);

protected:
    TOpenLayerDevice(std::unique_ptr<TOpenLayerPort> port, std::string praefix, std::string biboName,
                     std::string beschriftung);

    // The subclass's rows after the base rows: the heading with the port caption and the element
    // number; `channels` adds the channel spin (1 .. maxChannels, width 60).
    void AddSubsystemRows(bool channels, int maxChannels);
    // The rows of a digital subsystem: heading, element number, "Port" (A .. F, width 60) bound to
    // the port choice, channels 1 .. 16.
    TComboPropEditor* AddDigitalRows(int32_t& portChoice);
    void InstallRangeHandler();
    // The subsystem's step (the subsystem is open and the port runs).
    virtual void StepSubsystem() {}
    // The entries ConfigureSubsystem and StepSubsystem call.
    virtual std::vector<std::string> SubsystemEntries() const { return {}; }
    // The entries ConfigureAnalog calls.
    static std::vector<std::string> AnalogEntries(bool input);
    // Reads the record: the base record and the device's fields; subclasses add theirs.
    virtual void ReadRecord(QIODevice* stream, TReader& reader);
    // The port waits its 1 ms after a library call; false when the run ended or the subsystem
    // closed meanwhile.
    bool Wait();
    // The analog configuration: subsystem, data flow, resolution, encoding, ranges per channel
    // read back (the channel type too for an input).
    void ConfigureAnalog(uint32_t type, bool input);
    // 2^(resolution-1) and the raw maximum of the reported resolution.
    uint32_t SignBit() const;
    uint32_t RawMaximum() const;

private:
    std::string praefix_;
    std::string biboName_;
    std::string beschriftung_;
};

}  // namespace nemrix
