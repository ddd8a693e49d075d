/*
 * Drives a USB module with eight outputs and eight inputs through the D2XX entries, one port per
 * step. SimStart looks for the module and opens it, and UpdatePorts hands the handle to both
 * ports, which keep copies of it and so need that call after each change. MachEsJetzt then serves
 * the ports by turns: the output port frames and sends a changed byte, the input port sends a
 * request and feeds the answer byte by byte to TUio88Reply. SimStop closes the handle and clears
 * the copies.
 */
#include "hardware/modules/IO_ELV_UIO88.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxBinding.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

// ===================================================================================== frames

std::vector<uint8_t> Uio88OutputFrame(uint8_t value) {
    std::vector<uint8_t> frame{kUio88Stx, 'o'};
    // These three values are the framing bytes themselves, so sent bare they would end or garble
    // the frame. The value 0x41 goes out as 02 6F 41 03, the value 0x03 as 02 6F 05 13 03.
    if (value == 0x02 || value == 0x03 || value == 0x05) {
        frame.push_back(kUio88Escape);
        frame.push_back(static_cast<uint8_t>(value + 0x10));
    } else {
        frame.push_back(value);
    }
    frame.push_back(kUio88Etx);
    return frame;
}

std::vector<uint8_t> Uio88InputRequest() { return {kUio88Stx, 'I', kUio88Etx}; }

bool ParseUio88Reply(const std::string& reply, uint8_t& value) {
    // STX 'I' value ETX at the least: a reply without a value byte gives nothing.
    if (reply.size() < 4) return false;
    if (static_cast<uint8_t>(reply.front()) != kUio88Stx || reply[1] != 'I') return false;
    if (static_cast<uint8_t>(reply.back()) != kUio88Etx) return false;
    const auto third = static_cast<uint8_t>(reply[2]);
    // Bytes between the value and the ETX are ignored: 02 49 41 42 03 still gives 0x41.
    if (third != kUio88Escape) {
        value = third;
        return true;
    }
    // Index 3 exists because of the length check above. In 02 49 05 03 it is the ETX itself, which
    // lands in the default branch and gives 0.
    switch (static_cast<uint8_t>(reply[3])) {
        case 0x12: value = 0x02; break;
        case 0x13: value = 0x03; break;
        case 0x15: value = 0x05; break;
        default: value = 0; break;
    }
    return true;
}

bool TUio88Reply::Take(uint8_t byte, uint8_t& value) {
    if (byte != kUio88Etx) {
        if (Text.size() < kLimit) Text.push_back(static_cast<char>(byte));
        return false;
    }
    // The ETX is added even when the text is full, so the parser still finds it as the last byte;
    // the text can therefore reach kLimit + 1 bytes.
    Text.push_back(static_cast<char>(byte));
    const bool parsed = ParseUio88Reply(Text, value);
    // Cleared whether or not the reply parsed, so that a damaged reply cannot run into the next
    // one.
    Text.clear();
    return parsed;
}

namespace {
// The devices' entries in the device row: "ELV - UIO88 #1" ...
constexpr char kDeviceKind[] = "ELV - UIO88";

void WriteFrame(void* handle, std::vector<uint8_t> frame) {
    DWORD written = 0;
    Uio88().Write(handle, frame.data(), static_cast<DWORD>(frame.size()), &written);
}

std::string DeviceText(const TIOInterface& driver) { return WordToHex4(driver.BaseAddress); }

}  // namespace

// ===================================================================================== ports

TUIO88DOutPort::TUIO88DOutPort() {
    const std::string output = ByLanguage("Ausgang ", "Output ", "Sortie ");
    for (int n = 0; n < 8; ++n) Pins[static_cast<std::size_t>(n)]->Description = output + std::to_string(n);
}

void TUIO88DOutPort::MachEsJetzt() {
    if (!Running || Handle == nullptr || !UIO88Library().Loaded()) return;
    const auto b = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
    if (b != LastSent) WriteFrame(Handle, Uio88OutputFrame(b));
    LastSent = b;
    Delay(TUIO88::kWaitMs);
}

TUIO88DInPort::TUIO88DInPort() {
    const std::string input = ByLanguage("Eingang ", "Input ", "Entr\xE9" "e ");
    for (int n = 0; n < 8; ++n) Pins[static_cast<std::size_t>(n)]->Description = input + std::to_string(n);
}

void TUIO88DInPort::SimStart() {
    // A request or half a reply left from the last run is dropped, so the new run begins with a
    // fresh request.
    Pending = false;
    Reply.Text.clear();
    TDInPort::SimStart();
}

void TUIO88DInPort::MachEsJetzt() {
    if (!Running || Handle == nullptr || !UIO88Library().Loaded()) return;
    if (!Pending) {
        // Late bytes of an earlier answer are thrown away before the request goes out; otherwise
        // they would be read as the start of this answer.
        Uio88().Purge(Handle, FT_PURGE_RX);
        WriteFrame(Handle, Uio88InputRequest());
        Pending = true;
        Delay(TUIO88::kWaitMs);
        return;
    }
    uint8_t byte = 0;
    DWORD got = 0;
    // With no byte there yet, Pending stays set: the next visit reads again and does not repeat
    // the request.
    if (Uio88().Read(Handle, &byte, 1, &got) != FT_OK || got != 1) return;
    // The ETX ends the wait even if the reply gives no value. The pins then keep their last levels
    // and the next visit asks again.
    if (byte == kUio88Etx) Pending = false;
    uint8_t value = 0;
    if (Reply.Take(byte, value)) SetPinsFromWord(value);
}

// ===================================================================================== driver

