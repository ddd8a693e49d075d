/*
 * Gives access to HID devices through hidapi, loaded at run time, or through a fake that keeps its
 * devices in memory. In the real service each open device has a reader thread that moves input
 * reports into a bounded ring, and reads take from that ring; writes, feature reports and the
 * product string go to hidapi directly, taking turns with the reader. Handles map to shared device
 * objects, so a call in progress keeps its device alive while another thread closes the handle.
 * LoadHidLibrary() must succeed before the real service lists or opens anything. Hid() picks the
 * installed service, else the real one.
 */
#include "platform/HidDevice.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <hidapi/hidapi.h>

#include "platform/VendorLibrary.h"

namespace nemrix::platform {

// ============================================================================ report descriptor

bool DescriptorUsesReportIds(const std::vector<uint8_t>& descriptor) {
    // Walks the descriptor item by item, since a data byte could look like a Report ID prefix. The
    // low two bits of a short item's prefix give its data size: in 05 01 85 02, the prefix 05 has
    // one data byte, so the walk moves on by 2 and meets 85, which masked with FC is 84, a Report
    // ID. An empty or cut-off descriptor ends the walk with false.
    std::size_t i = 0;
    while (i < descriptor.size()) {
        const uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) {  // long item: size, tag, data
            if (i + 1 >= descriptor.size()) return false;
            // The 3 covers prefix, size and tag: FE 02 with its tag and two data bytes takes 5
            // bytes.
            i += 3 + std::size_t(descriptor[i + 1]);
            continue;
        }
        static constexpr std::size_t kSizes[4] = {0, 1, 2, 4};
        if ((prefix & 0xFC) == 0x84) return true;  // global item "Report ID"
        i += 1 + kSizes[prefix & 3];
    }
    return false;
}

// ============================================================================ hidapi on Linux

namespace {

using FnInit = int();
using FnExit = int();
using FnEnumerate = hid_device_info*(unsigned short, unsigned short);
using FnFreeEnumeration = void(hid_device_info*);
using FnOpenPath = hid_device*(const char*);
using FnClose = void(hid_device*);
using FnReadTimeout = int(hid_device*, unsigned char*, size_t, int);
using FnWrite = int(hid_device*, const unsigned char*, size_t);
using FnSendFeature = int(hid_device*, const unsigned char*, size_t);
using FnGetFeature = int(hid_device*, unsigned char*, size_t);
using FnGetProductString = int(hid_device*, wchar_t*, size_t);
using FnGetDeviceInfo = hid_device_info*(hid_device*);

FnInit* pInit = nullptr;
FnExit* pExit = nullptr;
FnEnumerate* pEnumerate = nullptr;
FnFreeEnumeration* pFreeEnumeration = nullptr;
FnOpenPath* pOpenPath = nullptr;
FnClose* pClose = nullptr;
FnReadTimeout* pReadTimeout = nullptr;
FnWrite* pWrite = nullptr;
FnSendFeature* pSendFeature = nullptr;
FnGetFeature* pGetFeature = nullptr;
FnGetProductString* pGetProductString = nullptr;
// May stay null after a successful load, so Open() checks it and otherwise searches the
// enumeration.
FnGetDeviceInfo* pGetDeviceInfo = nullptr;  // hidapi 0.13 and later

VendorLibrary& HidApiLibrary() {
    static auto* lib = new VendorLibrary(
        "HID.dll",
        {RequiredEntry("hid_init", pInit), RequiredEntry("hid_exit", pExit),
         RequiredEntry("hid_enumerate", pEnumerate), RequiredEntry("hid_free_enumeration", pFreeEnumeration),
         RequiredEntry("hid_open_path", pOpenPath), RequiredEntry("hid_close", pClose),
         RequiredEntry("hid_read_timeout", pReadTimeout), RequiredEntry("hid_write", pWrite),
         RequiredEntry("hid_send_feature_report", pSendFeature),
         RequiredEntry("hid_get_feature_report", pGetFeature),
         RequiredEntry("hid_get_product_string", pGetProductString),
         OptionalEntry("hid_get_device_info", pGetDeviceInfo)},
        {"libhidapi-hidraw.so.0", "libhidapi-hidraw.so"});
    return *lib;
}

std::string FromWide(const wchar_t* text) {
    if (text == nullptr) return {};
    return QString::fromWCharArray(text).toStdString();
}

// Returns an empty vector on every failure, which DescriptorUsesReportIds() then takes as a device
// without report numbers.
std::vector<uint8_t> ReadReportDescriptor(const std::string& path) {
    std::vector<uint8_t> descriptor;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return descriptor;
    int size = 0;
    // The size is asked for first because the second request needs it in raw.size. The upper limit
    // keeps the copy within raw.value.
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor raw{};
        raw.size = static_cast<uint32_t>(size);
        if (::ioctl(fd, HIDIOCGRDESC, &raw) == 0) descriptor.assign(raw.value, raw.value + size);
    }
    ::close(fd);
    return descriptor;
}

