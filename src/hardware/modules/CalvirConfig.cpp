/*
 * Holds the settings of twelve lines and the four pairs derived from them, and carries them to
 * streams and to the module. UpdatePairs refreshes the pairs after a read and before an upload,
 * since Frames only encodes what the channels hold. Upload sends one frame at a time and waits for
 * its reply; the first timeout sets Error, which makes SendFrame and ReadReply return at once for
 * the rest. Texts are recoded for the module only when they are put into a frame.
 */
#include "hardware/modules/CalvirConfig.h"

#include <QBuffer>
#include <bit>
#include <cmath>

#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_Com.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// Channel indices, not C numbers: 6 is C0 and 10 is C4, so the last entry pairs C4 with C5.
// CalvirChannelLines in CalvirPicture.cpp lists the same pairs and has to change with these.
constexpr int kPairFirst[4] = {6, 6, 6, 10};
constexpr int kPairSecond[4] = {7, 8, 9, 11};
constexpr int kReplyCheckMs = 10;
constexpr int kSettleMs = 300;
constexpr int kCopyBuffer = 20000;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Low byte first: -32 is 0xFFE0 and goes out as E0 FF.
void PutS16(TCalvirFrame& frame, std::size_t at, int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    frame[at] = static_cast<uint8_t>(u & 0xFF);
    frame[at + 1] = static_cast<uint8_t>(u >> 8);
}

// Stores the bit pattern of the float, low byte first: 1.0 is 0x3F800000 and becomes 00 00 80 3F.
void PutSingle(TCalvirFrame& frame, std::size_t at, float value) {
    const auto u = std::bit_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) frame[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

// The text zero-terminated in a slot of the frame; what does not fit (the terminator of a full
// last slot included) is dropped.
void PutText(TCalvirFrame& frame, std::size_t at, std::size_t slot, const std::string& text) {
    // Encoding comes before the cut, so "°C" counts as one byte. One byte of the slot is kept for
    // the terminator: a slot of 7 takes 6 characters.
    const std::string encoded = TCalvirConfig::EncodeText(text).substr(0, slot - 1);
    for (std::size_t i = 0; i < encoded.size() && at + i < frame.size(); ++i) {
        frame[at + i] = static_cast<uint8_t>(encoded[i]);
    }
    if (at + encoded.size() < frame.size()) frame[at + encoded.size()] = 0;
}

TCalvirFrame Frame(char command) {
    // Starts from zeros, so payload bytes a caller leaves alone go out as filler.
    TCalvirFrame frame{};
    frame[0] = static_cast<uint8_t>(command);
    return frame;
}

// The field order is the stream format and must match ReadRecord. The index is passed in because
// pairs are written with -1 instead of their own.
void WriteRecord(TWriter& writer, const TChannelData& c, int32_t index) {
    writer.WriteInteger(index);
    writer.WriteInteger(static_cast<int32_t>(c.Mode));
    writer.WriteString(c.Name);
    writer.WriteFloat(c.HighLimit);
    writer.WriteFloat(c.LowLimit);
    writer.WriteInteger(static_cast<int32_t>(c.AlarmCondition));
    writer.WriteInteger(static_cast<int32_t>(c.AlarmMode));
    writer.WriteFloat(c.Factor);
    writer.WriteFloat(c.Offset);
    writer.WriteString(c.Unit);
    writer.WriteInteger(static_cast<int32_t>(c.ReferenceSelection));
    writer.WriteInteger(c.ReferenceVoltage);
}

uint8_t Ranged(int32_t value, int32_t count) {
    // Checked before the narrowing: 257 cast first would turn into 1 and pass as a valid mode.
    if (value < 0 || value >= count) throw StreamReadError();
    return static_cast<uint8_t>(value);
}

// A single from a file: a value beyond its range is no setting the module could take.
float Single(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38L) throw StreamReadError();
    return static_cast<float>(value);
}

double Double(long double value) {
    // isfinite also catches NaN, which the size comparison alone would let through.
    if (!std::isfinite(value) || std::fabs(value) > 1.7e308L) throw StreamReadError();
    return static_cast<double>(value);
}

