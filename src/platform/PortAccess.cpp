/*
 * Carries port I/O behind a permission map with one bit per port, where a clear bit means granted.
 * Control decodes a request and edits map bytes, but first hands the change to ChangeMapByte,
 * where the Linux device finds or gives up a road for each port that flips. Reads and writes check
 * the map and then go down the port's road: a claimed parallel port, ioperm or /dev/port. The fake
 * device answers from registers and hooks in memory and logs the accesses. Open has to succeed
 * before Control accepts a request.
 */
#include "platform/PortAccess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/parport.h>
#include <linux/ppdev.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define NEMRIX_HAVE_IOPERM 1
#endif

namespace nemrix::platform {

namespace {

PortIoDevice* g_device = nullptr;
// Atomic, so one thread may switch it while another is opening a session or taking a road.
std::atomic<bool> g_directEnabled{false};

PortIoDevice& LinuxDevice() {
    // Never freed: parallel-port claims and I/O rights end with the process.
    static auto* device = new LinuxPortIoDevice();
    return *device;
}

// Words lie in the block low byte first, whatever the host's byte order: bytes 78 03 00 00 at word
// 0 give 0x378, and word 1 starts at byte 4.
uint32_t ReadWord(const ControlBlock& block, size_t word) {
    const size_t at = word * 4;
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
}

// The reverse of ReadWord; the block's other words keep their content.
void WriteWord(ControlBlock& block, size_t word, uint32_t value) {
    const size_t at = word * 4;
    for (size_t i = 0; i < 4; ++i) block[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

PortIoDevice& GetPortIoDevice() { return g_device ? *g_device : LinuxDevice(); }
// Only the pointer is kept, so the device must outlive its installation; nullptr brings the Linux
// device back.
void SetPortIoDevice(PortIoDevice* device) { g_device = device; }

// Consulted when a session opens and when a road is taken. Switching it off does not withdraw
// roads that ports already have.
void SetDirectPortIoEnabled(bool enabled) { g_directEnabled = enabled; }
bool DirectPortIoEnabled() { return g_directEnabled; }

// Both ends of a range count. TakeRoad asks here before anything else, so these ports get no road
// even with direct I/O enabled.
bool IsProtectedPort(uint32_t port) {
    struct Range {
        uint32_t first, last;
    };
    static constexpr Range kProtected[] = {
        {0x000, 0x01F},  // DMA controller 1
        {0x020, 0x021},  // interrupt controller 1
        {0x040, 0x043},  // timers
        {0x060, 0x060},  // keyboard controller data
        {0x064, 0x064},  // keyboard controller command
        {0x080, 0x08F},  // DMA page registers
        {0x0A0, 0x0A1},  // interrupt controller 2
        {0x0C0, 0x0DF},  // DMA controller 2
        {0x170, 0x177},  // secondary disk controller
        {0x1F0, 0x1F7},  // primary disk controller
        {0x376, 0x376},  // secondary disk controller, device control
        {0x3F6, 0x3F6},  // primary disk controller, device control
        {0xCF8, 0xCFF},  // PCI configuration
    };
    return std::any_of(std::begin(kProtected), std::end(kProtected),
                       [port](const Range& r) { return port >= r.first && port <= r.last; });
}

// Expects one directory per port, such as procDir/parport0 with a base-addr file in it, and pairs
// the address with devDir/parport0. Entries that do not parse are skipped, not reported.
std::vector<ParallelPortInfo> FindParallelPorts(const std::string& procDir, const std::string& devDir) {
    namespace fs = std::filesystem;
    std::vector<ParallelPortInfo> ports;
    std::error_code ec;
    // The error-code form turns a missing procDir into an empty list instead of an exception.
    fs::directory_iterator it(procDir, ec);
    if (ec) return ports;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // "parport" has 7 characters, so lengths 8 to 10 leave one to three digits: parport0
        // passes, parport and parport1000 do not.
        if (name.size() <= 7 || name.compare(0, 7, "parport") != 0 || name.size() > 10) continue;
        if (!std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::ifstream file(entry.path() / "base-addr");
        if (!file) continue;
        char text[32] = {};
        file.read(text, sizeof text - 1);
        const char* end = text + file.gcount();
        const char* p = text;
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        uint32_t base = 0;
        // from_chars skips no leading blanks, hence the loop before it, and reads decimal: "888"
        // becomes 0x378.
        auto [next, err] = std::from_chars(p, end, base);
        // Base 0 means no usable address, and anything above 0xFFFF would be cut off by the
        // uint16_t below.
        if (err != std::errc() || next == p || base == 0 || base > 0xFFFF) continue;
        // The number must end at a blank, a newline or the end of the text; "888x" is rejected,
        // while a second number after a blank is ignored.
        if (next < end && !(*next == ' ' || *next == '\t' || *next == '\n')) continue;
        ports.push_back({uint16_t(base), devDir + "/" + name});
    }
    // Directory order is unspecified, so sorting makes the result repeatable. The order is that of
    // text: parport10 comes before parport2.
    std::sort(ports.begin(), ports.end(),
              [](const ParallelPortInfo& a, const ParallelPortInfo& b) { return a.device < b.device; });
    return ports;
}

// ---------------------------------------------------------------------------------------------
// PermissionMapDevice

PermissionMapDevice::PermissionMapDevice() { map_.fill(0xFF); }

// The map is not reset here, so grants made in an earlier session still stand after reopening.
uint32_t PermissionMapDevice::Open() {
    Close();
    const uint32_t result = OpenSession();
    open_ = result == kPortOk;
    return result;
}

// Ends only the right to call Control; reads and writes go by the map, not by this flag.
void PermissionMapDevice::Close() { open_ = false; }

// Eight ports share a map byte: port 0x378 is bit 0 of byte 0x6F. The range check comes first
// because a larger number would index past the map.
bool PermissionMapDevice::Granted(uint32_t port) const {
    return port <= 0xFFFF && ((map_[port >> 3] >> (port & 7)) & 1) == 0;
}

// The code holds the device type from bit 16 up, the function in bits 2-13 and the method in bits
// 0-1; bits 14 and 15 are not examined.
uint32_t PermissionMapDevice::Control(uint32_t code, const ControlBlock& in, ControlBlock& out) {
    if (!open_) return kPortDeviceNotOpen;
    const uint32_t deviceType = code >> 16;
    const uint32_t method = code & 3;
    const uint32_t function = (code >> 2) & 0xFFF;
    if (deviceType != kPortDeviceType || method != 0) return kPortInvalidFunction;
    // Cleared before the input is read, so in and out must be different blocks. A call refused
    // above leaves out untouched.
    out.fill(0);
    switch (function) {
        // Word 0 is the map index and the low byte of word 1 the new value; the answer comes back
        // in word 1.
        case kSetMapByteFunction: {
            const uint32_t index = ReadWord(in, 0);
            if (index >= map_.size()) return kPortInvalidParameter;
            const uint8_t value = uint8_t(ReadWord(in, 1));
            // Writing the same value again must not reach ChangeMapByte, which deals only in
            // differences.
            if (value != map_[index]) {
                // The map is updated only after the change succeeded, so a refused grant leaves
                // the old byte in force.
                const uint32_t result = ChangeMapByte(uint16_t(index), map_[index], value);
                if (result != kPortOk) return result;
                map_[index] = value;
            }
            WriteWord(out, 1, map_[index]);
            return kPortOk;
        }
        case kGetMapByteFunction: {
            const uint32_t index = ReadWord(in, 0);
            if (index >= map_.size()) return kPortInvalidParameter;
            WriteWord(out, 1, map_[index]);
            return kPortOk;
        }
        case kActivateMapFunction:
            return ActivateMap();
        default:
            return kPortInvalidFunction;
    }
}

// A port that is not granted reads as kNoRoadByte without the road being touched.
uint8_t PermissionMapDevice::InByte(uint16_t port) { return Granted(port) ? RoadInByte(port) : kNoRoadByte; }

uint16_t PermissionMapDevice::InWord(uint16_t port) { return WordGranted(port) ? RoadInWord(port) : kNoRoadWord; }

// A write to a port that is not granted is dropped without any sign to the caller.
void PermissionMapDevice::OutByte(uint16_t port, uint8_t value) {
    if (Granted(port)) RoadOutByte(port, value);
}

void PermissionMapDevice::OutWord(uint16_t port, uint16_t value) {
    if (WordGranted(port)) RoadOutWord(port, value);
}

// The low byte comes from port and the high byte from port + 1: 0x34 and 0x12 give 0x1234.
uint16_t PermissionMapDevice::RoadInWord(uint16_t port) {
    return uint16_t(RoadInByte(port) | RoadInByte(uint16_t(port + 1)) << 8);
}

void PermissionMapDevice::RoadOutWord(uint16_t port, uint16_t value) {
    RoadOutByte(port, uint8_t(value));
    RoadOutByte(uint16_t(port + 1), uint8_t(value >> 8));
}

// ---------------------------------------------------------------------------------------------
// FakePortIoDevice

uint32_t FakePortIoDevice::Control(uint32_t code, const ControlBlock& in, ControlBlock& out) {
    // Counted before the base class judges the request, so a write that changes nothing counts
    // too. Requests to a closed device or with an index outside the map do not.
    if (IsOpen() && (code >> 16) == kPortDeviceType) {
        const uint32_t function = (code >> 2) & 0xFFF;
        const uint32_t index = ReadWord(in, 0);
        if (index < kPermissionMapBytes) {
            if (function == kGetMapByteFunction) ++reads_[index];
            if (function == kSetMapByteFunction) ++writes_[index];
        }
    }
    return PermissionMapDevice::Control(code, in, out);
}

int FakePortIoDevice::TotalMapAccesses() const {
    int total = 0;
    for (size_t i = 0; i < kPermissionMapBytes; ++i) total += reads_[i] + writes_[i];
    return total;
}

uint32_t FakePortIoDevice::ActivateMap() {
    ++activations_;
    return kPortOk;
}

// An empty hook removes the entry; stored, it would throw when RoadInByte called it.
void FakePortIoDevice::SetReadHook(uint16_t port, ReadHook hook) {
    if (hook) {
        readHooks_[port] = std::move(hook);
    } else {
        readHooks_.erase(port);
    }
}

void FakePortIoDevice::SetWriteHook(uint16_t port, WriteHook hook) {
    if (hook) {
        writeHooks_[port] = std::move(hook);
    } else {
        writeHooks_.erase(port);
    }
}

// Register contents stay as they are.
void FakePortIoDevice::ClearHooks() {
    readHooks_.clear();
    writeHooks_.clear();
}

// A hook's answer replaces the register's value for this read but is not stored in it.
uint8_t FakePortIoDevice::RoadInByte(uint16_t port) {
    auto hook = readHooks_.find(port);
    return hook != readHooks_.end() ? hook->second(port) : registers_[port];
}

// The register is set before the hook runs, so the hook already finds the new value there.
void FakePortIoDevice::RoadOutByte(uint16_t port, uint8_t value) {
    registers_[port] = value;
    auto hook = writeHooks_.find(port);
    if (hook != writeHooks_.end()) hook->second(port, value);
}

// The log entry follows the read because it holds the result; a refused read is logged with
// kNoRoadByte.
uint8_t FakePortIoDevice::InByte(uint16_t port) {
    const uint8_t value = PermissionMapDevice::InByte(port);
    log.push_back({false, false, port, value});
    return value;
}

uint16_t FakePortIoDevice::InWord(uint16_t port) {
    const uint16_t value = PermissionMapDevice::InWord(port);
    log.push_back({false, true, port, value});
    return value;
}

// Logged before the write, so accesses made by a write hook come later in the log. Refused writes
// are logged as well.
void FakePortIoDevice::OutByte(uint16_t port, uint8_t value) {
    log.push_back({true, false, port, value});
    PermissionMapDevice::OutByte(port, value);
}

void FakePortIoDevice::OutWord(uint16_t port, uint16_t value) {
    log.push_back({true, true, port, value});
    PermissionMapDevice::OutWord(port, value);
}

// ---------------------------------------------------------------------------------------------
// LinuxPortOs

LinuxPortOs::~LinuxPortOs() {
    if (devPort_ >= 0) ::close(devPort_);
}

// ppdev allows register access only after the claim. The caller owns the returned descriptor and
// gives it back through ReleaseParport; a failed claim closes it here.
int LinuxPortOs::ClaimParport(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void LinuxPortOs::ReleaseParport(int handle) {
    if (handle < 0) return;
    ::ioctl(handle, PPRELEASE);
    ::close(handle);
}

// Registers 0, 1 and 2 are data, status and control; others fail. value is set only on success.
bool LinuxPortOs::ParportRead(int handle, int reg, uint8_t& value) {
    unsigned char v = 0;
    int result = -1;
    switch (reg) {
        case 0: result = ::ioctl(handle, PPRDATA, &v); break;
        case 1: result = ::ioctl(handle, PPRSTATUS, &v); break;
        case 2: result = ::ioctl(handle, PPRCONTROL, &v); break;
        default: return false;
    }
    if (result != 0) return false;
    value = v;
    return true;
}

bool LinuxPortOs::ParportWrite(int handle, int reg, uint8_t value) {
    unsigned char v = value;
    switch (reg) {
        case 0: return ::ioctl(handle, PPWDATA, &v) == 0;
        case 2: return ::ioctl(handle, PPWCONTROL, &v) == 0;
        default: return false;  // the status register cannot be written
    }
}

#ifdef NEMRIX_HAVE_IOPERM
// ioperm grants rights to the calling thread only. Ports above 0x3FF are refused here and left to
// /dev/port.
bool LinuxPortOs::Ioperm(uint16_t port, bool on) { return port <= 0x3FF && ::ioperm(port, 1, on ? 1 : 0) == 0; }
// Without a prior successful Ioperm on the same thread, the instruction faults and ends the
// process.
uint8_t LinuxPortOs::IoInByte(uint16_t port) { return ::inb(port); }
uint16_t LinuxPortOs::IoInWord(uint16_t port) { return ::inw(port); }
// glibc's outb takes the value first and the port second.
void LinuxPortOs::IoOutByte(uint16_t port, uint8_t value) { ::outb(value, port); }
void LinuxPortOs::IoOutWord(uint16_t port, uint16_t value) { ::outw(value, port); }
#else
// With no port instructions on this processor, the refusal sends TakeRoad on to /dev/port.
bool LinuxPortOs::Ioperm(uint16_t, bool) { return false; }
uint8_t LinuxPortOs::IoInByte(uint16_t) { return kNoRoadByte; }
uint16_t LinuxPortOs::IoInWord(uint16_t) { return kNoRoadWord; }
void LinuxPortOs::IoOutByte(uint16_t, uint8_t) {}
void LinuxPortOs::IoOutWord(uint16_t, uint16_t) {}
#endif

// Opened once and kept for all ports; a failed open is tried again on the next call.
bool LinuxPortOs::OpenDevPort() {
    if (devPort_ < 0) devPort_ = ::open("/dev/port", O_RDWR | O_CLOEXEC);
    return devPort_ >= 0;
}

// In /dev/port the file offset is the port number. pread takes it as an argument, so no shared
// file position is involved.
bool LinuxPortOs::DevPortRead(uint16_t port, uint8_t& value) {
    return devPort_ >= 0 && ::pread(devPort_, &value, 1, off_t(port)) == 1;
}

bool LinuxPortOs::DevPortWrite(uint16_t port, uint8_t value) {
    return devPort_ >= 0 && ::pwrite(devPort_, &value, 1, off_t(port)) == 1;
}

// ---------------------------------------------------------------------------------------------
// LinuxPortIoDevice

LinuxPortIoDevice::LinuxPortIoDevice(std::unique_ptr<PortOs> os) : os_(std::move(os)) {}

LinuxPortIoDevice::~LinuxPortIoDevice() {
    // The counter is wider than a port number because a uint16_t would wrap at 0xFFFF and the loop
    // would not end.
    for (uint32_t port = 0; port <= 0xFFFF; ++port) {
        if (roads_[port] == Road::Ioperm) os_->Ioperm(uint16_t(port), false);
    }
    for (Claim& claim : claims_) {
        if (claim.handle >= 0) os_->ReleaseParport(claim.handle);
    }
}

// Ports already known keep their handle and user count, so reopening does not disturb roads in
// use. With no parallel port found, the session opens only if direct I/O is enabled.
uint32_t LinuxPortIoDevice::OpenSession() {
    for (const ParallelPortInfo& info : os_->ParallelPorts()) {
        const bool known = std::any_of(claims_.begin(), claims_.end(), [&](const Claim& c) {
            return c.info.base == info.base && c.info.device == info.device;
        });
        // Handle -1: the port is claimed only when one of its addresses is first granted.
        if (!known) claims_.push_back({info, -1, 0});
    }
    return claims_.empty() && !DirectPortIoEnabled() ? kPortDeviceNotOpen : kPortOk;
}

// A parallel port covers eight addresses, 0x378 to 0x37F for base 0x378. The first match wins and
// claims_ only grows at its end, so a port keeps finding the same claim. The pointer is good only
// until claims_ grows.
LinuxPortIoDevice::Claim* LinuxPortIoDevice::ClaimFor(uint16_t port) {
    for (Claim& claim : claims_) {
        if (port >= claim.info.base && uint32_t(port) <= uint32_t(claim.info.base) + 7) return &claim;
    }
    return nullptr;
}

// The rights belong to the thread that obtained them, so on another thread the port instruction
// must not be executed.
bool LinuxPortIoDevice::IopermUsable(uint16_t port) const {
    return roads_[port] == Road::Ioperm && std::this_thread::get_id() == iopermThread_;
}

// Tries the kernel's parallel port first, then ioperm, then /dev/port. The last two need direct
// I/O enabled, and they also serve a parallel port that could not be claimed.
bool LinuxPortIoDevice::TakeRoad(uint16_t port) {
    if (IsProtectedPort(port)) return false;
    if (Claim* claim = ClaimFor(port)) {
        if (claim->handle < 0) claim->handle = os_->ClaimParport(claim->info.device);
        if (claim->handle >= 0) {
            // Counts granted addresses, not callers: granting 0x378 to 0x37A gives three users on
            // one handle.
            ++claim->users;
            roads_[port] = Road::Parport;
            return true;
        }
    }
    if (!DirectPortIoEnabled()) return false;
    const std::thread::id self = std::this_thread::get_id();
    // A default id means no thread has ioperm rights yet. Once one has, other threads' grants go
    // to /dev/port.
    const bool iopermFree = iopermThread_ == std::thread::id() || iopermThread_ == self;
    if (iopermFree && os_->Ioperm(port, true)) {
        iopermThread_ = self;
        roads_[port] = Road::Ioperm;
        return true;
    }
    if (devPortOpen_ || (devPortOpen_ = os_->OpenDevPort())) {
        roads_[port] = Road::DevPort;
        return true;
    }
    return false;
}

// Undoes TakeRoad for one port.
void LinuxPortIoDevice::GiveUpRoad(uint16_t port) {
    switch (roads_[port]) {
        case Road::Parport:
            // Other addresses may still use the claim, so only the last one releases it; handle -1
            // makes the next grant claim again.
            if (Claim* claim = ClaimFor(port); claim && claim->users > 0 && --claim->users == 0) {
                os_->ReleaseParport(claim->handle);
                claim->handle = -1;
            }
            break;
        case Road::Ioperm:
            os_->Ioperm(port, false);
            break;
        case Road::DevPort:
        case Road::None:
            break;
    }
    roads_[port] = Road::None;
}

// All or nothing: new grants come first, as only they can fail, and revocations follow. At index
// 0x6F, going from 0xFF to 0xF8 clears bits 0-2 and so takes roads for 0x378 to 0x37A.
uint32_t LinuxPortIoDevice::ChangeMapByte(uint16_t index, uint8_t oldByte, uint8_t newByte) {
    std::vector<uint16_t> taken;
    for (int bit = 0; bit < 8; ++bit) {
        const uint16_t port = uint16_t(index * 8 + bit);
        const bool wasGranted = !((oldByte >> bit) & 1);
        const bool grant = !((newByte >> bit) & 1);
        if (grant && !wasGranted) {
            if (!TakeRoad(port)) {
                // Gives back only what this call took; ports granted earlier keep their roads.
                for (uint16_t p : taken) GiveUpRoad(p);
                return kPortDeviceNotOpen;
            }
            taken.push_back(port);
        }
    }
    for (int bit = 0; bit < 8; ++bit) {
        const bool wasGranted = !((oldByte >> bit) & 1);
        const bool grant = !((newByte >> bit) & 1);
        if (wasGranted && !grant) GiveUpRoad(uint16_t(index * 8 + bit));
    }
    return kPortOk;
}

uint32_t LinuxPortIoDevice::ActivateMap() {
    // The roads are live from the moment their ports are granted; activation only tells whether
    // there is any.
    const bool any = std::any_of(roads_.begin(), roads_.end(), [](Road r) { return r != Road::None; });
    // A call before the first successful grant therefore fails.
    return any ? kPortOk : kPortDeviceNotOpen;
}

uint8_t LinuxPortIoDevice::RoadInByte(uint16_t port) {
    uint8_t value = kNoRoadByte;
    switch (roads_[port]) {
        case Road::Parport:
            if (const Claim* claim = ClaimFor(port); claim && claim->handle >= 0) {
                // The register is the distance from the base: 0x379 - 0x378 = 1, the status
                // register. Registers above 2 fail and read as kNoRoadByte.
                if (!os_->ParportRead(claim->handle, port - claim->info.base, value)) value = kNoRoadByte;
            }
            break;
        case Road::Ioperm:
            if (IopermUsable(port)) value = os_->IoInByte(port);
            break;
        case Road::DevPort:
            if (!os_->DevPortRead(port, value)) value = kNoRoadByte;
            break;
        case Road::None:
            break;
    }
    return value;
}

// Results are ignored, so a failed write looks to the caller like a successful one.
void LinuxPortIoDevice::RoadOutByte(uint16_t port, uint8_t value) {
    switch (roads_[port]) {
        case Road::Parport:
            if (const Claim* claim = ClaimFor(port); claim && claim->handle >= 0) {
                os_->ParportWrite(claim->handle, port - claim->info.base, value);
            }
            break;
        case Road::Ioperm:
            if (IopermUsable(port)) os_->IoOutByte(port, value);
            break;
        case Road::DevPort:
            os_->DevPortWrite(port, value);
            break;
        case Road::None:
            break;
    }
}

// One word instruction needs ioperm rights on both ports. Otherwise each byte takes its own port's
// road, which also covers two ports with different roads.
uint16_t LinuxPortIoDevice::RoadInWord(uint16_t port) {
    if (IopermUsable(port) && IopermUsable(uint16_t(port + 1))) return os_->IoInWord(port);
    return PermissionMapDevice::RoadInWord(port);
}

void LinuxPortIoDevice::RoadOutWord(uint16_t port, uint16_t value) {
    if (IopermUsable(port) && IopermUsable(uint16_t(port + 1))) {
        os_->IoOutWord(port, value);
        return;
    }
    PermissionMapDevice::RoadOutWord(port, value);
}

}  // namespace nemrix::platform
