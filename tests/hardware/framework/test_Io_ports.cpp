// Hardware pins and port objects: value conversions, the median filter, bit masks, waiting and
// interval timing, and the pin and port records.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using PinTest = HardwareTest;
using PortTest = HardwareTest;
using RoutineTest = HardwareTest;

// ---------------------------------------------------------------------------------- pin values

TEST_F(PinTest, MedianFilterKeepsTheLastValuesNewestFirst) {
    // Values go in oldest first, while the expected history lists the newest first, so the two
    // lists run in opposite directions.
    struct Case {
        int filterLength;
        std::vector<long double> values;
        long double expected;
        std::vector<long double> history;
    };
    const Case cases[] = {
        {3, {1, 9, 2}, 2, {2, 9, 1}},
        {3, {1, 9, 2, 9}, 9, {9, 2, 9}},
        {2, {1, 9, 2}, 2, {2, 9}},      // two entries: no filtering, the last value
        {1, {4, 3}, 3, {3}},
        {0, {4, 3}, 3, {}},
        {4, {1, 2, 3, 4}, 3, {4, 3, 2, 1}},  // even count: the upper middle
        {5, {7}, 7, {7, 7, 7, 7, 7}},        // starts filled with the first value
    };
    for (const Case& c : cases) {
        TPin pin;
        pin.FilterLength = c.filterLength;
        // With length 3 the first value fills the ring as 1, 1, 1; then 9 gives 9, 1, 1 and 2
        // gives 2, 9, 1, which sorts to 1, 2, 9 with the median 2. A fourth value 9 pushes the 1
        // out: 9, 2, 9 has the median 9. For the even length 4 the sorted 1, 2, 3, 4 answers with
        // the entry at index 2, which is 3.
        for (long double v : c.values) pin.SetValue(v);
        EXPECT_EQ(pin.GetValue(), c.expected) << "filter " << c.filterLength;
        EXPECT_EQ(pin.History(), c.history) << "filter " << c.filterLength;
    }
}

TEST_F(PinTest, FilterLengthChangesKeepTheRingRules) {
    TPin pin;
    pin.FilterLength = 2;
    pin.SetValue(1);
    pin.SetValue(2);  // 2, 1
    // Setting the length does not touch the ring yet; the next SetValue resizes it. Here 2, 1 is
    // padded with the incoming 3 to 2, 1, 3, 3, and turning the last entry to the front gives 3,
    // 2, 1, 3.
    pin.FilterLength = 4;
    pin.SetValue(3);  // grown with copies at the old end, then rotated: 3, 2, 1, 3
    EXPECT_EQ(pin.History(), (std::vector<long double>{3, 2, 1, 3}));
    // Shrinking cuts from the front: 3, 2, 1, 3 loses its first two entries and keeps 1, 3. The
    // new 4 then goes in front and the 3 drops off the end, so a shorter filter forgets recent
    // readings before old ones.
    pin.FilterLength = 2;
    pin.SetValue(4);  // the newest entries go first: 1, 3 -> 4, 1
    EXPECT_EQ(pin.History(), (std::vector<long double>{4, 1}));
    // Length 0 empties the ring at the next write, and GetValue then answers with the plain value.
    pin.FilterLength = 0;
    pin.SetValue(5);
    EXPECT_TRUE(pin.History().empty());
    EXPECT_EQ(pin.GetValue(), 5);
}

TEST_F(PinTest, SetValueStampsTheTime) {
    TPin pin;
    // Time stamps come from the performance counter of the fake clock, which counts nanoseconds:
    // 12 ms are 12,000,000.
    clock.AdvanceMs(12);
    pin.SetValue(1.0L);
    EXPECT_EQ(pin.TimeStamp, 12'000'000);
}

TEST_F(PinTest, RawConversions) {
    // The expected raw number is the raw minimum plus the value's distance from the range minimum
    // divided by the size of one raw step. For -10..10 on 0..4 a step is 5, so 0.0 lies 10 above
    // the minimum and gives 2. Values outside the range are clamped to the raw limits, as 300
    // becoming 255 shows.
    struct Case {
        long double rangeMin, rangeMax;
        uint16_t rawMin, rawMax;
        long double value;
        int32_t raw;
    };
    const Case cases[] = {
        {0, 255, 0, 255, 127.5L, 128},  // ties to even
        {0, 255, 0, 255, 126.5L, 126},
        {0, 255, 0, 255, 300.0L, 255},
        {0, 255, 0, 255, -1.0L, 0},
        {-10, 10, 0, 4, 0.0L, 2},
        {0, 4, 0, 8, 1.25L, 2},         // 2.5 -> 2
        {0, 4, 0, 8, 1.75L, 4},         // 3.5 -> 4
        {0, 5, 100, 200, 5.0L, 200},
        {0, 5, 100, 200, 0.0L, 100},
        {2, 2, 0, 255, 3.0L, 0},        // range of zero width: the raw minimum
        {0, 5, 7, 7, 3.0L, 7},          // raw range of zero width: the raw minimum
        {0, 5, 0, 255, NAN, 0},         // not a number: the raw minimum
    };
    for (const Case& c : cases) {
        TPin pin;
        pin.RangeMin = c.rangeMin;
        pin.RangeMax = c.rangeMax;
        pin.RawMin = c.rawMin;
        pin.RawMax = c.rawMax;
        pin.SetValue(c.value);
        EXPECT_EQ(pin.GetRawValue(), c.raw) << double(c.value) << " in " << double(c.rangeMin) << ".."
                                            << double(c.rangeMax);
    }
}

