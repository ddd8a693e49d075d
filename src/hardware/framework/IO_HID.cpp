/*
 * Finds a chosen USB device again by its ids and its place among equal devices, and shares one
 * open handle with the sub-ports for a run. SimPrepare lists the devices anew, SimStart looks the
 * chosen one up in that list and opens its path, and SimStop closes it. SetHandle is where the
 * handle changes, which keeps the driver and its ports in agreement. The instance number is
 * mirrored in BaseAddress, because the settings and the record carry it there.
 */
#include "hardware/framework/IO_HID.h"

#include <QString>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr char kKeyName[] = "Name";
constexpr char kKeyDeviceIndex[] = "DeviceIndex";

std::string Cp1252(const std::string& utf8) { return Utf8ToCp1252(utf8); }

}  // namespace

// The instance number is left out because it depends on the position in the list;
// ChooseListedDevice counts it after this call.
void TDeviceInfo::Assign(const TDeviceInfo& other) {
    DisplayName = other.DisplayName;
    ProductName = other.ProductName;
    Path = other.Path;
    VendorId = other.VendorId;
    ProductId = other.ProductId;
}

THIDInterface::THIDInterface() {
    SetHandle(platform::kNoHidHandle);
    EnumerateDevices(0, 0);
    InputCount = 0;
    Name = ByLanguage("HID-Schnittstelle", "HID Interface", "Interface HID");
}

THIDInterface::~THIDInterface() {
    CloseDevice();
    SetHandle(platform::kNoHidHandle);
}

void THIDInterface::EnumerateDevices(uint16_t vendorFilter, uint16_t productFilter) {
    Devices.clear();
    TDeviceInfo none;
    none.DisplayName = ByLanguage("Kein", "None", "Aucun");
    Devices.push_back(none);

    platform::HidService& hid = platform::Hid();
    // Without the HID service the list holds just the "none" entry, which the lookups rely on
    // being there.
    if (!hid.Loaded()) return;
    const std::vector<platform::HidDeviceEntry> present = hid.PresentDevices();
    for (std::size_t member = 0; member < present.size(); ++member) {
        TDeviceInfo entry;
        entry.Path = present[member].path;
        std::string product;
        // A probe of its own: the driver's open device (during a run) stays untouched.
        const platform::HidHandle probe = hid.Open(entry.Path);
        if (probe != platform::kNoHidHandle) {
            platform::HidAttributes attributes;
            if (hid.GetAttributes(probe, attributes)) {
                entry.VendorId = attributes.vendorId;
                entry.ProductId = attributes.productId;
            }
            hid.GetProductString(probe, product, kProductStringLength);
            hid.Close(probe);
        }
        entry.ProductName = Cp1252(product);
        entry.DisplayName = Cp1252(present[member].description) + ": " + entry.ProductName;
        if (entry.VendorId == kM3890Vendor && entry.ProductId == kM3890Product) {
            // The number is the position among all devices present, counted before the filter: the
            // third one shows "[3]" even if it is the first one listed.
            entry.DisplayName += "[" + std::to_string(member + 1) + "] = M-3890D USB";
        }
        // A device whose ids could not be read has ids 0, so any filter other than 0 leaves it
        // out.
        const bool matches = (vendorFilter == 0 || vendorFilter == entry.VendorId) &&
                             (productFilter == 0 || productFilter == entry.ProductId);
        // The sibling product is kept only when both filters name the maker's main product; a
        // filter on the vendor alone lets it through by the ordinary match.
        const bool oakSibling = vendorFilter == kOakVendor && productFilter == kOakProduct &&
                                entry.VendorId == kOakVendor && entry.ProductId == kOakSibling;
        if (matches || oakSibling) Devices.push_back(std::move(entry));
    }
}

// Counts the entries with equal ids from entry 1 on. With kinds A, B, A at 1, 2, 3, instance 2 of
// A gives index 3. An instance number of 0 is never reached by the count and gives 0, no device.
int THIDInterface::FindDevice(const TDeviceInfo& identity) const {
    int count = 0;
    for (std::size_t i = 1; i < Devices.size(); ++i) {
        if (Devices[i].VendorId != identity.VendorId || Devices[i].ProductId != identity.ProductId) continue;
        ++count;
        if (count == identity.InstanceNumber) return static_cast<int>(i);
    }
    return 0;
}

void THIDInterface::OpenDevice(const std::string& path) {
    // A device already open stays, even if the path differs: to change devices, call CloseDevice
    // first.
    if (handle_ != platform::kNoHidHandle) return;
    // A failed open hands kNoHidHandle to the ports, the same value as after a close.
    SetHandle(platform::Hid().Open(path));
}

void THIDInterface::CloseDevice() {
    if (handle_ == platform::kNoHidHandle) return;
    platform::Hid().Close(handle_);
    SetHandle(platform::kNoHidHandle);
}

void THIDInterface::SetHandle(platform::HidHandle handle) {
    handle_ = handle;
    // Sub-ports that are not THIDPort are passed over. A port added later has no handle until the
    // next call.
    for (auto& port : SubPorts) {
        if (auto* hidPort = dynamic_cast<THIDPort*>(port.get())) hidPort->SetHandle(handle);
    }
}

