/*
 * Builds Modbus request PDUs, wraps them for TCP or RTU and checks the answers, and implements the
 * TCP master component on top of that. The protocol functions keep no state; the data port holds
 * one pin per channel and supplies request values or takes answer values. In the component, a
 * falling clock edge sets SendPending, a later step sends the request, and the following steps
 * collect bytes until the answer is whole, wrong or overdue. All TCP components share g_counter
 * and g_inFlight, so one transaction runs at a time and the counter still holds its id when the
 * answer is matched.
 */
#include "hardware/protocols/IO_ModbusTCP.h"

#include <algorithm>
#include <cmath>

#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/protocols/HostNames.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== protocol

namespace {

struct TFunctionEntry {
    int code;
    const char* text;
};

// Each text starts with two digits and a space; ModbusCaption and ModbusBiboName cut it at these
// fixed positions.
constexpr TFunctionEntry kFunctions[] = {
    {1, "01 Read Coils"},
    {2, "02 Read Discrete Inputs"},
    {3, "03 Read Holding Registers"},
    {4, "04 Read Input Registers"},
    {5, "05 Write Single Coil"},
    {6, "06 Write Single Register"},
    {15, "15 Write Multiple Coils"},
    {16, "16 Write Multiple Registers"},
};

// At this limit the data of a register request or answer is 128 bytes, which still fits the
// one-byte count field.
constexpr int kMaxChannels = 64;

// Functions whose channels are single bits; the others carry 16-bit registers.
bool IsBitFunction(int function) { return function == 1 || function == 2 || function == 5 || function == 15; }

// Appends the high byte first, as Modbus orders its words: 0x1234 becomes 12 34.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

bool High(long double value) { return value > TPin::kThreshold; }

// Bytes of the answer's data for a read of n channels.
std::size_t ReadByteCount(int function, int channels) {
    // Clamped exactly as in CheckModbusPdu, so the byte count and the number of values decoded
    // there agree.
    const std::size_t n = static_cast<std::size_t>(std::clamp(channels, 1, kMaxChannels));
    // Bits are rounded up to whole bytes: 10 coils take 17 / 8 = 2 bytes, 10 registers take 20.
    return IsBitFunction(function) ? (n + 7) / 8 : 2 * n;
}

// The PDU length of a normal answer.
std::size_t AnswerPduLength(int function, int channels) {
    // The 2 stands for the function code and the byte count, so a read of 10 registers answers
    // with 22 bytes.
    if (ModbusIsRead(function)) return 2 + ReadByteCount(function, channels);
    return 5;  // function, address, value or quantity
}

}  // namespace

std::string ModbusFunctionText(int function) {
    for (const TFunctionEntry& entry : kFunctions) {
        if (entry.code == function) return entry.text;
    }
    return "Unsupported function " + std::to_string(function);
}

std::string ModbusCaption(int function) {
    const std::string text = ModbusFunctionText(function);
    // Cuts off the number: "03 Read Holding Registers" becomes "Read Holding Registers".
    return text.size() > 3 ? text.substr(3, 50) : std::string();
}

std::string ModbusBiboName(int function) {
    return Translate("Funktion") + " " + ModbusFunctionText(function).substr(0, 2) + "\r" + ModbusCaption(function);
}

bool ModbusIsRead(int function) { return function >= 1 && function <= 4; }
bool ModbusHasChannels(int function) { return function != 5 && function != 6; }

// Limits before rounding, so the cast cannot overflow: NaN and negative values give 0, and 70000
// gives 65535.
uint16_t ModbusRegisterValue(long double value) {
    if (std::isnan(value) || value <= 0.0L) return 0;
    if (value >= 65535.0L) return 65535;
    return static_cast<uint16_t>(std::nearbyint(value));
}

