/*
 * Runs one channel of a USB module by an exchange of text commands and replies. Several devices
 * may work on the same module: the Modules table shares its handle and counts its users, and the
 * Awaiting list holds the module to one open command. After SimStart, each turn of MachEsJetzt
 * either sends what NextCommand builds or, while the module owes a reply, calls ReadReply, which
 * puts the answer on the pin. Stopping and destruction both go through ReleaseModule, because
 * Awaiting holds device addresses that must not outlive the device.
 */
#include "hardware/boards/io_TCTEC_Top16.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxBinding.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

namespace {

// The commands that await their reply: the device that sent it (none once it stopped while its
// reply was on its way: the next turn on the module takes that reply and drops it), the module's
// device number and the reply's length. A module has at most one.
struct TAwaited {
    const TTop16* device = nullptr;
    int module = 0;
    DWORD replySize = 0;
};
std::vector<TAwaited>& Awaiting() {
    static std::vector<TAwaited> list;
    return list;
}

// Asks by module, not by device: an open command of one channel holds back the others, since
// ReadReply matches a reply to its sender by the list entry and not by its content.
bool ModuleAwaitsReply(int module) {
    const auto& list = Awaiting();
    return std::any_of(list.begin(), list.end(), [module](const TAwaited& entry) { return entry.module == module; });
}

// The open modules by device number, with the channel devices that use each.
struct TModule {
    FT_HANDLE handle = nullptr;
    // Counts the devices whose holdsModule_ is set; the handle is closed when the last of them
    // leaves.
    int users = 0;
};
std::map<int, TModule>& Modules() {
    static std::map<int, TModule> table;
    return table;
}

std::string Hex2(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// The value to the nearest integer (halves to even), as a byte.
uint8_t RoundedByte(long double value) {
    // NaN is caught first because the clamp would let it through, and the clamp keeps the
    // conversion to an integer in range. Only the low 8 bits remain: 2.5 gives 2, 3.5 gives 4 and
    // 257 gives 1.
    if (std::isnan(value)) return 0;
    const long double rounded = std::nearbyint(std::clamp(value, -1.0e9L, 1.0e9L));
    return static_cast<uint8_t>(static_cast<int64_t>(rounded));
}

}  // namespace

const std::vector<std::string>& Top16FunctionNames() {
    static const std::vector<std::string> names = {"Digital Input", "Digital Output", "Analog Input", "PWM Output",
                                                   "Counter Input"};
    return names;
}

// Reads count hex digits from position first. The output value is set only when all of them are
// valid, so it is untouched after a short reply or a foreign character. The digits "01A2" give
// 418.
bool Top16ReplyHex(const std::string& reply, std::size_t first, std::size_t count, uint32_t& value) {
    if (reply.size() < first + count) return false;
    uint32_t result = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const char c = reply[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return false;
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

// ===================================================================================== port

TTop16_Port::TTop16_Port() { Build(TTop16::DigitalInput, 1); }

void TTop16_Port::Build(int function, int channel) {
    struct TMade {
        std::string description;
        std::string label;
        bool output;
    };
    const std::string c = std::to_string(channel);
    std::vector<TMade> made;
    switch (function) {
        case TTop16::DigitalOutput:
            Name = "Digital OUT";
            made = {{"DOUT" + c, "DO" + c, true}};
            break;
        case TTop16::AnalogInput:
            Name = "Analog IN";
            made = {{"AIN" + c, "AI" + c, false}, {"Gain Select" + c, "GS" + c, true}};
            break;
        case TTop16::PwmOutput:
            Name = "PWM OUT";
            made = {{"PWM" + c, "PW" + c, true}};
            break;
        case TTop16::CounterInput:
            Name = "COUNTER IN";
            made = {{"COUNT" + c, "C" + c, false}, {"RESET" + c, "|RST" + c, true}};
            break;
        default:
            Name = "Digital IN";
            made = {{"DIN" + c, "DI" + c, false}};
            break;
    }
    IsInputPort = function == TTop16::DigitalInput;
    // The pins of this function and channel stay as the pin dialog left them, with their values.
    bool same = Pins.size() == made.size();
    // The labels contain the channel number, so a change from channel 1 to 2 (DI1 to DI2) rebuilds
    // the pins, while confirming the dialog without a change keeps them.
    for (std::size_t i = 0; same && i < made.size(); ++i) {
        same = Pins[i]->Label == made[i].label && Pins[i]->Direction == (made[i].output ? 1 : 0);
    }
    if (same) return;
    ClearPinList();
    for (const TMade& pin : made) AddPin(pin.description, pin.label, 0.0L, 5.0L, false).Direction = pin.output ? 1 : 0;
}

// ===================================================================================== driver

TTop16::TTop16() {
    Name = "Top16";
    DescriptionFilter = "TCTEC TOP16DIO";
    IsLegacy = false;
    SubPorts.push_back(std::make_unique<TTop16_Port>());
    RebuildPins();
}

std::string TTop16::Praefix() const { return "TOP-"; }

// The limits matter beyond the display: Channel - 1 is used as a shift count of 0..7 and Channel
// is sent as a single digit. The port's pins must be built before the pin table that is made from
// them.
void TTop16::RebuildPins() {
    Function = std::clamp<int32_t>(Function, DigitalInput, CounterInput);
    Channel = std::clamp<int32_t>(Channel, 1, 8);
    ChannelPort().Build(Function, Channel);
    BuildPinTable();
    UpdatePorts();
}

bool TTop16::AwaitsReply() const {
    const auto& list = Awaiting();
    return std::any_of(list.begin(), list.end(), [this](const TAwaited& entry) { return entry.device == this; });
}

void TTop16::SimStart() {
    // A run starts with no module open and nothing awaited; a channel device started again inside
    // the run leaves the other channels' commands to them.
    if (Modules().empty()) Awaiting().clear();
    if (!LoadDriver()) return;
    TFTDIDevice::SimStart();
    moduleNumber_ = DeviceNumber();
    // The lookup creates an entry with a null handle when the module has none. It is erased below
    // if no handle turns up, so an empty table keeps its meaning that no module is open.
    TModule& module = Modules()[moduleNumber_];
    if (Handle == nullptr) {
        // Another channel device of this module opened it already (or it is not there).
        Handle = module.handle;
    } else {
        // The module starts afresh: nothing of it is awaited.
        std::erase_if(Awaiting(), [this](const TAwaited& entry) { return entry.module == moduleNumber_; });
        module.handle = Handle;
        const TD2xxEntries& api = Ftd2xx();
        api.ResetDevice(Handle);
        api.SetFlowControl(Handle, FT_FLOW_NONE, 0, 0);
        api.SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE);
        // A read waits at most 150 ms and then returns with the bytes it has, which is why
        // ReadReply compares the count with the size it asked for.
        api.SetTimeouts(Handle, 150, 150);
        api.SetBaudRate(Handle, 115200);
        api.Purge(Handle, FT_PURGE_RX | FT_PURGE_TX);
    }
    holdsModule_ = Handle != nullptr;
    if (holdsModule_) {
        ++module.users;
    } else {
        Modules().erase(moduleNumber_);
    }
    // Complemented, the value left from the last run no longer matches, so an unchanged PWM value
    // is sent again.
    LastPwm = ~LastPwm;
    Interval = kFirstCommandMs;
    TimeElapsed(5);
}

TTop16::~TTop16() { ReleaseModule(); }

void TTop16::SimStop() {
    // Calls the stop of TIOInterface directly, not that of TFTDIDevice: the handle may be shared
    // with other channels, and ReleaseModule alone decides on closing it.
    TIOInterface::SimStop();
    ReleaseModule();
}

// Gives up this device's share of the module and settles its open command. It runs at the stop and
// again in the destructor; holdsModule_ is false by then, so the user count is not lowered twice.
void TTop16::ReleaseModule() {
    auto& list = Awaiting();
    bool othersOnModule = false;
    if (holdsModule_) {
        auto found = Modules().find(moduleNumber_);
        // The handle closed is the one in the table, whichever device opened it. A device that
        // opened the module can thus stop first without cutting off the others.
        if (found != Modules().end() && --found->second.users <= 0) {
            if (FTD2XXLibrary().Loaded()) {
                Ftd2xx().ResetDevice(found->second.handle);
                Ftd2xx().Close(found->second.handle);
            }
            Modules().erase(found);
        } else {
            othersOnModule = found != Modules().end();
        }
    }
    if (othersOnModule) {
        // Its reply still comes: the module's other channels must not take it for theirs.
        for (TAwaited& entry : list) {
            if (entry.device == this) entry.device = nullptr;
        }
    } else {
        std::erase_if(list, [this](const TAwaited& entry) { return entry.device == this; });
    }
    holdsModule_ = false;
    Handle = nullptr;
}

void TTop16::MachEsJetzt() {
    if (!Running) return;
    TTop16_Port& port = ChannelPort();
    if (Function == CounterInput && port.IsPinIndex(1)) {
        TPin& reset = port.PinAt(1);
        // Looked at in every step, ahead of the interval check, so that a pulse shorter than a
        // turn is not missed. The reset is noted when the pin goes from high to low and takes
        // effect with the next valid counter reply.
        const uint8_t state = reset.IsHigh() ? 1 : 0;
        if (state != reset.ScratchState) {
            reset.ScratchState = state;
            if (state == 0) CounterReset = true;
        }
    }
    if (!TimeElapsed(Interval)) return;
    Interval = kTurnMs;
    if (Handle == nullptr || !FTD2XXLibrary().Loaded()) return;
    // When the open command belongs to another running channel, ReadReply does nothing and this
    // device's turn passes.
    if (ModuleAwaitsReply(moduleNumber_)) {
        ReadReply();
    } else {
        SendCommand();
    }
}

// Builds the command for the current function, without the closing carriage return. An empty
// result means there is nothing to send, which happens for the two output functions while their
// pin is unchanged.
std::string TTop16::NextCommand() {
    TTop16_Port& port = ChannelPort();
    const std::string c = std::to_string(Channel);
    const uint32_t bit = 1u << (Channel - 1);
    switch (Function) {
        case DigitalInput: return "#0000";
        case DigitalOutput: {
            TPin& out = port.PinAt(0);
            const uint8_t state = out.IsHigh() ? 1 : 0;
            if (state == out.ScratchState) return {};
            out.ScratchState = state;
            // Two hex digits of data, then two of mask, which names only this channel's bit.
            // Channel 3 gives "#0404" for high and "#0004" for low.
            return "#" + (state ? Hex2(bit) : "00") + Hex2(bit);
        }
        case AnalogInput: {
            const uint8_t gain = std::min<uint8_t>(RoundedByte(port.PinAt(1).GetValue()), 6);
            // The gain is limited to 6 and counts down from the letter Z (90): gain 2 on channel 3
            // gives "#X3".
            return std::string("#") + static_cast<char>(90 - gain) + c;
        }
        case PwmOutput: {
            const uint8_t value = RoundedByte(port.PinAt(0).GetValue());
            if (value == LastPwm) return {};
            // Held one above the value sent until the reply arrives, when ReadReply takes the one
            // off again. For 100 it stands at 101; if the reply is lost it stays there, and an
            // unchanged 100 is sent once more.
            LastPwm = value + 1;
            return "#P" + c + Hex2(value);
        }
        case CounterInput: return "#I" + c;
        default: return {};
    }
}

void TTop16::SendCommand() {
    std::string command = NextCommand();
    if (command.empty()) return;
    command.push_back('\r');
    DWORD written = 0;
    Ftd2xx().Write(Handle, command.data(), static_cast<DWORD>(command.size()), &written);
    // Noted only when bytes went out; otherwise the module would be held waiting for a reply that
    // no command caused.
    if (written > 0) Awaiting().push_back({this, moduleNumber_, ReplySize()});
}

uint32_t TTop16::ReplySize() const { return Function == PwmOutput ? 4 : 6; }

void TTop16::ReadReply() {
    auto& list = Awaiting();
    const auto left = std::find_if(list.begin(), list.end(), [this](const TAwaited& entry) {
        return entry.device == nullptr && entry.module == moduleNumber_;
    });
    if (left != list.end()) {
        // The reply of a channel device that stopped meanwhile: taken off the module and dropped.
        char buffer[6] = {};
        DWORD got = 0;
        Ftd2xx().Read(Handle, buffer, std::min<DWORD>(left->replySize, sizeof buffer), &got);
        list.erase(left);
        return;
    }
    const auto own =
        std::find_if(list.begin(), list.end(), [this](const TAwaited& entry) { return entry.device == this; });
    // Nothing on the list is this device's, so the bytes on their way belong to another channel
    // and must be left for it.
    if (own == list.end()) return;
    const DWORD size = std::min<DWORD>(own->replySize, 6);
    char buffer[6] = {};
    DWORD got = 0;
    const FT_STATUS status = Ftd2xx().Read(Handle, buffer, size, &got);
    // A failed read of the digital functions is tried again at the next turn.
    if (status != FT_OK && (Function == DigitalInput || Function == DigitalOutput)) return;
    // Removed before the result is judged, so that a short reply, or a failed read of the other
    // functions, does not block the module for good.
    std::erase_if(list, [this](const TAwaited& entry) { return entry.device == this; });
    if (status != FT_OK || got != size) return;
    const std::string reply(buffer, size);
    TTop16_Port& port = ChannelPort();
    uint32_t value = 0;
    switch (Function) {
        case DigitalInput:
        case DigitalOutput:
            // The reply carries a byte of states, of which this channel takes its own bit: 0x05
            // sets channel 3 high and channel 2 low.
            if (Top16ReplyHex(reply, 1, 2, value)) port.PinAt(0).SetDigital(((value >> (Channel - 1)) & 1u) != 0);
            break;
        case AnalogInput:
            if (Top16ReplyHex(reply, 1, 4, value)) port.PinAt(0).SetValue(static_cast<long double>(value));
            break;
        case PwmOutput: LastPwm = LastPwm - 1; break;
        case CounterInput:
            if (!Top16ReplyHex(reply, 1, 4, value)) break;
            // Each reply is added to the total as a further amount: replies of 3 and 4 show 3 and
            // then 7. With a reset pending, the amount just read is dropped too and the pin shows
            // 0.
            CounterTotal += value;
            if (CounterReset) {
                CounterTotal = 0;
                CounterReset = false;
            }
            port.PinAt(0).SetValue(static_cast<long double>(CounterTotal));
            break;
        default: break;
    }
}

void TTop16::getKonfigData() {
    TFTDIDevice::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    page.AddComboRow(Translate("Funktion"), Function, Top16FunctionNames(), kRowWidth);
    page.AddSpinRow(Translate("Kanal"), Channel, 1, 8, kChannelRowWidth);
}

void TTop16::ApplyConfig() {
    TFTDIDevice::ApplyConfig();
    // The dialog rows write straight into Function and Channel, so the pins have to be brought
    // into line with them here.
    RebuildPins();
}

void TTop16::writeToStream(QIODevice* stream, TWriter& writer) {
    TFTDIDevice::writeToStream(stream, writer);
    writer.WriteInteger(Channel);
    writer.WriteInteger(Function);
}

void TTop16::readFromStream(QIODevice* stream, TReader& reader) {
    TFTDIDevice::readFromStream(stream, reader);
    // Channel comes before function, as written. Both are checked before either is stored, so a
    // bad record leaves the two fields unchanged, although the base part has been read by then.
    const int32_t channel = reader.ReadInteger();
    const int32_t function = reader.ReadInteger();
    if (channel < 1 || channel > 8 || function < DigitalInput || function > CounterInput) {
        throw InvalidPropertyValue();
    }
    Channel = channel;
    Function = function;
    RebuildPins();
}

void RegisterTop16Driver() { RegisterClass<TTop16>(); }

}  // namespace nemrix
