#pragma once
// One serial line opened by its device path (/dev/ttyS0, /dev/ttyUSB0, a pseudo-terminal ...).
//
// The program's serial code thinks in the terms of a classic COM-port interface: a device-control
// block with a flags word, escape functions for DTR, RTS and break, purge flags, an event mask with
// a blocking event wait, and a status read that returns the line errors and the queue counts. This
// class offers exactly those operations and carries them out with termios and the tty ioctls, so
// the serial port object above it stays as it was designed.
//
// Linux specifics:
// - The device is opened non-blocking, in raw (binary) mode with the modem-control lines ignored
//   for reception (CLOCAL), exclusively (TIOCEXCL plus an flock, so a second open fails even for
//   root). A path that is not a terminal is refused.
// - Reads never wait: they return what is in the receive queue.
// - Writes wait for room in the transmit queue up to a time-out (measured on the monotonic clock);
//   a purge with kPurgeTxAbort or Shutdown() ends a waiting write.
// - Data bits 5 to 8, parity none/odd/even/mark/space, one or two stop bits and any baud rate are
//   possible. 4 data bits and 1.5 stop bits cannot be expressed and are refused with EINVAL. A real
//   port that does not take a setting (read back after setting it) is refused with EINVAL; a
//   pseudo-terminal, which always runs 8 data bits without parity and has no modem lines, logs
//   what it could not take and goes on.
// - Events: received characters (a rising count of received bytes), transmit queue empty after a
//   write, and on ports whose driver counts line transitions (TIOCGICOUNT) CTS, DSR, RING, RLSD,
//   break and line errors, sampled every 10 ms. There is no event character: kEvRxFlag is never
//   reported.
// - The receive and transmit queue sizes of a tty are fixed by the kernel; nothing asks for them.
//
// Thread safety: every operation may be called from any thread while the object lives; reads are
// meant to be serialised by the caller, as are writes. WaitEvent is meant for one thread at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace nemrix::platform {

// Event mask bits.
inline constexpr uint32_t kEvRxChar = 0x0001;
inline constexpr uint32_t kEvRxFlag = 0x0002;
inline constexpr uint32_t kEvTxEmpty = 0x0004;
inline constexpr uint32_t kEvCts = 0x0008;
inline constexpr uint32_t kEvDsr = 0x0010;
inline constexpr uint32_t kEvRlsd = 0x0020;
inline constexpr uint32_t kEvBreak = 0x0040;
inline constexpr uint32_t kEvErr = 0x0080;
inline constexpr uint32_t kEvRing = 0x0100;

// Line-error bits of SerialStatus::errors.
inline constexpr uint32_t kCeRxOver = 0x0001;   // receive buffer overrun
inline constexpr uint32_t kCeOverrun = 0x0002;  // hardware overrun
inline constexpr uint32_t kCeRxParity = 0x0004;
inline constexpr uint32_t kCeFrame = 0x0008;
inline constexpr uint32_t kCeBreak = 0x0010;

// Purge flags.
inline constexpr uint32_t kPurgeTxAbort = 0x0001;
inline constexpr uint32_t kPurgeRxAbort = 0x0002;
inline constexpr uint32_t kPurgeTxClear = 0x0004;
inline constexpr uint32_t kPurgeRxClear = 0x0008;

// Escape functions.
inline constexpr uint32_t kSetRts = 3;
inline constexpr uint32_t kClrRts = 4;
inline constexpr uint32_t kSetDtr = 5;
inline constexpr uint32_t kClrDtr = 6;
inline constexpr uint32_t kSetBreak = 8;
inline constexpr uint32_t kClrBreak = 9;

// Modem status bits.
inline constexpr uint32_t kMsCtsOn = 0x0010;
inline constexpr uint32_t kMsDsrOn = 0x0020;
inline constexpr uint32_t kMsRingOn = 0x0040;
inline constexpr uint32_t kMsRlsdOn = 0x0080;

// Bits of the flags word of the device-control block.
inline constexpr uint32_t kFlagBinary = 0x0001;
inline constexpr uint32_t kFlagParityCheck = 0x0002;
inline constexpr uint32_t kFlagOutxCtsFlow = 0x0004;
inline constexpr uint32_t kFlagDtrControlMask = 0x0030;  // 0 dropped, 1 raised, 2 handshake
inline constexpr uint32_t kFlagDtrEnable = 0x0010;
inline constexpr uint32_t kFlagOutX = 0x0100;
inline constexpr uint32_t kFlagInX = 0x0200;
inline constexpr uint32_t kFlagRtsControlMask = 0x3000;  // 0 dropped, 1 raised, 2 handshake, 3 toggle
inline constexpr uint32_t kFlagRtsEnable = 0x1000;
inline constexpr uint32_t kFlagRtsHandshake = 0x2000;

