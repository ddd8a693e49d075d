/*
 * Routes callers to an installed service or to a built-in one that opens nothing, and plays the
 * interface in memory for tests. In the fake, Open turns a known device name into a handle,
 * Control maps the handle back to its device, and a select call stores the group whose readings a
 * later exchange packs. Open and Control are logged even when they fail, Close just for an open
 * handle.
 */
#include "platform/CompulabUsbDevice.h"

#include <stdexcept>

namespace nemrix::platform {

namespace {

// Linux: no driver for the interface, so no device name opens.
class SystemCompulabUsb final : public CompulabUsbService {
public:
    bool DriverPresent() const override { return false; }
    CompulabHandle Open(const std::string&) override { return kNoCompulabHandle; }
    bool Control(CompulabHandle, uint32_t, const CompulabInput&, CompulabAnswer&) override { return false; }
    void Close(CompulabHandle) override {}
};

CompulabUsbService* g_installed = nullptr;

CompulabUsbService& SystemService() {
    static SystemCompulabUsb service;
    return service;
}

}  // namespace

CompulabUsbService& CompulabUsb() { return g_installed != nullptr ? *g_installed : SystemService(); }

void SetCompulabUsb(CompulabUsbService* service) { g_installed = service; }

// ============================================================================ fake

FakeCompulabUsb::Device& FakeCompulabUsb::AddDevice(const std::string& deviceName) {
    // A repeated name returns the existing device with its state kept. Map entries don't move, so
    // the reference stays good while more devices are added.
    return devices_[deviceName];
}

FakeCompulabUsb::Device& FakeCompulabUsb::DeviceNamed(const std::string& deviceName) {
    auto found = devices_.find(deviceName);
    if (found == devices_.end()) throw std::out_of_range("no fake CompuLAB device " + deviceName);
    return found->second;
}

// Splits a reading into its upper eight and lower two bits; two readings share a byte for the low
// parts, one per nibble. 1023 gives 255 and 3, and 4 * 255 + 3 is 1023 again.
CompulabAnswer FakeCompulabUsb::Pack(uint8_t digitalInputs, const std::array<uint16_t, 4>& readings) {
    auto high = [&](int i) { return static_cast<uint8_t>((readings[static_cast<std::size_t>(i)] >> 2) & 0xFF); };
    auto low = [&](int i) { return static_cast<uint8_t>(readings[static_cast<std::size_t>(i)] & 0x03); };
    CompulabAnswer answer{};
    answer[1] = digitalInputs;
    answer[2] = high(0);
    answer[3] = high(1);
    answer[4] = static_cast<uint8_t>(low(0) | (low(1) << 4));
    answer[5] = high(2);
    answer[6] = high(3);
    answer[7] = static_cast<uint8_t>(low(2) | (low(3) << 4));
    return answer;
}

CompulabHandle FakeCompulabUsb::Open(const std::string& deviceName) {
    log.push_back({CallKind::Open, deviceName, 0, {}});
    if (devices_.count(deviceName) == 0) return kNoCompulabHandle;
    // Handles count up and are not reused, so a closed one stays unknown. Two handles on one name
    // share the device's group and outputs.
    const CompulabHandle handle = next_++;
    open_[handle] = deviceName;
    return handle;
}

bool FakeCompulabUsb::Control(CompulabHandle handle, uint32_t code, const CompulabInput& in, CompulabAnswer& out) {
    auto found = open_.find(handle);
    log.push_back({CallKind::Control, found != open_.end() ? found->second : std::string(), code, in});
    if (found == open_.end()) return false;
    Device& device = devices_[found->second];
    if (code == kCompulabSelectCode && in[0] == 0x17 && in[1] == 0x34) {
        device.group = in[2];
        out = CompulabAnswer{};
        return true;
    }
    if (code == kCompulabExchangeCode && in[0] == 6) {
        if (device.failExchanges) return false;
        device.outputs = in[1];
        // A scripted answer still follows the write of the outputs; a failing exchange leaves them
        // as they were.
        if (!device.scripted.empty()) {
            out = device.scripted.front();
            device.scripted.pop_front();
            return true;
        }
        const auto readings = device.readings.find(device.group);
        out = Pack(device.digitalInputs, readings != device.readings.end() ? readings->second
                                                                            : std::array<uint16_t, 4>{});
        return true;
    }
    return false;
}

void FakeCompulabUsb::Close(CompulabHandle handle) {
    auto found = open_.find(handle);
    if (found == open_.end()) return;
    log.push_back({CallKind::Close, found->second, 0, {}});
    open_.erase(found);
}

}  // namespace nemrix::platform