// One open device with the reader that drains it into the ring.
class OpenDevice {
public:
    OpenDevice(hid_device* device, bool numbered) : device_(device), numbered_(numbered) {
        reader_ = std::thread([this] { Drain(); });
    }
    // The reader must be joined before the close, because it calls hidapi with device_. It notices
    // quit_ after its current read, which waits up to 5 ms.
    ~OpenDevice() {
        quit_ = true;
        ringWake_.notify_all();
        if (reader_.joinable()) reader_.join();
        pClose(device_);
    }

    // Open() fills these two before the device gets its handle; afterwards they are only read, so
    // they need no lock.
    HidAttributes attributes;
    bool haveAttributes = false;

    // Runs a call of hidapi on the device; the reader steps aside meanwhile.
    template <typename F>
    int Call(F&& f) {
        // Raised before the lock is requested. The reader releases io_ only briefly between reads
        // and could otherwise take it again and again ahead of the caller; seeing a count above 0,
        // it sleeps instead. It is a count because several callers may wait at once.
        ++waiting_;
        std::lock_guard<std::mutex> lock(io_);
        --waiting_;
        return f(device_);
    }

    // Takes the oldest report, at most size bytes of it; the rest of a longer report is lost. With
    // a 65-byte report and size 64, 64 bytes are copied and the next call starts with the next
    // report. Returns 0 when nothing came in time. A timeout of 0 does not wait.
    int Take(uint8_t* buffer, std::size_t size, int timeoutMs) {
        std::unique_lock<std::mutex> lock(ringMutex_);
        if (timeoutMs > 0) {
            ringWake_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return !ring_.empty() || failed_ || quit_; });
        }
        // Reports that arrived before a failure are still handed out; -1 comes only once the ring
        // is empty.
        if (ring_.empty()) return failed_ ? -1 : 0;
        const std::vector<uint8_t> report = std::move(ring_.front());
        ring_.pop_front();
        const std::size_t n = std::min(size, report.size());
        std::copy_n(report.begin(), n, buffer);
        return static_cast<int>(n);
    }

    void Flush() {
        std::lock_guard<std::mutex> lock(ringMutex_);
        ring_.clear();
    }

private:
    void Drain() {
        // One byte more than the 4096 a read may fill: the read starts at index 1, leaving room in
        // front for a report number of 0.
        std::vector<uint8_t> buffer(4097);
        while (!quit_) {
            if (waiting_ > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            int n;
            {
                std::lock_guard<std::mutex> lock(io_);
                // The short timeout bounds how long io_ is held while no input arrives, and with
                // it the delay of Call() and of the destructor.
                n = pReadTimeout(device_, buffer.data() + 1, buffer.size() - 1, 5);
            }
            if (n == 0) continue;
            // io_ is already released here, so the two locks are never held together and a reader
            // of the ring does not wait for device traffic.
            std::lock_guard<std::mutex> lock(ringMutex_);
            if (n < 0) {
                // The failure is final: the reader ends, and the device delivers no new input
                // until it is opened again.
                failed_ = true;
                ringWake_.notify_all();
                return;
            }
            std::vector<uint8_t> report;
            // Reports in the ring start with their report number in either case. A numbered device
            // sends it, so 64 bytes read stay 64; for an unnumbered one a 0 goes in front, so 64
            // bytes become 65.
            if (numbered_) {
                report.assign(buffer.begin() + 1, buffer.begin() + 1 + n);
            } else {
                buffer[0] = 0;
                report.assign(buffer.begin(), buffer.begin() + 1 + n);
            }
            // A full ring loses its oldest report, so a caller that reads too rarely finds the
            // latest input.
            if (ring_.size() >= HidService::kInputRing) ring_.pop_front();
            ring_.push_back(std::move(report));
            ringWake_.notify_all();
        }
    }

    hid_device* device_;
    const bool numbered_;
    std::mutex io_;
    std::atomic<int> waiting_{0};
    std::atomic<bool> quit_{false};
    std::mutex ringMutex_;
    std::condition_variable ringWake_;
    std::deque<std::vector<uint8_t>> ring_;
    bool failed_ = false;
    std::thread reader_;
};

