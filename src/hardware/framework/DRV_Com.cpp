/*
 * Runs serial ports on Linux devices behind a COM-number interface and carries their events to the
 * GUI thread. Open turns the number into a path through the device table, opens the device, starts
 * the event thread and then writes time-outs and line settings; Close undoes this, thread first.
 * Transfers and status calls take their own share of the device through Device(), so a Close on
 * another thread can't pull it away under them. The event thread waits on the device, posts a
 * dispatch and blocks until that has run or the port stops. SerialPortTable shares one port object
 * per number among its holders.
 */
#include "hardware/framework/DRV_Com.h"

#include "core/stream/IniFile.h"
#include "platform/HandOver.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <thread>

Q_LOGGING_CATEGORY(lcComm, "nemrix.serial")

namespace nemrix {

namespace {

// Indexed by TBaudRate, so the order must follow the enumeration and not the size: 230400 stands
// after 256000 in both. Index 6 gives 9600.
constexpr uint32_t kBaudRates[] = {110,   300,   600,   1200,   2400,   4800,   9600,   14400,  19200,
                                   38400, 56000, 57600, 115200, 128000, 256000, 230400, 460800, 921600};

// Indexed by TCommEventType; an entry added or moved in one must be added or moved in the other,
// or handlers are called for the wrong events.
constexpr uint32_t kEventBits[] = {
    platform::kEvBreak, platform::kEvCts,    platform::kEvDsr,    platform::kEvErr,     platform::kEvRing,
    platform::kEvRlsd,  platform::kEvRxChar, platform::kEvRxFlag, platform::kEvTxEmpty,
};

constexpr uint32_t kPurgeAll =
    platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear | platform::kPurgeRxClear;

// ---- COM number to device --------------------------------------------------------------------

struct DeviceTable {
    std::mutex mutex;
    // Slot n belongs to COM n. Slot 0 exists so that the number can be the index; ComDevicePath
    // gives it to nobody.
    std::array<std::string, 101> paths;
    DeviceTable() { Reset(); }
    void Reset() {
        for (int n = 0; n < 101; ++n) paths[n] = DefaultPath(n);
    }
    // Each range counts its devices from zero: COM7 becomes /dev/ttyUSB2 (7 - 5) and COM21 becomes
    // /dev/ttyACM0. An empty string means that the number has no device.
    static std::string DefaultPath(int n) {
        if (n >= 1 && n <= 4) return "/dev/ttyS" + std::to_string(n - 1);
        if (n >= 5 && n <= 20) return "/dev/ttyUSB" + std::to_string(n - 5);
        if (n >= 21 && n <= 36) return "/dev/ttyACM" + std::to_string(n - 21);
        return {};
    }
};

// The table is made with its defaults at the first use, so paths resolve even if LoadComDevices
// hasn't run. Whoever touches paths must hold the table's mutex; Reset takes no lock itself.
DeviceTable& Devices() {
    static DeviceTable table;
    return table;
}

// False also when no application object exists; TCommEventThread::Stop then takes the road of a
// foreign thread.
bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

// A value outside the enumeration gives 0, which adds no event to a mask.
uint32_t CommEventMask(TCommEventType type) {
    const auto i = static_cast<unsigned>(type);
    return i < std::size(kEventBits) ? kEventBits[i] : 0;
}

uint32_t CommEventMask(TCommEventTypes types) {
    uint32_t mask = 0;
    for (unsigned i = 0; i < std::size(kEventBits); ++i)
        if (types.Contains(static_cast<TCommEventType>(i))) mask |= kEventBits[i];
    return mask;
}

uint32_t BaudRateToValue(TBaudRate rate) {
    const auto i = static_cast<unsigned>(rate);
    return i < std::size(kBaudRates) ? kBaudRates[i] : 9600;
}

std::string ComPortName(int number) {
    if (number == 0) return "NoPort";
    // Only the low seven bits count, so 133 gives 5 and the name "COM5". 128 isn't caught by the
    // test for 0 above and gives "COM0".
    const int n = number & 127;
    return (n <= 9 ? "COM" : "\\\\.\\COM") + std::to_string(n);
}

// The path is returned as a copy made under the lock, so a later LoadComDevices doesn't change
// what the caller holds. An already open port keeps its device until it is opened again.
std::string ComDevicePath(int number) {
    const int n = number & 127;
    if (n < 1 || n > 100) return {};
    DeviceTable& t = Devices();
    std::lock_guard lock(t.mutex);
    return t.paths[n];
}

void LoadComDevices(TIniFile& ini) {
    // The keys are read into a local array first, so the table is locked just for the copying and
    // not while the settings are read.
    std::array<std::string, 101> paths;
    for (int n = 1; n <= 100; ++n) paths[n] = ini.ReadString(kComPortsSection, "COM" + std::to_string(n), "");
    DeviceTable& t = Devices();
    std::lock_guard lock(t.mutex);
    // A number without a key goes back to its default, so loading a second time also undoes names
    // that have been removed from the settings.
    for (int n = 1; n <= 100; ++n) t.paths[n] = paths[n].empty() ? DeviceTable::DefaultPath(n) : paths[n];
}

void ResetComDevices() {
    DeviceTable& t = Devices();
    std::lock_guard lock(t.mutex);
    t.Reset();
}

// Code 5 with "Read error" gives "Read error (Error: 5) ", including the blank at the end.
ECommError::ECommError(const std::string& text, int32_t code)
    : std::runtime_error(text + " (Error: " + std::to_string(code) + ") "), code_(code) {}

// ---- special characters ----------------------------------------------------------------------

void TCommEventChars::Set(uint8_t& field, uint8_t c) {
    // An unchanged character causes no write to the port; a changed one is stored first and then
    // written together with the other line settings.
    if (field == c) return;
    field = c;
    port_.ApplyChangedLineSettings();
}
void TCommEventChars::SetXonChar(uint8_t c) { Set(xon_, c); }
void TCommEventChars::SetXoffChar(uint8_t c) { Set(xoff_, c); }
void TCommEventChars::SetErrorChar(uint8_t c) { Set(error_, c); }
void TCommEventChars::SetEofChar(uint8_t c) { Set(eof_, c); }
void TCommEventChars::SetEvtChar(uint8_t c) { Set(evt_, c); }

// Goes past Set on purpose: nothing is written to the port here, so TakeSettings can follow with
// one write for all its changes. port_ stays bound to this object's own port.
void TCommEventChars::Assign(const TCommEventChars& other) {
    xon_ = other.xon_;
    xoff_ = other.xoff_;
    error_ = other.error_;
    eof_ = other.eof_;
    evt_ = other.evt_;
}

// ---- event thread ----------------------------------------------------------------------------

// What the event thread and the GUI thread share for one open port. It outlives both the port and
// the thread as long as a queued dispatch still refers to it.
struct EventHandoff {
    std::mutex mutex;
    std::condition_variable cv;
    // Goes from false to true once and isn't taken back; each opening of a port makes a new
    // EventHandoff.
    bool stopping = false;
    bool running = false;  // a dispatch runs on the GUI thread
    // Numbers start at 1, so 0 means that no dispatch has finished yet.
    uint64_t done = 0;     // number of the last dispatch that finished
    // Cleared by Stop; a dispatch reads it under the mutex, since the port object may be gone once
    // Stop has returned.
    TCustomComm* target = nullptr;
};

class TCommEventThread {
public:
    TCommEventThread(std::shared_ptr<platform::SerialDevice> device, uint32_t mask, TCustomComm* target)
        : device_(std::move(device)), mask_(mask), handoff_(std::make_shared<EventHandoff>()) {
        handoff_->target = target;
        platform::THandOverQueue::ForCurrentThread();  // made in the GUI thread, where events go
        // Started last, when the members that Run uses and the target are set.
        thread_ = std::thread([this] { Run(); });
    }
    // Harmless after an explicit Stop: the thread is joined by then, and a second join is skipped
    // by the joinable test.
    ~TCommEventThread() { Stop(); }

