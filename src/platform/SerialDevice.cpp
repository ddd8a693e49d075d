/*
 * Drives one Linux tty through termios and ioctls behind a COM-port style interface. Open locks
 * the line, makes it raw and hands the descriptor to the object; operations that touch it first
 * take a shared lock through Enter, and Shutdown takes the same lock exclusively to close it. Read
 * and Purge add to a running count of consumed bytes, and Write marks output as pending; WaitEvent
 * combines both with the kernel's queue sizes and line counters to find events. Two eventfds end
 * blocking polls, one for WaitEvent and one for Write. A flag is set before its eventfd is
 * written, so a woken thread sees the reason.
 */
#include "platform/SerialDevice.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSerial, "nemrix.serial")

namespace nemrix::platform {

namespace {

// The kernel's termios2: the only way to set any baud rate, not just the listed ones.
struct KernelTermios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
// 16 bytes of flags, 1 for the line discipline, 19 control characters and 8 for the two speeds
// make 44. The size is encoded in the ioctl request numbers below, so a different layout would
// produce requests the kernel does not know.
static_assert(sizeof(KernelTermios2) == 44);

const unsigned long kGetTermios2 = _IOR('T', 0x2A, KernelTermios2);
const unsigned long kSetTermios2 = _IOW('T', 0x2B, KernelTermios2);
constexpr tcflag_t kCBaud = 0010017;
constexpr tcflag_t kCInBaud = 002003600000;
constexpr tcflag_t kBOther = 0010000;

// Line-transition sampling interval while line events are watched or received bytes wait unread.
constexpr int kSampleMs = 10;

// Warnings given once per open device.
constexpr unsigned kWarnDataBits = 1, kWarnParity = 2, kWarnStopBits = 4, kWarnDtr = 8, kWarnRts = 16,
                   kWarnFlow = 32;

int GetTermios(int fd, KernelTermios2& t) {
    return ::ioctl(fd, kGetTermios2, &t) == 0 ? 0 : errno;
}

int SetTermios(int fd, const KernelTermios2& t) {
    return ::ioctl(fd, kSetTermios2, &t) == 0 ? 0 : errno;
}

// A failed fstat counts as a real port, which puts SetState on its strict path where a setting
// that did not stick is an error.
bool IsPtySlave(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned maj = major(st.st_rdev);
    return (maj >= 136 && maj <= 143) || maj == 3;  // Unix98 and legacy pseudo-terminal slaves
}

// Write measures its deadline with this clock, so a change of the wall-clock time neither shortens
// nor prolongs a wait.
int64_t MonotonicMs() {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// SetState has already limited the value to 5 to 8, so the default stands for 8 only.
tcflag_t SizeFlag(uint8_t byteSize) {
    switch (byteSize) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

}  // namespace

namespace {
// Open holds this mutex while the hook runs, so a hook must not call Open or SetOpenHook itself:
// the mutex is not recursive.
std::mutex g_openHookMutex;
// The function-local static is built on first use, so a hook can be installed even during static
// initialisation of another source file.
SerialDevice::OpenHook& OpenHookStore() {
    static SerialDevice::OpenHook hook;
    return hook;
}
}  // namespace

void SerialDevice::SetOpenHook(OpenHook hook) {
    std::lock_guard lock(g_openHookMutex);
    OpenHookStore() = std::move(hook);
}

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, int& error) {
    error = 0;
    {
        std::lock_guard lock(g_openHookMutex);
        if (const OpenHook& hook = OpenHookStore()) {
            // The hook has three outcomes: a device is returned as it is, a null with an error
            // refuses the path, and a null with error still 0 falls through to the real open
            // below.
            if (std::unique_ptr<SerialDevice> device = hook(path, error)) return device;
            if (error != 0) return nullptr;
        }
    }
    if (path.empty()) {
        error = ENOENT;
        return nullptr;
    }
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting for carrier and later lets reads and writes
        // return at once. O_NOCTTY stops the line from becoming the controlling terminal, and
        // O_CLOEXEC keeps it out of programs started by this process.
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    // The error code arrives as an argument, so it is captured before close can change errno.
    // Closing also drops the flock.
    auto fail = [&](int code) {
        error = code;
        ::close(fd);
        return nullptr;
    };
    if (!::isatty(fd)) return fail(ENOTTY);
    // Exclusive like a COM port: one open at a time, within this process too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    ::ioctl(fd, TIOCEXCL);

    // Raw binary line; reception does not depend on the carrier line.
    KernelTermios2 t {};
    // Exclusive mode belongs to the tty and not to this descriptor, so from here on a failure has
    // to lift it before closing.
    if (int e = GetTermios(fd, t)) {
        ::ioctl(fd, TIOCNXCL);
        return fail(e);
    }
    t.c_iflag &= ~tcflag_t(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK |
                           IUCLC | IMAXBEL);
    // With IGNBRK set and BRKINT and PARMRK cleared, a break puts no bytes into the received data.
    // Breaks are reported from the driver's counters instead.
    t.c_iflag |= IGNBRK;
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    // With both values 0 a read on an empty queue returns immediately with no bytes.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (int e = SetTermios(fd, t)) {
        ::ioctl(fd, TIOCNXCL);
        return fail(e);
    }