class LinuxHid final : public HidService {
public:
    bool Loaded() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return initialised_;
    }

    // Calling it again after success does nothing. If hidapi's own start fails, the library is
    // unloaded again, and a later call tries from the beginning.
    bool Load() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (initialised_) return true;
        if (!HidApiLibrary().Load()) return false;
        initialised_ = pInit() == 0;
        if (!initialised_) HidApiLibrary().Unload();
        return initialised_;
    }

    void Unload() {
        std::map<HidHandle, std::shared_ptr<OpenDevice>> open;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The devices are taken out under the lock but destroyed after it, since each
            // destructor joins a reader thread.
            open.swap(open_);
        }
        open.clear();  // each closes once its last user is done
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialised_) return;
        pExit();
        initialised_ = false;
        HidApiLibrary().Unload();
    }

    std::vector<HidDeviceEntry> PresentDevices() override {
        std::vector<HidDeviceEntry> devices;
        if (!Loaded()) return devices;
        // Zero for vendor and product matches every device. Entries without a path are skipped, as
        // they could not be opened.
        hid_device_info* list = pEnumerate(0, 0);
        for (hid_device_info* d = list; d != nullptr; d = d->next) {
            if (d->path == nullptr) continue;
            devices.push_back({d->path, FromWide(d->manufacturer_string)});
        }
        pFreeEnumeration(list);
        return devices;
    }

    HidHandle Open(const std::string& path) override {
        if (!Loaded()) return kNoHidHandle;
        hid_device* device = pOpenPath(path.c_str());
        if (device == nullptr) return kNoHidHandle;
        auto open = std::make_shared<OpenDevice>(device, DescriptorUsesReportIds(ReadReportDescriptor(path)));
        // This record belongs to the open device and must not be freed, unlike the enumerated list
        // in the other branch.
        hid_device_info* info = pGetDeviceInfo ? pGetDeviceInfo(device) : nullptr;
        if (info != nullptr) {
            open->attributes = {info->vendor_id, info->product_id};
            open->haveAttributes = true;
        } else {
            // Without that function the path is looked up among the present devices. If it is not
            // found, the device still opens, but GetAttributes() returns false for it.
            hid_device_info* list = pEnumerate(0, 0);
            for (hid_device_info* d = list; d != nullptr; d = d->next) {
                if (d->path != nullptr && path == d->path) {
                    open->attributes = {d->vendor_id, d->product_id};
                    open->haveAttributes = true;
                    break;
                }
            }
            pFreeEnumeration(list);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const HidHandle handle = nextHandle_++;
        if (nextHandle_ < 0) nextHandle_ = 1;
        open_[handle] = std::move(open);
        return handle;
    }

    void Close(HidHandle handle) override {
        // Declared outside the locked block so that the device is released after mutex_. If
        // another thread is still inside a call on it, that thread's copy keeps it open until the
        // call returns.
        std::shared_ptr<OpenDevice> device;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = open_.find(handle);
            if (it == open_.end()) return;
            device = std::move(it->second);
            open_.erase(it);
        }
    }

    bool GetAttributes(HidHandle handle, HidAttributes& attributes) override {
        auto device = Find(handle);
        if (!device || !device->haveAttributes) return false;
        attributes = device->attributes;
        return true;
    }

    bool GetProductString(HidHandle handle, std::string& text, std::size_t maxChars) override {
        auto device = Find(handle);
        if (!device) return false;
        // One extra element holds the terminator, and the last element is set to 0 below, so the
        // conversion stops inside the buffer even when the text fills it.
        std::vector<wchar_t> buffer(maxChars + 1, 0);
        const int result = device->Call([&](hid_device* d) { return pGetProductString(d, buffer.data(), buffer.size()); });
        if (result != 0) return false;
        buffer.back() = 0;
        text = FromWide(buffer.data());
        return true;
    }

    int Read(HidHandle handle, uint8_t* buffer, std::size_t size) override {
        auto device = Find(handle);
        return device ? device->Take(buffer, size, 0) : -1;
    }

    int ReadTimeout(HidHandle handle, uint8_t* buffer, std::size_t size, int timeoutMs) override {
        auto device = Find(handle);
        // A negative timeout becomes 0 and returns at once, where hidapi itself would wait without
        // limit.
        return device ? device->Take(buffer, size, std::max(timeoutMs, 0)) : -1;
    }

    int Write(HidHandle handle, const uint8_t* data, std::size_t size) override {
        auto device = Find(handle);
        // hidapi expects the report number in the first byte, so an empty buffer is refused before
        // the call.
        if (!device || size == 0) return -1;
        return device->Call([&](hid_device* d) { return pWrite(d, data, size); });
    }

    int SendFeature(HidHandle handle, const uint8_t* data, std::size_t size) override {
        auto device = Find(handle);
        if (!device || size == 0) return -1;
        return device->Call([&](hid_device* d) { return pSendFeature(d, data, size); });
    }

    int GetFeature(HidHandle handle, uint8_t* buffer, std::size_t size) override {
        auto device = Find(handle);
        // buffer is input as well: its first byte tells hidapi which feature report to fetch.
        if (!device || size == 0) return -1;
        return device->Call([&](hid_device* d) { return pGetFeature(d, buffer, size); });
    }

    bool FlushInput(HidHandle handle) override {
        auto device = Find(handle);
        if (!device) return false;
        // Clears only what the reader has already put into the ring; a report it fetches
        // afterwards still arrives.
        device->Flush();
        return true;
    }