TEST_F(PinTest, SetRawValueLeavesTheHistoryAlone) {
    TPin pin;
    pin.RangeMax = 5.0L;
    pin.FilterLength = 3;
    pin.SetValue(1.0L);
    pin.SetValue(2.0L);
    pin.SetValue(3.0L);
    // Moving the clock between the two kinds of write shows that the raw write sets a new time
    // stamp.
    clock.AdvanceMs(1);
    // A raw write goes straight into Value and past the ring. Value is then 5.0 while GetValue
    // still sorts 3, 2, 1 and answers 2.0, so code that needs the raw reading at once must not ask
    // the filtered getter.
    pin.SetRawValue(255);
    // A tolerance is needed because the step 5/255 has no exact binary form, and 255 such steps
    // need not add up to exactly 5.
    EXPECT_NEAR(static_cast<double>(pin.Value), 5.0, 1e-15);
    EXPECT_EQ(pin.TimeStamp, 1'000'000);
    EXPECT_EQ(pin.History(), (std::vector<long double>{3, 2, 1}));
    EXPECT_EQ(pin.GetValue(), 2.0L);  // still the median of the older values

    TPin flat;  // zero-width range and raw range: the range minimum, no division
    flat.RangeMin = 1.0L;
    flat.RangeMax = 1.0L;
    flat.SetRawValue(100);
    EXPECT_EQ(flat.Value, 1.0L);
    flat.RangeMax = 4.0L;
    // Now the range is 3 wide but the raw range is a single point. RawStep answers 0 instead of
    // dividing by zero, so whatever raw number arrives lands on the range minimum 1.0.
    flat.RawMin = flat.RawMax = 9;
    flat.SetRawValue(100);
    EXPECT_EQ(flat.Value, 1.0L);
    EXPECT_EQ(flat.RawStep(), 0.0L);
}

TEST_F(PinTest, HighThresholdAndRounding) {
    TPin pin;
    // High means strictly above 2.5. A reading of exactly 2.5 counts as low, and the second entry
    // sits just above the limit to pin the comparison down.
    const std::pair<long double, bool> levels[] = {{2.5L, false}, {2.5000001L, true}, {5.0L, true}, {0.0L, false}};
    for (auto [value, high] : levels) {
        pin.SetValue(value);
        EXPECT_EQ(pin.IsHigh(), high) << double(value);
    }
    // SetDigital writes the full levels 5.0 and 0.0, which lie well clear of the 2.5 limit.
    pin.SetDigital(true);
    EXPECT_EQ(pin.Value, 5.0L);
    pin.SetDigital(false);
    EXPECT_EQ(pin.Value, 0.0L);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Numbers too large for 32 bits
    // stop at the int32 limits, and not-a-number gives 0, because a plain cast of either would be
    // undefined. The lowest int32 is written as a subtraction since 2147483648 does not fit an int
    // before the minus is applied.
    const std::pair<long double, int32_t> rounding[] = {
        {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {1e20L, 2147483647}, {-1e20L, -2147483647 - 1}, {NAN, 0}};
    for (auto [value, rounded] : rounding) {
        pin.SetValue(value);
        EXPECT_EQ(pin.GetRoundedValue(), rounded) << double(value);
    }
}

TEST_F(PinTest, AssignCopiesNamesRangesAndOptionsOnly) {
    TPin source;
    // The source fields get values that differ from a fresh pin's, so a field that Assign forgets,
    // or copies by mistake, shows up below.
    source.Description = "Bit 3";
    source.Label = "DO3";
    source.TextValue = "text";
    source.PortIndex = 2;
    source.PinIndex = 3;
    source.RangeMin = -1;
    source.RangeMax = 1;
    source.RangeEditable = true;
    source.RawMin = 10;
    source.RawMax = 20;
    source.Factor = 2;
    source.Offset = 3;
    source.Direction = 1;
    source.Option1 = 4;
    source.Option2 = 5;
    source.DirectionSelectable = 1;
    source.Options[10] = 99;
    source.FilterLength = 3;
    source.Wired = true;
    // With the filter length set to 3 beforehand, this one write fills the source's history, so
    // the empty history of the copy is a real check.
    source.SetValue(4.0L);

    TPin copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Description, "Bit 3");
    EXPECT_EQ(copy.Label, "DO3");
    EXPECT_EQ(copy.RangeMin, -1);
    EXPECT_EQ(copy.RangeMax, 1);
    EXPECT_TRUE(copy.RangeEditable);
    EXPECT_EQ(copy.RawMin, 10);
    EXPECT_EQ(copy.RawMax, 20);
    EXPECT_EQ(copy.Factor, 2);
    EXPECT_EQ(copy.Offset, 3);
    EXPECT_EQ(copy.Direction, 1);
    EXPECT_EQ(copy.Option1, 4);
    EXPECT_EQ(copy.Option2, 5);
    EXPECT_EQ(copy.DirectionSelectable, 1);
    EXPECT_EQ(copy.Options[10], 99);
    // What stays.
    EXPECT_EQ(copy.TextValue, "");
    // Position, wiring, filter length and the current reading belong to the target pin. Assign
    // hands over how a pin is described and scaled, not where it sits or what it measured.
    EXPECT_EQ(copy.PortIndex, 0);
    EXPECT_EQ(copy.PinIndex, 0);
    EXPECT_EQ(copy.FilterLength, 0);
    EXPECT_FALSE(copy.Wired);
    EXPECT_EQ(copy.Value, 0.0L);
    EXPECT_TRUE(copy.History().empty());
}

