#pragma once
// The operating-system side of x86 I/O port access.
//
// The port-I/O layer of the hardware framework talks to one "port device": it keeps a permission
// map with one bit per I/O port (8 ports per byte, byte index = port >> 3, bit = port & 7; a clear
// bit grants the port), answers three device-control functions (write a map byte, read a map
// byte, apply the map to the process) and performs port input and output on granted ports.
//
// On Linux the device grants a port only where a road to it exists:
//   - a parallel port listed by the kernel (/proc/sys/dev/parport/*/base-addr) is reached through
//     its ppdev node /dev/parportN, claimed while any of its ports is granted; the data, status
//     and control registers (base, base + 1, base + 2) are read and written with the ppdev calls,
//     the rest of its register block (base + 3 .. base + 7) may be granted but answers 3;
//   - direct port I/O (ioperm for ports up to 0x3FF on x86, else /dev/port) only when the user
//     switched it on (SetDirectPortIoEnabled) and the process already holds that right; nothing
//     here ever asks for more rights;
//   - ports of the machine's own controllers (interrupt, DMA, timer, keyboard, PCI configuration,
//     disk) are refused whatever a project asks.
// A port without a road reads 3 and ignores writes; no kernel driver or service is ever installed.
//
// Tests install a FakePortIoDevice (a port space in memory that honours the map) or run the Linux
// device on a recording PortOs.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nemrix::platform {

// Result codes of the port device (and of the port-driver controller above it).
inline constexpr uint32_t kPortOk = 0;
inline constexpr uint32_t kPortDeviceNotOpen = 9997;
inline constexpr uint32_t kPortNoServiceManager = 9998;
inline constexpr uint32_t kPortInvalidFunction = 1;    // unknown control code
inline constexpr uint32_t kPortInvalidParameter = 87;  // map index out of range

// What a read answers when no road to the port exists.
inline constexpr uint8_t kNoRoadByte = 3;
inline constexpr uint16_t kNoRoadWord = 3;

// Device type and functions of the permission-map device.
inline constexpr uint32_t kPortDeviceType = 0xF100;
inline constexpr uint32_t kSetMapByteFunction = 0x911;
inline constexpr uint32_t kGetMapByteFunction = 0x912;
inline constexpr uint32_t kActivateMapFunction = 0x920;
inline constexpr size_t kPermissionMapBytes = 8192;  // 65536 ports

// Input and output block of a device-control call: three little-endian 32-bit words.
using ControlBlock = std::array<uint8_t, 12>;

class PortIoDevice {
public:
    virtual ~PortIoDevice() = default;
    // Opens a session with the device; kPortOk or an error code. The map outlives sessions.
    virtual uint32_t Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // A device-control call; kPortDeviceNotOpen while closed.
    virtual uint32_t Control(uint32_t code, const ControlBlock& in, ControlBlock& out) = 0;
    // Port instructions. A port without a road reads 3 and ignores writes. A word covers port and
    // port + 1 (low byte first).
    virtual uint8_t InByte(uint16_t port) = 0;
    virtual uint16_t InWord(uint16_t port) = 0;
    virtual void OutByte(uint16_t port, uint8_t value) = 0;
    virtual void OutWord(uint16_t port, uint16_t value) = 0;
};

// The device in force (the Linux device unless a test installed another).
PortIoDevice& GetPortIoDevice();
// Installs a device; nullptr restores the Linux device. The caller keeps ownership.
void SetPortIoDevice(PortIoDevice* device);

class ScopedPortIoDevice {
public:
    explicit ScopedPortIoDevice(PortIoDevice& device) { SetPortIoDevice(&device); }
    ~ScopedPortIoDevice() { SetPortIoDevice(nullptr); }
    ScopedPortIoDevice(const ScopedPortIoDevice&) = delete;
    ScopedPortIoDevice& operator=(const ScopedPortIoDevice&) = delete;
};

// The user's switch for direct port I/O (off by default).
void SetDirectPortIoEnabled(bool enabled);
bool DirectPortIoEnabled();