private:
    // Returns a shared copy, so the caller can use the device without holding mutex_. A long wait
    // on one device therefore blocks neither other handles nor Close().
    std::shared_ptr<OpenDevice> Find(HidHandle handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = open_.find(handle);
        return it == open_.end() ? nullptr : it->second;
    }

    std::mutex mutex_;
    bool initialised_ = false;
    std::map<HidHandle, std::shared_ptr<OpenDevice>> open_;
    HidHandle nextHandle_ = 1;
};

LinuxHid& SystemHid() {
    static auto* service = new LinuxHid;  // never freed: devices may still close at exit
    return *service;
}

std::atomic<HidService*> g_installed{nullptr};

}  // namespace

HidService& Hid() {
    HidService* installed = g_installed.load();
    return installed != nullptr ? *installed : SystemHid();
}

void SetHid(HidService* service) { g_installed = service; }

// These three act on the real service even while SetHid() has another one installed.
bool LoadHidLibrary() { return SystemHid().Load(); }
void UnloadHidLibrary() { SystemHid().Unload(); }
bool HidLibraryLoaded() { return SystemHid().Loaded(); }

// ============================================================================ fake

void FakeHid::AddDevice(Device device) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each slot has its own allocation, so the pointers in open_ and the references handed out by
    // DeviceAt() and TrafficOf() stay valid when more devices are added.
    auto slot = std::make_unique<Slot>();
    slot->device = std::move(device);
    slots_.push_back(std::move(slot));
}

FakeHid::Device& FakeHid::DeviceAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& slot : slots_) {
        if (slot->device.path == path) return slot->device;
    }
    throw std::out_of_range("no fake HID device " + path);
}

// Stores reports in the form the real reader gives them: {5, 6} for an unnumbered device becomes
// {0, 5, 6}, while a numbered device's report is kept as passed. A full ring drops its oldest
// report, and an unknown path is ignored.
void FakeHid::QueueInput(const std::string& path, std::vector<uint8_t> report) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& slot : slots_) {
        if (slot->device.path != path) continue;
        if (!slot->device.numbered) report.insert(report.begin(), 0);
        if (slot->input.size() >= kInputRing) slot->input.pop_front();
        slot->input.push_back(std::move(report));
        return;
    }
}

void FakeHid::SetFeatureAnswer(const std::string& path, std::vector<uint8_t> report) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& slot : slots_) {
        // Answers are kept by report number, the first byte; a second answer with the same number
        // replaces the first, and an empty one is ignored.
        if (slot->device.path == path && !report.empty()) slot->featureAnswers[report[0]] = report;
    }
}