// ---------------------------------------------------------------------------------- pin records

TPin& FilledPin(TPin& pin) {
    // The caret separates a text from the record version behind it, so carets inside the
    // description have to be dealt with when the record is written.
    pin.Description = "Kanal^x^y";
    pin.Label = "$T1";
    pin.PortIndex = 1;
    pin.PinIndex = 6;
    // Neither -0.1 nor the 0.1 written below has an exact binary form, so the exact comparisons
    // after reading also show that no long double precision is lost in the stream.
    pin.RangeMin = -0.1L;
    pin.RangeMax = 10.5L;
    pin.RangeEditable = true;
    pin.RawMin = 3;
    pin.RawMax = 4095;
    pin.Factor = 1.5L;
    pin.Offset = -2.25L;
    pin.Direction = 1;
    pin.Option1 = 7;
    pin.Option2 = 8;
    pin.DirectionSelectable = 1;
    // Each option gets a number of its own, so a swapped or shifted slot is noticed after reading.
    for (int i = 0; i < TPin::kOptionCount; ++i) pin.Options[static_cast<std::size_t>(i)] = 100 + i;
    pin.SetValue(0.1L);
    return pin;
}

TEST_F(PinTest, RecordRoundTrip) {
    TPin pin;
    // FilledPin returns its argument, so filling and writing chain in one expression. Writing is
    // not free of side effects: WriteToStream also changes the description of the pin it saves.
    const QByteArray data = WriteRecord([&](QIODevice*, TWriter& w) { FilledPin(pin).WriteToStream(w); });
    // The carets became blanks, in the pin too: a second caret would make the record unreadable.
    EXPECT_EQ(pin.Description, "Kanal x y");

    TPin read;
    // The reader's own filter length survives the read. The stored value enters like a normal
    // first write and fills the ring, which is why the history below holds 0.1 three times.
    read.FilterLength = 3;
    ReadRecord(data, [&](QIODevice*, TReader& r) { read.ReadFromStream(r, true); });
    EXPECT_EQ(read.Description, "Kanal x y");
    EXPECT_EQ(read.Label, "$T1");
    EXPECT_EQ(read.PortIndex, 1);
    EXPECT_EQ(read.PinIndex, 6);
    EXPECT_EQ(read.RangeMin, -0.1L);
    EXPECT_EQ(read.RangeMax, 10.5L);
    EXPECT_TRUE(read.RangeEditable);
    EXPECT_EQ(read.Value, 0.1L);
    EXPECT_EQ(read.History(), (std::vector<long double>{0.1L, 0.1L, 0.1L}));
    EXPECT_EQ(read.RawMin, 3);
    EXPECT_EQ(read.RawMax, 4095);
    EXPECT_EQ(read.Factor, 1.5L);
    EXPECT_EQ(read.Offset, -2.25L);
    EXPECT_EQ(read.Direction, 1);
    EXPECT_EQ(read.Option1, 7);
    EXPECT_EQ(read.Option2, 8);
    EXPECT_EQ(read.DirectionSelectable, 1);
    for (int i = 0; i < TPin::kOptionCount; ++i) EXPECT_EQ(read.Options[static_cast<std::size_t>(i)], 100 + i);
}

TEST_F(PinTest, RecordWritesTheFilteredValueAndKeepsOwnNamesWithoutTakeNames) {
    TPin pin;
    pin.Description = "Bit^0";
    pin.Label = "DO0";
    pin.FilterLength = 3;
    for (long double v : {1.0L, 9.0L, 2.0L}) pin.SetValue(v);
    const QByteArray data = WriteRecord([&](QIODevice*, TWriter& w) { pin.WriteToStream(w); });
    EXPECT_EQ(pin.Description, "Bit 0");
    // Reading field by field fixes the stored order: description with the version behind a caret,
    // label, port and pin index, range minimum and maximum, the editable flag, then the value.
    // Changing this order would make saved records unreadable.
    ReadRecord(data, [](QIODevice*, TReader& r) {
        EXPECT_EQ(r.ReadString(), "Bit 0^1");
        EXPECT_EQ(r.ReadString(), "DO0");
        r.ReadInteger();
        r.ReadInteger();
        r.ReadFloat();
        r.ReadFloat();
        r.ReadBoolean();
        EXPECT_EQ(r.ReadFloat(), 2.0L);  // the median
    });

    TPin own;
    own.Description = "Eigene";
    own.Label = "E0";
    // With false the stored texts are still consumed but dropped. Skipping them without reading
    // would shift the fields that follow, and the value 2.0 would not arrive.
    ReadRecord(data, [&](QIODevice*, TReader& r) { own.ReadFromStream(r, false); });
    EXPECT_EQ(own.Description, "Eigene");
    EXPECT_EQ(own.Label, "E0");
    EXPECT_EQ(own.Value, 2.0L);
}

