/*
 * Reads eight analogue channels from a USB converter through the D2XX library, without blocking.
 * SimStart opens the chosen device, sets the line and sends the start frame. MachEsJetzt then
 * alternates by the Reading flag between sending a request for Channel and collecting its reply,
 * and SimStop closes the device. The device number is kept in BaseAddress, where 0 means that none
 * is chosen. Handle and IsOpen are set together, and the other steps rely on IsOpen.
 */
#include "hardware/modules/Io_ELV_UAD8.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxBinding.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

namespace {
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr int kChannels = 8;
// The devices' entries in the device row: "ELV-UAD 8 #1" ...
constexpr char kDeviceKind[] = "ELV-UAD 8";
}  // namespace

// The channel must be 1..8, as it is sent as a single digit: channel 3 gives 0x02, '3', 0x03.
std::vector<uint8_t> Uad8Request(int channel) {
    return {kStx, static_cast<uint8_t>('0' + channel), kEtx};
}

// STX, "1234", ETX gives 1.234. On a false return value is left untouched, and the size test comes
// first because positions 0 to 5 are read without further checks.
bool ParseUad8Reply(const std::string& reply, long double& value) {
    if (reply.size() < 6) return false;
    if (static_cast<uint8_t>(reply[0]) != kStx || static_cast<uint8_t>(reply[5]) != kEtx) return false;
    int number = 0;
    for (int i = 1; i <= 4; ++i) {
        const char c = reply[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    value = static_cast<long double>(number) / 1000.0L;
    return true;
}

// ===================================================================================== port

TUAD8AINPort::TUAD8AINPort() {
    Name = "ELV-UAD 8";
    // Pins count from 0 while Channel counts from 1, so channel 1 belongs to AD0; MachEsJetzt
    // subtracts one.
    for (int n = 0; n < kChannels; ++n) AddPin("AD " + std::to_string(n), "AD" + std::to_string(n), 0.0L, 2.5L, false);
    SetIsInput(true);
}

// ===================================================================================== driver

TUAD8::TUAD8() {
    Name = "ELV-UAD 8";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TUAD8AINPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TUAD8::Praefix() const { return "UAD8-"; }
std::string TUAD8::BiboName() const { return "ELV-UAD 8"; }
std::string TUAD8::Beschriftung() const { return "ELV-UAD 8"; }

std::vector<uint32_t> TUAD8::FindModules() const {
    if (!LoadELVUAD8Library()) return {};
    return DevicesDescribed(Ftd2xx(), kDescription);
}

void TUAD8::SimStart() {
    // Reset first, so the early return below leaves the driver idle.
    Handle = nullptr;
    IsOpen = false;
    if (!LoadELVUAD8Library()) {
        ShowDriverRequiredMessage(Name);
        return;
    }
    const TD2xxEntries& api = Ftd2xx();
    const std::vector<uint32_t> modules = FindModules();
    const int number = DeviceNumber();
    // The number is a 1-based position in the list of attached modules. With 0, or with a number
    // above the count, nothing is opened and the run goes on with IsOpen false.
    if (number > 0 && number <= static_cast<int>(modules.size())) {
        FT_HANDLE handle = nullptr;
        if (api.Open(static_cast<int>(modules[static_cast<std::size_t>(number - 1)]), &handle) == FT_OK) Handle = handle;
    }
    IsOpen = Handle != nullptr;
    Reading = false;
    Reply.clear();
    Channel = 1;
    TIOInterface::SimStart();
    UpdatePorts();
    if (IsOpen) {
        // Speed and frame format must be set before the start frame is written, or it would go out
        // with other line settings.
        api.SetBaudRate(Handle, 38400);
        api.SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_EVEN);
        uint8_t start[] = {kStx, 'k', '/', kEtx};
        DWORD written = 0;
        api.Write(Handle, start, sizeof start, &written);
    }
}

void TUAD8::SimStop() {
    TIOInterface::SimStop();
    // Only an open device is closed, and clearing the handle afterwards keeps a second stop from
    // closing it again.
    if (IsOpen && FTD2XXLibrary().Loaded()) Ftd2xx().Close(Handle);
    Handle = nullptr;
    IsOpen = false;
}

void TUAD8::MachEsJetzt() {
    if (!Running || !IsOpen || !FTD2XXLibrary().Loaded()) return;
    const TD2xxEntries& api = Ftd2xx();
    if (!Reading) {
        std::vector<uint8_t> request = Uad8Request(Channel);
        DWORD written = 0;
        api.Write(Handle, request.data(), static_cast<DWORD>(request.size()), &written);
        // The reply is not awaited here; later calls collect it, so the simulation is not held up.
        Reading = true;
        return;
    }
    DWORD waiting = 0;
    if (api.GetQueueStatus(Handle, &waiting) != FT_OK) return;
    // The limit is the size of buffer. The second limit on got, after the read, keeps the copying
    // loop inside it whatever count the library reports.
    if (waiting > kMaxRead) waiting = kMaxRead;
    uint8_t buffer[kMaxRead] = {};
    DWORD got = 0;
    if (waiting > 0 && api.Read(Handle, buffer, waiting, &got) != FT_OK) got = 0;
    if (got > waiting) got = waiting;
    // Nothing has arrived yet: Reading stays true, so the next call looks again instead of sending
    // another request.
    if (got == 0) return;
    Reading = false;
    for (DWORD i = 0; i < got; ++i) {
        if (buffer[i] != 0) Reply.push_back(static_cast<char>(buffer[i]));
    }
    if (Reply.size() <= 5) return;
    long double value = 0.0L;
    TUAD8AINPort& port = Inputs();
    // An unreadable reply leaves the pin alone, but Reply is still cleared and the channel still
    // advances, so one bad answer does not hold up the other channels. After channel 8 comes 1.
    if (ParseUad8Reply(Reply, value) && port.IsPinIndex(Channel - 1)) port.PinAt(Channel - 1).SetValue(value);
    Reply.clear();
    Channel = Channel >= kChannels ? 1 : Channel + 1;
}

void TUAD8::getKonfigData() {
    TIOInterface::getKonfigData();
    if (!LoadELVUAD8Library()) {
        ShowDriverRequiredMessage(Name);
        // deviceListBuilt_ stays false without the library, so the next opening of the page tries
        // again.
        if (!deviceListBuilt_) DeviceList = {Translate("Kein")};
    } else if (!deviceListBuilt_) {
        // The entry for no device comes first, so row 0 matches device number 0.
        DeviceList = {Translate("Kein")};
        for (uint32_t index : FindModules()) DeviceList.push_back(DeviceEntryText(kDeviceKind, static_cast<int>(index + 1)));
        deviceListBuilt_ = true;
    }
    ShowPortsInPinEditor();
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceList, kRowWidth, kDeviceKind);
}

void TUAD8::ApplyConfig() {
    // A selection that does not fit 16 bits, such as -1, becomes 0, meaning no device.
    BaseAddress = static_cast<uint16_t>(SelectedBoard >= 0 && SelectedBoard <= 0xFFFF ? SelectedBoard : 0);
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TUAD8::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Device 2 is stored as "0002". ReadSettings parses the same form and falls back to "0000", no
    // device, when the key is absent.
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TUAD8::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void RegisterUAD8() { RegisterClass<TUAD8>(); }

std::vector<std::string> TUAD8::PackageLibraries() const {
    return {FTD2XXLibrary().WindowsName()};
}

}  // namespace nemrix
