/*
 * Sends Modbus requests on COM ports and puts the checked answers on output pins, driven step by
 * step through MachEsJetzt. A falling clock level only notes that a request is wanted; a later
 * step sends it once g_inFlight is free and no abandoned request still occupies the bus. While
 * Waiting is set, steps gather bytes into answer_ until the expected length or the time-out is
 * reached, and ReadResponse then checks them and sets the pins. Framing and checking functions are
 * shared with the Modbus TCP components. SimStart and SimStop keep the shared state consistent
 * when a component restarts inside a run.
 */
#include "hardware/protocols/IO_ModbusRTU.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// Indices follow the order of the AddPin calls in the port constructors below; changing that order
// means changing these too.
enum : int { kErrPin = 0, kCnPin = 1, kBsyPin = 2 };
enum : int { kUidPin = 0, kClkPin = 1 };
constexpr int kMaxChannels = 64;

// Set when a request that expects an answer goes out, and cleared when that answer is read or the
// component stops or is destroyed. While it is set, no RTU component sends.
TModbusRTU* g_inFlight = nullptr;

// The request of a component stopped and started again inside the run while it awaited the
// answer: that answer still comes on its port, so no other request goes out until it is in (and
// dropped) or the component's response time-out has passed.
struct TLeftRequest {
    // Keeps the port object alive after the component has let go of it, so that the late answer
    // can still be drained.
    std::shared_ptr<TCate> comm;
    int32_t function = 0;
    uint32_t sendTime = 0;
    uint32_t timeOutMs = 0;
    std::vector<uint8_t> answer;
};
std::optional<TLeftRequest> g_left;

// Polled just before a send: drains what the left request's port has received and returns true
// while its answer is outstanding. A read error is ignored, because the time-out ends the hold
// anyway.
bool LeftRequestHoldsTheBus() {
    if (!g_left) return false;
    TLeftRequest& left = *g_left;
    try {
        const int32_t queued = left.comm->InQueCount();
        if (queued > 0) {
            std::vector<uint8_t> bytes(static_cast<std::size_t>(queued));
            const int32_t got = left.comm->Read(bytes.data(), queued);
            // Beyond this size bytes are still taken from the queue but no longer kept.
            if (got > 0 && left.answer.size() < 512) {
                left.answer.insert(left.answer.end(), bytes.begin(), bytes.begin() + got);
            }
        }
    } catch (const ECommError&) {
    }
    const std::size_t expected = ModbusRtuAnswerLength(left.answer.data(), left.answer.size(), left.function);
    // An expected length of 0 means that it is not known yet, so it must not count as reached.
    if ((expected != 0 && left.answer.size() >= expected) ||
        platform::GetClock().TickCount() - left.sendTime > left.timeOutMs) {
        g_left.reset();
        return false;
    }
    return true;
}

// The UID pin as a unit id: clamped to 0..255 first (NaN counts as 0), then the nearest integer.
int32_t UnitOf(long double value) {
    // std::clamp would hand a NaN through, and converting that to an integer is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(value, 0.0L, 255.0L)));
}

}  // namespace

TRTUOutPort::TRTUOutPort() {
    Name = "Control";
    AddPin("Unit-ID", "UID", 0.0L, 255.0L, false);
    AddPin("Send Clock", "|CLK", 0.0L, 5.0L, false);
    SetIsInput(false);
}

TRTUInPort::TRTUInPort() {
    Name = "Status";
    AddPin("Error", "ERR", 0.0L, 5.0L, false);
    AddPin("Connected", "CN", 0.0L, 5.0L, false);
    AddPin("Busy", "BSY", 0.0L, 5.0L, false);
    SetIsInput(true);
}

const TModbusRTU* TModbusRTU::InFlight() { return g_inFlight; }

TModbusRTU::TModbusRTU() {
    Name = "Modbus/RTU";
    HelpContext = kHelpContext;
    // The order matters: ControlPort, StatusPort and DataPort cast SubPorts 0, 1 and 2 to these
    // types without a check.
    SubPorts.push_back(std::make_unique<TRTUOutPort>());
    SubPorts.push_back(std::make_unique<TRTUInPort>());
    SubPorts.push_back(std::make_unique<TModbusRTUDataPort>());
    BuildPinTable();
    UpdatePorts();
}

TModbusRTU::~TModbusRTU() {
    // Otherwise the pointer would dangle and keep the other components from sending.
    if (g_inFlight == this) g_inFlight = nullptr;
}

void TModbusRTU::SetFunctionClass(int function) {
    FunctionCode = function;
    SetModbusFunction(*this, DataPort(), function);
}

std::string TModbusRTU::Praefix() const { return "MBRTU-"; }
std::string TModbusRTU::BiboName() const { return ModbusBiboName(FunctionCode); }
std::string TModbusRTU::Beschriftung() const { return ModbusCaption(FunctionCode); }

// Clamped before the conversion, since -1 would turn into a wait of about 49 days. A record may
// also hold more than kMaxTimeOut, which readFromStream accepts; 60000 then waits 20000 ms.
uint32_t TModbusRTU::TimeOutMs() const { return static_cast<uint32_t>(std::clamp(ResponseTimeOut, 0, kMaxTimeOut)); }