    // The object owns the descriptor from here on, so the later error path must not use fail,
    // which would close it a second time.
    std::unique_ptr<SerialDevice> dev(new SerialDevice(fd, path, IsPtySlave(fd)));
    if (dev->wakeFd_ < 0 || dev->abortFd_ < 0) {
        error = ENOMEM;
        return nullptr;  // the destructor closes the device
    }
    return dev;
}

// With fd_ at -1 Enter returns false, so an operation that is not overridden reports EBADF, or
// Cancelled from WaitEvent. The eventfds stay at -1, which Poke ignores.
SerialDevice::SerialDevice(std::string path, bool pseudo) : fd_(-1), path_(std::move(path)), pseudo_(pseudo) {}

SerialDevice::SerialDevice(int fd, std::string path, bool pseudo)
    : fd_(fd), path_(std::move(path)), pseudo_(pseudo) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    abortFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    LineCounts counts;
    // Both baselines start from the counts at opening, so earlier transitions are not reported.
    // They are separate because GetStatus and WaitEvent each use up changes on their own.
    countsSupported_ = ReadCounts(counts);
    statusCounts_ = counts;
    eventCounts_ = counts;
    int lines = 0;
    // When the lines cannot be read, both stay at their default of raised, and SetState then
    // issues no ioctl for a line that is wanted raised.
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
        dtrOn_ = (lines & TIOCM_DTR) != 0;
        rtsOn_ = (lines & TIOCM_RTS) != 0;
    }
}

SerialDevice::~SerialDevice() {
    // Shutdown comes first because it writes to both eventfds and waits for the calls still
    // polling them; only then can they be closed.
    Shutdown();
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (abortFd_ >= 0) ::close(abortFd_);
}

// The flag is tested before locking so that new calls do not queue up against Shutdown's exclusive
// lock. fd_ is tested again under the lock, since the device may have been closed in between. The
// caller's Use object keeps the share until the caller returns.
bool SerialDevice::Enter(Use& use) {
    if (shutdown_) return false;
    use = Use(fdMutex_);
    return fd_ >= 0;
}

void SerialDevice::Poke(int eventFd) {
    if (eventFd < 0) return;
    const uint64_t one = 1;
    const ssize_t n = ::write(eventFd, &one, sizeof one);
    (void)n;  // a full counter already wakes the waiter
}

// One read takes the whole counter and resets it, so three pokes are cleared by a single read of
// 3. The next read fails with EAGAIN and ends the loop, which relies on the eventfd being
// non-blocking.
void SerialDevice::Drain(int eventFd) {
    uint64_t value;
    while (::read(eventFd, &value, sizeof value) > 0) {
    }
}

void SerialDevice::WarnOnce(unsigned bit, const char* what) {
    // mutex_ held by the caller
    if (warned_ & bit) return;
    warned_ |= bit;
    qCWarning(lcSerial, "%s: a pseudo-terminal cannot take %s; the port stays open without it", path_.c_str(),
              what);
}

// The counters are cumulative, so callers compare them with a stored copy for inequality. On
// failure c is left untouched.
bool SerialDevice::ReadCounts(LineCounts& c) {
    serial_icounter_struct ic {};
    if (::ioctl(fd_, TIOCGICOUNT, &ic) != 0) return false;
    c.cts = ic.cts;
    c.dsr = ic.dsr;
    c.rng = ic.rng;
    c.dcd = ic.dcd;
    c.brk = ic.brk;
    c.frame = ic.frame;
    c.overrun = ic.overrun;
    c.parity = ic.parity;
    c.bufOverrun = ic.buf_overrun;
    return true;
}