// Makes the request without unit id, frame header or checksum, which ModbusTcpFrame and
// ModbusRtuFrame add. The number of values is the quantity requested, for reads as well, where the
// values themselves are not used.
std::vector<uint8_t> ModbusRequestPdu(int function, int32_t startAddress, const std::vector<long double>& values) {
    std::vector<uint8_t> pdu;
    pdu.push_back(static_cast<uint8_t>(function));
    // The setting counts from 1 and the wire from 0: address 1 is sent as 0, and 65536 as 0xFFFF.
    PutWord(pdu, static_cast<uint32_t>(startAddress - 1) & 0xFFFF);
    const std::size_t n = values.size();
    // Stands in a 0 for a missing value, so the single writes work with an empty list too.
    auto value = [&](std::size_t i) { return i < n ? values[i] : 0.0L; };
    switch (function) {
        case 1:
        case 2:
        case 3:
        case 4:
            PutWord(pdu, static_cast<uint32_t>(n));
            break;
        case 5:
            // Modbus allows just these two words for a single coil.
            PutWord(pdu, High(value(0)) ? 0xFF00 : 0x0000);
            break;
        case 6:
            PutWord(pdu, ModbusRegisterValue(value(0)));
            break;
        case 15: {
            PutWord(pdu, static_cast<uint32_t>(n));
            const std::size_t count = (n + 7) / 8;
            pdu.push_back(static_cast<uint8_t>(count));
            std::vector<uint8_t> coils(count, 0);
            for (std::size_t i = 0; i < n; ++i) {
                // Coils are packed from the lowest bit up: index 9 lands in byte 1, bit 1.
                if (High(values[i])) coils[i / 8] = static_cast<uint8_t>(coils[i / 8] | (1u << (i % 8)));
            }
            pdu.insert(pdu.end(), coils.begin(), coils.end());
            break;
        }
        case 16:
            PutWord(pdu, static_cast<uint32_t>(n));
            // The count is one byte and holds up to 127 registers; the data port's limit of 64
            // channels keeps it at 128 or less.
            pdu.push_back(static_cast<uint8_t>(2 * n));
            for (std::size_t i = 0; i < n; ++i) PutWord(pdu, ModbusRegisterValue(values[i]));
            break;
        default:
            break;
    }
    return pdu;
}

std::vector<uint8_t> ModbusTcpFrame(uint16_t transaction, uint8_t unit, const std::vector<uint8_t>& pdu) {
    std::vector<uint8_t> frame;
    // The transaction id goes out low byte first, unlike the other words. The server echoes it
    // unchanged, and TakeModbusTcpAnswer reads it in the same order; the two must change together.
    frame.push_back(static_cast<uint8_t>(transaction & 0xFF));
    frame.push_back(static_cast<uint8_t>(transaction >> 8));
    PutWord(frame, 0);
    // The length field counts the unit id as well, hence the 1: a read request with a PDU of 5
    // bytes gives 6.
    PutWord(frame, static_cast<uint32_t>(pdu.size() + 1));
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

// Starts from 0xFFFF, the initial value Modbus RTU prescribes. Senders and checkers both use this
// function, over the unit id and the PDU.
uint16_t ModbusCrc(const uint8_t* bytes, std::size_t count) {
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) Crc16Update(bytes[i], crc);
    return crc;
}