TChannelData ReadRecord(TReader& reader, int32_t& index) {
    TChannelData c;
    // The index goes to the caller; c.Index stays 0 until ReadRecords sets it.
    index = reader.ReadInteger();
    c.Mode = Ranged(reader.ReadInteger(), kCalvirModes);
    c.Name = reader.ReadString().substr(0, kCalvirNameLength);
    c.HighLimit = Double(reader.ReadFloat());
    c.LowLimit = Double(reader.ReadFloat());
    c.AlarmCondition = Ranged(reader.ReadInteger(), kCalvirAlarmConditions);
    c.AlarmMode = Ranged(reader.ReadInteger(), 2);
    c.Factor = Single(reader.ReadFloat());
    c.Offset = Single(reader.ReadFloat());
    c.Unit = reader.ReadString().substr(0, kCalvirUnitLength);
    c.ReferenceSelection = Ranged(reader.ReadInteger(), kCalvirReferenceChoices);
    c.ReferenceVoltage = reader.ReadInteger();
    return c;
}

}  // namespace

// ===================================================================================== channel

std::string TChannelData::LineName(int index) {
    static const char* const kPairs[4] = {"C0-C1", "C0-C2", "C0-C3", "C4-C5"};
    if (index >= kCalvirLines && index < kCalvirChannels) return kPairs[index - kCalvirLines];
    if (index < 0 || index >= kCalvirLines) return {};
    // Both rows count from 0: index 7 gives 'C' and 7 % 6 = 1, so "C1".
    return std::string(1, index < 6 ? 'B' : 'C') + std::to_string(index % 6);
}

TChannelData TChannelData::Defaults(int index) {
    TChannelData c;
    c.Index = index;
    c.Name = c.DefaultName();
    c.Unit = c.DefaultUnit();
    return c;
}

std::string TChannelData::DefaultName() const {
    if (Index >= kCalvirLines) return LineName(Index) + " ";
    static const char* const kSuffixes[kCalvirModes] = {"-DIS", "-TMP", "-INP", "-OUT", "-ALM", "-ADC"};
    return LineName(Index) + (Mode < kCalvirModes ? kSuffixes[Mode] : "");
}

std::string TChannelData::DefaultUnit() const {
    if (Mode == kCalvirTemperature) return "\xB0";
    if (Mode == kCalvirAnalogIn) return "V";
    return {};
}

double TChannelData::DefaultHighLimit() const {
    if (Mode == kCalvirTemperature) return 90.0;
    if (Mode == kCalvirAnalogIn) return 4.0;
    return 10.0;
}

double TChannelData::DefaultLowLimit() const { return Mode == kCalvirTemperature ? 2.0 : 1.0; }

// Works from the current Mode, so that has to be set first. Alarm and reference settings are left
// as they are.
void TChannelData::ApplyModeDefaults() {
    Name = DefaultName();
    HighLimit = DefaultHighLimit();
    LowLimit = DefaultLowLimit();
    Factor = 1.0f;
    Offset = 0.0f;
    Unit = DefaultUnit();
}

double TChannelData::ToSensor(double x) const { return (x - Offset) / Factor; }

double TChannelData::FromSensor(double x) const { return x * Factor + Offset; }

int16_t TChannelData::ToRaw(double x) const {
    double raw = 0.0;
    if (Mode == kCalvirTemperature) {
        // With factor 1 and offset 0, 90 °C gives 1440.
        raw = std::nearbyint(ToSensor(x) * 16.0);
    } else if (Mode == kCalvirAnalogIn) {
        // The reference is in mV: 4 V against 5000 mV is 4 / 5 * 1023 = 818.4, so 818.
        raw = std::nearbyint(ToSensor(x) / (ReferenceVoltage / 1000.0) * 1023.0);
    }
    // A factor or reference of 0 gives no number: nothing to compare against.
    if (std::isnan(raw)) return 0;
    // Clamped before the cast, because converting a double outside the int16_t range is undefined
    // behaviour.
    if (raw > 32767.0) return 32767;
    if (raw < -32768.0) return -32768;
    return static_cast<int16_t>(raw);
}

// ===================================================================================== records

