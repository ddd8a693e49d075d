/*
 * Reaches the memory of EZ-USB controllers through libusb, or imitates them in memory with a log
 * of requests. EzUsb() returns the installed service if there is one and the libusb one otherwise.
 * In both, Open picks a controller by number and hands out a counted handle, and the later calls
 * look that handle up and fail, or do nothing for Close, when it is unknown. The libusb service
 * sends its reads, writes and downloads through one routine that splits them into small control
 * requests.
 */
#include "platform/EzUsbController.h"

#include <libusb.h>

#include <algorithm>
#include <numeric>

namespace nemrix::platform {

// Gathers the positions of matching devices and sorts those, so the result still indexes the
// caller's list. With matches at 0 (bus 2), 1 (bus 1, ports 3) and 2 (bus 1, ports 1-4), the order
// is 2, 1, 0, and n = 0 returns 2.
int ChooseEzUsbController(const std::vector<UsbDeviceId>& devices, int n) {
    if (n < 0) return -1;
    std::vector<int> controllers;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].vendorId == kEzUsbVendorId && devices[i].productId == kEzUsbProductId) {
            controllers.push_back(static_cast<int>(i));
        }
    }
    std::stable_sort(controllers.begin(), controllers.end(), [&](int a, int b) {
        const UsbDeviceId& x = devices[static_cast<std::size_t>(a)];
        const UsbDeviceId& y = devices[static_cast<std::size_t>(b)];
        if (x.bus != y.bus) return x.bus < y.bus;
        // Vectors compare element by element and a prefix comes first: ports 1, then 1-4, then 2.
        return x.ports < y.ports;
    });
    return n < static_cast<int>(controllers.size()) ? controllers[static_cast<std::size_t>(n)] : -1;
}

namespace {

// ============================================================================ libusb

constexpr unsigned kTimeoutMs = 1000;
// Memory requests move at most one full-speed control packet each.
constexpr std::size_t kChunk = 64;

class SystemEzUsb final : public EzUsbService {
public:
    ~SystemEzUsb() override {
        // Device handles must be closed before the context they belong to is ended.
        for (auto& [handle, device] : open_) libusb_close(device);
        open_.clear();
        if (context_ != nullptr) libusb_exit(context_);
    }

    EzUsbHandle Open(int n) override {
        if (!Initialised()) return kNoEzUsbHandle;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &list);
        // On an error libusb has allocated no list, so there is nothing to free.
        if (count < 0) return kNoEzUsbHandle;
        std::vector<UsbDeviceId> ids;
        ids.reserve(static_cast<std::size_t>(count));
        for (ssize_t i = 0; i < count; ++i) {
            UsbDeviceId id;
            id.bus = libusb_get_bus_number(list[i]);
            // USB allows at most seven ports in a chain, so eight entries are enough. A root hub
            // has none and keeps an empty chain.
            uint8_t ports[8];
            const int depth = libusb_get_port_numbers(list[i], ports, sizeof ports);
            if (depth > 0) id.ports.assign(ports, ports + depth);
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(list[i], &descriptor) == 0) {
                id.vendorId = descriptor.idVendor;
                id.productId = descriptor.idProduct;
            }
            // Added even when the descriptor could not be read, because positions in ids must
            // match those in list. Such an entry keeps zero ids and is not chosen.
            ids.push_back(std::move(id));
        }
        EzUsbHandle handle = kNoEzUsbHandle;
        const int chosen = ChooseEzUsbController(ids, n);
        libusb_device_handle* device = nullptr;
        if (chosen >= 0 && libusb_open(list[chosen], &device) == 0) {
            // Numbers only count up, so a handle kept after Close does not come to mean a device
            // opened later.
            handle = next_++;
            open_[handle] = device;
        }
        // The 1 also drops the list's references to the devices. It must come after libusb_open,
        // which takes its own reference to the chosen one.
        libusb_free_device_list(list, 1);
        return handle;
    }

    void Close(EzUsbHandle handle) override {
        auto found = open_.find(handle);
        if (found == open_.end()) return;
        libusb_close(found->second);
        open_.erase(found);
    }

    bool ReadMemory(EzUsbHandle handle, uint16_t address, uint8_t* buffer, std::size_t length) override {
        return Transfer(handle, LIBUSB_ENDPOINT_IN, address, buffer, length);
    }

    bool WriteMemory(EzUsbHandle handle, uint16_t address, uint8_t value) override {
        // The address of the by-value parameter will do, since the transfer is finished when
        // Transfer returns.
        return Transfer(handle, LIBUSB_ENDPOINT_OUT, address, &value, 1);
    }

    bool Download(EzUsbHandle handle, uint16_t start, const uint8_t* data, std::size_t length) override {
        if (start + length > 0x10000) return false;
        // libusb takes one non-const pointer for both directions; an OUT transfer only reads from
        // it.
        return Transfer(handle, LIBUSB_ENDPOINT_OUT, start, const_cast<uint8_t*>(data), length);
    }

