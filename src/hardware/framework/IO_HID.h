#pragma once
// THIDInterface: the base of the drivers of USB human-interface devices (meter cables, displays,
// sensors). It lists the HID devices present, remembers the chosen one by vendor id, product id
// and instance number (which of several equal devices, 1 = the first in list order), opens it at
// run start and hands the open handle to its sub-ports (THIDPort), which exchange the reports.
//
// The list always starts with entry 0 for no device ("Kein"/"None"/"Aucun"). Each device is
// probed through a handle of its own, so a listing never touches the driver's open device (a
// dialog may list during a run). A device that cannot be opened is listed with ids 0 and the name
// "<description>: ". The instance number travels in the base address (settings key "DeviceIndex").
//
// GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "platform/HidDevice.h"

namespace nemrix {

class TComboPropEditor;

struct TDeviceInfo {
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    std::string Path;
    std::string DisplayName;  // Windows-1252
    std::string ProductName;  // the device's product string, Windows-1252
    int32_t InstanceNumber = 1;

    // Display and product name, path and ids; the instance number stays.
    void Assign(const TDeviceInfo& other);
};

// A port that reads and writes reports through the driver's open device.
class THIDPort : public TIOPort {
    NEMRIX_CLASS(THIDPort, TIOPort)

public:
    platform::HidHandle Handle = platform::kNoHidHandle;
    virtual void SetHandle(platform::HidHandle handle) { Handle = handle; }
};

class THIDInterface : public TIOInterface {
    NEMRIX_CLASS(THIDInterface, TIOInterface)

public:
    // Vendor and product of the M-3890D meter cable, named with its list position.
    static constexpr uint16_t kM3890Vendor = 0x0925;
    static constexpr uint16_t kM3890Product = 0x1234;
    // The maker whose product 0x000A filter also keeps its product 0x0004.
    static constexpr uint16_t kOakVendor = 0x1B67;
    static constexpr uint16_t kOakProduct = 0x000A;
    static constexpr uint16_t kOakSibling = 0x0004;
    static constexpr std::size_t kProductStringLength = 255;

    THIDInterface();
    ~THIDInterface() override;

    platform::HidHandle DeviceHandle() const { return handle_; }
    // Set by a descendant that reads its device with overlapped transfers; kept only (every
    // device is opened shared and read by the platform layer's reader).
    bool Overlapped = false;
    std::vector<TDeviceInfo> Devices;
    TDeviceInfo ChosenDevice;

    // Rebuilds Devices; 0 as a filter means any.
    void EnumerateDevices(uint16_t vendorFilter, uint16_t productFilter);
    // The index in Devices of the chosen identity's device; 0 when absent.
    int FindDevice(const TDeviceInfo& identity) const;
    // Opens the path unless a device is open; the result goes to every sub-port.
    void OpenDevice(const std::string& path);
    void CloseDevice();
    void SetHandle(platform::HidHandle handle);
    // The instance number, kept in the base address as well.
    void SetInstanceNumber(int32_t instance);
    // The chosen device := the listed entry at index, its instance number := the count of entries
    // 1 .. index with the same ids. Nothing for an index outside the list.
    void ChooseListedDevice(int index);
    // A dialog's device row over names (one per entry of Devices, "none" first), bound to
    // choice: it shows the stored device, "none" when that is not present now, and choice stays
    // -1 unless the user chooses in the row.
    TComboPropEditor* AddDeviceRow(const std::string& caption, int& choice, const std::vector<std::string>& names,
                                   int width);
    // The row's choice on OK: the entry the user chose becomes the chosen device ("none" clears
    // it, the device present or not); -1, the row left as it was shown, keeps the stored device,
    // so that a device unplugged while its dialog is confirmed is not forgotten.
    void TakeDeviceRow(int choice);
    // The record of drivers that store their device's ids: the base address := the instance
    // number, the driver record, then the vendor and the product id as 2 raw bytes each (low byte
    // first). Reading takes them back and the instance number := the base address.
    void WriteRecordWithIds(QIODevice* stream, TWriter& writer);
    void ReadRecordWithIds(QIODevice* stream, TReader& reader);

    void SimPrepare() override;
    void SimStart() override;
    void SimStop() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

private:
    platform::HidHandle handle_ = platform::kNoHidHandle;
};

}  // namespace nemrix