// Fills in only what the tty knows; the xon and xoff limits and the error, EOF and event
// characters keep the values the caller passed in.
int SerialDevice::GetState(SerialState& s) {
    Use use;
    if (!Enter(use)) return EBADF;
    KernelTermios2 t {};
    if (int e = GetTermios(fd_, t)) return e;
    s.baudRate = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
        case CS5: s.byteSize = 5; break;
        case CS6: s.byteSize = 6; break;
        case CS7: s.byteSize = 7; break;
        default: s.byteSize = 8; break;
    }
    // CMSPAR turns odd and even into mark and space: PARENB with PARODD gives 1, and the same with
    // CMSPAR added gives 3.
    if (!(t.c_cflag & PARENB)) s.parity = 0;
    else if (t.c_cflag & CMSPAR) s.parity = (t.c_cflag & PARODD) ? 3 : 4;
    else s.parity = (t.c_cflag & PARODD) ? 1 : 2;
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
    s.xonChar = t.c_cc[VSTART];
    s.xoffChar = t.c_cc[VSTOP];

    std::lock_guard lock(mutex_);
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
        dtrOn_ = (lines & TIOCM_DTR) != 0;
        rtsOn_ = (lines & TIOCM_RTS) != 0;
    }
    uint32_t flags = kFlagBinary;
    if (t.c_iflag & INPCK) flags |= kFlagParityCheck;
    // CRTSCTS switches both directions at once, so it is reported as CTS flow plus RTS handshake.
    // With DTR raised and no other options the word is 0x2015; without flow control and with both
    // lines raised it is 0x1011.
    if (t.c_cflag & CRTSCTS) flags |= kFlagOutxCtsFlow | kFlagRtsHandshake;
    else if (rtsOn_) flags |= kFlagRtsEnable;
    if (dtrOn_) flags |= kFlagDtrEnable;
    if (t.c_iflag & IXON) flags |= kFlagOutX;
    if (t.c_iflag & IXOFF) flags |= kFlagInX;
    s.flags = flags;
    return 0;
}

int SerialDevice::SetState(const SerialState& s) {
    Use use;
    if (!Enter(use)) return EBADF;
    // What no Linux serial line can carry.
    if (s.byteSize < 5 || s.byteSize > 8 || s.parity > 4 || (s.stopBits != 0 && s.stopBits != 2) ||
        s.baudRate == 0)
        return EINVAL;

    // Starting from the current settings keeps the raw mode that Open established; only the fields
    // of the control block are replaced.
    KernelTermios2 t {};
    if (int e = GetTermios(fd_, t)) return e;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | kCBaud | kCInBaud);
    // kBOther makes the kernel take the rate from the numeric speed field, so a value such as
    // 250000 works. The cleared kCInBaud bits make the input rate follow the output rate.
    t.c_cflag |= SizeFlag(s.byteSize) | kBOther | CREAD | CLOCAL;
    switch (s.parity) {
        case 1: t.c_cflag |= PARENB | PARODD; break;
        case 2: t.c_cflag |= PARENB; break;
        case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case 4: t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_ispeed = t.c_ospeed = s.baudRate;

    const uint32_t rtsControl = s.flags & kFlagRtsControlMask;
    // Either flag turns on CRTSCTS, because the tty has no separate switch per direction.
    const bool ctsFlow = (s.flags & kFlagOutxCtsFlow) || rtsControl == kFlagRtsHandshake;
    if (ctsFlow) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | INPCK);
    if (s.flags & kFlagOutX) t.c_iflag |= IXON;
    if (s.flags & kFlagInX) t.c_iflag |= IXOFF;
    if (s.flags & kFlagParityCheck) t.c_iflag |= INPCK;
    t.c_cc[VSTART] = s.xonChar;
    t.c_cc[VSTOP] = s.xoffChar;
    if (int e = SetTermios(fd_, t)) return e;

    // The kernel can accept the call and still drop bits the driver does not support, so success
    // is judged by reading the settings back.
    KernelTermios2 back {};
    if (int e = GetTermios(fd_, back)) return e;

    std::lock_guard lock(mutex_);
    if ((back.c_cflag & CSIZE) != (t.c_cflag & CSIZE)) {
        if (!pseudo_) return EINVAL;
        WarnOnce(kWarnDataBits, "other data bits than 8");
    }
    if ((back.c_cflag & (PARENB | PARODD | CMSPAR)) != (t.c_cflag & (PARENB | PARODD | CMSPAR))) {
        if (!pseudo_) return EINVAL;
        WarnOnce(kWarnParity, "parity");
    }
    if ((back.c_cflag & CSTOPB) != (t.c_cflag & CSTOPB)) {
        if (!pseudo_) return EINVAL;
        WarnOnce(kWarnStopBits, "two stop bits");
    }
    if ((back.c_cflag & CRTSCTS) != (t.c_cflag & CRTSCTS)) {
        if (!pseudo_) return EINVAL;
        WarnOnce(kWarnFlow, "hardware flow control");
    }

    // The control lines: raised or dropped as the flags word says (handshake leaves RTS to the driver).
    const bool wantDtr = (s.flags & kFlagDtrControlMask) != 0;
    // The line is touched only when it differs from the remembered state, and that state changes
    // only after the ioctl succeeded. DTR control values 1 and 2 both count as raised.
    if (wantDtr != dtrOn_) {
        int bit = TIOCM_DTR;
        if (::ioctl(fd_, wantDtr ? TIOCMBIS : TIOCMBIC, &bit) == 0) dtrOn_ = wantDtr;
        else if (!pseudo_) return errno;
        else WarnOnce(kWarnDtr, "DTR");
    }
    if (!ctsFlow) {
        // Handshake never gets here because it implies ctsFlow, so the non-zero values left are 1
        // and 3, and both raise RTS.
        const bool wantRts = rtsControl != 0;
        if (wantRts != rtsOn_) {
            int bit = TIOCM_RTS;
            if (::ioctl(fd_, wantRts ? TIOCMBIS : TIOCMBIC, &bit) == 0) rtsOn_ = wantRts;
            else if (!pseudo_) return errno;
            else WarnOnce(kWarnRts, "RTS");
        }
    }
    return 0;
}

