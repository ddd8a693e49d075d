/*
 * Drives a serial module that measures frequency and runs three generators. Each simulation step
 * either sends a request or looks for the reply, and Awaiting decides which. BuildRequest packs
 * pins and options into the Request bytes, and SetGeneratorPins then works out the generators'
 * frequency, times and pulse widths from those same bytes, so these are computed and not measured.
 * ReadReply turns time stamps, count and gate value into the counter pins and passes the other
 * bytes to the A/D and read ports. Port accessors and pin enums work by position, so the order of
 * construction matters throughout.
 */
#include "hardware/modules/IO_VolqurFreq.h"

#include <cmath>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DriverRecord.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// The position of a gate value here is its column in kDigits, so both tables must change together.
constexpr std::array<int, 7> kGates{3, 7, 15, 31, 63, 127, 255};
// Significant digits by magnitude (rows: below 0.1, below 1, ... below 10^6, 10^6 and above) and
// gate value (columns as kGates).
constexpr int kDigits[9][7] = {
    {7, 7, 7, 7, 7, 7, 7}, {5, 5, 5, 5, 5, 5, 5}, {4, 4, 4, 4, 4, 4, 4},
    {3, 3, 3, 3, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 4},
    {3, 3, 3, 4, 4, 4, 5}, {3, 3, 4, 4, 5, 5, 6}, {3, 3, 4, 4, 4, 5, 7},
};

int MagnitudeRow(long double x) {
    const long double a = std::fabs(x);
    if (a < 0.1L) return 0;
    int row = 1;
    // Each power of ten reached moves one row down, capped at row 8. For 250 the limits 1, 10 and
    // 100 are reached, giving row 4, the row for values below 1000.
    for (long double limit = 1.0L; row < 8 && a >= limit; limit *= 10.0L) ++row;
    return row;
}

// Generator 1's clock by SC1.
long double ClockOf(int sc1) {
    // The rates are 18.432 MHz divided by 1, 8, 64, 256 and 1024. Other selections give 0, which
    // makes the computed frequency 0 too.
    switch (sc1) {
        case 1: return 18432000.0L;
        case 2: return 2304000.0L;
        case 3: return 288000.0L;
        case 4: return 72000.0L;
        case 5: return 18000.0L;
        default: return 0.0L;
    }
}

// Generator 2's time base by TB2, in seconds.
long double TimeBaseOf(int tb2) {
    constexpr long double kBases[4] = {0.000125L, 0.0005L, 0.005L, 0.5L};
    // The mask keeps the index inside the four entries.
    return kBases[tb2 & 3];
}

// Masking wraps and does not clamp: a wire value of 9 under mask 0x07 becomes 1.
uint8_t Field(const TPin& pin, unsigned mask) { return static_cast<uint8_t>(VolqurWireValue(pin.GetValue()) & mask); }

// Gives whole percents, so 128 of 255 is 50. The whole must not be zero; callers pass 255 or a sum
// already checked.
long double Percent(long double part, long double whole) { return std::nearbyint(part / whole * 100.0L); }

}  // namespace

// ===================================================================================== ports

TCounterPort::TCounterPort() {
    // The escape is the Latin-1 byte for a umlaut. It ends before the h only because h is no hex
    // digit; a letter from a to f there would be read as part of it.
    Name = Translate("Z\xE4hler");
    // Pins must be added in the order of the port's enum, since PinAt uses those values as
    // indexes. Direction 1 marks the pins whose values go into the request.
    AddPin("Frequency value [Hz]", "F", 0.0L, 5.0L, false);
    AddPin("Period [s]", "T", 0.0L, 5.0L, false);
    AddPin("Time ellapsed [s]", "TE", 0.0L, 5.0L, false);
    AddPin("Counter value", "CNT", 0.0L, 5.0L, false);
    AddPin("Gate select", "GT", 0.0L, 5.0L, false).Direction = 1;
    AddPin("Counter Reset", "|RES", 0.0L, 5.0L, false).Direction = 1;
}