// ---- page

void TModbusRTU::getKonfigData() {
    TSerialInterface::getKonfigData();
    ShowPortsInPinEditor();
    // The port's pins are the real channel count; Channels is only the copy that the page edits
    // and ApplyConfig hands back.
    Channels = DataPort().PinCount();
    TPropScrollbox& page = ConfigPage();
    page.AddCaptionRow(Translate("Parameter"));
    AddLineSettingRows(page);
    page.AddCaptionRow(Translate("Funktion") + " " + ModbusFunctionText(FunctionCode));
    page.AddSpinRow("Start address", StartAddress, 1, 65536, 60);
    if (ModbusHasChannels(FunctionCode)) page.AddSpinRow(Translate("Kan\xE4le"), Channels, 1, kMaxChannels, 60);
    page.AddCaptionRow(Translate("Optionen"));
    page.AddSpinRow("Response timeout [ms]", ResponseTimeOut, 0, kMaxTimeOut, 60);
}

void TModbusRTU::ApplyConfig() {
    TSerialInterface::ApplyConfig();
    StartAddress = std::clamp(StartAddress, 1, 65536);
    ResponseTimeOut = std::clamp(ResponseTimeOut, 0, kMaxTimeOut);
    DataPort().SetFunction(FunctionCode, Channels);
    // Must follow SetFunction, which counts the pins just added as unanswered.
    if (Running || EditedWhileRunning) DataPort().MarkUnanswered(StatusPort(), kErrPin, kErrNoAnswer);
    BuildPinTable();
    UpdatePorts();
}

// ---- record

void TModbusRTU::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // The unit id follows the UID pin in every step of a run: no setting (a record of the
    // settings leaves it out).
    writer.WriteInteger(RecordingSettingsOnly() ? 0 : UnitId);
    writer.WriteInteger(StartAddress);
    writer.WriteInteger(ResponseTimeOut);
    writer.WriteInteger(int32_t{comNumber_});
    WriteLineSettings(writer, *Comm());
}

void TModbusRTU::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    const int32_t unit = reader.ReadInteger();
    // The values are read in the order writeToStream wrote them, and the members are set only
    // after the range check has passed.
    const int32_t start = reader.ReadInteger();
    const int32_t timeOut = reader.ReadInteger();
    const int32_t com = reader.ReadInteger();
    const TLineSettings line = ReadLineSettings(reader);
    if (unit < 0 || unit > 255 || start < 1 || start > 65536 || timeOut < 0 || com < 0 || com > kMaxComNumber ||
        DataPort().PinCount() < 1 || DataPort().PinCount() > kMaxChannels) {
        throw InvalidPropertyValue();
    }
    UnitId = unit;
    StartAddress = start;
    ResponseTimeOut = timeOut;
    Channels = DataPort().PinCount();
    // The port is chosen first, because the line settings are applied to what Comm() returns.
    SetComPort(com);
    ApplyLineSettings(*Comm(), line);
    UpdatePorts();
}

// ---- run

void TModbusRTU::SimStart() {
    TSerialInterface::SimStart();
    // A run starts with no transaction; one started again inside the run leaves the others'.
    if (!RunRestarting()) {
        g_inFlight = nullptr;
        g_left.reset();
    }
    Waiting = false;
    SendPending = false;
    answer_.clear();
    if (RunRestarting()) DataPort().MarkUnanswered(StatusPort(), kErrPin, kErrNoAnswer);
}

void TModbusRTU::SimStop() {
    if (g_inFlight == this) {
        // Saved before g_inFlight and requestComm_ are cleared. It keeps the original SendTime, so
        // the restart does not prolong the hold on the bus.
        if (RunRestarting() && Waiting && requestComm_) {
            g_left = TLeftRequest{requestComm_, FunctionCode, SendTime, TimeOutMs(), {}};
        }
        g_inFlight = nullptr;
    }
    if (!RunRestarting()) g_left.reset();
    Waiting = false;
    TSerialInterface::SimStop();
    requestComm_.reset();
}

void TModbusRTU::SetStatus(int pin, long double value) {
    TRTUInPort& status = StatusPort();
    if (status.IsPinIndex(pin)) status.Pins[static_cast<std::size_t>(pin)]->SetValue(value);
}

// Loops until the queue is empty, since more bytes can arrive during a read. It goes on reading
// when the buffer is full, which is how the surplus gets discarded.
void TModbusRTU::Gather() {
    std::shared_ptr<TCate> comm = Comm();
    try {
        for (;;) {
            const int32_t queued = comm->InQueCount();
            if (queued <= 0) return;
            std::vector<uint8_t> bytes(static_cast<std::size_t>(queued));
            const int32_t got = comm->Read(bytes.data(), queued);
            if (got <= 0) return;
            // With 260 bytes held, 8 of the 268 are left, so a read of 30 bytes keeps the first 8.
            const std::size_t room = kReceiveBuffer - std::min(answer_.size(), kReceiveBuffer);
            answer_.insert(answer_.end(), bytes.begin(), bytes.begin() + std::min<std::size_t>(got, room));
        }
    } catch (const ECommError&) {
        // A read error leaves what came so far.
    }
}