// True for the ports of the machine's own controllers that are never granted: interrupt
// controllers 0x20-0x21 and 0xA0-0xA1, DMA 0x00-0x1F, 0x80-0x8F and 0xC0-0xDF, timers
// 0x40-0x43, keyboard controller 0x60 and 0x64, PCI configuration 0xCF8-0xCFF, disk controllers
// 0x1F0-0x1F7, 0x170-0x177, 0x3F6 and 0x376.
bool IsProtectedPort(uint32_t port);

struct ParallelPortInfo {
    uint16_t base = 0;
    std::string device;  // ppdev node, e.g. "/dev/parport0"
};

// The parallel ports the kernel lists: every folder "parportN" below procDir whose "base-addr"
// starts with a decimal I/O base between 1 and 0xFFFF, with its node devDir + "/parportN".
std::vector<ParallelPortInfo> FindParallelPorts(const std::string& procDir = "/proc/sys/dev/parport",
                                                const std::string& devDir = "/dev");

// The permission map and the control calls common to every device; a derived device says what
// granting a port means and how a granted port is read and written.
class PermissionMapDevice : public PortIoDevice {
public:
    PermissionMapDevice();
    uint32_t Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    uint32_t Control(uint32_t code, const ControlBlock& in, ControlBlock& out) override;
    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;

    bool Granted(uint32_t port) const;
    uint8_t MapByte(size_t index) const { return index < map_.size() ? map_[index] : 0xFF; }

protected:
    // kPortOk when a session may be opened.
    virtual uint32_t OpenSession() { return kPortOk; }
    // A map byte is about to change from oldByte to newByte: take the roads of newly granted
    // ports and give up those of revoked ones. Anything but kPortOk refuses the change, which then
    // leaves every road as it was.
    virtual uint32_t ChangeMapByte(uint16_t index, uint8_t oldByte, uint8_t newByte) { return kPortOk; }
    virtual uint32_t ActivateMap() { return kPortOk; }
    // Port access on granted ports. The word routines default to two byte accesses.
    virtual uint8_t RoadInByte(uint16_t port) = 0;
    virtual void RoadOutByte(uint16_t port, uint8_t value) = 0;
    virtual uint16_t RoadInWord(uint16_t port);
    virtual void RoadOutWord(uint16_t port, uint16_t value);

private:
    bool WordGranted(uint16_t port) const { return port < 0xFFFF && Granted(port) && Granted(port + 1u); }

    std::array<uint8_t, kPermissionMapBytes> map_;
    bool open_ = false;
};

// A port space in memory for tests: granted ports read and write 65536 registers; every map
// access, activation and port access is counted or logged. A port may carry a read hook (its reads
// answer from the hook instead of the register) and a write hook (called after the register took
// the value), so that a test can play a card behind its registers.
class FakePortIoDevice final : public PermissionMapDevice {
public:
    using ReadHook = std::function<uint8_t(uint16_t port)>;
    using WriteHook = std::function<void(uint16_t port, uint8_t value)>;

    struct Access {
        bool write = false;
        bool word = false;
        uint16_t port = 0;
        uint16_t value = 0;
        bool operator==(const Access&) const = default;
    };

    uint32_t Control(uint32_t code, const ControlBlock& in, ControlBlock& out) override;
    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;

    void SetRegister(uint16_t port, uint8_t value) { registers_[port] = value; }
    // A null hook removes the port's hook.
    void SetReadHook(uint16_t port, ReadHook hook);
    void SetWriteHook(uint16_t port, WriteHook hook);
    void ClearHooks();
    uint8_t Register(uint16_t port) const { return registers_[port]; }
    int MapReads(size_t index) const { return index < reads_.size() ? reads_[index] : 0; }
    int MapWrites(size_t index) const { return index < writes_.size() ? writes_[index] : 0; }
    int TotalMapAccesses() const;
    int Activations() const { return activations_; }
    // Accesses the callers made, in order (also those that met no road).
    std::vector<Access> log;
    // What Open answers (kPortOk unless a test plays a missing driver).
    uint32_t openResult = kPortOk;

protected:
    uint32_t OpenSession() override { return openResult; }
    uint32_t ActivateMap() override;
    uint8_t RoadInByte(uint16_t port) override;
    void RoadOutByte(uint16_t port, uint8_t value) override;

private:
    std::array<uint8_t, 65536> registers_{};
    std::map<uint16_t, ReadHook> readHooks_;
    std::map<uint16_t, WriteHook> writeHooks_;
    std::array<int, kPermissionMapBytes> reads_{};
    std::array<int, kPermissionMapBytes> writes_{};
    int activations_ = 0;
};

