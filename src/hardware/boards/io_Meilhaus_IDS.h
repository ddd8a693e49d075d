#pragma once
// TIDSInterface: one subdevice of any Meilhaus board the IDS library (DLL_meIDS) reaches. The user
// picks a device and one of its subdevices (analog output or input, digital I/O, output or input,
// 8254 counter); the driver builds its pins from what the library reports, configures every
// channel at the run start (and whenever it is read from a stream) and exchanges every channel in
// each step through "meIOSingle".
//
// The chosen device is stored as its number in the device list: 0 "NONE", n the library's device
// n - 1 (the index every library call takes). The library is not loaded by the constructor: the
// property dialog and the run start load it, and report it when it is missing.
//
// Per pin of the port: the first option byte holds the input mode (0 single-ended, 1
// differential), the third the digital-bit flag (which also makes the pin editor offer a
// direction), option integer 5 the range's maximum raw value and option integer 9 the range index;
// the counter's edge pins keep their last level in the pin's scratch state.
//
// GUI thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/boards/DLL_meIDS.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TComboPropEditor;

// The device's only port: the pins of the chosen subdevice.
class TIDSPort : public TIOPort {
    NEMRIX_CLASS(TIDSPort, TIOPort)
public:
    static constexpr int kMaxDataOption = 5;
    static constexpr int kRangeOption = 9;

    // Captioned "Not defined", one input pin "Not defined" / "nc" over 0..5.
    TIDSPort();

    // The subdevice's type as the library names it (0 until one is chosen or configured); not
    // stored, the configuration reads it again.
    int32_t SubdeviceType = 0;

    // Frees the pins and builds `channels` pins for the type (four for a counter, whatever the
    // count), all over 0..5; a count above 0 is appended to the caption as "; CHANNELS: n".
    void BuildPins(int channels);

    static bool IsDigitalBit(const TPin& pin) { return pin.DirectionSelectable == 1; }
    static bool IsOutput(const TPin& pin) { return pin.Direction == 1; }
    static bool IsDifferential(const TPin& pin) { return pin.Option1 == 1; }
    static int32_t& MaxData(TPin& pin) { return pin.Options[kMaxDataOption]; }
    static int32_t& RangeIndex(TPin& pin) { return pin.Options[kRangeOption]; }
};

class TIDSInterface : public TIOInterface {
    NEMRIX_CLASS(TIDSInterface, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int kHelpContext = 36018;
    static constexpr const char* kReportCaption = "Meilhaus IDS (meIDSmain.dll)";
    // Counts the library reports are taken up to this many: a broken library builds no endless lists.
    static constexpr int32_t kMaxCount = 1024;

    TIDSInterface();

    // Stored fields, in record order.
    int32_t DeviceNumber = 0;           // 0 none, n the library's device n - 1
    int32_t SubdeviceIndex = 0;
    std::array<int32_t, 4> Dir{};       // Dir0 .. Dir3: 0 input, 1 output
    int32_t DriverMode = 0;             // 0 sink, 1 source, 2 high impedance
    int32_t CounterMode = 0;            // 0 .. 5
    int32_t ClockSourceCode = meids::kClockExternal;
    int32_t ClockRowIndex = 0;
    int32_t Reserved = 0;
    int32_t TriggerChannel = 0;
    int32_t TriggerType = 0;
    int32_t TriggerEdge = 0;
    int32_t ConfigFlags = 0;
    int32_t SingleFlags = 0;

    // Read by the configuration, not stored.
    int32_t BusType = 0;
    int32_t SubdeviceSubtype = 0;
    int32_t SubdeviceCaps = 0;

    TIDSPort& Port() const { return static_cast<TIDSPort&>(*SubPorts.front()); }
    // The library's index of the stored device.
    int32_t DeviceIndex() const { return DeviceNumber - 1; }

    // Loads the library; still missing: the driver-required warning, false.
    bool CheckLibrary();
    // The configuration pass over the stored subdevice (only with the library loaded).
    void Configure();
    // Writes a count into counter 0 of the subdevice, as an unsigned 16-bit value.
    void WriteCounter(int32_t value);

    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // Check, configure, then the base start.
    void SimStart() override;
    void MachEsJetzt() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    // ---- the open property dialog (tests reach its rows through these)
    TComboPropEditor* DeviceRow = nullptr;
    TComboPropEditor* SubdeviceRow = nullptr;
    TComboPropEditor* DriverModeRow = nullptr;
    std::array<TComboPropEditor*, 4> DirRows{};
    TComboPropEditor* CounterModeRow = nullptr;
    TComboPropEditor* ClockRow = nullptr;
    // The one-pin dialog the pin editor's range button opens.
    void ShowPinDialog(TPin& pin);

private:
    // The device number and subdevice the open dialog shows, or the stored ones.
    int32_t ChosenDevice() const;
    int32_t ChosenSubdevice() const;
    void FillDeviceList();
    void FillSubdeviceList();
    // With "NONE" chosen in the device row, the subdevice row shows "NONE" for `subdevice`.
    void ShowNoSubdevice(int32_t subdevice);
    void DeviceChanged();
    void RebuildPort();
    void AdjustRows();
    void UpdateDialogCaption();
    void InstallPinHandler();
    void ForgetDialog();
    void StepCounter();
    // The pin's range `range` of the chosen subdevice into its range (and maximum raw value).
    void ReadRange(int32_t device, int32_t subdevice, TPin& pin, int32_t range, bool maxData);
    void ReadFields(TReader& reader, std::array<int32_t, 16>& fields);

    std::vector<meids::meIOSingle_t> entries_;  // the step's list, kept between steps
};

// The clock choices a counter's capability bits offer, in the dialog's order: text and code.
struct TIDSClockChoice {
    std::string text;
    int32_t code;
};
std::vector<TIDSClockChoice> IDSClockChoices(int32_t caps);

// The direction group a digital I/O subdevice's capability bits give: 1, 8, 16 or 32 pins per
// direction (the finest the bits offer), 0 for none.
int IDSDirectionGroup(int32_t caps);

// One range of the pin dialog: "  -10.00V ... 10.00V" (minimum padded to 12 characters).
std::string IDSRangeText(int32_t unit, double minimum, double maximum);

// Registers the IDS driver for streaming and the palette.
void RegisterIDSDriver();

}  // namespace nemrix