    // Releases a waiting hand-off, ends the wait for port events, waits for a dispatch that runs on
    // the GUI thread (unless called from there, that is from inside it) and joins the thread.
    void Stop() {
        {
            // Set under the mutex, so a queued dispatch either sees the stop and drops its events,
            // or has already set running and is waited for below.
            std::lock_guard lock(handoff_->mutex);
            handoff_->stopping = true;
            handoff_->target = nullptr;
        }
        handoff_->cv.notify_all();
        device_->CancelWait();
        // Off the GUI thread the wait keeps the port alive until its handler has returned, so the
        // caller must not hold a lock that the handler needs, such as the transfer lock. On the
        // GUI thread the running dispatch can only be further up the same call stack, and waiting
        // for it would never end.
        if (!OnGuiThread()) {
            std::unique_lock lock(handoff_->mutex);
            handoff_->cv.wait(lock, [&] { return !handoff_->running; });
        }
        // Can't hang on the hand-off, even from inside a handler: HandOff also wakes on stopping
        // and returns false, which ends Run.
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        uint64_t number = 0;
        for (;;) {
            uint32_t events = 0;
            // Any result other than Event, be it a cancelled wait or a failure, ends the thread;
            // the port then delivers no more events until it is opened again.
            if (device_->WaitEvent(mask_, events) != platform::SerialDevice::WaitResult::Event) break;
            if (!HandOff(events, ++number)) break;
        }
        device_->Purge(kPurgeAll);
    }