std::vector<uint8_t> ModbusRtuFrame(uint8_t unit, const std::vector<uint8_t>& pdu) {
    std::vector<uint8_t> frame(pdu.size() + 1);
    frame[0] = unit;
    std::copy(pdu.begin(), pdu.end(), frame.begin() + 1);
    const uint16_t crc = ModbusCrc(frame.data(), frame.size());
    // The checksum is the one RTU word sent low byte first.
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Checks one answer PDU, starting at the function code, and decodes the values of a read. While
// bytes are lacking it returns the answer as constructed, which lets the TCP side wait for more.
// Bytes after the PDU are not looked at.
TModbusAnswer CheckModbusPdu(const uint8_t* pdu, std::size_t size, int function, int channels) {
    TModbusAnswer answer;
    if (size < 1) return answer;
    // An exception repeats the function code with the top bit set, so function 3 answers 0x83 and
    // the exception code follows.
    if (pdu[0] == (function | 0x80)) {
        if (size < 2) return answer;
        answer.Status = TModbusAnswer::Exception;
        answer.ExceptionCode = pdu[1];
        answer.Length = 2;
        return answer;
    }
    if (pdu[0] != function) {
        answer.Status = TModbusAnswer::Wrong;
        return answer;
    }
    const std::size_t length = AnswerPduLength(function, channels);
    // Compared as soon as the count byte is there, so an answer of the wrong size is refused
    // without waiting for its data.
    if (ModbusIsRead(function) && size >= 2 && pdu[1] != ReadByteCount(function, channels)) {
        answer.Status = TModbusAnswer::Wrong;
        return answer;
    }
    if (size < length) return answer;
    answer.Status = TModbusAnswer::Ok;
    // CheckModbusRtuAnswer finds the checksum by this length.
    answer.Length = length;
    if (ModbusIsRead(function)) {
        const std::size_t n = static_cast<std::size_t>(std::clamp(channels, 1, kMaxChannels));
        const uint8_t* data = pdu + 2;
        for (std::size_t i = 0; i < n; ++i) {
            if (IsBitFunction(function)) {
                // The lowest bit is the first channel: index 8 is bit 0 of the second data byte.
                answer.Values.push_back((data[i / 8] >> (i % 8)) & 1 ? TPin::kHigh : TPin::kLow);
            } else {
                // The high byte comes first: 01 2C gives 300.
                answer.Values.push_back(static_cast<long double>((data[2 * i] << 8) | data[2 * i + 1]));
            }
        }
    }
    return answer;
}

// Takes the answer to the given transaction out of the received bytes, skipping whole frames of
// other transactions on the way. The buffer is kept while the answer is incomplete, so the caller
// appends new bytes and calls again.
TModbusAnswer TakeModbusTcpAnswer(QByteArray& buffer, uint16_t transaction, int function, int channels) {
    constexpr qsizetype kHeader = 6;  // transaction, protocol, length
    for (;;) {
        TModbusAnswer answer;
        if (buffer.size() < kHeader) return answer;
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.constData());
        const uint16_t id = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        const int protocol = (bytes[2] << 8) | bytes[3];
        const qsizetype length = (bytes[4] << 8) | bytes[5];
        if (id != transaction) {
            // Another transaction's frame: dropped when it is whole (or cannot be a frame).
            if (length < 2 || length > 254) {
                // Without a usable length the start of the next frame is unknown, so everything
                // received goes.
                buffer.clear();
                return answer;
            }
            if (buffer.size() < kHeader + length) return answer;
            // With a length of 5, 11 bytes are removed. The loop then looks at what follows, so a
            // late answer to an earlier request does not hide the one awaited.
            buffer.remove(0, kHeader + length);
            continue;
        }
        bool wrong = protocol != 0;
        if (!wrong) {
            // The unit id (byte 6) is not compared.
            const std::size_t available = static_cast<std::size_t>(std::max<qsizetype>(buffer.size() - kHeader - 1, 0));
            answer = CheckModbusPdu(bytes + kHeader + 1, available, function, channels);
            if (answer.Status == TModbusAnswer::Wrong) {
                wrong = true;
            } else if (available >= 1) {
                // The function byte tells how long the answer must be: the length field has to agree.
                const std::size_t expected =
                    (bytes[kHeader + 1] & 0x80) != 0 ? 2 : AnswerPduLength(function, channels);
                // The length field also counts the unit id, so an exception must say 3 and a write
                // answer 6. This is tested even while the PDU is incomplete, so a contradiction
                // ends the wait early.
                wrong = static_cast<std::size_t>(length) != expected + 1;
            }
        }
        if (wrong) {
            // Starts afresh so that no values or exception code from the refused frame reach the
            // caller.
            answer = TModbusAnswer{};
            answer.Status = TModbusAnswer::Wrong;
        }
        // Once there is a verdict, everything else in the buffer is dropped along with the frame.
        if (answer.Status != TModbusAnswer::Incomplete) buffer.clear();
        return answer;
    }
}

// Tells from the first bytes how long the whole RTU answer will be; 0 means that more bytes are
// needed to say. The checksum is not looked at here, so the result only decides when to stop
// waiting.
std::size_t ModbusRtuAnswerLength(const uint8_t* bytes, std::size_t size, int function) {
    if (size < 2) return 0;
    if ((bytes[1] & 0x80) != 0) return 5;
    // Returning the size held makes the caller's length test succeed at once, and the later check
    // then refuses the answer.
    if ((bytes[1] & 0x7F) != function) return size;  // foreign: complete as it is
    if (!ModbusIsRead(function)) return 8;
    if (size < 3) return 0;
    // Unit id, function code, byte count and two checksum bytes surround the data: 10 registers
    // make 25 bytes.
    return 5 + static_cast<std::size_t>(bytes[2]);
}