// The operating-system calls behind the Linux device (a recording one in tests).
class PortOs {
public:
    virtual ~PortOs() = default;
    virtual std::vector<ParallelPortInfo> ParallelPorts() = 0;
    // Opens and claims a ppdev node; a handle of 0 or more, or -1.
    virtual int ClaimParport(const std::string& device) = 0;
    virtual void ReleaseParport(int handle) = 0;
    // reg: 0 data, 1 status, 2 control. False when the call failed.
    virtual bool ParportRead(int handle, int reg, uint8_t& value) = 0;
    virtual bool ParportWrite(int handle, int reg, uint8_t value) = 0;
    // ioperm for one port; false when refused or not available on this processor.
    virtual bool Ioperm(uint16_t port, bool on) = 0;
    virtual uint8_t IoInByte(uint16_t port) = 0;
    virtual uint16_t IoInWord(uint16_t port) = 0;
    virtual void IoOutByte(uint16_t port, uint8_t value) = 0;
    virtual void IoOutWord(uint16_t port, uint16_t value) = 0;
    // /dev/port, opened once and kept.
    virtual bool OpenDevPort() = 0;
    virtual bool DevPortRead(uint16_t port, uint8_t& value) = 0;
    virtual bool DevPortWrite(uint16_t port, uint8_t value) = 0;
};

class LinuxPortOs final : public PortOs {
public:
    ~LinuxPortOs() override;
    std::vector<ParallelPortInfo> ParallelPorts() override { return FindParallelPorts(); }
    int ClaimParport(const std::string& device) override;
    void ReleaseParport(int handle) override;
    bool ParportRead(int handle, int reg, uint8_t& value) override;
    bool ParportWrite(int handle, int reg, uint8_t value) override;
    bool Ioperm(uint16_t port, bool on) override;
    uint8_t IoInByte(uint16_t port) override;
    uint16_t IoInWord(uint16_t port) override;
    void IoOutByte(uint16_t port, uint8_t value) override;
    void IoOutWord(uint16_t port, uint16_t value) override;
    bool OpenDevPort() override;
    bool DevPortRead(uint16_t port, uint8_t& value) override;
    bool DevPortWrite(uint16_t port, uint8_t value) override;

private:
    int devPort_ = -1;
};

// The Linux device: grants a port only over a road (ppdev, then direct I/O when switched on) and
// never a protected port. Roads stay with the process until their ports are revoked or the device
// is destroyed, like a permission map applied to the process; closing a session keeps them.
class LinuxPortIoDevice final : public PermissionMapDevice {
public:
    explicit LinuxPortIoDevice(std::unique_ptr<PortOs> os = std::make_unique<LinuxPortOs>());
    ~LinuxPortIoDevice() override;

    enum class Road : uint8_t { None, Parport, Ioperm, DevPort };
    Road RoadOf(uint16_t port) const { return roads_[port]; }

protected:
    uint32_t OpenSession() override;
    uint32_t ChangeMapByte(uint16_t index, uint8_t oldByte, uint8_t newByte) override;
    uint32_t ActivateMap() override;
    uint8_t RoadInByte(uint16_t port) override;
    void RoadOutByte(uint16_t port, uint8_t value) override;
    uint16_t RoadInWord(uint16_t port) override;
    void RoadOutWord(uint16_t port, uint16_t value) override;

private:
    struct Claim {
        ParallelPortInfo info;
        int handle = -1;
        int users = 0;  // granted ports of this parallel port
    };
    bool TakeRoad(uint16_t port);
    void GiveUpRoad(uint16_t port);
    Claim* ClaimFor(uint16_t port);
    bool IopermUsable(uint16_t port) const;

    std::unique_ptr<PortOs> os_;
    std::array<Road, 65536> roads_{};
    std::vector<Claim> claims_;
    bool devPortOpen_ = false;
    std::thread::id iopermThread_;  // ioperm rights belong to the thread that took them
};

}  // namespace nemrix::platform