int SerialDevice::SetReadsReturnAtOnce() {
    Use use;
    if (!Enter(use)) return EBADF;
    KernelTermios2 t {};
    if (int e = GetTermios(fd_, t)) return e;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return SetTermios(fd_, t);
}

int SerialDevice::Read(void* buffer, uint32_t count, uint32_t& got) {
    got = 0;
    Use use;
    if (!Enter(use)) return EBADF;
    if (count == 0) return 0;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, count);
    } while (n < 0 && errno == EINTR);
    // EAGAIN only means the queue is empty, so it is reported as success with got at 0.
    if (n < 0) return errno == EAGAIN ? 0 : errno;
    got = uint32_t(n);
    // Moves the bytes from the queue side to the consumed side of WaitEvent's total. With 10
    // received and 4 read, the total is 4 + 6, still 10, and no new character event arises.
    consumed_ += got;
    return 0;
}

SerialWriteResult SerialDevice::Write(const void* buffer, uint32_t count, uint32_t timeoutMs) {
    SerialWriteResult r;
    Use use;
    if (!Enter(use)) {
        r.error = EBADF;
        return r;
    }
    // A purge that aborts writes raises this number, so only purges after this point end the
    // write; earlier ones do not matter.
    const uint64_t generation = abortGeneration_;
    const int64_t deadline = MonotonicMs() + timeoutMs;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (r.count < count) {
        if (shutdown_ || abortGeneration_ != generation) break;
        const ssize_t n = ::write(fd_, p + r.count, count - r.count);
        if (n > 0) {
            r.count += uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            r.error = errno;
            break;
        }
        const int64_t left = deadline - MonotonicMs();
        // The deadline is checked only after the queue refused more bytes, so a time-out of 0
        // still queues whatever fits at once.
        if (left <= 0) break;
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {abortFd_, POLLIN, 0}};
        // The cap keeps a large 32-bit time-out within poll's int range; the loop simply polls
        // again until the deadline.
        const int pr = ::poll(fds, 2, int(std::min<int64_t>(left, 1000)));
        // A purge with no write waiting leaves its poke behind. It wakes the next write once, is
        // drained here, and the unchanged generation lets that write carry on.
        if (pr > 0 && (fds[1].revents & POLLIN)) Drain(abortFd_);
    }
    // An aborted or timed-out write has error 0 and complete false, with count telling how much
    // was queued. A request for 0 bytes is complete.
    r.complete = r.error == 0 && r.count == count;
    if (r.count > 0) {
        // Set before the poke, so the woken WaitEvent finds it and starts watching the transmit
        // queue. A partial write counts as well.
        txPending_ = true;
        Poke(wakeFd_);
    }
    return r;
}