// Used once per answer, after the wait has ended, so an incomplete answer counts as wrong here.
// The PDU is parsed before the checksum is tested, because its length gives the checksum's
// position; the parsed result is returned only if the checksum agrees.
TModbusAnswer CheckModbusRtuAnswer(const uint8_t* bytes, std::size_t size, uint8_t unit, int function, int channels) {
    TModbusAnswer answer;
    answer.Status = TModbusAnswer::Wrong;
    // The shortest answer, an exception, has 5 bytes; this also keeps size - 3 below from wrapping
    // around.
    if (size < 5 || bytes[0] != unit) return answer;
    TModbusAnswer pdu = CheckModbusPdu(bytes + 1, size - 3, function, channels);
    if (pdu.Status == TModbusAnswer::Wrong || pdu.Status == TModbusAnswer::Incomplete) return answer;
    // For 10 registers the PDU is 22 bytes, so the checksum covers bytes 0 to 22 and stands in
    // bytes 23 and 24.
    const std::size_t end = 1 + pdu.Length;
    if (size < end + 2) return answer;
    const uint16_t crc = ModbusCrc(bytes, end);
    if (bytes[end] != (crc & 0xFF) || bytes[end + 1] != (crc >> 8)) return answer;
    return pdu;
}

// ===================================================================================== data port

TModbusTCPDataPort::TModbusTCPDataPort() {
    Name = "Transfer Data";
    SetFunction(5, 1);
}

namespace {

// The data pins' comment, label and range maximum by function.
struct TDataPinKind {
    std::string description;
    std::string label;
    // Applies where DataPinKind names no maximum.
    long double maximum = 65535.0L;
};

TDataPinKind DataPinKind(int function) {
    switch (function) {
        case 1:
            return {"Coil status", "CL", 5.0L};
        case 2:
            return {"Input status", "IN", 5.0L};
        case 5:
            return {"Coil status", "CL", 5.0L};
        case 15:
            return {"Coil status", "CL"};
        default:
            return {"Register status", "REG"};
    }
}

}  // namespace

void TModbusTCPDataPort::SetFunction(int function, int channels) {
    // The pins of another function are no pins of this one; of the same function the pins that
    // remain keep what the pin dialog gave them (and their values).
    if (function != Function) {
        ClearPinList();
        Function = function;
        Unanswered = 0;
    }
    // The single writes have exactly one pin, whatever channel count is passed.
    const int n = ModbusHasChannels(function) ? std::clamp(channels, 1, kMaxChannels) : 1;
    const int had = PinCount();
    const int kept = std::min(had, n);
    // Pins that go away are taken off the count first: with 3 unanswered among 8 pins, a cut to 6
    // leaves 1.
    Unanswered = std::max(0, Unanswered - (had - kept));
    const TDataPinKind kind = DataPinKind(function);
    ResizePins(n, [&](int index) {
        if (ModbusHasChannels(function)) {
            const std::string k = std::to_string(index + 1);
            AddPin(kind.description + " " + k, kind.label + k, 0.0L, kind.maximum, false);
        } else {
            AddPin(kind.description, kind.label, 0.0L, kind.maximum, false);
        }
    });
    // Pins just added have had no answer yet: going from 4 to 6 adds 2.
    Unanswered += PinCount() - kept;
    // A read's pins carry values out of the component, a write's pins bring them in.
    SetIsInput(ModbusIsRead(function));
}

// Meant for construction: it sets one channel, counts nothing as unanswered and appends the
// caption to the driver's name. A second call would append another caption.
void SetModbusFunction(TIOInterface& driver, TModbusTCPDataPort& data, int function) {
    data.SetFunction(function, 1);
    data.Unanswered = 0;
    driver.BuildPinTable();
    driver.Name = driver.Name + "-" + ModbusCaption(function);
}

