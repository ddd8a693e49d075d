/*
 * Sends pin voltages to a USB converter as short framed messages through the FTDI D2XX library.
 * SimStart opens the device chosen by BaseAddress, sets up the line and marks the channels as
 * unsent; MachEsJetzt then serves one channel a step with a message from Uda7Message, and SimStop
 * closes the device. IsOpen and Handle carry the connection between these three, and each pin's
 * ScratchValue holds the value last sent. A device picked on the property page reaches the next
 * run start through BaseAddress.
 */
#include "hardware/boards/io_ELV_UDA7.h"

#include <algorithm>
#include <cmath>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Hex_Fkt.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxBinding.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

namespace {
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kEscape = 0x05;
constexpr int kChannels = 8;
// The devices' entries in the device row: "ELV-UDA 7 #1" ...
constexpr char kDeviceKind[] = "ELV-UDA 7";
}  // namespace

std::vector<uint8_t> Uda7Message(int channel, long double volts) {
    // Not a number counts as 0 V.
    const long double v = std::isnan(volts) ? 0.0L : std::clamp(volts, 0.0L, 2.55L);
    // One count is 10 mV: 1 V becomes 100, so channel 1 gets the bytes 02 31 64 03.
    const auto value = static_cast<uint8_t>(std::clamp<long double>(std::nearbyint(v * 100.0L), 0.0L, 255.0L));
    std::vector<uint8_t> message = {kStx, static_cast<uint8_t>('0' + channel)};
    // These three values have a meaning in the framing, so a raw one could be taken for a start,
    // an end or an escape. For example, 0.05 V is the value 5 and travels as 05 15. The channel
    // digit never collides with them.
    if (value == kStx || value == kEtx || value == kEscape) {
        message.push_back(kEscape);
        message.push_back(static_cast<uint8_t>(value + 0x10));
    } else {
        message.push_back(value);
    }
    message.push_back(kEtx);
    return message;
}

// ===================================================================================== port

TUDA7AOutPort::TUDA7AOutPort() {
    Name = "ELV-UDA 7";
    for (int n = 0; n < kChannels; ++n) AddPin("DA " + std::to_string(n), "DA" + std::to_string(n), 0.0L, 2.55L, false);
    SetIsInput(false);
}

// ===================================================================================== driver

TUDA7::TUDA7() {
    Name = "ELV-UDA 7";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TUDA7AOutPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TUDA7::Praefix() const { return "UDA7-"; }
std::string TUDA7::BiboName() const { return "ELV-UDA 7"; }
std::string TUDA7::Beschriftung() const { return "ELV-UDA 7"; }

bool TUDA7::LibraryAvailable() {
    if (LoadELVUAD8Library()) return true;
    ShowDriverRequiredMessage(Name);
    return false;
}

void TUDA7::SimStart() {
    IsOpen = false;
    Handle = nullptr;
    if (!LibraryAvailable()) return;
    const TD2xxEntries& api = Ftd2xx();
    const int wanted = BoardIndex();
    // Board numbers start at 1 and 0 opens nothing. The number counts only devices with the
    // matching description; the list entry it selects is the library's own device index, which
    // Open expects.
    if (wanted > 0) {
        const std::vector<DWORD> devices = DevicesDescribed(api, kDescription);
        FT_HANDLE handle = nullptr;
        if (wanted <= static_cast<int>(devices.size()) &&
            api.Open(static_cast<int>(devices[static_cast<std::size_t>(wanted - 1)]), &handle) == FT_OK) {
            // Handle is taken over only after a successful open. In the other cases it stays null,
            // IsOpen becomes false and the steps of this run send nothing.
            Handle = handle;
        }
    }
    IsOpen = Handle != nullptr;
    SendText.clear();
    // A step advances the channel before it sends, so the first step serves channel 2 and channel
    // 1 has its turn in the eighth.
    Channel = 1;
    TIOInterface::SimStart();
    UpdatePorts();
    if (IsOpen) {
        api.SetBaudRate(Handle, 19200);
        api.SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_EVEN);
    }
    // Every channel differs from its last value sent: each goes out once.
    for (auto& pin : Outputs().Pins) pin->ScratchValue = pin->GetValue() - 1.0L;
}

void TUDA7::SimStop() {
    TIOInterface::SimStop();
    const bool available = LibraryAvailable();
    if (IsOpen && available) Ftd2xx().Close(Handle);
    // The state is cleared even when nothing was open or the library is gone, so no later step can
    // use an old handle.
    IsOpen = false;
    Handle = nullptr;
}

void TUDA7::MachEsJetzt() {
    if (!Running || !IsOpen || !FTD2XXLibrary().Loaded()) return;
    // Channels run 1 .. 8 and then start again at 1, so a changed value waits at most eight steps
    // for its turn. Pin indexes are one lower than the channel number.
    Channel = Channel >= kChannels ? 1 : Channel + 1;
    TUDA7AOutPort& port = Outputs();
    if (!port.IsPinIndex(Channel - 1)) return;
    TPin& pin = port.PinAt(Channel - 1);
    const long double value = pin.GetValue();
    // The pin's own value is compared, not the byte made from it: a change from 1.001 V to 1.002 V
    // sends the byte 100 again.
    if (value == pin.ScratchValue) return;
    pin.ScratchValue = value;
    SendText = Uda7Message(Channel, value);
    DWORD written = 0;
    Ftd2xx().Write(Handle, SendText.data(), static_cast<DWORD>(SendText.size()), &written);
}

void TUDA7::getKonfigData() {
    TIOInterface::getKonfigData();
    const bool available = LibraryAvailable();
    // Once built with the library present, the list is kept, so a device attached later does not
    // appear in it.
    if (!deviceListBuilt_) {
        DeviceList = {Translate("Kein")};
        if (available) {
            for (DWORD index : DevicesDescribed(Ftd2xx(), kDescription)) {
                DeviceList.push_back(DeviceEntryText(kDeviceKind, static_cast<int>(index + 1)));
            }
        }
        // Without the library the list is made again at the next edit.
        deviceListBuilt_ = available;
    }
    ShowPortsInPinEditor();
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceList, kRowWidth, kDeviceKind);
}

void TUDA7::ApplyConfig() {
    // BaseAddress holds 16 bits; a selection outside that range becomes 0, which means no device,
    // instead of being cut to some other board number.
    BaseAddress = static_cast<uint16_t>(SelectedBoard >= 0 && SelectedBoard <= 0xFFFF ? SelectedBoard : 0);
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TUDA7::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TUDA7::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing entry reads as "0000" and so selects no device; board 3 is stored as "0003".
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void RegisterUDA7Driver() { RegisterClass<TUDA7>(); }

std::vector<std::string> TUDA7::PackageLibraries() const {
    return {FTD2XXLibrary().WindowsName()};
}

}  // namespace nemrix