TUIO88::TUIO88() {
    Name = "ELV-UIO88";
    // The order is fixed: Outputs() casts SubPorts[0] and Inputs() casts SubPorts[1] without a
    // check.
    SubPorts.push_back(std::make_unique<TUIO88DOutPort>());
    SubPorts.push_back(std::make_unique<TUIO88DInPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TUIO88::Praefix() const { return "UIO88-"; }
std::vector<std::string> TUIO88::PackageLibraries() const { return {UIO88Library().WindowsName()}; }
std::string TUIO88::BiboName() const { return "ELV-UIO88"; }
std::string TUIO88::Beschriftung() const { return "ELV-UIO88"; }

void TUIO88::UpdatePorts() {
    TIOInterface::UpdatePorts();
    Outputs().Handle = Handle;
    Inputs().Handle = Handle;
}

void TUIO88::ListUIO88() {
    Serials.clear();
    if (!LoadUIO88Library()) return;
    const TD2xxEntries& api = Uio88();
    if (Handle != nullptr) api.Purge(Handle, FT_PURGE_RX | FT_PURGE_TX);
    DWORD count = 0;
    if (!CountDevices(api, count)) return;
    // A device number counts the matching modules whose serial number could be read, not the D2XX
    // index. If the second of three converters is of another kind, the third one becomes number 2.
    for (DWORD index = 0; index < count; ++index) {
        std::string description;
        if (!DeviceString(api, index, FT_OPEN_BY_DESCRIPTION, description)) continue;
        if (description != kDescription) continue;
        std::string serial;
        if (DeviceString(api, index, FT_OPEN_BY_SERIAL_NUMBER, serial)) Serials.push_back(serial);
    }
}

void TUIO88::SimStart() {
    Handle = nullptr;
    ServeInputs = false;
    // "Kein" opens nothing: the converters stay with the kernel's serial driver.
    if (DeviceNumber() > 0 && UIO88Library().LoadOrReport(Name)) {
        ListUIO88();
        const TD2xxEntries& api = Uio88();
        // A device is opened by its serial number only: an empty one would take the first device
        // without one, whatever it is.
        auto open = [&]() -> FT_HANDLE {
            std::string serial = PreferredSerial;
            if (serial.empty()) return nullptr;
            FT_HANDLE handle = nullptr;
            if (api.OpenEx(serial.data(), FT_OPEN_BY_SERIAL_NUMBER, &handle) != FT_OK) handle = nullptr;
            return handle;
        };
        Handle = open();
        const int number = DeviceNumber();
        // The stored serial number is tried first. Only when that fails does the device number
        // choose, and the serial number found there replaces the stored one: number 2 takes
        // Serials[1].
        if (Handle == nullptr && number > 0 && number <= static_cast<int>(Serials.size())) {
            PreferredSerial = Serials[static_cast<std::size_t>(number - 1)];
            Handle = open();
        }
        if (Handle != nullptr) {
            api.SetBaudRate(Handle, 9600);
            api.SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_EVEN);
            api.SetFlowControl(Handle, FT_FLOW_NONE, 17, 19);
            api.SetChars(Handle, 0, 0, 0, 0);
            // The read timeout of 1 ms keeps the input port's one-byte read short when nothing has
            // arrived.
            api.SetTimeouts(Handle, 1, 0);
        }
    }
    // Done also when nothing was opened, so the ports then hold null and skip their steps.
    UpdatePorts();
    TIOInterface::SimStart();
}

void TUIO88::SimStop() {
    TIOInterface::SimStop();
    if (Handle != nullptr && UIO88Library().Loaded()) Uio88().Close(Handle);
    Handle = nullptr;
    // Takes the closed handle away from the ports as well.
    UpdatePorts();
}

void TUIO88::MachEsJetzt() {
    if (DeviceNumber() == 0 || !Running) return;
    // A step that finds either port busy is dropped without touching ServeInputs, so the
    // alternation goes on where it stood.
    if (Outputs().Busy || Inputs().Busy) return;
    TIOPort& port = ServeInputs ? static_cast<TIOPort&>(Inputs()) : static_cast<TIOPort&>(Outputs());
    ServeInputs = !ServeInputs;
    port.MachEsJetzt();
}

void TUIO88::getKonfigData() {
    TIOInterface::getKonfigData();
    if (DeviceList.empty()) {
        ListUIO88();
        DeviceList.push_back(Translate("Kein"));
        // Entry 0 is "Kein" and entry n stands for Serials[n - 1], so the selected index is the
        // device number itself.
        for (std::size_t n = 1; n <= Serials.size(); ++n) DeviceList.push_back(DeviceEntryText(kDeviceKind, static_cast<int>(n)));
    }
    ShowPortsInPinEditor();
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceList, kRowWidth, kDeviceKind);
}

void TUIO88::ApplyConfig() {
    TIOInterface::ApplyConfig();
    ListUIO88();
    const int chosen = SelectedBoard >= 0 && SelectedBoard <= 0xFFFF ? SelectedBoard : 0;
    BaseAddress = static_cast<uint16_t>(chosen);
    // A number without a module behind it is kept, but the serial number stays as it was.
    if (chosen != 0 && chosen <= static_cast<int>(Serials.size())) {
        PreferredSerial = Serials[static_cast<std::size_t>(chosen - 1)];
    }
    UpdatePorts();
}

void TUIO88::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // readFromStream has to read in this same order.
    writer.WriteString(PreferredSerial);
}

void TUIO88::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    PreferredSerial = reader.ReadString();
    UpdatePorts();
}

void TUIO88::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", DeviceText(*this));
    ini.WriteString(section, "Prefered_SerialNo", PreferredSerial);
}

void TUIO88::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing entry gives device 0, which opens nothing.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    PreferredSerial = ini.ReadString(section, "Prefered_SerialNo", "");
    UpdatePorts();
}

void RegisterUIO88() { RegisterClass<TUIO88>(); }

}  // namespace nemrix