std::vector<long double> TModbusTCPDataPort::Values() const {
    std::vector<long double> values;
    for (const auto& pin : Pins) values.push_back(pin->GetValue());
    return values;
}

void TModbusTCPDataPort::SetValues(const std::vector<long double>& values) {
    for (std::size_t i = 0; i < values.size() && i < Pins.size(); ++i) Pins[i]->SetValue(values[i]);
    // Cleared only when every pin got a value; a shorter list leaves the mark in place.
    if (values.size() >= Pins.size()) Unanswered = 0;
}

// Shows the no-data code on the error pin while a read has pins that no answer has filled yet.
// Write functions are left alone, since their pins expect nothing from the device.
void TModbusTCPDataPort::MarkUnanswered(TIOPort& status, int errPin, long double noData) const {
    if (!ModbusIsRead(Function) || Unanswered <= 0) return;
    if (status.IsPinIndex(errPin)) status.Pins[static_cast<std::size_t>(errPin)]->SetValue(noData);
}

// ===================================================================================== component

namespace {

enum : int { kErrPin = 0, kCnPin = 1, kBsyPin = 2 };

uint16_t g_counter = 0;
// Guards the match by g_counter: a second request sent meanwhile would change the id the first
// answer is compared with.
TModbusTCP* g_inFlight = nullptr;

}  // namespace

uint16_t TModbusTCP::TransactionCounter() { return g_counter; }
void TModbusTCP::SetTransactionCounter(uint16_t counter) { g_counter = counter; }
const TModbusTCP* TModbusTCP::InFlight() { return g_inFlight; }

TModbusTCP::TModbusTCP() {
    Name = "Modbus/TCP";
    HelpContext = kHelpContext;
    Port = kDefaultPort;
    // The control and status ports are those of the base class, relabelled here; only the data
    // port is added.
    TIOPort& control = TransmitPort();
    control.ClearPinList();
    control.Name = "Control";
    control.AddPin("Send Clock", "|CLK", 0.0L, 5.0L, false);
    control.SetIsInput(false);
    TIOPort& status = ReceivePort();
    status.Name = "Status";
    status.Pins[kErrPin]->Description = "Error";
    status.Pins[kErrPin]->Label = "ERR";
    SubPorts.push_back(std::make_unique<TModbusTCPDataPort>());
    FramingMode = kPureFrameRaw;
    BuildPinTable();
    UpdatePorts();
}

TModbusTCP::~TModbusTCP() {
    // Otherwise the pointer would dangle and block the other TCP components.
    if (g_inFlight == this) g_inFlight = nullptr;
}

void TModbusTCP::SetFunctionClass(int function) {
    FunctionCode = function;
    SetModbusFunction(*this, DataPort(), function);
}

std::string TModbusTCP::Praefix() const { return "MBTCP-"; }
std::string TModbusTCP::BiboName() const { return ModbusBiboName(FunctionCode); }
std::string TModbusTCP::Beschriftung() const { return ModbusCaption(FunctionCode); }

// A time-out of 0 or less means the longest wait here, not none. The result limits WaitCounter,
// which counts polls.
int TModbusTCP::ResponseTimeOut() const { return TimeOut > 0 ? std::min(TimeOut, kMaxTimeOut) : kMaxTimeOut; }

// ---- page

void TModbusTCP::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    // The page edits the port as text, which TakePortText turns back on applying. ShownHost keeps
    // the host as shown, for comparison with the edited one.
    PortText = std::to_string(Port);
    ShownHost = Host;
    Channels = DataPort().PinCount();
    ForgetRows();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow("TCP");
    page.AddEditRow("Host [IP]", Host, 0, 120);
    page.AddEditRow("Port [TCP]", PortText, 6, 60);
    page.AddCaptionRow(Translate("Funktion") + " " + ModbusFunctionText(FunctionCode));
    page.AddSpinRow("Start address", StartAddress, 1, 65536, 60);
    if (ModbusHasChannels(FunctionCode)) page.AddSpinRow(Translate("Kan\xE4le"), Channels, 1, kMaxChannels, 60);
    page.AddCaptionRow(Translate("Optionen"));
    page.AddSpinRow("Unit ID", UnitId, 0, 255, 60);
    page.AddSpinRow("Response timeout [ms]", TimeOut, 0, kMaxTimeOut, 60);
}