TDOPort::TDOPort() {
    Name = "Digital OUT";
    // The first five pins travel in request byte 0 and D7 in the flags byte, so reordering the
    // labels changes which output is switched.
    for (const char* label : {"B2", "B3", "B5", "D3", "D6", "D7"}) {
        AddPin(std::string("DOUT ") + label, label, 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

TGEN1Port::TGEN1Port() {
    Name = "Generator 1 @D6";
    AddPin("Clock Source select", "SC1", 0.0L, 7.0L, false).Direction = 1;
    AddPin("Mode select", "MD1", 0.0L, 3.0L, false).Direction = 1;
    AddPin("Compare value", "CP1", 0.0L, 255.0L, false).Direction = 1;
    AddPin("Ext. clock enable", "EC1", 0.0L, 255.0L, false).Direction = 1;
    AddPin("Frequency {Hz]", "F1", 0.0L, 5.0L, false);
    AddPin("Pulse width [%]", "PW1", 0.0L, 5.0L, false);
}

TGEN2Port::TGEN2Port() {
    Name = "Generator 2 @D3 Pulse";
    AddPin("Timebase select", "TB2", 0.0L, 3.0L, false).Direction = 1;
    AddPin("Time High", "TH2", 0.0L, 65535.0L, false).Direction = 1;
    AddPin("Time Low", "TL2", 0.0L, 65535.0L, false).Direction = 1;
    AddPin("Cont./Single shot", "CT2", 0.0L, 5.0L, false).Direction = 1;
    AddPin("Trigger/ Sync", "|TG2", 0.0L, 5.0L, false).Direction = 1;
    // The labels TH2 and TL2 occur twice in this port: first for the counts sent, here for the
    // resulting seconds. Code tells them apart by index, kTH2 against kTimeHigh.
    AddPin("Time high [s]", "TH2", 0.0L, 5.0L, false);
    AddPin("Time low [s]", "TL2", 0.0L, 5.0L, false);
    AddPin("Pulse width [%]", "PW2", 0.0L, 5.0L, false);
}

TGEN3Port::TGEN3Port() {
    Name = "Generator 3 @B3) 72KHz PWM";
    AddPin("Compare value", "CP3", 0.0L, 255.0L, false).Direction = 1;
    AddPin("Pulse width [%]", "PW3", 0.0L, 5.0L, false);
}

// ===================================================================================== driver

TVolqurFreq::TVolqurFreq() {
    Name = "VOLQUR Kivra / FREQ";
    // The accessors cast by fixed index: counter 0, A/D 1, read ports 2 to 4, digital out 5,
    // generators 6 to 8. A port inserted in between would make them cast to the wrong type.
    SubPorts.push_back(std::make_unique<TCounterPort>());
    SubPorts.push_back(std::make_unique<TADPort>());
    for (char letter : {'B', 'C', 'D'}) SubPorts.push_back(std::make_unique<TVOLQUR_DigitalPort>(letter));
    SubPorts.push_back(std::make_unique<TDOPort>());
    SubPorts.push_back(std::make_unique<TGEN1Port>());
    SubPorts.push_back(std::make_unique<TGEN2Port>());
    SubPorts.push_back(std::make_unique<TGEN3Port>());
    BuildPinTable();
    UpdatePorts();
}

std::string TVolqurFreq::BiboName() const { return "Kivra / FREQ"; }
std::string TVolqurFreq::Beschriftung() const { return "Kivra / FREQ"; }

void TVolqurFreq::InitComPort(TCate& comm) {
    TVolqurInterface::InitComPort(comm);
    comm.SetBisteGDM(false);
}

void TVolqurFreq::MachEsJetzt() {
    if (Busy || ComNumber() == 0) return;
    // SendRequest sets Awaiting and ReadReply clears it after a full reply, so requests never
    // overlap within a run.
    if (Awaiting) {
        ReadReply();
    } else {
        SendRequest();
    }
}

void TVolqurFreq::SendRequest() {
    if (!Timer.Due(RequestDelay)) return;
    Awaiting = true;
    BuildRequest();
    SendVolqurRequest(*Comm(), Request.data(), kRequestSize);
    // Must follow BuildRequest, because the generator pins are derived from the Request bytes.
    SetGeneratorPins();
}

void TVolqurFreq::BuildRequest() {
    TCounterPort& counter = Counter();
    TGEN1Port& gen1 = Gen1();
    TGEN2Port& gen2 = Gen2();
    const uint8_t gate = Field(counter.PinAt(TCounterPort::kGT), 0x07);
    LastGate = gate;
    // The gate is at most 7 and the outputs start at bit 3, so the addition cannot carry. With B2
    // and B5 high the word is 5, and gate 3 gives 40 + 3 = 43. The mask cuts off D7, which would
    // be bit 8.
    Request[0] = static_cast<uint8_t>(((DigitalOut().GetPinsAsWord() * 8) & 0xF8) + gate);
    Request[1] = Field(gen1.PinAt(TGEN1Port::kCP1), 0xFF);
    Request[2] = Field(Gen3().PinAt(TGEN3Port::kCP3), 0xFF);
    // Four settings share this byte: SC1 = 2, MD1 = 1 and TB2 = 3 without a reset give 2 + 16 +
    // 192 = 210.
    uint8_t mode = Field(gen1.PinAt(TGEN1Port::kSC1), 0x07);
    if (VolqurFellSinceSeen(counter.PinAt(TCounterPort::kRES))) mode |= 0x08;
    mode |= static_cast<uint8_t>(Field(gen1.PinAt(TGEN1Port::kMD1), 0x03) << 4);
    mode |= static_cast<uint8_t>(Field(gen2.PinAt(TGEN2Port::kTB2), 0x03) << 6);
    Request[3] = mode;
    const auto th2 = static_cast<uint16_t>(VolqurWireValue(gen2.PinAt(TGEN2Port::kTH2).GetValue()) & 0xFFFF);
    const auto tl2 = static_cast<uint16_t>(VolqurWireValue(gen2.PinAt(TGEN2Port::kTL2).GetValue()) & 0xFFFF);
    // Low byte first: a count of 1000 (0x03E8) goes out as E8, 03.
    Request[4] = static_cast<uint8_t>(th2 & 0xFF);
    Request[5] = static_cast<uint8_t>(th2 >> 8);
    Request[6] = static_cast<uint8_t>(tl2 & 0xFF);
    Request[7] = static_cast<uint8_t>(tl2 >> 8);
    uint8_t flags = 0;
    if (OptionB0) flags |= 0x01;
    // The flag bits run B0, B1, B4, while the stream record stores B0, B4, B1.
    if (OptionB1) flags |= 0x02;
    if (OptionB4) flags |= 0x04;
    if (gen2.PinAt(TGEN2Port::kCT2).IsHigh()) flags |= 0x08;
    if (VolqurFellSinceSeen(gen2.PinAt(TGEN2Port::kTG2))) flags |= 0x10;
    if (!gen1.PinAt(TGEN1Port::kEC1).IsHigh()) flags |= 0x20;
    if (OptionD7) flags |= 0x40;
    if (DigitalOut().PinAt(TDOPort::kD7).IsHigh()) flags |= 0x80;
    Request[8] = flags;
    Request[9] = VolqurReferenceCode(AD().Source);
}

long double TVolqurFreq::GeneratorFrequency(long double clock) const {
    const int cp1 = Request[1];
    // A compare value of 255 gives 0 Hz in every mode. Otherwise only mode 2 depends on it: at
    // 18.432 MHz a value of 99 gives 18432000 / 2 / 100 = 92160 Hz.
    if (cp1 == 255) return 0.0L;
    switch ((Request[3] >> 4) & 3) {
        case 0: return clock / 512.0L;
        case 1: return clock / 2.0L / 255.0L;
        case 2: return clock / 2.0L / (cp1 + 1);
        default: return clock / 256.0L;
    }
}

void TVolqurFreq::SetGeneratorPins() {
    TGEN1Port& gen1 = Gen1();
    const int md1 = (Request[3] >> 4) & 3;
    gen1.PinAt(TGEN1Port::kF1).SetValue(GeneratorFrequency(ClockOf(Request[3] & 7)));
    // The compare value sets the pulse width only in modes 1 and 3, where 64 gives 25 %; the other
    // modes show 50 %.
    gen1.PinAt(TGEN1Port::kPW1).SetValue(md1 == 1 || md1 == 3 ? Percent(Request[1], 255.0L) : 50.0L);

    TGEN2Port& gen2 = Gen2();
    const long double th2 = Request[4] | Request[5] << 8;
    const long double tl2 = Request[6] | Request[7] << 8;
    // A zero in either count clears all three pins and also keeps the percentage from dividing by
    // zero. With TB2 = 1, counts of 200 and 600 give 0.1 s, 0.3 s and 25 %.
    if (th2 != 0 && tl2 != 0) {
        const long double base = TimeBaseOf(Request[3] >> 6);
        gen2.PinAt(TGEN2Port::kTimeHigh).SetValue(th2 * base);
        gen2.PinAt(TGEN2Port::kTimeLow).SetValue(tl2 * base);
        gen2.PinAt(TGEN2Port::kPW2).SetValue(Percent(th2, th2 + tl2));
    } else {
        gen2.PinAt(TGEN2Port::kTimeHigh).SetValue(0.0L);
        gen2.PinAt(TGEN2Port::kTimeLow).SetValue(0.0L);
        gen2.PinAt(TGEN2Port::kPW2).SetValue(0.0L);
    }
    Gen3().PinAt(TGEN3Port::kPW3).SetValue(Percent(Request[2], 255.0L));
}

long double TVolqurFreq::RoundFrequency(int gate, long double x) {
    const int row = MagnitudeRow(x);
    // Gate 0 has no column in the table: values from 0.1 up pass unrounded. Otherwise 1234 at gate
    // 255 is row 5, column 6, hence 4 digits; a gate value not listed falls through to 7.
    if (gate == 0) return row == 0 ? RoundToDigits(7, x) : x;
    for (std::size_t column = 0; column < kGates.size(); ++column) {
        if (kGates[column] == gate) return RoundToDigits(kDigits[row][column], x);
    }
    return RoundToDigits(7, x);
}

void TVolqurFreq::ReadReply() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    // If the counter has gone backwards, the interval restarts here; a negative difference would
    // otherwise hold off the check until the counter caught up.
    if (now < LastCheck) LastCheck = now;
    if (now - LastCheck < clock.PerformanceFrequency() * kCheckIntervalMs / 1000) return;
    TCate& comm = *Comm();
    // An incomplete reply stays in the queue and Awaiting stays set, so a later step looks again.
    if (comm.InQueCount() < kReplySize) {
        LastCheck = now;
        return;
    }
    if (comm.Read(Reply.data(), kReplySize) != kReplySize) {
        LastCheck = now;
        return;
    }
    const uint8_t* b = Reply.data();
    const uint32_t a = VolqurU32(b), bb = VolqurU32(b + 4), c = VolqurU32(b + 8), n = VolqurU32(b + 12);
    const int gate = b[19];
    // The module's timer counts at 18.432 MHz / 256 and wraps at 32 bits.
    long double rate = gate == 0 ? 0.0L : static_cast<long double>(n) / (gate / 100.0L);
    // The subtraction is done in 32 bits so that a timer wrap cancels out. With A = 0xFFFFFF00 and
    // B = 0x00000100 the period is 512 ticks, at 72000 ticks per second about 7.1 ms, or 140.625
    // Hz.
    const long double elapsed = static_cast<long double>(static_cast<uint32_t>(c - bb)) / kTimerClock * 256.0L;
    const long double period = static_cast<long double>(static_cast<uint32_t>(bb - a)) / kTimerClock * 256.0L;
    // A measured period takes precedence over the count. Without one the rate is the count over
    // the gate time in hundredths of a second: 600 at gate 15 is 600 / 0.15 = 4000 Hz.
    if (period > 0) rate = 1.0L / period;

    TCounterPort& counter = Counter();
    // Once more than ten periods have passed since the last stamp, F drops to 0; after a period of
    // 0.5 s that is beyond 5 s. T and TE do not follow this test.
    counter.PinAt(TCounterPort::kF).SetValue(elapsed > 10.0L * period ? 0.0L : RoundFrequency(gate, rate));
    counter.PinAt(TCounterPort::kCNT).SetValue(gate == 0 ? static_cast<long double>(n) : 0.0L);
    // The check guards the division. With a rate of 0, T is cleared and TE keeps its last value.
    if (rate != 0) {
        counter.PinAt(TCounterPort::kT).SetValue(1.0L / rate);
        counter.PinAt(TCounterPort::kTE).SetValue(elapsed);
    } else {
        counter.PinAt(TCounterPort::kT).SetValue(0.0L);
    }
    // Bytes 16 to 18 are the ports, 19 the gate and 20 to 31 the readings, two bytes each.
    for (int i = 0; i < kVolqurAdChannels; ++i) AD().StoreReading(i, VolqurU16(b + 20 + 2 * i));
    for (int i = 0; i < 3; ++i) ReadPort(i).TakeWireByte(b[16 + i]);
    Awaiting = false;
    LastCheck = now;
}

// ===================================================================================== page, record

void TVolqurFreq::getKonfigData() {
    TSerialInterface::getKonfigData();
    TPropScrollbox& page = ConfigPage();
    AddVolqurReferenceRows(page, AD());
    page.AddCaptionRow(Translate("Konfiguration"));
    page.AddCheckRow("B0 = RESET input (Counter)", OptionB0);
    page.AddCheckRow("B4 = ENABLE input (Counter) ", OptionB4);
    page.AddCheckRow("B1 = SYNC/TRG input (Generator 2)", OptionB1);
    page.AddCheckRow("D7 = CLOCK output (Gate)", OptionD7);
    AddVolqurDelayRows(page, RequestDelay, kDelayRowWidth);
}

void TVolqurFreq::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(ComNumber()));
    // The order is part of the stored format and must match ReadRecord value by value.
    for (bool option : {OptionB0, OptionB4, OptionB1, OptionD7}) writer.WriteBoolean(option);
    writer.WriteInteger(RequestDelay);
    writer.WriteInteger(AD().Source);
    writer.WriteInteger(AD().Millivolts);
}

void TVolqurFreq::readFromStream(QIODevice* stream, TReader& reader) {
    ReadDriverRecordOrRestore(*this, stream, reader, [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
}

void TVolqurFreq::ReadRecord(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    const int32_t com = reader.ReadInteger();
    const bool b0 = reader.ReadBoolean();
    const bool b4 = reader.ReadBoolean();
    const bool b1 = reader.ReadBoolean();
    const bool d7 = reader.ReadBoolean();
    const int32_t delay = reader.ReadInteger();
    const int32_t source = reader.ReadInteger();
    const int32_t millivolts = reader.ReadInteger();
    // Members are assigned only after the last value has been read, so an exception midway leaves
    // them as they were.
    OptionB0 = b0;
    OptionB4 = b4;
    OptionB1 = b1;
    OptionD7 = d7;
    RequestDelay = delay;
    AD().Source = source;
    AD().Millivolts = millivolts;
    SetComPort(com);
    UpdatePorts();
}

void RegisterVolqurFreq() { RegisterClass<TVolqurFreq>(); }

}  // namespace nemrix