int SerialDevice::GetStatus(SerialStatus& status) {
    Use use;
    if (!Enter(use)) return EBADF;
    int in = 0, out = 0;
    if (::ioctl(fd_, FIONREAD, &in) != 0) return errno;
    // A driver without this query is shown as having an empty transmit queue, while a failed
    // receive query fails the whole call.
    if (::ioctl(fd_, TIOCOUTQ, &out) != 0) out = 0;
    status.inQue = uint32_t(std::max(in, 0));
    status.outQue = uint32_t(std::max(out, 0));
    status.errors = 0;
    if (countsSupported_) {
        LineCounts now;
        if (ReadCounts(now)) {
            std::lock_guard lock(mutex_);
            if (now.bufOverrun != statusCounts_.bufOverrun) status.errors |= kCeRxOver;
            if (now.overrun != statusCounts_.overrun) status.errors |= kCeOverrun;
            if (now.parity != statusCounts_.parity) status.errors |= kCeRxParity;
            if (now.frame != statusCounts_.frame) status.errors |= kCeFrame;
            if (now.brk != statusCounts_.brk) status.errors |= kCeBreak;
            // Moving the baseline clears the errors just reported: if the frame count went from 3
            // to 5, this call sets kCeFrame once and the next call does not.
            statusCounts_ = now;
        }
    }
    return 0;
}

int SerialDevice::Purge(uint32_t flags) {
    Use use;
    if (!Enter(use)) return EBADF;
    if (flags & kPurgeTxAbort) {
        // The generation goes up before the poke, because a woken write looks at it to decide
        // whether to stop.
        ++abortGeneration_;
        Poke(abortFd_);
    }
    int result = 0;
    if (flags & kPurgeRxClear) {
        int in = 0;
        // Discarded bytes count as consumed so that the total does not fall. Otherwise, with a
        // total of 100 and 20 bytes purged, the next 20 arrivals would only bring it back to 100
        // and could go unnoticed.
        if (::ioctl(fd_, FIONREAD, &in) == 0 && in > 0) consumed_ += uint64_t(in);
        if (::tcflush(fd_, TCIFLUSH) != 0) result = errno;
    }
    if ((flags & kPurgeTxClear) && ::tcflush(fd_, TCOFLUSH) != 0) result = errno;
    return result;
}

// The remembered line states are updated here too, since SetState relies on them to decide whether
// a line needs changing. Unlike there, a pseudo-terminal gets no exception: a failed ioctl is
// returned.
int SerialDevice::EscapeFunction(uint32_t function) {
    Use use;
    if (!Enter(use)) return EBADF;
    std::lock_guard lock(mutex_);
    int bit = 0;
    switch (function) {
        case kSetRts:
        case kClrRts:
            bit = TIOCM_RTS;
            if (::ioctl(fd_, function == kSetRts ? TIOCMBIS : TIOCMBIC, &bit) != 0) return errno;
            rtsOn_ = function == kSetRts;
            return 0;
        case kSetDtr:
        case kClrDtr:
            bit = TIOCM_DTR;
            if (::ioctl(fd_, function == kSetDtr ? TIOCMBIS : TIOCMBIC, &bit) != 0) return errno;
            dtrOn_ = function == kSetDtr;
            return 0;
        // The break condition lasts until kClrBreak; there is no timer.
        case kSetBreak: return ::ioctl(fd_, TIOCSBRK) == 0 ? 0 : errno;
        case kClrBreak: return ::ioctl(fd_, TIOCCBRK) == 0 ? 0 : errno;
        default: return EINVAL;
    }
}

int SerialDevice::GetModemStatus(uint32_t& bits) {
    bits = 0;
    Use use;
    if (!Enter(use)) return EBADF;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return errno;
    if (lines & TIOCM_CTS) bits |= kMsCtsOn;
    if (lines & TIOCM_DSR) bits |= kMsDsrOn;
    if (lines & TIOCM_RNG) bits |= kMsRingOn;
    if (lines & TIOCM_CAR) bits |= kMsRlsdOn;
    return 0;
}