private:
    bool Initialised() {
        // A failed start is remembered, so libusb_init is not tried again at every Open.
        if (context_ == nullptr && !initFailed_) initFailed_ = libusb_init(&context_) != 0;
        return context_ != nullptr;
    }

    // Request A0 in pieces of at most kChunk bytes.
    bool Transfer(EzUsbHandle handle, uint8_t direction, uint16_t address, uint8_t* data, std::size_t length) {
        auto found = open_.find(handle);
        // The sum is made in size_t and does not wrap at 64 KiB: 0xFFF0 with 16 bytes reaches
        // 0x10000 and passes, with 17 it is refused.
        if (found == open_.end() || address + length > 0x10000) return false;
        const uint8_t type = direction | LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_RECIPIENT_DEVICE;
        // 150 bytes from address 0 go as 64, 64 and 22 bytes at 0x0000, 0x0040 and 0x0080. A
        // length of 0 succeeds without a request.
        for (std::size_t done = 0; done < length;) {
            const std::size_t piece = std::min(kChunk, length - done);
            const int moved = libusb_control_transfer(found->second, type, kEzUsbMemoryRequest,
                                                      static_cast<uint16_t>(address + done), 0, data + done,
                                                      static_cast<uint16_t>(piece), kTimeoutMs);
            // A negative result is a libusb error, and a short count fails too. Pieces already
            // moved stay moved, so after false the memory or the buffer may be partly changed.
            if (moved != static_cast<int>(piece)) return false;
            done += piece;
        }
        return true;
    }

    libusb_context* context_ = nullptr;
    bool initFailed_ = false;
    std::map<EzUsbHandle, libusb_device_handle*> open_;
    EzUsbHandle next_ = 1;
};

EzUsbService* g_installed = nullptr;

EzUsbService& SystemService() {
    // Built at the first use, so a run that always has another service installed does not create
    // it.
    static SystemEzUsb service;
    return service;
}

}  // namespace

EzUsbService& EzUsb() { return g_installed != nullptr ? *g_installed : SystemService(); }

void SetEzUsb(EzUsbService* service) { g_installed = service; }

// ============================================================================ fake

FakeEzUsb::FakeEzUsb() = default;

FakeEzUsb::Controller& FakeEzUsb::AddController() {
    controllers_.emplace_back();
    return controllers_.back();
}

std::vector<FakeEzUsb::Request> FakeEzUsb::Requests(RequestKind kind) const {
    std::vector<Request> found;
    std::copy_if(log.begin(), log.end(), std::back_inserter(found), [&](const Request& r) { return r.kind == kind; });
    return found;
}

// For an unknown handle n is left as the caller set it, so the memory calls log controller -1.
FakeEzUsb::Controller* FakeEzUsb::Find(EzUsbHandle handle, int& n) {
    auto found = open_.find(handle);
    if (found == open_.end()) return nullptr;
    n = found->second;
    return &controllers_[static_cast<std::size_t>(n)];
}

EzUsbHandle FakeEzUsb::Open(int n) {
    // Logged with the number asked for, even when no such controller exists.
    log.push_back({RequestKind::Open, n, 0, 0, {}});
    if (n < 0 || n >= static_cast<int>(controllers_.size())) return kNoEzUsbHandle;
    const EzUsbHandle handle = next_++;
    // One controller may be open under several handles; each counts in OpenCount().
    open_[handle] = n;
    return handle;
}

void FakeEzUsb::Close(EzUsbHandle handle) {
    auto found = open_.find(handle);
    if (found == open_.end()) return;
    // Only a Close that ends an open handle is logged.
    log.push_back({RequestKind::Close, found->second, 0, 0, {}});
    open_.erase(found);
}

bool FakeEzUsb::ReadMemory(EzUsbHandle handle, uint16_t address, uint8_t* buffer, std::size_t length) {
    int n = -1;
    Controller* controller = Find(handle, n);
    // Logged before the checks, so refused and failing requests appear as well.
    log.push_back({RequestKind::Read, n, address, length, {}});
    if (controller == nullptr || controller->failReads || address + length > controller->memory.size()) return false;
    std::copy_n(controller->memory.begin() + address, length, buffer);
    return true;
}

bool FakeEzUsb::WriteMemory(EzUsbHandle handle, uint16_t address, uint8_t value) {
    int n = -1;
    Controller* controller = Find(handle, n);
    log.push_back({RequestKind::Write, n, address, 1, {value}});
    if (controller == nullptr || controller->failWrites) return false;
    // Needs no range check: a 16-bit address cannot pass the end of the 0x10000-byte array. The
    // control register is plain memory here too, and Held() reads it back.
    controller->memory[address] = value;
    return true;
}

bool FakeEzUsb::Download(EzUsbHandle handle, uint16_t start, const uint8_t* data, std::size_t length) {
    int n = -1;
    Controller* controller = Find(handle, n);
    // The bytes are copied before the checks, so data must hold length bytes even for a call that
    // will fail.
    log.push_back({RequestKind::Download, n, start, length, std::vector<uint8_t>(data, data + length)});
    // Refused as a whole: unlike a transfer in pieces, a failed download leaves the memory as it
    // was.
    if (controller == nullptr || controller->failDownloads || start + length > controller->memory.size()) return false;
    std::copy_n(data, length, controller->memory.begin() + start);
    return true;
}

}  // namespace nemrix::platform
