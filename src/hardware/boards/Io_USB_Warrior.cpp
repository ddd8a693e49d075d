/*
 * Exchanges port bytes between the circuit's pins and an IO-Warrior chip through the vendor
 * library. SimStart fetches the chip's handle and product id, and each MachEsJetzt then packs the
 * write sides into a report, reads one back for the read sides and waits. TWarrior56 inherits the
 * start, dialog and settings code and replaces only the step. Both directions share report_, so a
 * report has to be written out before the next read overwrites the buffer.
 */
#include "hardware/boards/Io_USB_Warrior.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_IOWarrior.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

// More chips than one machine can hold: a library answering more is not believed beyond it.
constexpr unsigned long kMaxDevices = 255;
// The devices' entries in the device row: "IO-Warrior #1" ...
constexpr char kDeviceKind[] = "IO-Warrior";

}  // namespace

// Digit 2 on the write side gives pins W2.0 to W2.7, on the read side R2.0 to R2.7. Input and
// output are meant as the program sees them, so a write side is not an input.
TWarriorDIOPort::TWarriorDIOPort(int digit, bool write) {
    const std::string d = std::to_string(digit);
    Name = "Port " + d + (write ? " (Write)" : " (Read)");
    for (int b = 0; b < 8; ++b) {
        AddPin("Port " + d + " Bit " + std::to_string(b), (write ? "W" : "R") + d + "." + std::to_string(b), 0.0L,
               5.0L, false);
    }
    SetIsInput(!write);
}

// ===================================================================================== TWarrior

TWarrior::TWarrior() {
    LoadIowKitLibrary();
    Name = "CodeMercs\rIO-Warrior 24/40";
    AddPorts(0, 3);
    BaseAddress = 0;
    UpdatePorts();
}

// SubPorts owns the ports; writePorts_ and readPorts_ hold plain pointers into it, indexed by port
// number. TWarrior56 calls this a second time, which leaves SubPorts ordered W0-3, R0-3, W4-6,
// R4-6, so a port must be looked up through the two vectors and not by its SubPorts position.
void TWarrior::AddPorts(int first, int last) {
    for (int d = first; d <= last; ++d) {
        auto port = std::make_unique<TWarriorDIOPort>(d, true);
        writePorts_.push_back(port.get());
        SubPorts.push_back(std::move(port));
    }
    for (int d = first; d <= last; ++d) {
        auto port = std::make_unique<TWarriorDIOPort>(d, false);
        readPorts_.push_back(port.get());
        SubPorts.push_back(std::move(port));
    }
    BuildPinTable();
}

std::string TWarrior::Praefix() const { return "IOW-"; }
std::vector<std::string> TWarrior::PackageLibraries() const { return {IowKitLibrary().WindowsName()}; }
std::string TWarrior::BiboName() const { return Name; }
std::string TWarrior::Beschriftung() const { return Name; }

bool TWarrior::LoadDriver() {
    if (LoadIowKitLibrary()) return true;
    ShowDriverRequiredMessage(Name);
    return false;
}

void TWarrior::SimStart() {
    FirstStep = true;
    if (!LoadDriver()) return;
    Handle = iowkit::IowKitGetDeviceHandle(BaseAddress);
    ProductId = static_cast<uint16_t>(iowkit::IowKitGetProductId(Handle) & 0xFFFF);
    iowkit::IowKitSetTimeout(Handle, 1000);
    // Packed port bytes fill at most 56 bits and are never negative, so -1 matches no report and
    // the first step of a run writes even when all outputs are 0.
    LastWritten = -1;
    TIOInterface::SimStart();
    UpdatePorts();
    // The device waits on itself: its wait steps the circuit as a port's does.
    if (!SubPorts.empty()) WaitCallback = SubPorts[0]->WaitCallback;
}

void TWarrior::WriteReport(int count, bool always) {
    // The report holds a report id and at most seven port bytes.
    count = std::clamp(count, 0, static_cast<int>(sizeof report_) - 1);
    report_[0] = 0;
    int64_t value = 0;
    for (int k = 0; k < count; ++k) {
        const auto byte = static_cast<uint8_t>(WritePort(k).GetPinsAsWord() & 0xFF);
        report_[k + 1] = static_cast<char>(byte);
        // Port 0 lands in the lowest byte: port 0 = 0x01 and port 1 = 0x02 give 0x0201, one number
        // to compare with the last report.
        value |= int64_t{byte} << (8 * k);
    }
    if (!always && value == LastWritten) return;
    iowkit::IowKitWrite(Handle, 0, report_, static_cast<unsigned long>(count + 1));
    LastWritten = value;
}

void TWarrior::ReadReport(int count) {
    const unsigned long read =
        iowkit::IowKitReadNonBlocking(Handle, 0, report_, static_cast<unsigned long>(count + 1)) & 0xFFFFFFFFul;
    if (read == 0) return;
    // The read shares the report buffer: only the bytes the report holds are read bytes.
    const int held = static_cast<int>(std::min<unsigned long>(read, static_cast<unsigned long>(count + 1))) - 1;
    for (int k = 0; k < held; ++k) ReadPort(k).SetPinsFromWord(static_cast<uint8_t>(report_[k + 1]));
}

void TWarrior::MachEsJetzt() {
    if (Busy || !IowKitLibraryLoaded() || !Running) return;
    int count = 0;
    if (ProductId == 0x1500) {
        count = 4;
    } else if (ProductId == 0x1501 || ProductId == 0x1511 || ProductId == 0x1512) {
        count = 2;
    }
    if (count != 0) {
        WriteReport(count, false);
        if (FirstStep) {
            FirstStep = false;
        } else {
            ReadReport(count);
        }
    }
    Delay(kWaitMs);
}

void TWarrior::getKonfigData() {
    TIOInterface::getKonfigData();
    if (DeviceList.empty()) {
        // This entry takes index 0, so chip #n sits at index n and ApplyConfig can store the
        // selected index directly as the device number. It also makes the list non-empty, so later
        // dialogs do not ask the library again.
        DeviceList.push_back(Translate("Kein"));
        if (LoadDriver()) {
            const unsigned long count = std::min(iowkit::IowKitGetNumDevs(), kMaxDevices);
            for (unsigned long n = 1; n <= count; ++n) DeviceList.push_back(DeviceEntryText(kDeviceKind, static_cast<int>(n)));
        }
    }
    ShowPortsInPinEditor();
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceList, 130, kDeviceKind);
}

void TWarrior::ApplyConfig() {
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TWarrior::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TWarrior::ReadSettings(TIniFile& ini, const std::string& section) {
    // A section without the key yields device 0, the "Kein" entry.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

// ===================================================================================== TWarrior56

TWarrior56::TWarrior56() {
    Name = "CodeMercs\rIO-Warrior 56";
    // The base constructor has already built ports 0 to 3; these three bring the total to seven.
    AddPorts(4, 6);
}

void TWarrior56::MachEsJetzt() {
    if (Busy || !IowKitLibraryLoaded() || !Running || ProductId != 0x1503) return;
    WriteReport(7, true);
    ReadReport(7);
    Delay(kWaitMs);
}

void RegisterWarriorDrivers() {
    RegisterClass<TWarrior>();
    RegisterClass<TWarrior56>();
}

}  // namespace nemrix