SerialDevice::WaitResult SerialDevice::WaitEvent(uint32_t mask, uint32_t& events) {
    events = 0;
    constexpr uint32_t kLineEvents = kEvCts | kEvDsr | kEvRlsd | kEvBreak | kEvErr | kEvRing;
    const bool sampleLines = countsSupported_ && (mask & kLineEvents);
    Use use;
    // The share is held for the whole wait, so Shutdown has to cancel the wait before it can
    // obtain the exclusive lock.
    if (!Enter(use)) return WaitResult::Cancelled;
    for (;;) {
        // A cancellation arriving after this test is not lost: its poke stays in the eventfd and
        // makes the poll below return at once. The flag is never reset.
        if (cancelled_) return WaitResult::Cancelled;

        // Received bytes: the total ever received only grows when bytes arrived. Reads are counted
        // before the queue is looked at, so a read in between can only make the total look smaller.
        uint32_t found = 0;
        int in = 0;
        const uint64_t consumed = consumed_;
        if (::ioctl(fd_, FIONREAD, &in) != 0) in = 0;
        const uint64_t total = consumed + uint64_t(std::max(in, 0));
        if (total > seenTotal_) found |= kEvRxChar;
        seenTotal_ = total;

        if (txPending_) {
            int out = 0;
            // A failing query counts as empty; otherwise the event would never come and the loop
            // would sample for ever.
            if (::ioctl(fd_, TIOCOUTQ, &out) != 0 || out <= 0) {
                txPending_ = false;
                found |= kEvTxEmpty;
            }
        }

        if (sampleLines) {
            LineCounts now;
            if (ReadCounts(now)) {
                // Comparing transition counts rather than line levels also catches a pulse that
                // rises and falls between two samples.
                if (now.cts != eventCounts_.cts) found |= kEvCts;
                if (now.dsr != eventCounts_.dsr) found |= kEvDsr;
                if (now.dcd != eventCounts_.dcd) found |= kEvRlsd;
                if (now.rng != eventCounts_.rng) found |= kEvRing;
                if (now.brk != eventCounts_.brk) found |= kEvBreak;
                if (now.frame != eventCounts_.frame || now.overrun != eventCounts_.overrun ||
                    now.parity != eventCounts_.parity || now.bufOverrun != eventCounts_.bufOverrun)
                    found |= kEvErr;
                eventCounts_ = now;
            }
        }

        // Several events can be returned together, for instance 0x0005 for characters plus an
        // empty transmit queue. Those outside the mask are dropped, since their baselines have
        // already moved on.
        if (found & mask) {
            events = found & mask;
            return WaitResult::Event;
        }

        // Wait for new bytes (unless some wait unread, which keeps the line readable), for a write,
        // for cancellation, or for the next sample.
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        // When fd_ is left out, poll gets one entry and fds[1].revents stays 0.
        const bool watchInput = !hungUp_ && in <= 0;
        int timeout = -1;
        // With nothing to sample the wait has no time limit and ends only through a poke or
        // activity on the line.
        if (sampleLines || (in > 0 && !hungUp_) || txPending_) timeout = kSampleMs;
        const int pr = ::poll(fds, watchInput ? 2 : 1, timeout);
        if (pr < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        // Draining is harmless to the message: the flags behind a poke are already set and are
        // looked at on the next pass.
        if (fds[0].revents & POLLIN) Drain(wakeFd_);
        if (watchInput && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // The other end is gone (a closed pseudo-terminal master, an unplugged adapter): nothing
            // can arrive any more, and the line would report itself ready for ever.
            hungUp_ = true;
        }
    }
}

void SerialDevice::CancelWait() {
    cancelled_ = true;
    Poke(wakeFd_);
}

// The order matters: flags first, then the pokes, then the exclusive lock. Locking first would
// wait for a WaitEvent that nobody has told to stop.
void SerialDevice::Shutdown() {
    shutdown_ = true;  // no new call enters
    cancelled_ = true;
    Poke(wakeFd_);
    Poke(abortFd_);
    std::unique_lock lock(fdMutex_);  // calls inside finish (a waiting write was just woken)
    // Makes a repeated call harmless, such as the destructor's after an explicit Shutdown.
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);  // the tty may outlive this open (a pseudo-terminal's other users)
    ::close(fd_);            // also releases the flock
    // The system may give the closed number to another file, so later calls must find -1 here.
    fd_ = -1;
}

}  // namespace nemrix::platform