TEST_F(PinTest, RecordWithoutVersionEndsAfterTheRawRange) {
    // The description has no caret, which marks the oldest form of the record. It stops after the
    // raw minimum and maximum, so the string "next" stands in for whatever follows the pin in a
    // real stream.
    const QByteArray data = WriteRecord([](QIODevice*, TWriter& w) {
        w.WriteString("Bit 3");
        w.WriteString("D3");
        w.WriteInteger(int32_t{0});
        w.WriteInteger(int32_t{3});
        w.WriteFloat(0.0L);
        w.WriteFloat(5.0L);
        w.WriteBoolean(false);
        w.WriteFloat(5.0L);
        w.WriteInteger(int32_t{0});
        w.WriteInteger(int32_t{255});
        w.WriteString("next");
    });
    TPin pin;
    // The pin is filled first, so the fields that this old form does not carry must be reset by
    // the read. Leaving them alone would keep the factor 1.5 and the offset -2.25 from before.
    FilledPin(pin);
    ReadRecord(data, [&](QIODevice*, TReader& r) {
        pin.ReadFromStream(r, true);
        EXPECT_EQ(r.ReadString(), "next");  // nothing more was consumed
    });
    EXPECT_EQ(pin.Description, "Bit 3");
    EXPECT_EQ(pin.Value, 5.0L);
    // A factor of 1 and an offset of 0 leave a value unchanged, so an old record keeps its
    // meaning.
    EXPECT_EQ(pin.Factor, 1.0L);
    EXPECT_EQ(pin.Offset, 0.0L);
    EXPECT_EQ(pin.Direction, 0);
    EXPECT_EQ(pin.Option1, 0);
    EXPECT_EQ(pin.DirectionSelectable, 0);
    EXPECT_EQ(pin.Options[0], 0);
}

TEST_F(PinTest, BadVersionTextsAndTruncatedRecordsFailTheRead) {
    // What follows the caret must be one complete integer that fits 32 bits: a letter, nothing at
    // all, trailing characters and a number too large are the four cases refused here.
    for (const char* stored : {"Bit 0^x", "Bit 0^", "Bit 0^1x", "Bit 0^99999999999"}) {
        const QByteArray data = WriteRecord([&](QIODevice*, TWriter& w) { w.WriteString(stored); });
        TPin pin;
        EXPECT_THROW(ReadRecord(data, [&](QIODevice*, TReader& r) { pin.ReadFromStream(r, true); }), EReadError)
            << stored;
    }
    std::string text;
    // Cut at its first caret, "a^b^-2" leaves "b^-2" as the version, which is not a number. This
    // is why carets within a name must be replaced before saving.
    int32_t version = 0;
    // Splits at the first caret only.
    EXPECT_THROW(SplitVersionedText("a^b^-2", text, version), EReadError);
    // A negative version is passed on as it is; the split judges the form of the number and not
    // its meaning.
    SplitVersionedText("a^-2", text, version);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(version, -2);

    TPin pin;
    const QByteArray full = WriteRecord([&](QIODevice*, TWriter& w) { FilledPin(pin).WriteToStream(w); });
    // The record is cut at each length from 0 to one byte short of complete. Whichever field is
    // hit, the read has to end in EReadError and not in a pin that is quietly half filled. The
    // loop stops before the full size because the whole record reads without error.
    for (int cut = 0; cut < full.size(); ++cut) {
        TPin read;
        EXPECT_THROW(ReadRecord(full.left(cut), [&](QIODevice*, TReader& r) { read.ReadFromStream(r, true); }),
                     EReadError)
            << "cut at " << cut;
    }
}

// ---------------------------------------------------------------------------------- ports

TEST_F(PortTest, ReadyMadePortsAndRangeChecks) {
    TDOutPort out;
    EXPECT_EQ(out.Name, "Digitalausg\xE4nge");
    EXPECT_FALSE(out.IsInputPort);
    // ASSERT stops the test here on a wrong count, because the lines below index pin 7 directly.
    ASSERT_EQ(out.PinCount(), 8);
    EXPECT_EQ(out.Pins[7]->Description, "Bit 7");
    EXPECT_EQ(out.Pins[7]->Label, "DO7");
    EXPECT_EQ(out.Pins[7]->Direction, 1);
    EXPECT_EQ(out.Pins[7]->RangeMax, 5.0L);
    EXPECT_EQ(out.Pins[7]->RawMax, 255);
    EXPECT_FALSE(out.Pins[7]->RangeEditable);
    TDInPort in;
    EXPECT_EQ(in.Pins[0]->Label, "DI0");
    EXPECT_EQ(in.Pins[0]->Direction, 0);
    // A port takes its name in its constructor, so the language has to be set before the temporary
    // port is created. The index is shared state and goes back to 0 for what follows.
    SetLanguageIndex(2);
    // The literal is split after \xE9 because a hex escape swallows as many hex digits as follow,
    // and the next letter, e, is one.
    EXPECT_EQ(TAInPort().Name, "Entr\xE9" "es analogiques");
    EXPECT_EQ(TAOutPort().PinCount(), 0);
    SetLanguageIndex(0);

    out.SetPinValue(3, 5.0L);
    EXPECT_EQ(out.GetOutputValue(3), 5.0L);
    // Two groups of accessors treat a bad index differently. The ones on this and the next four
    // lines answer with zero, an empty string or nothing done, for an index below or above the
    // range.
    EXPECT_EQ(out.GetOutputValue(8), 0.0L);
    EXPECT_EQ(out.GetOutputValue(-1), 0.0L);
    EXPECT_EQ(out.getStringInput(8), "");
    EXPECT_EQ(out.GetPinTime(-1), 0);
    out.SetOutputPinWired(8, true);  // ignored
    // The pin accessors of the second group throw EListError for the same bad indexes, so a caller
    // must check the index or be ready to catch.
    EXPECT_THROW(out.SetPinValue(8, 1.0L), EListError);
    EXPECT_THROW(out.GetPinValue(-1), EListError);
    EXPECT_THROW(out.SetPinWired(8, true), EListError);
    EXPECT_THROW(out.SetPinString(9, "x"), EListError);
    // ClearPins sets the values back to zero but keeps the pins, so pin 3 can still be read
    // afterwards.
    out.ClearPins();
    EXPECT_EQ(out.GetPinValue(3), 0.0L);
}

