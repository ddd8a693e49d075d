/*
 * Writes nine circuit outputs to a USB bridge in one library call. The port's step packs its pins
 * into a mask, compares it with LastMask and sends the word from DataWord only after a change. The
 * driver class loads the vendor library, opens and closes the device and keeps its index as a hex
 * setting.
 */
#include "hardware/modules/IO_USBVEXO7.h"

#include "core/stream/IniFile.h"
#include "hardware/modules/DLL_CH341.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

TUSBVEXO7Port::TUSBVEXO7Port() {
    Name = "DIGITAL OUT";
    static constexpr std::array<int, kOutputs> kConnectorPins = {10, 11, 12, 13, 14, 15, 16, 17, 1};
    for (int n = 0; n < kOutputs; ++n) {
        const std::string number = std::to_string(n);
        AddPin("OUT " + number + "  - Pin " + std::to_string(kConnectorPins[static_cast<std::size_t>(n)]),
               "OUT" + number, 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

uint32_t TUSBVEXO7Port::DataWord(uint32_t mask) {
    uint32_t data = 0;
    for (int n = 0; n < kOutputs; ++n) {
        if (mask & (1u << n)) data |= 1u << kLines[static_cast<std::size_t>(n)];
    }
    return data;
}

void TUSBVEXO7Port::MachEsJetzt() {
    if (!Running || !UVEXO7Library().Loaded()) return;
    const uint32_t mask = GetPinsAsWord() & 0x1FF;
    if (mask != LastMask) {
        LastMask = mask;
        uvexo7::CH341SetOutput(BaseAddress, 0xFFFFFFFF, 0xFFFFFFFF, DataWord(mask));
    }
    Delay(1.0);
}

TUSBVEXO7::TUSBVEXO7() : TCH341Device(32) {
    Name = "USB-VEXO7";
    IsLegacy = true;
    SubPorts.push_back(std::make_unique<TUSBVEXO7Port>());
    FinishPorts();
    InputCount = 9;
}

bool TUSBVEXO7::CheckLibrary() { return UVEXO7Library().LoadOrReport(Name); }

// A mask stored by a step fits in nine bits, so its complement, such as 0xFFFFFFFA for 0x005, has
// upper bits set and equals no mask a step can build.
void TUSBVEXO7::BeforeStart() { Port().LastMask = ~Port().LastMask; }

void TUSBVEXO7::OpenDevice() { uvexo7::CH341OpenDevice(DeviceIndex()); }

void TUSBVEXO7::CloseDevice() {
    // Closing is itself a library call, so it is skipped when the library is not loaded.
    if (UVEXO7Library().Loaded()) uvexo7::CH341CloseDevice(DeviceIndex());
}

void TUSBVEXO7::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TUSBVEXO7::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing Device entry reads as index 0.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

std::string TUSBVEXO7::Praefix() const { return "USBVEXO7-"; }
std::string TUSBVEXO7::BiboName() const { return "VOLQUR\rUSB-VEXO7"; }
std::string TUSBVEXO7::Beschriftung() const { return "USB-VEXO7"; }

void RegisterUSBVEXO7() { RegisterClass<TUSBVEXO7>(); }

std::vector<std::string> TUSBVEXO7::PackageLibraries() const {
    return {UVEXO7Library().WindowsName()};
}

}  // namespace nemrix