void TModbusTCP::ApplyConfig() {
    TIOInterface::ApplyConfig();
    std::string portError;
    try {
        // A bad port text or host must not stop the other settings from being applied, so both
        // errors are held back and raised at the very end, the port's first.
        TakePortText();
    } catch (const EConvertError& error) {
        portError = error.what();
    }
    std::exception_ptr refusedHost;
    if (Running || EditedWhileRunning) refusedHost = RefuseUnresolvedHost(Name, Host, ShownHost);
    StartAddress = std::clamp(StartAddress, 1, 65536);
    UnitId = std::clamp(UnitId, 0, 255);
    TimeOut = std::clamp(TimeOut, 0, kMaxTimeOut);
    DataPort().SetFunction(FunctionCode, Channels);
    // Must follow SetFunction, which counts the pins added during the run.
    if (Running || EditedWhileRunning) DataPort().MarkUnanswered(ReceivePort(), kErrPin, kErrNoData);
    BuildPinTable();
    UpdatePorts();
    ForgetRows();
    if (!portError.empty()) throw EConvertError(PortText);
    if (refusedHost) std::rethrow_exception(refusedHost);
}

// ---- record

void TModbusTCP::writeToStream(QIODevice* stream, TWriter& writer) {
    TPureTCP::writeToStream(stream, writer);
    writer.WriteInteger(UnitId);
    writer.WriteInteger(StartAddress);
}

void TModbusTCP::readFromStream(QIODevice* stream, TReader& reader) {
    TPureTCP::readFromStream(stream, reader);
    const int32_t unit = reader.ReadInteger();
    const int32_t start = reader.ReadInteger();
    // Checked before the members below are set; the pin count comes from the data port the base
    // has already read.
    if (unit < 0 || unit > 255 || start < 1 || start > 65536 || DataPort().PinCount() < 1 ||
        DataPort().PinCount() > kMaxChannels) {
        throw InvalidPropertyValue();
    }
    UnitId = unit;
    StartAddress = start;
    Channels = DataPort().PinCount();
    FramingMode = kPureFrameRaw;
}

// ---- run

void TModbusTCP::SimStart() {
    FramingMode = kPureFrameRaw;
    SendPending = false;
    WaitCounter = 0;
    answer_.clear();
    // Given up before the base start, so that this component does not enter the run as the owner
    // of an old transaction.
    if (g_inFlight == this) g_inFlight = nullptr;
    TPureTCP::SimStart();
    // A run starts with no transaction; one started again inside the run leaves the others'.
    if (!RunRestarting()) g_inFlight = nullptr;
    if (RunRestarting()) DataPort().MarkUnanswered(ReceivePort(), kErrPin, kErrNoData);
}

void TModbusTCP::SimStop() {
    if (g_inFlight == this) g_inFlight = nullptr;
    TPureTCP::SimStop();
}

void TModbusTCP::SetStatus(int pin, long double value) {
    TIOPort& status = ReceivePort();
    if (status.IsPinIndex(pin)) status.Pins[static_cast<std::size_t>(pin)]->SetValue(value);
}

// Returns true on a falling level and stores the new one, so it has to run even in steps where the
// result is not needed.
bool TModbusTCP::ClockEdge() {
    const TIOPort& control = TransmitPort();
    const bool level = control.IsPinIndex(0) && control.Pins[0]->IsHigh();
    const bool falling = lastClock_ && !level;
    lastClock_ = level;
    return falling;
}

// Ends the transaction with an error and frees g_inFlight, so that other components can send. The
// late answer, if it comes, is skipped by its id or dropped before the next request.
void TModbusTCP::Fail() {
    SetStatus(kBsyPin, TPin::kLow);
    SetStatus(kErrPin, kErrFailed);
    WaitCounter = 0;
    answer_.clear();
    if (g_inFlight == this) g_inFlight = nullptr;
}

