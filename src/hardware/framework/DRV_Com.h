#pragma once
// The serial port object TCate: the one object through which the program talks to a COM port.
// It opens the port by COM number, applies the line settings, reads and writes bounded by
// time-outs, reports the queue lengths, drives DTR, RTS and break, reads the modem input lines,
// and runs one event thread per open port that hands the port's events to the GUI thread.
//
// COM numbers name Linux devices through a table (ComDevicePath): by default
//   COM1 ... COM4   -> /dev/ttyS0 ... /dev/ttyS3
//   COM5 ... COM20  -> /dev/ttyUSB0 ... /dev/ttyUSB15
//   COM21 ... COM36 -> /dev/ttyACM0 ... /dev/ttyACM15
//   COM37 ... COM100 and COM0 -> no device
// and section "COMPORTS" of the main settings file names any device for any number, one key per
// number: "COM5=/dev/serial/by-id/usb-FTDI_...". A number whose device does not open (missing,
// busy, no terminal) leaves the port closed without an error.
//
// Threads: Open, Close, the port number and the settings belong to one thread at a time (the GUI
// thread). Read and Write may be called from any thread; they hold the transfer lock for the whole
// transfer. The queue counts, purges and modem-line calls take no lock and are safe from any thread
// too. Every event handler runs on the GUI thread while the event thread waits for it; closing the
// port (from any thread, also from inside a handler) stops and joins the event thread first, and
// events still on their way to the GUI thread are dropped.
#include "platform/SerialDevice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace nemrix {

class TIniFile;

// COM number; callers store numbers up to 100.
using TPort = uint8_t;
inline constexpr TPort NoPort = 0;

enum class TBaudRate : uint8_t {
    ____110, ____300, ____600, ___1200, ___2400, ___4800, ___9600, __14400, __19200,
    __38400, __56000, __57600, _115200, _128000, _256000, _230400, _460800, _921600
};
enum class TParity : uint8_t { None, Odd, Even, Mark, Space };
enum class TDataBits : uint8_t { _4, _5, _6, _7, _8 };
enum class TStopBits : uint8_t { _1, _1_5, _2 };
enum class TFlowControl : uint8_t { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };
enum class TCommOption : uint8_t { coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip };
enum class TCommEventType : uint8_t { evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty };

// A set of enumeration values.
template <class E, int N>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values) {
        for (E v : values) Include(v);
    }
    static constexpr TEnumSet All() {
        TEnumSet s;
        s.bits_ = (1u << N) - 1;
        return s;
    }
    constexpr bool Contains(E v) const { return bits_ & Bit(v); }
    constexpr void Include(E v) { bits_ |= Bit(v); }
    constexpr void Exclude(E v) { bits_ &= ~Bit(v); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr uint32_t Bits() const { return bits_; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr uint32_t Bit(E v) { return 1u << static_cast<unsigned>(v); }
    uint32_t bits_ = 0;
};
using TCommOptions = TEnumSet<TCommOption, 5>;
using TCommEventTypes = TEnumSet<TCommEventType, 9>;

// The event-mask bit of an event type, and of a set of them.
uint32_t CommEventMask(TCommEventType type);
uint32_t CommEventMask(TCommEventTypes types);

// The numeric rate of a baud-rate index (9600 for an index outside the table).
uint32_t BaudRateToValue(TBaudRate rate);

// "NoPort" for 0; otherwise, with only the low seven bits of the number counting, "COM" followed by
// the number up to 9 and "\\.\COM" followed by it above 9.
std::string ComPortName(int number);

// The device path of a COM number (only the low seven bits counting); empty when none.
std::string ComDevicePath(int number);
// Section and keys ("COM1" ... "COM100") of the device table in the main settings file.
inline constexpr char kComPortsSection[] = "COMPORTS";
// Takes the device table from the settings file: every non-empty key COMn of section "COMPORTS"
// names the device of COM n; the other numbers keep their defaults.
void LoadComDevices(TIniFile& ini);
// Back to the default table.
void ResetComDevices();

// Serial port failure: the operation's text followed by " (Error: <code>) ".
class ECommError : public std::runtime_error {
public:
    ECommError(const std::string& text, int32_t code);
    int32_t ErrorCode() const { return code_; }

private:
    int32_t code_;
};

class TCustomComm;
class TCommEventThread;

// The special characters of a port. Setting one re-applies the port's line settings.
class TCommEventChars {
public:
    explicit TCommEventChars(TCustomComm& port) : port_(port) {}
    TCommEventChars(const TCommEventChars&) = delete;
    TCommEventChars& operator=(const TCommEventChars&) = delete;

    uint8_t XonChar() const { return xon_; }
    uint8_t XoffChar() const { return xoff_; }
    uint8_t ErrorChar() const { return error_; }
    uint8_t EofChar() const { return eof_; }
    uint8_t EvtChar() const { return evt_; }
    void SetXonChar(uint8_t c);
    void SetXoffChar(uint8_t c);
    void SetErrorChar(uint8_t c);
    void SetEofChar(uint8_t c);
    void SetEvtChar(uint8_t c);
    // Copies the five characters.
    void Assign(const TCommEventChars& other);

private:
    void Set(uint8_t& field, uint8_t c);
    TCustomComm& port_;
    uint8_t xon_ = 17, xoff_ = 19, error_ = 0, eof_ = 0, evt_ = 0;
};

using TCommNotifyEvent = std::function<void(TCustomComm* sender)>;
using TCommErrorEvent = std::function<void(TCustomComm* sender, uint32_t errors)>;
using TCommRxCharEvent = std::function<void(TCustomComm* sender, int32_t count)>;

class TCustomComm {
public:
    TCustomComm();
    virtual ~TCustomComm();
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    bool IsOpen() const;
    // Opens the device of Port; a device that does not open leaves the port closed. Raises
    // ECommError when the open port refuses its time-outs or line settings (it then stays open).
    void Open();
    void Close();

    TPort Port() const { return port_; }
    // Purges, closes, stores the number and opens it unless it is NoPort (also when unchanged).
    void SetPort(TPort port);

    // Bytes written; 0 when closed; -1 when the bytes did not all go out within WriteTimeout.
    int32_t Write(const void* buffer, int32_t count);
    // Bytes read (what the receive queue holds, up to count; never waits); 0 when closed or count 0.
    int32_t Read(void* buffer, int32_t count);
    // Bytes in the receive / transmit queue; -1 when closed.
    int32_t InQueCount();
    int32_t OutQueCount();
    // When open: end a waiting transfer and clear the queue.
    void PurgeIn();
    void PurgeOut();
    // CTS (1), DSR (2), RING (3), RLSD (4); false when closed, unreadable or another kind.
    bool ModemSignal(int kind);
    // When open: raise or drop the line, or set or clear the break state (then purge both ways).
    void SetDTR(bool on);
    void SetRTS(bool on);
    void SetBreak(bool on);
    uint32_t BaudRateValue() const { return BaudRateToValue(baudRate_); }
    // The transfer lock (recursive); Read and Write take it themselves.
    void Lock() { transfer_.lock(); }
    void Unlock() { transfer_.unlock(); }

    // Settings.
    uint32_t ReadTimeout() const { return readTimeout_; }
    void SetReadTimeout(uint32_t ms) { readTimeout_ = ms; }
    uint32_t WriteTimeout() const { return writeTimeout_; }
    void SetWriteTimeout(uint32_t ms) { writeTimeout_ = ms; }
    int32_t ReadBufferSize() const { return readBufferSize_; }
    void SetReadBufferSize(int32_t size);    // only while closed
    int32_t WriteBufferSize() const { return writeBufferSize_; }
    void SetWriteBufferSize(int32_t size);   // only while closed
    TCommEventTypes Events() const { return events_; }
    void SetEvents(TCommEventTypes events);  // only while closed
    TBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TBaudRate rate);
    TParity Parity() const { return parity_; }
    void SetParity(TParity parity);
    TStopBits Stopbits() const { return stopBits_; }
    void SetStopbits(TStopBits bits);
    TDataBits Databits() const { return dataBits_; }
    void SetDatabits(TDataBits bits);
    TCommOptions Options() const { return options_; }
    void SetOptions(TCommOptions options);
    TFlowControl FlowControl() const { return flowControl_; }
    void SetFlowControl(TFlowControl flow);
    TCommEventChars& EventChars() { return eventChars_; }
    // Line modes applied at the next ApplyLineSettings: DTR raised and RTS dropped (Multimeter),
    // RTS raised and DTR dropped (BisteGDM, which wins).
    bool Multimeter() const { return multimeter_; }
    void SetMultimeter(bool on) { multimeter_ = on; }
    bool BisteGDM() const { return bisteGDM_; }
    void SetBisteGDM(bool on) { bisteGDM_ = on; }

    // Events, called on the GUI thread.
    TCommNotifyEvent OnBreak, OnCts, OnDsr;
    TCommErrorEvent OnErr;
    TCommNotifyEvent OnRing, OnRlsd;
    TCommRxCharEvent OnRxChar;
    TCommNotifyEvent OnRxFlag, OnTxEmpty;
    TCommNotifyEvent OnReceive;

    // Writes the settings into the port's device-control block, with the line mode's DTR and RTS;
    // nothing while closed. A setter whose value changes on an open port writes them too, but
    // leaves DTR and RTS where they stand while the line mode is the one written before (a value
    // set again as it is writes nothing).
    void ApplyLineSettings();
    // Takes every setting of the other object (line settings, line mode, special characters,
    // time-outs; buffer sizes and events only while closed). An open port gets the changed line
    // settings in one write, with DTR and RTS where they stand unless the line mode changed.
    void TakeSettings(const TCustomComm& from);
    // Reads return at once with what is queued.
    void ApplyTimeouts();
    // Calls the handlers of the events in mask (event-mask bits), in their fixed order.
    void DispatchEvents(uint32_t mask);
    // Raises "Port already assigned (open)" while open.
    void CheckClosed() const;
    // The device-control block as last written (or read from the port).
    const platform::SerialState& LineSettingsRecord() const { return dcb_; }

protected:
    void CreateHandle();
    void CloseHandle();
    void EscapeFunction(uint32_t function);

private:
    friend class TCommEventChars;
    static constexpr uint32_t kNoLineMode = 0xFFFFFFFF;
    std::shared_ptr<platform::SerialDevice> Device() const;
    // The flags word of the line mode (Multimeter, BisteGDM); 0 for none.
    uint32_t LineMode() const;
    void ApplyChangedLineSettings();
    void WriteLineSettings(bool keepLines);

    mutable std::mutex deviceMutex_;  // guards device_ (Close may come while another thread transfers)
    std::shared_ptr<platform::SerialDevice> device_;
    platform::SerialState dcb_;
    TPort port_ = NoPort;
    std::recursive_mutex transfer_;
    std::atomic<uint32_t> readTimeout_{1000};
    std::atomic<uint32_t> writeTimeout_{1000};
    int32_t readBufferSize_ = 4096;
    int32_t writeBufferSize_ = 2048;
    TCommEventTypes events_ = TCommEventTypes::All();
    TBaudRate baudRate_ = TBaudRate::___9600;
    TParity parity_ = TParity::None;
    TStopBits stopBits_ = TStopBits::_1;
    TDataBits dataBits_ = TDataBits::_8;
    std::unique_ptr<TCommEventThread> eventThread_;
    TCommEventChars eventChars_{*this};
    TCommOptions options_;
    TFlowControl flowControl_ = TFlowControl::fcDefault;
    bool multimeter_ = true;
    bool bisteGDM_ = false;
    // The line mode last written to the open port (kNoLineMode while none was).
    std::atomic<uint32_t> appliedLineMode_{kNoLineMode};
    // False once destruction began: a dispatch whose handler freed the object stops there.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

class TCate final : public TCustomComm {};

// The program-wide table of 101 shared port objects, one per COM number 0..100. Holders keep a
// share, so an object stays valid while anyone uses it; releasing an entry closes its object
// (as freeing it would) and empties the slot.
class TSerialPortTable {
public:
    static constexpr int kSize = 101;
    // The entry of a number: empty when none was made or the number is outside 0..100.
    std::shared_ptr<TCate> Entry(int number) const;
    // The entry, made on demand (created tells whether it was just made); empty outside 0..100.
    std::shared_ptr<TCate> Obtain(int number, bool* created = nullptr);
    // Closes the entry's object and empties the slot.
    void Release(int number);
    // Closes every object and empties every slot (the main window at start-up and shut-down).
    void FreeAll();

private:
    mutable std::mutex mutex_;
    std::array<std::shared_ptr<TCate>, kSize> entries_;
};

TSerialPortTable& SerialPortTable();

}  // namespace nemrix