TEST_F(PortTest, InfoLines) {
    TDOutPort port;
    // 254 and 255 test the border: addresses below 255 are shown as "keine", and from 255 on as
    // four hex digits with leading zeros.
    port.BaseAddress = 254;
    port.BuildInfoLines();
    EXPECT_EQ(port.InfoLines, (std::vector<std::string>{"Digitalausg\xE4nge: keine"}));
    port.BaseAddress = 255;
    // ApplyConfig rebuilds the lines itself, so no separate BuildInfoLines call is needed here.
    port.ApplyConfig();
    EXPECT_EQ(port.InfoLines, (std::vector<std::string>{"Digitalausg\xE4nge: 00FF"}));
    port.BaseAddress = 0xABCD;
    port.BuildInfoLines();
    EXPECT_EQ(port.InfoLines, (std::vector<std::string>{"Digitalausg\xE4nge: ABCD"}));
}

TEST_F(PortTest, BitMasks) {
    TDOutPort eight;
    eight.Pins[1]->FilterLength = 3;
    // The first write fills the ring with 5, 5, 5, which sets up the difference between Value and
    // the filtered reading checked below.
    eight.Pins[1]->SetValue(5.0L);
    clock.AdvanceMs(3);
    // 5 is binary 101, so pins 0 and 2 go to 5.0 and the others to 0.0, pin 1 included. Reading
    // the word back goes through the filter, where pin 1 still has the median 5.0, and so gives
    // 111, which is 7. Write and read are therefore not exact inverses once a pin has a filter.
    eight.SetPinsFromWord(5);
    std::vector<long double> values;
    for (auto& pin : eight.Pins) values.push_back(pin->Value);
    EXPECT_EQ(values, (std::vector<long double>{5, 0, 5, 0, 0, 0, 0, 0}));
    for (auto& pin : eight.Pins) EXPECT_EQ(pin->TimeStamp, 3'000'000);
    // Straight into the value: the filter still answers with the median of the history.
    EXPECT_EQ(eight.Pins[1]->History(), (std::vector<long double>{5, 5, 5}));
    EXPECT_EQ(eight.GetPinsAsWord(), 0x07);  // pin 1 reads its median 5.0

    TIOPort wide;
    // Forty pins are more than a 32-bit mask has bits, so this port shows what happens to the pins
    // beyond it.
    for (int i = 0; i < 40; ++i) wide.AddPin("", "", 0, 5, false);
    // Bits 0 and 15 are set. Pins 16 to 31 have no bit in a word and go low, while pin 32 starts
    // again at bit 0.
    wide.SetPinsFromWord(0x8001);
    EXPECT_EQ(wide.Pins[0]->Value, 5.0L);
    EXPECT_EQ(wide.Pins[15]->Value, 5.0L);
    EXPECT_EQ(wide.Pins[31]->Value, 0.0L);
    EXPECT_EQ(wide.Pins[32]->Value, 5.0L);  // bit 0 again
    // Bits 1 and 31 are set. Pin 33 repeats bit 1 and goes high, and pin 32 repeats bit 0 and
    // falls back to low.
    wide.SetPinsFromLongWord(0x80000002u);
    EXPECT_EQ(wide.Pins[31]->Value, 5.0L);
    EXPECT_EQ(wide.Pins[33]->Value, 5.0L);
    EXPECT_EQ(wide.Pins[32]->Value, 0.0L);
    EXPECT_EQ(wide.GetPinsAsLongWord(), 0x80000002u);
    // The word form carries the low 16 bits, so the set bit 31 drops out and bit 1 remains.
    EXPECT_EQ(wide.GetPinsAsWord(), 0x0002);

    TIOPort levels;
    // The four levels fill bits 0 to 3 in the order they are added: 2.5 and -5 are low, 2.51 and 5
    // are high, which makes 0110.
    for (long double v : {2.5L, 2.51L, 5.0L, -5.0L}) levels.AddPin("", "", 0, 5, false).SetValue(v);
    EXPECT_EQ(levels.GetPinsAsWord(), 0b0110);  // exactly 2.5 is low
}