TCalvirConfig::TCalvirConfig() {
    for (int i = 0; i < kCalvirChannels; ++i) Channels[static_cast<std::size_t>(i)] = TChannelData::Defaults(i);
}

void TCalvirConfig::WriteRecords(TWriter& writer) const {
    // The pairs lead with -1 so that the first index tells ReadRecords which kind of stream it
    // has.
    for (int i = kCalvirLines; i < kCalvirChannels; ++i) WriteRecord(writer, Channels[static_cast<std::size_t>(i)], -1);
    for (int i = 0; i < kCalvirLines; ++i) {
        const TChannelData& c = Channels[static_cast<std::size_t>(i)];
        WriteRecord(writer, c, c.Index);
    }
}

void TCalvirConfig::ReadRecords(TReader& reader) {
    // Records are collected here first, so a throw halfway leaves Channels as it was. Channels the
    // stream does not hold keep their defaults.
    std::array<TChannelData, kCalvirChannels> read;
    for (int i = 0; i < kCalvirChannels; ++i) read[static_cast<std::size_t>(i)] = TChannelData::Defaults(i);
    int32_t index = 0;
    TChannelData first = ReadRecord(reader, index);
    // Only the sign of the first index counts. A negative one makes this record channel 12,
    // followed by 13 to 15 and 0 to 11; otherwise it is channel 0, followed by 1 to 11. Later
    // indices are read but not used.
    const bool withPairs = index < 0;
    const int firstChannel = withPairs ? kCalvirLines : 0;
    first.Index = firstChannel;
    read[static_cast<std::size_t>(firstChannel)] = first;
    std::vector<int> order;
    if (withPairs) {
        for (int i = kCalvirLines + 1; i < kCalvirChannels; ++i) order.push_back(i);
    }
    for (int i = withPairs ? 0 : 1; i < kCalvirLines; ++i) order.push_back(i);
    for (int channel : order) {
        TChannelData c = ReadRecord(reader, index);
        c.Index = channel;
        read[static_cast<std::size_t>(channel)] = c;
    }
    Channels = read;
    // The pair setup is derived afresh from the lines; a pair's name, limits and alarm settings
    // stay as read.
    UpdatePairs();
}

// The copy meets the same range checks as a file and can throw like one. Only record fields
// travel: ValueText ends up empty, and Error and OnProgress stay the target's own.
void TCalvirConfig::AssignFrom(const TCalvirConfig& other) {
    if (&other == this) return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer, kCopyBuffer);
        other.WriteRecords(writer);
    }
    buffer.seek(0);
    TReader reader(&buffer, kCopyBuffer);
    ReadRecords(reader);
}

void TCalvirConfig::UpdatePairs() {
    for (int k = 0; k < 4; ++k) {
        const TChannelData& a = Channels[static_cast<std::size_t>(kPairFirst[k])];
        const TChannelData& b = Channels[static_cast<std::size_t>(kPairSecond[k])];
        TChannelData& pair = Channels[static_cast<std::size_t>(kCalvirLines + k)];
        bool same = a.Mode == b.Mode && a.Factor == b.Factor && a.Unit == b.Unit && a.Offset == b.Offset;
        // References matter only to A/D lines; in other modes a difference there does not disable
        // the pair.
        if (same && a.Mode == kCalvirAnalogIn) {
            same = a.ReferenceSelection == b.ReferenceSelection && a.ReferenceVoltage == b.ReferenceVoltage;
        }
        if (same && a.Mode != kCalvirDisabled) {
            pair.Mode = a.Mode;
            pair.Offset = a.Offset;
            pair.Factor = a.Factor;
            pair.Unit = a.Unit;
            pair.ReferenceVoltage = a.ReferenceVoltage;
            pair.ReferenceSelection = a.ReferenceSelection;
        } else {
            // Only the mode is cleared; the other fields keep their last values.
            pair.Mode = kCalvirDisabled;
        }
    }
}

// ===================================================================================== upload