// The device-control block: line settings of an open port.
struct SerialState {
    uint32_t baudRate = 9600;
    uint32_t flags = kFlagBinary | kFlagDtrEnable | kFlagRtsEnable;
    uint32_t xonLim = 0;   // kept; the tty layer has its own thresholds
    uint32_t xoffLim = 0;
    uint8_t byteSize = 8;  // data bits
    uint8_t parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stopBits = 0;  // 0 one, 1 one and a half, 2 two
    uint8_t xonChar = 17;
    uint8_t xoffChar = 19;
    uint8_t errorChar = 0;  // kept only
    uint8_t eofChar = 0;    // kept only
    uint8_t evtChar = 0;    // kept only
};

struct SerialStatus {
    uint32_t errors = 0;  // kCe* bits since the previous status read
    uint32_t inQue = 0;   // bytes in the receive queue
    uint32_t outQue = 0;  // bytes in the transmit queue
};

struct SerialWriteResult {
    uint32_t count = 0;     // bytes handed to the transmit queue
    bool complete = false;  // all bytes within the time-out
    int error = 0;          // errno of a failed write, 0 otherwise
};

class SerialDevice {
public:
    // Opens the device; nullptr and error set (an errno value) when it cannot be opened. An
    // installed open hook is asked first: a device it returns is used for that path.
    static std::unique_ptr<SerialDevice> Open(const std::string& path, int& error);
    using OpenHook = std::function<std::unique_ptr<SerialDevice>(const std::string& path, int& error)>;
    // Tests install a hook that hands out fake devices; an empty hook removes it.
    static void SetOpenHook(OpenHook hook);
    virtual ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    const std::string& Path() const { return path_; }
    bool IsPseudoTerminal() const { return pseudo_; }

    // Each returns 0 or an errno value.
    virtual int GetState(SerialState& state);
    virtual int SetState(const SerialState& state);
    virtual int SetReadsReturnAtOnce();
    virtual int Read(void* buffer, uint32_t count, uint32_t& got);
    virtual int GetStatus(SerialStatus& status);
    virtual int Purge(uint32_t flags);
    virtual int EscapeFunction(uint32_t function);
    virtual int GetModemStatus(uint32_t& bits);

    virtual SerialWriteResult Write(const void* buffer, uint32_t count, uint32_t timeoutMs);

    enum class WaitResult { Event, Cancelled, Failed };
    // Waits until one of the events in mask happens (events := those that did) or CancelWait().
    virtual WaitResult WaitEvent(uint32_t mask, uint32_t& events);
    // Ends the current and every later WaitEvent.
    virtual void CancelWait();
    // Ends waits and a waiting write, waits for calls still inside the device and closes it: when
    // Shutdown returns, the device is free for the next open. Later calls fail with EBADF.
    virtual void Shutdown();

protected:
    // A device without a terminal behind it, for devices that model one (tests, chip models):
    // they override every operation.
    SerialDevice(std::string path, bool pseudo);

private:
    struct LineCounts {
        int cts = 0, dsr = 0, rng = 0, dcd = 0, brk = 0;
        int frame = 0, overrun = 0, parity = 0, bufOverrun = 0;
    };
    SerialDevice(int fd, std::string path, bool pseudo);
    using Use = std::shared_lock<std::shared_mutex>;
    // Takes a share of the open device; false once it is shut down.
    bool Enter(Use& use);
    bool ReadCounts(LineCounts& counts);
    void Poke(int eventFd);
    static void Drain(int eventFd);
    void WarnOnce(unsigned bit, const char* what);

    std::shared_mutex fdMutex_;  // shared by every call that uses fd_, exclusive to close it
    int fd_;
    const std::string path_;
    const bool pseudo_;
    int wakeFd_ = -1;   // wakes WaitEvent
    int abortFd_ = -1;  // wakes a waiting write
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> shutdown_{false};
    std::atomic<uint64_t> abortGeneration_{0};
    std::atomic<uint64_t> consumed_{0};  // bytes taken out of the receive queue by reads and purges
    std::atomic<bool> txPending_{false};
    bool countsSupported_ = false;

    std::mutex mutex_;       // guards what follows
    LineCounts statusCounts_;  // at the previous status read
    bool dtrOn_ = true;      // the lines as last set (a port opens with both raised)
    bool rtsOn_ = true;
    unsigned warned_ = 0;

    // Owned by the thread in WaitEvent.
    uint64_t seenTotal_ = 0;
    LineCounts eventCounts_;
    bool hungUp_ = false;
};

}  // namespace nemrix::platform