    // Hands the events to the GUI thread and waits until they were dispatched; false when stopping.
    bool HandOff(uint32_t events, uint64_t number) {
        // The posted function captures this share and not the thread object, because it may still
        // be queued, or still running, when Close has freed the TCommEventThread.
        std::shared_ptr<EventHandoff> h = handoff_;
        if (!QCoreApplication::instance()) return true;  // nobody to hand them to
        const bool posted = platform::PostToApplication(
            [h, events, number] {
                TCustomComm* target;
                {
                    std::lock_guard lock(h->mutex);
                    if (h->stopping || !h->target) return;  // stopped meanwhile: dropped
                    target = h->target;
                    h->running = true;
                }
                // No exception may leave here: the lines below must run, or the event thread and a
                // Stop on another thread would wait for ever.
                try {
                    target->DispatchEvents(events);
                } catch (const std::exception& e) {
                    qCWarning(lcComm, "serial event handler failed: %s", e.what());
                } catch (...) {
                    qCWarning(lcComm, "serial event handler failed");
                }
                {
                    std::lock_guard lock(h->mutex);
                    h->running = false;
                    h->done = number;
                }
                h->cv.notify_all();
            });
        // Events that could not be posted are dropped, and the thread goes on waiting for the next
        // ones.
        if (!posted) return true;
        std::unique_lock lock(h->mutex);
        // Waiting here keeps at most one dispatch per port under way, so handlers see the events
        // in the order they came and a slow handler doesn't pile up a queue.
        h->cv.wait(lock, [&] { return h->stopping || h->done >= number; });
        return !h->stopping;
    }