void THIDInterface::SetInstanceNumber(int32_t instance) {
    ChosenDevice.InstanceNumber = instance;
    BaseAddress = static_cast<uint16_t>(instance);
}

void THIDInterface::SimPrepare() {
    // Devices may have been plugged in or removed since the last listing, and SimStart takes the
    // path from this list.
    EnumerateDevices(0, 0);
    TIOInterface::SimPrepare();
}

void THIDInterface::ChooseListedDevice(int index) {
    if (index < 0 || index >= static_cast<int>(Devices.size())) return;
    const TDeviceInfo& chosen = Devices[static_cast<std::size_t>(index)];
    ChosenDevice.Assign(chosen);
    // The chosen entry counts itself, so the first of its kind gets 1. For index 0 the loop does
    // not run: "none" gets ids 0 and instance 0.
    int instance = 0;
    for (int i = 1; i <= index; ++i) {
        const TDeviceInfo& entry = Devices[static_cast<std::size_t>(i)];
        if (entry.VendorId == chosen.VendorId && entry.ProductId == chosen.ProductId) ++instance;
    }
    SetInstanceNumber(instance);
}

TComboPropEditor* THIDInterface::AddDeviceRow(const std::string& caption, int& choice,
                                              const std::vector<std::string>& names, int width) {
    choice = -1;
    // With no device stored or the stored one present, the plain row is enough; FindDevice gives
    // the entry to show.
    const int shown = FindDevice(ChosenDevice);
    const bool stored = ChosenDevice.VendorId != 0 || ChosenDevice.ProductId != 0;
    if (shown > 0 || !stored) return ConfigPage().AddDeviceRow(caption, choice, shown, names, width, "HID");
    // The stored device, not attached here, shows as an entry of its own: by its name where it is
    // known, else by its ids; a second one of its kind with its number.
    std::string absent = !ChosenDevice.DisplayName.empty()
                             ? ChosenDevice.DisplayName
                             : "HID " + WordToHex4(ChosenDevice.VendorId) + ":" + WordToHex4(ChosenDevice.ProductId);
    // The second M-3890D, absent and without a known name, reads "HID 0925:1234 #2".
    if (ChosenDevice.InstanceNumber > 1) absent += " #" + std::to_string(ChosenDevice.InstanceNumber);
    return ConfigPage().AddDeviceRow(caption, choice, TDeviceProp::kAbsent, names, width, "HID", absent);
}

void THIDInterface::TakeDeviceRow(int choice) {
    if (choice >= 0) ChooseListedDevice(choice);
}

void THIDInterface::WriteRecordWithIds(QIODevice* stream, TWriter& writer) {
    // The base class writes the record with BaseAddress in it, so the instance number has to be
    // there first.
    BaseAddress = static_cast<uint16_t>(ChosenDevice.InstanceNumber);
    TIOInterface::writeToStream(stream, writer);
    const uint16_t ids[2] = {ChosenDevice.VendorId, ChosenDevice.ProductId};
    for (uint16_t id : ids) {
        // Low byte first on any machine: 0x1B67 is written as 67 1B.
        const char bytes[2] = {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
        writer.Write(bytes, 2);
    }
}

void THIDInterface::ReadRecordWithIds(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // Both ids are read into locals, so a record that ends between them leaves ChosenDevice
    // unchanged, although the base class part has been taken over by then.
    uint16_t ids[2] = {0, 0};
    for (uint16_t& id : ids) {
        if (!reader.HasBytesLeft(2)) throw StreamReadError();
        char bytes[2];
        reader.Read(bytes, 2);
        // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended and setting
        // the high bits of the id.
        id = static_cast<uint16_t>(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8));
    }
    ChosenDevice.VendorId = ids[0];
    ChosenDevice.ProductId = ids[1];
    ChosenDevice.InstanceNumber = BaseAddress;
}

void THIDInterface::SimStart() {
    const int index = FindDevice(ChosenDevice);
    // An absent device gives index 0, whose path is empty: nothing is opened and the run goes on.
    // The open comes before the base class start, so that the ports have the handle by then.
    const std::string& path = Devices[static_cast<std::size_t>(index)].Path;
    if (!path.empty()) OpenDevice(path);
    TIOInterface::SimStart();
}

void THIDInterface::SimStop() {
    // The reverse of the start: the base class stops first, while the handle is still valid.
    TIOInterface::SimStop();
    CloseDevice();
}

void THIDInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, kKeyName, Name);
    // Four hex digits, so instance 10 is stored as "000A". The vendor and product ids are not
    // written here.
    ini.WriteString(section, kKeyDeviceIndex, WordToHex4(BaseAddress));
}

void THIDInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    const uint16_t before = BaseAddress;
    // A missing key means the first device of its kind.
    SetInstanceNumber(HexToWord(ini.ReadString(section, kKeyDeviceIndex, "0001")));
    // The ports follow a device chosen anew; the section read back as it was written leaves the
    // driver as it was (its ports' copies with it), so that nothing starts again for it.
    if (BaseAddress != before) UpdatePorts();
}

}  // namespace nemrix