TEST_F(PortTest, CountWiredPinsClearsUnwiredInputsBeforeTheRun) {
    TIOPort port;
    for (int i = 0; i < 4; ++i) port.AddPin("", "", 0, 5, false).SetValue(3.0L);
    port.Pins[0]->Wired = true;
    port.Pins[2]->Direction = 1;
    // Counting has a side effect while the port is stopped: unwired input pins are set to 0 so
    // that no old reading lingers. Wired pins and hardware outputs keep their value.
    EXPECT_EQ(port.CountWiredPins(), 1);
    EXPECT_EQ(port.Pins[0]->Value, 3.0L);  // wired
    EXPECT_EQ(port.Pins[1]->Value, 0.0L);  // unwired input of the hardware
    EXPECT_EQ(port.Pins[2]->Value, 3.0L);  // hardware output
    port.SimStart();
    EXPECT_TRUE(port.Running);
    // Pin 1 is wired after the start, yet the count stays 1. Wiring changed during a run is not
    // counted afresh.
    port.Pins[1]->Wired = true;
    EXPECT_EQ(port.CountWiredPins(), 1);  // while running: the stored count
    port.SimStop();
    EXPECT_FALSE(port.Running);
}

TEST_F(PortTest, DelayStepsTheCircuitWhileItWaits) {
    TIOPort port;
    int calls = 0;
    bool busyInside = false;
    port.WaitCallback = [&] {
        ++calls;
        busyInside = port.Busy;
    };
    port.Delay(5);  // not running: returns after the first test
    EXPECT_EQ(calls, 0);

    port.SimStart();
    bool eventRan = false;
    // A zero timer fires only when Qt events are processed, so the flag tells whether Delay ran
    // the event loop while it waited.
    QTimer::singleShot(0, qApp, [&] { eventRan = true; });
    port.Delay(5);  // slow mode: one callback per 1 ms sleep
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(port.Busy);
    EXPECT_TRUE(eventRan);
    // The callback does not move the fake clock here, so the 5 ms come from the five sleeps of 1
    // ms alone.
    EXPECT_EQ(clock.PerformanceCounter(), 5'000'000);

    SetRunFastMode(true);  // no sleeping: here the callback moves the time on
    calls = 0;
    // Each callback moves the time by 0.5 ms, so a wait of 2.5 ms takes five calls. Without this
    // step the fake clock would stand still and the wait could not end.
    port.WaitCallback = [&] {
        ++calls;
        clock.AdvanceNs(500'000);
    };
    port.Delay(2.5);
    EXPECT_EQ(calls, 5);
    SetRunFastMode(false);

    port.NoPumping = true;
    eventRan = false;
    QTimer::singleShot(0, qApp, [&] { eventRan = true; });
    port.WaitCallback = [&] { ++calls; };
    port.Delay(1);
    EXPECT_FALSE(eventRan);
    // The pending timer is delivered here, which proves that it was only held back. Its lambda
    // refers to a local flag, so it must not outlive the test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventRan);

    // A run stop inside the callback ends the wait and may clear the callback itself.
    calls = 0;
    // The lambda clears the member it is stored in and then still uses its captured references.
    // That works only if Delay keeps the running function alive by itself, for instance by calling
    // a copy.
    port.WaitCallback = [&] {
        ++calls;
        port.WaitCallback = nullptr;
        port.SimStop();
    };
    // Slow mode would step a full wait of 1000 ms about a thousand times; a single call shows that
    // the stop is noticed right after the callback.
    port.Delay(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(port.Busy);
    port.Delay(std::nan(""));  // returns at once
}

TEST_F(PortTest, NegativeDelayWaitsWithoutSteppingOrEvents) {
    platform::SetClock(nullptr);  // the system clock: this wait only spins
    TIOPort port;
    int calls = 0;
    port.WaitCallback = [&] { ++calls; };
    port.SimStart();
    bool eventRan = false;
    QTimer::singleShot(0, qApp, [&] { eventRan = true; });
    // The system counter has a frequency of its own, so the elapsed time is measured in counts and
    // converted in the check below.
    const int64_t start = platform::GetClock().PerformanceCounter();
    port.Delay(-5);
    const int64_t elapsed = platform::GetClock().PerformanceCounter() - start;
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(eventRan);
    // Both sides are multiplied out to avoid a rounding division. With 10,000,000 counts per
    // second, 5 ms are 50,000 counts, and both sides come to 50,000,000.
    EXPECT_GE(elapsed * 1000, 5 * platform::GetClock().PerformanceFrequency());
    port.Delay(0);
    EXPECT_EQ(calls, 0);
    // This runs the pending timer while the flag it refers to still exists.
    QCoreApplication::processEvents();
    platform::SetClock(&clock);
}

// Drivers that wait on the clock in a loop see the fake clock move by its step per reading: the
// busy wait ends after its time, and so does a positive wait in fast mode with no callback.
TEST_F(PortTest, WaitsEndOnAFakeClockThatStepsPerReading) {
    // Each reading of the counter moves the clock by 1000 ns, so a loop that just reads the time
    // makes progress: 5 ms take about 5000 readings.
    clock.SetStepPerReading(1000);
    TIOPort port;
    port.SimStart();
    int64_t start = clock.PerformanceCounter();
    port.Delay(-5);
    EXPECT_GE(clock.PerformanceCounter() - start, 5'000'000);
    // The upper limit leaves 10,000 ns, or ten readings, for those that the wait and these checks
    // make in addition.
    EXPECT_LT(clock.PerformanceCounter() - start, 5'010'000);

    SetRunFastMode(true);
    start = clock.PerformanceCounter();
    port.Delay(2);
    EXPECT_GE(clock.PerformanceCounter() - start, 2'000'000);
    SetRunFastMode(false);
    clock.SetStepPerReading(0);
}

// A clock without a performance counter: the tick count times the wait.
class TickOnlyClock final : public platform::Clock {
public:
    // Counter and frequency both answer 0, which stands for a machine without the counter and
    // sends Delay to the tick count.
    int64_t PerformanceCounter() const override { return 0; }
    int64_t PerformanceFrequency() const override { return 0; }
    uint32_t TickCount() const override { return tick; }
    QDateTime Now() const override { return {}; }
    void SleepMs(int ms) override { tick += static_cast<uint32_t>(ms); }
    // Three steps of 1 ms lead from 0xFFFFFFFE over 0xFFFFFFFF and 0 to 1. Subtracted as unsigned
    // 32-bit numbers, 1 minus the start is 3, so the wait survives the wrap; a plain comparison of
    // the two ticks would not.
    uint32_t tick = 0xFFFFFFFEu;  // wraps during the wait
};

TEST_F(PortTest, DelayOnTheTickCountCallsBackWhateverTheSign) {
    TickOnlyClock ticks;
    platform::SetClock(&ticks);
    TIOPort port;
    int calls = 0;
    port.WaitCallback = [&] { ++calls; };
    port.Running = true;
    // On the performance counter a negative time means a silent busy wait. On the tick count the
    // sign is dropped: -3 calls back three times, and the wait of 2 adds two more for a total of
    // 5.
    port.Delay(-3);
    EXPECT_EQ(calls, 3);
    port.Delay(2);
    EXPECT_EQ(calls, 5);
    EXPECT_FALSE(port.TimeElapsed(0));  // no counter: never elapsed
    // The fake clock is put back before the local one goes out of scope, since the platform would
    // otherwise keep a pointer to a dead object.
    platform::SetClock(&clock);
}

TEST_F(PortTest, TimeElapsedNeedsStrictlyMoreThanTheInterval) {
    TIOPort port;
    port.SimStart();  // restarts the interval
    std::vector<int> trueAt;
    for (int t = 10; t <= 400; t += 10) {
        clock.AdvanceMs(10);
        // At 100 ms exactly the interval has been reached but not passed, so the first hit comes
        // at 110. A hit restarts the interval at that moment, not at the planned 100, so the next
        // ones follow at 220 and 330, and the period depends on how often the caller asks.
        if (port.TimeElapsed(100)) trueAt.push_back(t);
    }
    EXPECT_EQ(trueAt, (std::vector<int>{110, 220, 330}));
    // A start ahead of the clock gives a negative elapsed time. The call answers false, even for
    // an interval of 0, and moves the start to now so that timing recovers.
    port.IntervalStart = clock.PerformanceCounter() + 1'000'000;  // a start in the future
    EXPECT_FALSE(port.TimeElapsed(0));
    EXPECT_EQ(port.IntervalStart, clock.PerformanceCounter());
}

// ---------------------------------------------------------------------------------- port records

TEST_F(PortTest, RecordRoundTripKeepsTheConstructorsName) {
    TDOutPort port;
    port.BaseAddress = 0x2F8;
    port.Name = "Mein^Port^2";
    port.Pins[2]->Description = "Relais";
    port.Pins[2]->SetValue(5.0L);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { port.writeToStream(s, w); });
    EXPECT_EQ(port.Name, "Mein Port 2");

    // The language changes between writing and reading, so the stored German name and the
    // constructor's English one can be told apart.
    SetLanguageIndex(1);
    TDOutPort read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    SetLanguageIndex(0);
    EXPECT_EQ(read.Name, "Digital outputs");  // the constructor's name in the current language
    EXPECT_EQ(read.ReadVersion, 1);
    EXPECT_EQ(read.BaseAddress, 0x2F8);
    EXPECT_FALSE(read.IsInputPort);
    ASSERT_EQ(read.PinCount(), 8);
    EXPECT_EQ(read.Pins[2]->Description, "Relais");  // from a project: stored names win
    EXPECT_EQ(read.Pins[2]->Value, 5.0L);
}

TEST_F(PortTest, LibraryLoadKeepsCurrentPinNamesWhenTheCountMatches) {
    TDOutPort stored;
    stored.Pins[0]->Description = "Gespeichert";
    stored.Pins[0]->Label = "S0";
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { stored.writeToStream(s, w); });
    {
        // While this object lives, reads count as library loads; leaving the block ends that
        // state, also when a check returns early.
        TLibraryLoadingScope library;
        TDOutPort read;
        // The address is kept merely for comparison, to show that the read refills the existing
        // pins and does not replace them. Pointers held elsewhere to these pins therefore stay
        // valid.
        TPin* first = read.Pins[0].get();
        ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
        EXPECT_EQ(read.Pins[0].get(), first);  // the same pin objects
        EXPECT_EQ(read.Pins[0]->Description, "Bit 0");
        EXPECT_EQ(read.Pins[0]->Label, "DO0");

        TIOPort fewer;  // another count: new pins with the stored names
        fewer.AddPin("x", "y", 0, 5, false);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { fewer.readFromStream(s, r); });
        ASSERT_EQ(fewer.PinCount(), 8);
        EXPECT_EQ(fewer.Pins[0]->Description, "Gespeichert");
    }
}