void TModbusRTU::DropQueued() {
    Gather();
    answer_.clear();
}

void TModbusRTU::SendRequest() {
    DropQueued();  // what came before the request is no answer to it
    SendTime = platform::GetClock().TickCount();
    const std::vector<uint8_t> frame = ModbusRtuFrame(static_cast<uint8_t>(UnitId),
                                                      ModbusRequestPdu(FunctionCode, StartAddress, DataPort().Values()));
    // Remembered so that SimStop can pass on the very port the request used, even if Comm() has
    // changed since.
    requestComm_ = Comm();
    try {
        requestComm_->Write(frame.data(), static_cast<int32_t>(frame.size()));
    } catch (const ECommError&) {
        // Nothing went out: the wait ends after the time-out with nothing received.
    }
    // A broadcast gets no answer, so it never takes g_inFlight and reports success at once.
    if (UnitId != 0) {
        SetStatus(kBsyPin, TPin::kHigh);
        Waiting = true;
        g_inFlight = this;
    } else {
        SetStatus(kErrPin, 0.0L);
    }
}

void TModbusRTU::ReadResponse() {
    // The lower bound of 1 prevents a division by zero. At 9600 baud the pause is about 21 ms.
    const uint32_t baud = std::max<uint32_t>(Comm()->BaudRateValue(), 1);
    Delay(200000.0 / baud);
    Gather();
    // Released only after the pause and the last Gather, so the bus stays taken while trailing
    // bytes may still arrive.
    g_inFlight = nullptr;
    // CN tells whether anything was received at all; a damaged answer gives CN high together with
    // ERR 512.
    SetStatus(kCnPin, answer_.empty() ? TPin::kLow : TPin::kHigh);
    const TModbusAnswer answer = CheckModbusRtuAnswer(answer_.data(), answer_.size(), static_cast<uint8_t>(UnitId),
                                                      FunctionCode, DataPort().PinCount());
    answer_.clear();
    switch (answer.Status) {
        case TModbusAnswer::Exception:
            // Exception code 2 shows as 258, which keeps exceptions apart from 0 and from 512.
            SetStatus(kErrPin, 256.0L + answer.ExceptionCode);
            break;
        case TModbusAnswer::Ok:
            SetStatus(kErrPin, 0.0L);
            if (ModbusIsRead(FunctionCode)) DataPort().SetValues(answer.Values);
            break;
        default:
            SetStatus(kErrPin, kErrNoAnswer);
            break;
    }
}

// One step of the transaction: poll a running wait, then send or evaluate, then sample the clock.
// A step that sends returns before the sampling, so LastClock keeps its level and the next step
// compares against it.
void TModbusRTU::MachEsJetzt() {
    if (!Running || Busy) return;
    TRTUOutPort& control = ControlPort();
    if (control.IsPinIndex(kUidPin)) UnitId = UnitOf(control.Pins[kUidPin]->GetValue());
    if (Waiting) {
        Gather();
        const std::size_t expected = ModbusRtuAnswerLength(answer_.data(), answer_.size(), FunctionCode);
        if (expected != 0 && answer_.size() >= expected) {
            Waiting = false;
        } else if (platform::GetClock().TickCount() - SendTime > TimeOutMs()) {
            // g_inFlight stays set, so ReadResponse still runs below in this step and reports
            // whatever came, or ERR 512.
            Waiting = false;
            SetStatus(kCnPin, TPin::kLow);
        }
    }
    if (!Waiting) {
        // LeftRequestHoldsTheBus comes last because it consumes bytes from the port; it is asked
        // only when a request could otherwise go out.
        if (SendPending && g_inFlight == nullptr && !LeftRequestHoldsTheBus()) {
            SendRequest();
            SendPending = false;
            return;
        }
        if (g_inFlight == this) ReadResponse();
        if (!Waiting) SetStatus(kBsyPin, TPin::kLow);
    }
    const bool level = control.IsPinIndex(kClkPin) && control.Pins[kClkPin]->IsHigh();
    // Only a flag is set, so several falling edges during one wait lead to a single further
    // request.
    if (control.LastClock && !level) SendPending = true;
    control.LastClock = level;
}

void RegisterModbusRtuInterfaces() {
    RegisterClass<TModbusRTU_ReadCoils>();
    RegisterClass<TModbusRTU_ReadDiscreteInputs>();
    RegisterClass<TModbusRTU_ReadRegs>();
    RegisterClass<TModbusRTU_ReadInputRegs>();
    RegisterClass<TModbusRTU_WriteSingleCoil>();
    RegisterClass<TModbusRTU_WriteSingleReg>();
    RegisterClass<TModbusRTU_WriteCoils>();
    RegisterClass<TModbusRTU_WriteRegs>();
}

}  // namespace nemrix