void TModbusTCP::SendRequest() {
    // Ids run from 1 to 30000 and then start again at 1.
    g_counter = g_counter >= 30000 ? 1 : static_cast<uint16_t>(g_counter + 1);
    WaitCounter = 0;
    answer_.clear();
    Client->TakeRaw();  // what came before the request is no answer to it
    const std::vector<uint8_t> frame = ModbusTcpFrame(
        g_counter, static_cast<uint8_t>(UnitId), ModbusRequestPdu(FunctionCode, StartAddress, DataPort().Values()));
    if (!Client->Connection().Write(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                               static_cast<qsizetype>(frame.size())))) {
        // Nothing is in flight after a failed write. The caller still clears SendPending, so it
        // takes another clock edge to try again.
        return;
    }
    SetStatus(kBsyPin, TPin::kHigh);
    g_inFlight = this;
}

// Polls for the answer once and returns false only if the transaction failed. True means either
// finished or still waiting; g_inFlight tells which.
bool TModbusTCP::ReadResponse() {
    answer_ += Client->TakeRaw();
    const TModbusAnswer answer =
        TakeModbusTcpAnswer(answer_, g_counter, FunctionCode, DataPort().PinCount());
    switch (answer.Status) {
        case TModbusAnswer::Incomplete:
            SetStatus(kErrPin, kErrNoData);
            Delay(1.0);
            ++WaitCounter;
            // With a limit of 2000, the 2001st incomplete poll fails. Each poll also delays by 1,
            // so the time really waited depends on how often steps come.
            if (WaitCounter <= ResponseTimeOut()) return true;
            Fail();
            return false;
        case TModbusAnswer::Wrong:
            Fail();
            return false;
        case TModbusAnswer::Exception:
            SetStatus(kErrPin, 256.0L + answer.ExceptionCode);
            break;
        case TModbusAnswer::Ok:
            SetStatus(kErrPin, 0.0L);
            if (ModbusIsRead(FunctionCode)) DataPort().SetValues(answer.Values);
            break;
    }
    // From here on the next component with a pending request can send.
    g_inFlight = nullptr;
    WaitCounter = 0;
    SetStatus(kBsyPin, TPin::kLow);
    return true;
}

// One step: send a pending request, or poll the one in flight, then sample the clock; without a
// connection, fail what was in flight and try to connect from time to time. The step that sends
// returns before the clock is sampled.
void TModbusTCP::MachEsJetzt() {
    if (!Running || Busy) return;
    const bool connected = Client != nullptr && Client->Connection().Connected();
    if (connected) {
        if (SendPending && g_inFlight == nullptr) {
            SendRequest();
            SendPending = false;
            return;
        }
        // A failed transaction ends the step.
        if (g_inFlight == this && !ReadResponse()) return;
        // Edges during a transaction are remembered as one further request, sent after it ends.
        if (ClockEdge()) SendPending = true;
    } else {
        // Called just to keep the level current: an edge without a connection is lost rather than
        // sent after reconnecting.
        ClockEdge();
        if (g_inFlight == this) {
            // The connection dropped while the transaction was in flight.
            Fail();
            SetStatus(kCnPin, TPin::kLow);
            return;
        }
        SetStatus(kErrPin, kErrNotConnected);
        const int second = platform::GetClock().Now().time().second();
        // Tried only in seconds divisible by kRetrySeconds, and not while an attempt is still
        // under way, since many steps can fall into the same second.
        if (Client != nullptr && !Client->Connection().Connecting() && second % kRetrySeconds == 0) {
            FirstConnect = true;
            ConnectClient(false, kRetryConnectTimeoutMs);
        }
    }
    // CN shows the state of the connection here, not whether the device answered, as it does for
    // RTU.
    SetStatus(kCnPin, Client != nullptr && Client->Connection().Connected() ? TPin::kHigh : TPin::kLow);
}

void RegisterModbusTcpInterfaces() {
    RegisterClass<TModbus_ReadCoils>();
    RegisterClass<TModbus_ReadDiscreteInputs>();
    RegisterClass<TModbus_ReadRegs>();
    RegisterClass<TModbus_ReadInputRegs>();
    RegisterClass<TModbus_WriteSingleCoil>();
    RegisterClass<TModbus_WriteSingleReg>();
    RegisterClass<TModbus_WriteCoils>();
    RegisterClass<TModbus_WriteRegs>();
}

}  // namespace nemrix