std::vector<TCalvirFrame> TCalvirConfig::Frames(const QDateTime& now, bool permanent, int language) const {
    // Yields 25 frames, or 26 when permanent. The pairs are taken as they stand, so UpdatePairs
    // has to run first, as it does in Upload.
    std::vector<TCalvirFrame> frames;
    const auto channel = [this](int i) -> const TChannelData& { return Channels[static_cast<std::size_t>(i)]; };

    TCalvirFrame time = Frame('I');
    const QTime t = now.time();
    const QDate d = now.date();
    // One byte each, with the year counted from 2000: 2031 goes out as 31.
    const int fields[6] = {t.hour(), t.minute(), t.second(), d.day(), d.month(), d.year() - 2000};
    for (int i = 0; i < 6; ++i) time[static_cast<std::size_t>(1 + i)] = static_cast<uint8_t>(fields[i] & 0xFF);
    frames.push_back(time);

    TCalvirFrame modes = Frame('A');
    // The modes fill bytes 1 to 16, pairs included, which puts the language in byte 17.
    for (int i = 0; i < kCalvirChannels; ++i) modes[static_cast<std::size_t>(1 + i)] = channel(i).Mode;
    modes[17] = static_cast<uint8_t>(language);
    frames.push_back(modes);

    TCalvirFrame references = Frame('N');
    // C0 to C5 are channels 6 to 11. Their voltages take two bytes each in bytes 1 to 12, their
    // selections one byte each in 13 to 18.
    for (int i = 0; i < 6; ++i) {
        const auto mv = static_cast<uint16_t>(channel(6 + i).ReferenceVoltage);
        references[static_cast<std::size_t>(1 + 2 * i)] = static_cast<uint8_t>(mv & 0xFF);
        references[static_cast<std::size_t>(2 + 2 * i)] = static_cast<uint8_t>(mv >> 8);
        references[static_cast<std::size_t>(13 + i)] = channel(6 + i).ReferenceSelection;
    }
    frames.push_back(references);

    TCalvirFrame alarms = Frame('O');
    for (int i = 0; i < kCalvirLines; ++i) alarms[static_cast<std::size_t>(1 + i)] = channel(i).AlarmCondition;
    frames.push_back(alarms);

    const auto limits = [&](const char* commands, bool high) {
        // Six channels per frame at two bytes each; the third frame holds just the four pairs, 12
        // to 15, hence the min below.
        const int firsts[3] = {0, 6, 12};
        for (int f = 0; f < 3; ++f) {
            TCalvirFrame frame = Frame(commands[f]);
            for (int i = firsts[f]; i < std::min(firsts[f] + 6, kCalvirChannels); ++i) {
                const TChannelData& c = channel(i);
                PutS16(frame, static_cast<std::size_t>(1 + 2 * (i - firsts[f])), c.ToRaw(high ? c.HighLimit : c.LowLimit));
            }
            frames.push_back(frame);
        }
    };
    limits("CDE", true);
    limits("FGH", false);

    TCalvirFrame alarmModes = Frame('P');
    for (int i = 0; i < kCalvirLines; ++i) alarmModes[static_cast<std::size_t>(1 + i)] = channel(i).AlarmMode;
    frames.push_back(alarmModes);

    const auto singles = [&](const char* commands, bool factor) {
        // Four frames of four channels cover all sixteen, each frame using bytes 1 to 16.
        for (int f = 0; f < 4; ++f) {
            TCalvirFrame frame = Frame(commands[f]);
            for (int i = 0; i < 4; ++i) {
                const TChannelData& c = channel(4 * f + i);
                PutSingle(frame, static_cast<std::size_t>(1 + 4 * i), factor ? c.Factor : c.Offset);
            }
            frames.push_back(frame);
        }
    };
    singles("QRST", true);
    singles("UVWX", false);

    for (int f = 0; f < 2; ++f) {
        TCalvirFrame frame = Frame("YZ"[f]);
        for (int i = 0; i < 6; ++i) PutText(frame, static_cast<std::size_t>(1 + 3 * i), 3, channel(6 * f + i).Unit);
        frames.push_back(frame);
    }
    // The names start at bytes 1, 8 and 15. The third slot has only bytes 15 to 20, so a
    // six-character name fills it to the end of the frame.
    for (int f = 0; f < 4; ++f) {
        TCalvirFrame frame = Frame("[\\]^"[f]);
        for (int i = 0; i < 3; ++i) PutText(frame, static_cast<std::size_t>(1 + 7 * i), 7, channel(3 * f + i).Name);
        frames.push_back(frame);
    }

    // Comes after all the settings and repeats the six time bytes of the first frame.
    if (permanent) {
        TCalvirFrame store = Frame('_');
        std::copy(time.begin() + 1, time.begin() + 7, store.begin() + 1);
        frames.push_back(store);
    }
    return frames;
}