FakeHid::Traffic& FakeHid::TrafficOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& slot : slots_) {
        if (slot->device.path == path) return slot->traffic;
    }
    throw std::out_of_range("no fake HID device " + path);
}

int FakeHid::OpenCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts handles, not devices: a path opened twice and closed once gives 1.
    return static_cast<int>(std::count_if(open_.begin(), open_.end(),
                                          [&](const auto& entry) { return entry.second->device.path == path; }));
}

int FakeHid::OpenCountAll() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(open_.size());
}

std::string FakeHid::PathOf(HidHandle handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(handle);
    return it == open_.end() ? std::string() : it->second->device.path;
}

std::vector<HidDeviceEntry> FakeHid::PresentDevices() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HidDeviceEntry> devices;
    if (!loaded) return devices;
    for (auto& slot : slots_) devices.push_back({slot->device.path, slot->device.description});
    return devices;
}

HidHandle FakeHid::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loaded) return kNoHidHandle;
    for (auto& slot : slots_) {
        if (slot->device.path != path) continue;
        // A device that cannot be opened still appears in PresentDevices(), so a test can cover a
        // listed device that refuses to open.
        if (!slot->device.openable) return kNoHidHandle;
        const HidHandle handle = nextHandle_++;
        // All handles of one path share the slot: a report read through one is gone for the
        // others, whereas the real service gives each opening its own ring.
        open_[handle] = slot.get();
        return handle;
    }
    return kNoHidHandle;
}

void FakeHid::Close(HidHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the handle goes; queued input and recorded traffic stay in the slot for the next
    // opening or for the test to inspect.
    open_.erase(handle);
}

// The caller must hold mutex_. It is not locked here, because locking it twice in one thread is
// not allowed.
FakeHid::Slot* FakeHid::SlotOf(HidHandle handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second;
}

bool FakeHid::GetAttributes(HidHandle handle, HidAttributes& attributes) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return false;
    attributes = {slot->device.vendorId, slot->device.productId};
    return true;
}

bool FakeHid::GetProductString(HidHandle handle, std::string& text, std::size_t maxChars) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return false;
    text = slot->device.product.substr(0, maxChars);
    return true;
}

// Keeps the results of the real read: -1 for an unknown handle, 0 when nothing is queued, else the
// bytes copied, with the rest of a longer report lost.
int FakeHid::Read(HidHandle handle, uint8_t* buffer, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return -1;
    if (slot->input.empty()) return 0;
    const std::vector<uint8_t> report = std::move(slot->input.front());
    slot->input.pop_front();
    const std::size_t n = std::min(size, report.size());
    std::copy_n(report.begin(), n, buffer);
    return static_cast<int>(n);
}

int FakeHid::ReadTimeout(HidHandle handle, uint8_t* buffer, std::size_t size, int) {
    return Read(handle, buffer, size);  // nothing arrives while the test waits
}

int FakeHid::Write(HidHandle handle, const uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr || size == 0 || slot->device.failWrites) return -1;
    // The bytes are recorded whole, including the leading report number.
    slot->traffic.outputs.emplace_back(data, data + size);
    return static_cast<int>(size);
}

int FakeHid::SendFeature(HidHandle handle, const uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    // failWrites is not consulted here, so feature reports succeed while output reports are made
    // to fail.
    if (slot == nullptr || size == 0) return -1;
    slot->traffic.features.emplace_back(data, data + size);
    return static_cast<int>(size);
}

int FakeHid::GetFeature(HidHandle handle, uint8_t* buffer, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr || size == 0) return -1;
    // The number is read from the buffer before the answer overwrites it. With the answer {3, 10,
    // 20}, a first byte of 3 and size 2, the buffer receives 3, 10 and the result is 2. A number
    // without an answer gives -1.
    auto it = slot->featureAnswers.find(buffer[0]);
    if (it == slot->featureAnswers.end()) return -1;
    const std::size_t n = std::min(size, it->second.size());
    std::copy_n(it->second.begin(), n, buffer);
    return static_cast<int>(n);
}

bool FakeHid::FlushInput(HidHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return false;
    slot->input.clear();
    // Counted even when no input was queued, so a test can tell that the flush was requested.
    ++slot->traffic.flushes;
    return true;
}

}  // namespace nemrix::platform