TEST_F(PortTest, RecordOfVersionZeroTakesDirectionsFromThePortKind) {
    TPin pin;
    pin.Direction = 0;
    // A port name without a caret marks version 0. The rest follows in stored order: address,
    // input flag, pin count, then the pins.
    const QByteArray data = WriteRecord([&](QIODevice*, TWriter& w) {
        w.WriteString("Alt");
        w.WriteInteger(int32_t{0x378});
        w.WriteBoolean(false);  // output port
        w.WriteInteger(int32_t{1});
        // The pin record itself is written in the current form with direction 0. The port
        // overrides it with 1 after reading, because the flag above says output.
        pin.WriteToStream(w);
    });
    TIOPort port;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { port.readFromStream(s, r); });
    EXPECT_EQ(port.ReadVersion, 0);
    ASSERT_EQ(port.PinCount(), 1);
    EXPECT_EQ(port.Pins[0]->Direction, 1);
}

TEST_F(PortTest, HostilePinCountsFailBeforeAnythingIsAllocated) {
    // The count comes from the file and sizes the pin list. A negative or huge one must end in
    // EReadError like other damaged data, and not in a failed allocation.
    for (int32_t count : {-1, 1000000, 2147483647}) {
        const QByteArray data = WriteRecord([&](QIODevice*, TWriter& w) {
            w.WriteString("P^1");
            w.WriteInteger(int32_t{0});
            w.WriteBoolean(true);
            w.WriteInteger(count);
        });
        TDInPort port;
        EXPECT_THROW(ReadRecord(data, [&](QIODevice* s, TReader& r) { port.readFromStream(s, r); }), EReadError)
            << count;
    }
}