    std::shared_ptr<platform::SerialDevice> device_;
    const uint32_t mask_;
    std::shared_ptr<EventHandoff> handoff_;
    std::thread thread_;
};

// ---- the port object -------------------------------------------------------------------------

TCustomComm::TCustomComm() = default;

// alive_ is cleared before closing, so a dispatch whose handler is deleting this object sees it on
// return and touches no member again.
TCustomComm::~TCustomComm() {
    *alive_ = false;
    Close();
}

// Returns a share, not a bare pointer: a caller can finish its call although Close empties device_
// meanwhile. Callers fetch it once and test it, instead of asking IsOpen and fetching later.
std::shared_ptr<platform::SerialDevice> TCustomComm::Device() const {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

bool TCustomComm::IsOpen() const { return Device() != nullptr; }

void TCustomComm::CreateHandle() {
    if (port_ == NoPort) return;
    const std::string path = ComDevicePath(port_);
    if (path.empty()) return;
    int error = 0;
    std::unique_ptr<platform::SerialDevice> device = platform::SerialDevice::Open(path, error);
    if (!device) {
        qCInfo(lcComm, "%s (%s) does not open: error %d", ComPortName(port_).c_str(), path.c_str(), error);
        return;
    }
    // Opening is done without the lock; it guards only the moment the finished device becomes
    // visible to other threads.
    std::lock_guard lock(deviceMutex_);
    device_ = std::move(device);
}

void TCustomComm::CloseHandle() {
    std::shared_ptr<platform::SerialDevice> device;
    {
        std::lock_guard lock(deviceMutex_);
        // Moving the pointer out makes new calls find the port closed at once, while Shutdown runs
        // outside the lock.
        device = std::move(device_);
    }
    // A transfer still running on another thread ends now; the device closes with its last user.
    if (device) device->Shutdown();
}

void TCustomComm::Open() {
    if (IsOpen()) return;
    CreateHandle();
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return;
    // The event mask is fixed here for the life of the thread, which is why SetEvents demands a
    // closed port.
    eventThread_ = std::make_unique<TCommEventThread>(device, CommEventMask(events_), this);
    ApplyTimeouts();
    ApplyLineSettings();
    // The queue sizes of a tty are the kernel's; there is nothing to ask for.
}

void TCustomComm::Close() {
    // Forgets the written line mode, so the next opening sets DTR and RTS afresh instead of
    // keeping lines from the last one.
    appliedLineMode_ = kNoLineMode;
    if (eventThread_) {
        // The thread goes before the device. When called from inside a handler, this frees the
        // thread object while its dispatch is still on the stack; the dispatch uses just its own
        // EventHandoff.
        eventThread_->Stop();
        eventThread_.reset();
    }
    CloseHandle();
}

void TCustomComm::SetPort(TPort port) {
    // Purging first ends transfers that are still waiting on the old port, before it is closed.
    PurgeIn();
    PurgeOut();
    if (IsOpen()) Close();
    port_ = port;
    if (port_ != NoPort) Open();
}

int32_t TCustomComm::Write(const void* buffer, int32_t count) {
    // The device is taken before the transfer lock, so a writer that queued behind another
    // transfer stays with the device that was open when it called.
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return 0;
    std::lock_guard lock(transfer_);
    if (count <= 0) return 0;
    const platform::SerialWriteResult r = device->Write(buffer, uint32_t(count), writeTimeout_);
    if (r.error) throw ECommError("Write error", r.error);
    // A partial write isn't reported by its length: 3 of 10 bytes sent within the time-out give
    // -1, as none sent would.
    return r.complete ? int32_t(r.count) : -1;
}

int32_t TCustomComm::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return 0;
    // The lock is recursive, so a caller can hold Lock() around a Write and the Read of its answer
    // and keep other threads out of the exchange.
    std::lock_guard lock(transfer_);
    uint32_t got = 0;
    if (int e = device->Read(buffer, uint32_t(count), got)) throw ECommError("Read error", e);
    return int32_t(got);
}

int32_t TCustomComm::InQueCount() {
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return -1;
    platform::SerialStatus status;
    // A status that can't be read counts as an empty queue (0), which callers can tell from a
    // closed port (-1).
    if (device->GetStatus(status) != 0) return 0;
    return int32_t(std::min<uint32_t>(status.inQue, INT32_MAX));
}

int32_t TCustomComm::OutQueCount() {
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return -1;
    platform::SerialStatus status;
    if (device->GetStatus(status) != 0) return 0;
    return int32_t(std::min<uint32_t>(status.outQue, INT32_MAX));
}

void TCustomComm::PurgeIn() {
    if (auto device = Device()) device->Purge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
}

void TCustomComm::PurgeOut() {
    if (auto device = Device()) device->Purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
}

bool TCustomComm::ModemSignal(int kind) {
    static constexpr uint32_t kBits[] = {platform::kMsCtsOn, platform::kMsDsrOn, platform::kMsRingOn,
                                         platform::kMsRlsdOn};
    if (kind < 1 || kind > 4) return false;
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return false;
    uint32_t bits = 0;
    if (device->GetModemStatus(bits) != 0) return false;
    // Kinds start at 1, the table at 0: kind 3 (RING) tests kBits[2].
    return (bits & kBits[kind - 1]) != 0;
}

// Raises when closed, whereas SetDTR, SetRTS and SetBreak test IsOpen first and do nothing. A port
// closed between their test and this call still raises.
void TCustomComm::EscapeFunction(uint32_t function) {
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) throw ECommError("Port not open, unable to complete operation", -1);
    if (int e = device->EscapeFunction(function)) throw ECommError("EscapeCommFunction failure", e);
}

void TCustomComm::SetDTR(bool on) {
    if (IsOpen()) EscapeFunction(on ? platform::kSetDtr : platform::kClrDtr);
}

void TCustomComm::SetRTS(bool on) {
    if (IsOpen()) EscapeFunction(on ? platform::kSetRts : platform::kClrRts);
}

void TCustomComm::SetBreak(bool on) {
    if (!IsOpen()) return;
    EscapeFunction(on ? platform::kSetBreak : platform::kClrBreak);
    if (auto device = Device()) device->Purge(kPurgeAll);
}

void TCustomComm::CheckClosed() const {
    if (IsOpen()) throw ECommError("Port already assigned (open)", -1);
}

void TCustomComm::SetReadBufferSize(int32_t size) {
    // The comparison comes before CheckClosed, so setting the present value again is accepted on
    // an open port too.
    if (size == readBufferSize_) return;
    CheckClosed();
    readBufferSize_ = size;
}

void TCustomComm::SetWriteBufferSize(int32_t size) {
    if (size == writeBufferSize_) return;
    CheckClosed();
    writeBufferSize_ = size;
}

void TCustomComm::SetEvents(TCommEventTypes events) {
    if (events == events_) return;
    CheckClosed();
    events_ = events;
}

// Like the setters after it, stores the value before writing it. If the port refuses, ECommError
// is raised but the new value stays, and setting it again writes nothing.
void TCustomComm::SetBaudRate(TBaudRate rate) {
    if (rate == baudRate_) return;
    baudRate_ = rate;
    ApplyChangedLineSettings();
}

void TCustomComm::SetParity(TParity parity) {
    if (parity == parity_) return;
    parity_ = parity;
    ApplyChangedLineSettings();
}

void TCustomComm::SetStopbits(TStopBits bits) {
    if (bits == stopBits_) return;
    stopBits_ = bits;
    ApplyChangedLineSettings();
}

void TCustomComm::SetDatabits(TDataBits bits) {
    if (bits == dataBits_) return;
    dataBits_ = bits;
    ApplyChangedLineSettings();
}

void TCustomComm::SetOptions(TCommOptions options) {
    if (options == options_) return;
    options_ = options;
    ApplyChangedLineSettings();
}

void TCustomComm::SetFlowControl(TFlowControl flow) {
    if (flow == flowControl_) return;
    flowControl_ = flow;
    ApplyChangedLineSettings();
}

void TCustomComm::TakeSettings(const TCustomComm& from) {
    const TCommEventChars& chars = from.eventChars_;
    // Must be worked out before the copying below, after which both objects are equal and no
    // change would be found.
    const bool linesChanged =
        baudRate_ != from.baudRate_ || parity_ != from.parity_ || stopBits_ != from.stopBits_ ||
        dataBits_ != from.dataBits_ || options_ != from.options_ || flowControl_ != from.flowControl_ ||
        multimeter_ != from.multimeter_ || bisteGDM_ != from.bisteGDM_ || eventChars_.XonChar() != chars.XonChar() ||
        eventChars_.XoffChar() != chars.XoffChar() || eventChars_.ErrorChar() != chars.ErrorChar() ||
        eventChars_.EofChar() != chars.EofChar() || eventChars_.EvtChar() != chars.EvtChar();
    baudRate_ = from.baudRate_;
    parity_ = from.parity_;
    stopBits_ = from.stopBits_;
    dataBits_ = from.dataBits_;
    options_ = from.options_;
    flowControl_ = from.flowControl_;
    multimeter_ = from.multimeter_;
    bisteGDM_ = from.bisteGDM_;
    eventChars_.Assign(chars);
    // Time-outs don't count as line changes: Write passes writeTimeout_ with each transfer, so a
    // new value works without touching the port.
    readTimeout_ = from.readTimeout_.load();
    writeTimeout_ = from.writeTimeout_.load();
    if (!IsOpen()) {
        readBufferSize_ = from.readBufferSize_;
        writeBufferSize_ = from.writeBufferSize_;
        events_ = from.events_;
    }
    if (linesChanged) ApplyChangedLineSettings();
}

void TCustomComm::ApplyTimeouts() {
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return;
    if (int e = device->SetReadsReturnAtOnce()) throw ECommError("Error updating CommTimeouts", e);
}

uint32_t TCustomComm::LineMode() const {
    if (bisteGDM_) return 0x1001;  // binary, RTS raised, DTR dropped
    if (multimeter_) return 0x11;  // binary, DTR raised, RTS dropped
    return 0;                      // the flags as the port reports them
}

void TCustomComm::ApplyLineSettings() { WriteLineSettings(false); }

void TCustomComm::ApplyChangedLineSettings() { WriteLineSettings(true); }

void TCustomComm::WriteLineSettings(bool keepLines) {
    std::shared_ptr<platform::SerialDevice> device = Device();
    if (!device) return;
    platform::SerialState current = dcb_;
    // Starting from the port's own state keeps the fields that aren't set below. If it can't be
    // read, the block as last held serves instead.
    if (device->GetState(current) == 0) dcb_ = current;
    dcb_.baudRate = BaudRateValue();
    dcb_.parity = static_cast<uint8_t>(parity_);
    dcb_.stopBits = static_cast<uint8_t>(stopBits_);
    // TDataBits counts from 0 for four bits, so _8 (index 4) gives 8.
    dcb_.byteSize = static_cast<uint8_t>(4 + static_cast<unsigned>(dataBits_));
    dcb_.xonChar = eventChars_.XonChar();
    dcb_.xoffChar = eventChars_.XoffChar();
    dcb_.errorChar = eventChars_.ErrorChar();
    dcb_.eofChar = eventChars_.EofChar();
    dcb_.evtChar = eventChars_.EvtChar();
    // Both limits are a quarter of the read buffer size: 4096 gives 1024.
    dcb_.xonLim = dcb_.xoffLim = uint32_t(readBufferSize_ / 4);
    if (const uint32_t mode = LineMode(); mode != 0) {
        // A changed setting of a port whose line mode was written before leaves DTR and RTS where
        // they stand: a device driven through them (or powered from them) is not disturbed.
        constexpr uint32_t kLines = platform::kFlagDtrControlMask | platform::kFlagRtsControlMask;
        // With Multimeter on, the first write after opening sets the flags to 0x11. A later
        // baud-rate change finds the same mode applied and takes DTR and RTS from the port's
        // state, the other flags from the mode. Switching to BisteGDM makes the modes differ, and
        // the next write sets the lines too.
        if (keepLines && mode == appliedLineMode_) dcb_.flags = (mode & ~kLines) | (dcb_.flags & kLines);
        else dcb_.flags = mode;
    }
    if (int e = device->SetState(dcb_)) throw ECommError("Error updating DataControlBlock", e);
    // Reached only after a successful write; after a refused one the old mark stays, so a new line
    // mode is still written in full next time.
    appliedLineMode_ = LineMode();
}

void TCustomComm::DispatchEvents(uint32_t mask) {
    const std::shared_ptr<std::atomic<bool>> alive = alive_;  // survives a handler that frees this
    uint32_t errors = 0;
    // The queue length is taken once, before any handler runs; a handler that reads bytes doesn't
    // lower the count OnRxChar gets. -1 stands for an unreadable status and suppresses OnRxChar,
    // as 0 does.
    int32_t inQue = -1;
    if (auto device = Device()) {
        platform::SerialStatus status;
        if (device->GetStatus(status) == 0) {
            errors = status.errors;
            inQue = int32_t(std::min<uint32_t>(status.inQue, INT32_MAX));
        }
    }
    // Each handler is called through a copy, so that one that frees this object ends the dispatch
    // without touching it again.
    auto notify = [&](const TCommNotifyEvent& handler) {
        // An empty handler counts as success, so the dispatch goes on to the next event.
        if (!handler) return true;
        TCommNotifyEvent call = handler;
        call(this);
        return alive->load();
    };
    if ((mask & platform::kEvBreak) && !notify(OnBreak)) return;
    if ((mask & platform::kEvCts) && !notify(OnCts)) return;
    if ((mask & platform::kEvDsr) && !notify(OnDsr)) return;
    if ((mask & platform::kEvErr) && OnErr) {
        TCommErrorEvent call = OnErr;
        call(this, errors);
        if (!*alive) return;
    }
    if ((mask & platform::kEvRing) && !notify(OnRing)) return;
    if ((mask & platform::kEvRlsd) && !notify(OnRlsd)) return;
    if ((mask & platform::kEvRxChar) && OnRxChar && inQue > 0) {
        TCommRxCharEvent call = OnRxChar;
        call(this, inQue);
        if (!*alive) return;
    }
    // One event, two handlers: OnReceive comes first, and OnRxFlag is skipped if it frees the
    // port.
    if (mask & platform::kEvRxFlag) {
        if (!notify(OnReceive)) return;
        if (!notify(OnRxFlag)) return;
    }
    if (mask & platform::kEvTxEmpty) notify(OnTxEmpty);
}

// ---- shared table ----------------------------------------------------------------------------

std::shared_ptr<TCate> TSerialPortTable::Entry(int number) const {
    if (number < 0 || number >= kSize) return nullptr;
    std::lock_guard lock(mutex_);
    return entries_[number];
}

// Looking up and making the entry happen under one lock, so two threads asking for the same number
// get the same object. A new object is closed and has no port number yet; the caller gives it one
// with SetPort.
std::shared_ptr<TCate> TSerialPortTable::Obtain(int number, bool* created) {
    if (created) *created = false;
    if (number < 0 || number >= kSize) return nullptr;
    std::lock_guard lock(mutex_);
    if (!entries_[number]) {
        entries_[number] = std::make_shared<TCate>();
        if (created) *created = true;
    }
    return entries_[number];
}

// Other holders keep a valid but closed object, while the next Obtain for this number makes a
// different one.
void TSerialPortTable::Release(int number) {
    if (number < 0 || number >= kSize) return;
    std::shared_ptr<TCate> entry;
    {
        std::lock_guard lock(mutex_);
        entry = std::move(entries_[number]);
    }
    if (entry) entry->Close();  // outside the table lock: closing waits for the event thread
}

void TSerialPortTable::FreeAll() {
    std::array<std::shared_ptr<TCate>, kSize> entries;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties all slots in one step, and the closing then runs without the table
        // lock, so a handler that asks the table meanwhile isn't blocked.
        entries.swap(entries_);
    }
    for (auto& entry : entries)
        if (entry) entry->Close();
}

TSerialPortTable& SerialPortTable() {
    static TSerialPortTable table;
    return table;
}

}  // namespace nemrix
