/*
 * Runs one function of the CH341 library per falling clock edge and puts its outcome on pins. The
 * device owns the chosen function index and a single port; the port watches the clock in
 * MachEsJetzt and hands over to Call, whose switch picks the library entry and takes the
 * parameters from the pins. Results return through SetText and SetState, and the bool from Call
 * becomes the error pin. Pin order, switch cases and name list are tied together by position alone
 * and have to stay in step.
 */
#include "hardware/modules/IO_CH341A.h"

#include <array>
#include <cstdio>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/modules/DLL_CH341.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace ch341;

namespace {

using TBuffer = std::array<uint8_t, TCH341APort::kBufferSize>;

// Tested while still signed, because a negative pin value cast to uint32_t would turn into a huge
// length. 1000 is accepted, 1001 is not.
bool IsLength(int32_t length) { return length >= 0 && length <= TCH341APort::kBufferSize; }

// A length the library answers, kept within the buffer.
std::size_t Clamped(uint32_t length) {
    // An answer of 1200 becomes 1000, so SetText cannot read past the end of the buffer.
    return length > static_cast<uint32_t>(TCH341APort::kBufferSize) ? TCH341APort::kBufferSize : length;
}

// The bytes of the text at the front of a zero-filled buffer (at most `limit`).
void Fill(TBuffer& buffer, const std::string& text, std::size_t limit = TCH341APort::kBufferSize) {
    // Zeros go in first, so a length beyond the text still sends defined bytes: the text "AB" with
    // length 4 gives 41 42 00 00.
    buffer.fill(0);
    const std::size_t count = std::min({text.size(), limit, buffer.size()});
    for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(text[i]);
}

}  // namespace

// ===================================================================================== port

TCH341APort::TCH341APort(const int32_t& function) : function_(function) {
    Name = Translate("Parameter");
    // The order of the AddPin calls fixes the indexes kWa to kError; a pin inserted here shifts
    // the constants after it. Direction 1 marks the pins this port reads.
    for (const char* name : {"wa", "wb", "wc", "wd"}) AddPin(name, name, 0.0L, 5.0L, false).Direction = 1;
    AddPin("$w1", "$w", 0.0L, 5.0L, false).Direction = 1;
    AddPin("Clock", "|CLK", 0.0L, 5.0L, false).Direction = 1;
    for (const char* name : {"ra", "rb", "rc", "rd"}) AddPin(name, name, 0.0L, 5.0L, false);
    AddPin("$r1", "$r", 0.0L, 5.0L, false);
    AddPin("Error", "ERR", 0.0L, 5.0L, false);
}

void TCH341APort::SimStart() {
    TIOPort::SimStart();
    // The last seen level starts as low, so the clock has to be seen high once before a falling
    // edge can count.
    Pins[kClock]->ScratchState = 0;
}

int32_t TCH341APort::N(int pin) const { return Pins[static_cast<std::size_t>(pin)]->GetRoundedValue(); }

void TCH341APort::SetText(const uint8_t* bytes, std::size_t count) {
    // Assigned with an explicit count, so zero bytes in the data stay part of the text.
    Pins[kTextOut]->TextValue.assign(reinterpret_cast<const char*>(bytes), count);
}

void TCH341APort::SetState(uint32_t state) {
    // Lowest byte first: 0x12345678 gives ra 120, rb 86, rc 52 and rd 18, while the text pin shows
    // 12345678.
    for (int i = 0; i < 4; ++i) Pins[static_cast<std::size_t>(kRa + i)]->SetValue((state >> (8 * i)) & 0xFF);
    char hex[9];
    std::snprintf(hex, sizeof(hex), "%08X", state);
    Pins[kTextOut]->TextValue = hex;
}

void TCH341APort::MachEsJetzt() {
    if (!Running || !CH341Library().Loaded()) return;
    TPin& clock = *Pins[kClock];
    const uint8_t level = clock.IsHigh() ? 1 : 0;
    if (level == clock.ScratchState) return;
    // Stored on both edges and before the call, so a clock that stays low does not call again.
    clock.ScratchState = level;
    if (level != 0) return;
    Pins[kError]->SetDigital(!Call(function_));
}