// ---------------------------------------------------------------------------------- routines

TEST_F(RoutineTest, HexToWord) {
    // A 0x prefix, leading zeros and small letters are accepted, and unreadable or empty text
    // gives 0. Longer numbers keep their low 16 bits, so 12345 becomes 0x2345.
    const std::pair<const char*, uint16_t> cases[] = {
        {"378", 888}, {"12345", 0x2345}, {"0x378", 888}, {"zz", 0}, {"", 0}, {"ffff", 0xFFFF}, {"3f8", 1016}, {"0378", 888}};
    for (auto [text, value] : cases) EXPECT_EQ(HexToWord(text), value) << text;
    EXPECT_EQ(WordToHex4(888), "0378");
    EXPECT_EQ(WordToHex4(0xABCD), "ABCD");
}

TEST_F(RoutineTest, RoundToDigits) {
    // The digits counted are significant ones, not decimal places: 0.012345 keeps 0.0123, and
    // 12345 with two digits becomes 12000.
    EXPECT_NEAR(static_cast<double>(RoundToDigits(3, 0.012345L)), 0.0123, 1e-15);
    EXPECT_NEAR(static_cast<double>(RoundToDigits(2, 12345.0L)), 12000.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(RoundToDigits(2, -0.125L)), -0.12, 1e-15);  // ties to even
    // Digit counts of 0 and 12 hand the value back unchanged. Zero and infinity do so too, as they
    // have no decimal magnitude to scale by.
    EXPECT_EQ(RoundToDigits(0, 1.2345L), 1.2345L);
    EXPECT_EQ(RoundToDigits(12, 1.2345L), 1.2345L);
    EXPECT_EQ(RoundToDigits(3, 0.0L), 0.0L);
    EXPECT_TRUE(std::isinf(RoundToDigits(3, INFINITY)));
}

TEST_F(RoutineTest, Crc16AndDriverMessage) {
    // The checksum starts at 0xFFFF and is updated in place, so one variable has to run through
    // the whole message in byte order.
    uint16_t crc = 0xFFFF;
    for (uint8_t b : {0x01, 0x03, 0x00, 0x00, 0x00, 0x01}) Crc16Update(b, crc);
    EXPECT_EQ(crc, 0x0A84);

    std::string caption, text;
    // The hook catches the message so that the test can compare it. It holds references to local
    // strings and is shared state, so it must be cleared before the test ends.
    SetDriverMessageHook([&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    });
    SetLanguageIndex(1);
    ShowDriverRequiredMessage("K8055");
    SetLanguageIndex(0);
    SetDriverMessageHook(nullptr);
    EXPECT_EQ(caption, "K8055");
    EXPECT_EQ(text, "This device needs a device driver.\rInstall the software delivered from the device manufacturer.");

    // A driver's own text goes the same way, unchanged.
    SetDriverMessageHook([&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    });
    // The text mixes a bare carriage return with one-byte umlauts, two things that a conversion on
    // the way to the hook would alter.
    ShowDriverMessage("ME-4600", "Karte nicht gefunden\r\xC4nderung n\xF6tig");
    SetDriverMessageHook(nullptr);
    EXPECT_EQ(caption, "ME-4600");
    EXPECT_EQ(text, "Karte nicht gefunden\r\xC4nderung n\xF6tig");
}

}  // namespace
}  // namespace nemrix::hwtest