bool TCalvirConfig::Upload(TCustomComm& comm, bool permanent) {
    UpdatePairs();
    if (!comm.IsOpen()) return false;
    Error = false;
    platform::Clock& clock = platform::GetClock();
    clock.SleepMs(kSettleMs);
    // Input left from earlier would be taken for the reply to the first frame, so the queues are
    // emptied before sending.
    comm.PurgeIn();
    comm.PurgeOut();
    clock.SleepMs(kSettleMs);
    for (const TCalvirFrame& frame : Frames(clock.Now(), permanent, LanguageIndex())) {
        // After a timeout the loop runs on, but SendFrame refuses each further frame. The reply
        // text is not looked at; only a timeout makes the upload fail here.
        if (SendFrame(frame, comm)) ReadReply(comm);
    }
    return !Error;
}

bool TCalvirConfig::SendFrame(const TCalvirFrame& frame, TCustomComm& comm) {
    if (!comm.IsOpen() || Error) return false;
    comm.Write(frame.data(), kCalvirFrameSize);
    return true;
}

std::string TCalvirConfig::ReadReply(TCustomComm& comm) {
    if (Error) return {};
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.TickCount();
    std::string text;
    while (true) {
        // Tested before the clock, so a line completed just at the limit still counts. The line
        // feed stays in the returned text.
        if (text.find('\n') != std::string::npos) {
            if (OnProgress) OnProgress();
            return text;
        }
        // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (clock.TickCount() - start > static_cast<uint32_t>(kCalvirReplyTimeoutMs)) {
            Error = true;
            return "Timeout";
        }
        char c = 0;
        if (comm.InQueCount() > 0 && comm.Read(&c, 1) == 1) {
            text += c;
        } else {
            // Nothing waits: the port fills while the clock sleeps.
            clock.SleepMs(kReplyCheckMs);
        }
    }
}

void TCalvirConfig::ParseValues(const std::string& line) {
    std::string rest = line;
    const auto field = [&rest]() {
        const std::size_t end = rest.find(';');
        // With no ";" left the field is empty, so the remaining channels get an empty ValueText
        // instead of keeping an old one.
        if (end == std::string::npos) return std::string();
        std::string f = rest.substr(0, end);
        rest.erase(0, end + 1);
        return f;
    };
    for (TChannelData& c : Channels) {
        // The first field of each couple is skipped: "a;1;b;2;" gives "1" to channel 0 and "2" to
        // channel 1.
        field();
        c.ValueText = field();
    }
}

std::string TCalvirConfig::EncodeText(const std::string& text) {
    std::string s = text;
    // The two-character units go first; replacing the lone degree sign earlier would leave code 2
    // followed by a letter. The literals are split because C and F are hex digits and would join
    // the escape.
    ReplaceAll(s, "\xB0" "C", "\x03");
    ReplaceAll(s, "\xB0" "F", "\x04");
    ReplaceAll(s, "\xB0" "K", "\x05");
    ReplaceAll(s, "\xB0", "\x02");
    ReplaceAll(s, "\xB5", "\x01");
    ReplaceAll(s, "\x80", "\x06");
    return s;
}

long double TCalvirConfig::ValueOf(const std::string& valueText) {
    std::string s = valueText;
    ReplaceAll(s, "AUS", "false");
    ReplaceAll(s, "OFF", "false");
    ReplaceAll(s, "EIN", "true");
    ReplaceAll(s, "ON", "true");
    // Replaces the whole text, not just the word, so nothing around "ERR" can affect the number.
    if (s.find("ERR") != std::string::npos) s = "1E12";
    return TextToValue(s);
}

}  // namespace nemrix