bool TCH341APort::Call(int32_t function) {
    const uint32_t index = BaseAddress;
    const std::string& text = Pins[kTextIn]->TextValue;
    // Starts as zeros, so a read that fails without delivering anything publishes zeros instead of
    // stray memory.
    TBuffer buffer{};
    // Write and read functions with the length in wa.
    auto block = [&](TResult (*entry)(uint32_t, uint8_t*, uint32_t*), bool write) {
        const int32_t length = N(kWa);
        if (entry == nullptr || !IsLength(length)) return false;
        if (write) Fill(buffer, text);
        // Goes in as the requested length and may come back changed. Reads publish the answered
        // count even when the call failed, with the error pin telling the difference; writes
        // ignore it.
        uint32_t count = static_cast<uint32_t>(length);
        const bool ok = Succeeded(entry(index, buffer.data(), &count));
        if (!write) SetText(buffer.data(), Clamped(count));
        return ok;
    };
    auto state = [&](TResult (*entry)(uint32_t, uint32_t*)) {
        if (entry == nullptr) return false;
        uint32_t value = 0;
        const bool ok = Succeeded(entry(index, &value));
        SetState(value);
        return ok;
    };
    // A negative value wraps here: -1 arrives as FFFFFFFF. The byte form below keeps the low eight
    // bits, so 300 arrives as 44.
    auto u = [this](int pin) { return static_cast<uint32_t>(N(pin)); };
    auto byte = [this](int pin) { return static_cast<uint8_t>(N(pin) & 0xFF); };
    switch (function) {
        case 0: return block(CH341MemWriteAddr0, true);
        case 1: return block(CH341MemWriteAddr1, true);
        case 2: return block(CH341MemReadAddr0, false);
        case 3: return block(CH341MemReadAddr1, false);
        case 4: return block(CH341EppWriteData, true);
        case 5: return block(CH341EppWriteAddr, true);
        case 6: return block(CH341EppReadData, false);
        case 7: return block(CH341EppReadAddr, false);
        case 8: return CH341EppSetAddr != nullptr && Succeeded(CH341EppSetAddr(index, u(kWa)));
        case 9: return state(CH341GetStatus);
        case 10: return state(CH341GetInput);
        case 11: return CH341SetOutput != nullptr && Succeeded(CH341SetOutput(index, u(kWa), u(kWa + 1), u(kWa + 2)));
        case 12: return CH341Set_D5_D0 != nullptr && Succeeded(CH341Set_D5_D0(index, u(kWa), u(kWa + 1)));
        case 13: {
            const int32_t writeLength = N(kWa);
            const int32_t readLength = N(kWa + 1);
            if (CH341StreamI2C == nullptr || !IsLength(writeLength) || !IsLength(readLength)) return false;
            TBuffer written;
            Fill(written, text);
            const bool ok = Succeeded(CH341StreamI2C(index, static_cast<uint32_t>(writeLength), written.data(),
                                                     static_cast<uint32_t>(readLength), buffer.data()));
            SetText(buffer.data(), static_cast<std::size_t>(readLength));
            return ok;
        }
        case 14: {
            if (CH341ReadI2C == nullptr) return false;
            uint8_t value = 0;
            const bool ok = Succeeded(CH341ReadI2C(index, byte(kWa), u(kWa + 1), &value));
            SetText(&value, 1);
            Pins[kRa]->SetValue(value);
            return ok;
        }
        case 15:
            return CH341WriteI2C != nullptr && Succeeded(CH341WriteI2C(index, byte(kWa), u(kWa + 1), byte(kWa + 2)));
        case 16:
        case 17: {
            const int32_t length = N(kWa + 2);
            // Both entries share one parameter order, with the address in wb and the length in wc.
            // Only the write fills the buffer from the text, and only the read publishes it.
            auto* entry = function == 16 ? CH341ReadEEPROM : CH341WriteEEPROM;
            if (entry == nullptr || !IsLength(length)) return false;
            if (function == 17) Fill(buffer, text);
            const bool ok = Succeeded(entry(index, byte(kWa), u(kWa + 1), static_cast<uint32_t>(length), buffer.data()));
            if (function == 16) SetText(buffer.data(), static_cast<std::size_t>(length));
            return ok;
        }
        case 18: return CH341SetStream != nullptr && Succeeded(CH341SetStream(index, u(kWa)));
        case 19: {
            const int32_t length = N(kWa);
            if (CH341BitStreamSPI == nullptr || !IsLength(length)) return false;
            // One buffer serves both directions: the text goes in, cut or zero-padded to the
            // length, and what the call leaves there is published.
            Fill(buffer, text, static_cast<std::size_t>(length));
            const bool ok = Succeeded(CH341BitStreamSPI(index, static_cast<uint32_t>(length), buffer.data()));
            SetText(buffer.data(), static_cast<std::size_t>(length));
            return ok;
        }
        case 20:
        case 21: {
            const int32_t length = N(kWa + 1);
            auto* entry = function == 20 ? CH341StreamSPI4 : CH341StreamSPI3;
            if (entry == nullptr || !IsLength(length)) return false;
            const bool ok = Succeeded(entry(index, u(kWa), static_cast<uint32_t>(length), buffer.data()));
            SetText(buffer.data(), static_cast<std::size_t>(length));
            return ok;
        }
        default: return false;
    }
}

// ===================================================================================== driver

TCH341A::TCH341A() {
    Name = "CH341A";
    LoadCH341Library();
    // The port keeps a reference to Function, not a copy, so a new choice or a loaded record takes
    // effect at the next falling edge.
    SubPorts.push_back(std::make_unique<TCH341APort>(Function));
    FinishPorts();
}

// The position of a name is the case number in Call and the number stored in records. Reordering
// would change what saved circuits do, and a new entry also needs a case and a higher
// kFunctionCount.
const std::vector<std::string>& TCH341A::FunctionNames() {
    static const std::vector<std::string> names = {
        "MemWriteAddr0", "MemWriteAddr1", "MemReadAddr0", "MemReadAddr1", "EPPWriteData", "EPPWriteAddr",
        "EPPReadData",   "EPPReadAddr",   "EPPSetAddr",   "GetStatus",    "GetInput",     "SetOutput",
        "Set_D5_D0",     "StreamI2C",     "ReadI2C",      "WriteI2C",     "ReadEEPROM",   "WriteEEPROM",
        "SetStream",     "BitStreamSPI",  "StreamSPI4",   "StreamSPI3"};
    return names;
}

void TCH341A::getKonfigData() {
    TCH341LibraryDevice::getKonfigData();
    ConfigPage().AddComboRow(Translate("Funktion"), Function, FunctionNames(), 250);
}

void TCH341A::writeToStream(QIODevice* stream, TWriter& writer) {
    TCH341LibraryDevice::writeToStream(stream, writer);
    writer.WriteInteger(Function);
}

void TCH341A::readFromStream(QIODevice* stream, TReader& reader) {
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) {
        TCH341LibraryDevice::readFromStream(s, r);
        const int32_t function = r.ReadInteger();
        // Checked before the assignment, so a bad record leaves Function as it was. 21 is the last
        // index accepted.
        if (function < 0 || function >= kFunctionCount) {
            throw EReadError("CH341A: function " + std::to_string(function) + " unknown");
        }
        Function = function;
    });
}

std::string TCH341A::Praefix() const { return "CH341A-"; }
std::string TCH341A::BiboName() const { return "CH341A"; }
std::string TCH341A::Beschriftung() const { return "CH341A"; }

void RegisterCH341A() { RegisterClass<TCH341A>(); }

}  // namespace nemrix
