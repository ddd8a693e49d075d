/*
 * Checks the table of selectable sample periods, the six-byte real and the stream fields that
 * store them, and the low-pass filter with its record. The stream tests compare bytes: one helper
 * collects what a writer puts into memory, another turns fixed arrays into byte arrays, and the
 * result is then read back through a reader. The filter tests that depend on time install a fake
 * clock and advance it by hand, so the time between two filterings is known. Resetting the filter
 * takes the clock's current reading, so a test that needs an exact first time step resets after
 * its last advance and before the first filtering.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <numbers>

#include "components/ComponentFixture.h"
#include "components/analog/SamplePeriod.h"
#include "core/stream/ObjectStream.h"
#include "core/stream/RealCodecs.h"
#include "platform/Clock.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// Kept in long double because the default K is compared for exact equality with 20 pi.
constexpr long double kPi = std::numbers::pi_v<long double>;

// Passes the buffer as well as the writer, since the filter's WriteToStream wants both. The
// writer's scope ends before the bytes are taken, so the result does not depend on when it hands
// them on.
QByteArray Written(const std::function<void(QBuffer&, TWriter&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        write(buffer, writer);
    }
    return buffer.data();
}

// Passes the length explicitly, so zero bytes inside the array do not end the copy.
template <std::size_t N>
QByteArray Raw(const std::array<uint8_t, N>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<int>(N));
}

}  // namespace

TEST(SamplePeriod, TableRowsAreTheNearestStoredValues) {
    struct Row { const char* item; long double seconds; };
    const Row rows[] = {
        {"Max", -1},     {"1 ms", 0.001L}, {"2 ms", 0.002L}, {"5 ms", 0.005L}, {"10 ms", 0.01L},
        {"20 ms", 0.02L}, {"50 ms", 0.05L}, {"100 ms", 0.1L}, {"200 ms", 0.2L}, {"500 ms", 0.5L},
        {"1 s", 1},      {"2 s", 2},       {"5 s", 5},       {"10 s", 10},     {"30 s", 30},
        {"1 min", 60},   {"2 min", 120},   {"5 min", 300},   {"10 min", 600},  {"20 min", 1200},
        {"30 min", 1800},
    };
    const auto& table = SampleRateTable();
    const std::vector<std::string> items = SampleRateItems();
    ASSERT_EQ(items.size(), 21u);
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(rows[i].item);
        EXPECT_EQ(items[static_cast<std::size_t>(i)], rows[i].item);
        // The stored bytes are the 6-byte real nearest to the decimal period.
        EXPECT_EQ(Raw(EncodeReal48(rows[i].seconds)), Raw(table[static_cast<std::size_t>(i)].Bytes));
        // The tolerance is relative because the periods run from 1 ms to 1800 s; fabs keeps it
        // positive for "Max", whose period is -1.
        EXPECT_NEAR(static_cast<double>(SampleRatePeriod(i)), static_cast<double>(rows[i].seconds),
                    1e-12 * std::fabs(static_cast<double>(rows[i].seconds)));
    }
    // The period is the value of the stored bytes and not the decimal in the caption, so 1 ms
    // reads back slightly below 0.001.
    EXPECT_NEAR(static_cast<double>(SampleRatePeriod(1)), 0.0009999999999994458, 1e-19);
    EXPECT_NEAR(static_cast<double>(SampleRatePeriod(7)), 0.10000000000002274, 1e-17);
    // Both neighbours of the valid range 0..20 give -1, the same value as "Max".
    EXPECT_EQ(SampleRatePeriod(21), -1.0L);
    EXPECT_EQ(SampleRatePeriod(-1), -1.0L);
}

TEST(SamplePeriod, Real48Codec) {
    EXPECT_EQ(Raw(EncodeReal48(-10.0L)), Bytes({0x84, 0, 0, 0, 0, 0xA0}));
    EXPECT_EQ(Raw(EncodeReal48(10.0L)), Bytes({0x84, 0, 0, 0, 0, 0x20}));
    // 0.1 has no finite binary form: the repeating CC is rounded up to CD in the lowest byte,
    // where cutting it off would leave CC.
    EXPECT_EQ(Raw(EncodeReal48(0.1L)), Bytes({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}));
    EXPECT_EQ(Raw(EncodeReal48(0.0L)), Bytes({0, 0, 0, 0, 0, 0}));
    const uint8_t minus10[6] = {0x84, 0, 0, 0, 0, 0xA0};
    EXPECT_EQ(DecodeReal48(minus10), -10.0L);
    const uint8_t zero[6] = {0, 0x12, 0x34, 0, 0, 0x80};  // exponent 0: the value 0
    EXPECT_EQ(DecodeReal48(zero), 0.0L);
}

TEST(SamplePeriod, StreamFieldsAreRawAndChecked) {
    for (int i = 0; i < 21; ++i) {
        TSamplePeriod period;
        period.Select(i);
        const QByteArray bytes = Written([&](QBuffer&, TWriter& w) { WriteSamplePeriod(w, period); });
        // The expected fields are the table's six bytes unchanged, then the index as two bytes,
        // low byte first, with no type tags between them.
        QByteArray want = Raw(SampleRateTable()[static_cast<std::size_t>(i)].Bytes);
        want.append(static_cast<char>(i));
        want.append('\0');
        EXPECT_EQ(bytes, want) << i;

        QByteArray copy = bytes;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        TSamplePeriod back;
        ReadSamplePeriod(reader, back);
        EXPECT_EQ(back.Index, i);
        EXPECT_EQ(back.Period, period.Period);
    }

    auto read = [](const QByteArray& bytes, TSamplePeriod& period, bool old) {
        QByteArray copy = bytes;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        ReadSamplePeriod(reader, period, old);
    };
    // A stored period that does not belong to its index is kept as stored.
    TSamplePeriod p;
    // Index 3 is the 5 ms row, yet the stored 10 s stays beside it; reading does not replace the
    // period from the table.
    read(Bytes({0x84, 0, 0, 0, 0, 0x20, 3, 0}), p, false);
    EXPECT_EQ(p.Index, 3);
    EXPECT_EQ(p.Period, 10.0L);
    // Old files: index + 7 (the older table began at "100 ms").
    read(Bytes({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C, 0, 0}), p, true);
    // 0 + 7 = 7, the "100 ms" row, which matches the stored period of 0.1 s.
    EXPECT_EQ(p.Index, 7);
    // An index outside the table is a damaged record: error, nothing changed.
    TSamplePeriod q;
    // Starts from a valid row that differs from the 10 s in the records below, so a partly applied
    // read would show in the last two checks.
    q.Select(4);
    EXPECT_THROW(read(Bytes({0x84, 0, 0, 0, 0, 0x20, 21, 0}), q, false), EReadError);
    // 14 + 7 = 21 lies just past the table, so the range check has to come after the shift for old
    // files.
    EXPECT_THROW(read(Bytes({0x84, 0, 0, 0, 0, 0x20, 14, 0}), q, true), EReadError);
    // The index bytes 0 and 1 mean 256; a reader that looked at the low byte alone would accept
    // this as index 0.
    EXPECT_THROW(read(Bytes({0x84, 0, 0, 0, 0, 0x20, 0, 1}), q, false), EReadError);
    EXPECT_THROW(read(Bytes({0x84, 0, 0, 0, 0, 0x20, 0}), q, false), EReadError);  // truncated
    EXPECT_EQ(q.Index, 4);
    EXPECT_EQ(q.Period, SampleRatePeriod(4));
}

TEST(Filter, DisabledPassesInputAndReadsNoCounter) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    TFilter f;
    EXPECT_FALSE(f.Enabled);
    EXPECT_EQ(f.K, 20.0L * kPi);
    EXPECT_EQ(f.StageCount, 4);
    clock.AdvanceMs(5);
    EXPECT_EQ(f.Filter(3.25L), 3.25L);
    // The clock has moved by 5 ms, but a disabled filter leaves the reading at 0.
    EXPECT_EQ(f.LastReading, 0);
}

TEST(Filter, FourCascadedStagesWithMillisecondSteps) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    TFilter f;
    f.Enabled = true;
    // Time that passes before the reset must not count: the first filtering below has to see 1 ms,
    // not 101.
    clock.AdvanceMs(100);
    f.Reset();
    // Reference: four first-order lags with a = 1 ms x 20 pi (6.28 % per step).
    const long double a = 0.001L * 20.0L * kPi;
    long double s[4] = {0, 0, 0, 0};
    long double previousOut = 0;
    for (int step = 1; step <= 2000; ++step) {
        clock.AdvanceMs(1);
        long double in = 1.0L;
        for (long double& stage : s) {
            // A stage moves by the fraction a towards its input, and its new value, not the old
            // one, feeds the next stage in the same step.
            stage += a * (in - stage);
            in = stage;
        }
        const long double out = f.Filter(1.0L);
        ASSERT_NEAR(static_cast<double>(out), static_cast<double>(s[3]), 1e-15) << step;
        ASSERT_GE(out, previousOut);
        previousOut = out;
        // From rest, one step gives a, a^2, a^3 and a^4 along the stages, so the output is about
        // 0.0628^4 = 1.56e-5.
        if (step == 1) {
            EXPECT_NEAR(static_cast<double>(f.Stages[0]), 0.0628318530717959, 1e-15);
            EXPECT_NEAR(static_cast<double>(out), std::pow(0.0628318530717959, 4), 1e-18);
        }
    }
    // After 2000 ms, about 126 time constants (2 s x 62.8), the output has settled without passing
    // the input.
    EXPECT_GT(previousOut, 0.999);
    EXPECT_LE(previousOut, 1.0L);
}

TEST(Filter, CoefficientIsLimitedToOne) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    TFilter f;
    f.Enabled = true;
    f.Reset();
    // A pause of one second (a would be 62.8): every stage takes its input, no overshoot.
    for (int i = 0; i < 5; ++i) {
        // With a limited to 1, the four stages hand the input through in a single call. Unlimited,
        // a stage would move 62.8 times the distance to its input.
        clock.AdvanceMs(1000);
        EXPECT_EQ(f.Filter(1.0L), 1.0L);
        clock.AdvanceMs(1000);
        EXPECT_EQ(f.Filter(-2.0L), -2.0L);
    }
    // No time between two filterings: the stages stay.
    EXPECT_EQ(f.Filter(7.0L), -2.0L);
    // The stage limit holds inputs beyond 1e20.
    clock.AdvanceMs(1000);
    // The second of pause makes a equal to 1 again, so the result is the limit itself and not a
    // part of the way to it.
    EXPECT_EQ(f.Filter(1e30L), 1e20L);
    clock.AdvanceMs(1000);
    EXPECT_EQ(f.Filter(-1e30L), -1e20L);
}

TEST(Filter, CutOffTextAndReset) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    TFilter f;
    EXPECT_EQ(f.FoText().Text, "10");
    // Changes the text in the value the filter handed out and gives it back, as an edit field
    // would.
    const auto typed = [&f](const std::string& text) {
        TValueText fo = f.FoText();
        fo.Text = text;
        f.SetFoText(fo);
    };
    typed("5");
    // K is 2 pi times the typed number: 5 gives 10 pi, and 2.5, typed with a decimal comma, gives
    // 5 pi.
    EXPECT_NEAR(static_cast<double>(f.K), static_cast<double>(10.0L * kPi), 1e-15);
    typed("2,5");
    EXPECT_NEAR(static_cast<double>(f.K), static_cast<double>(5.0L * kPi), 1e-15);
    // A text left as it was shown keeps K exactly (K / 2 pi has more digits than the text).
    f.K = 1.234567890123456789L;
    const long double exact = f.K;
    f.SetFoText(f.FoText());
    EXPECT_EQ(f.K, exact);
    // No number: k = 0 freezes the stages at their reset value.
    typed("abc");
    EXPECT_EQ(f.K, 0.0L);
    f.Enabled = true;
    f.Reset();
    clock.AdvanceMs(10);
    EXPECT_EQ(f.Filter(1.0L), 0.0L);

    // Reset clears stages 1 .. stage count and takes the current reading.
    f.Stages.fill(3.0L);
    // With two stages in use, the third must keep its 3 through the reset.
    f.StageCount = 2;
    clock.AdvanceMs(7);
    f.Reset();
    EXPECT_EQ(f.LastReading, clock.PerformanceCounter());
    EXPECT_EQ(f.Stages[0], 0.0L);
    EXPECT_EQ(f.Stages[1], 0.0L);
    EXPECT_EQ(f.Stages[2], 3.0L);
    // A stored stage count beyond the array clears the whole array and no more.
    f.StageCount = 1000;
    // Stages beyond the second still hold 3 from above, so this shows that the limited count
    // reaches the end of the array.
    f.Reset();
    for (long double s : f.Stages) EXPECT_EQ(s, 0.0L);
}

TEST(Filter, RecordRoundTripAndLayout) {
    TFilter f;
    f.Enabled = true;
    f.K = 12.5L;
    f.Spare = 9;
    f.StageCount = 3;
    const QByteArray bytes = Written([&](QBuffer& b, TWriter& w) { f.WriteToStream(&b, w); });
    // The leading Int8 is the record version. Spare and the stage count follow K as tagged Int8
    // values too.
    QByteArray want = Bytes({0x02, 1, 0x09, 0x05});  // Int8 1, True, Extended tag
    want.append(Raw(EncodeExtended(12.5L)));
    want.append(Bytes({0x02, 9, 0x02, 3}));
    EXPECT_EQ(bytes, want);

    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    TFilter back;
    back.ReadFromStream(&in, reader);
    EXPECT_EQ(back.RecordVersion, 1);
    EXPECT_TRUE(back.Enabled);
    EXPECT_EQ(back.K, 12.5L);
    EXPECT_EQ(back.Spare, 9);
    EXPECT_EQ(back.StageCount, 3);

    // Truncated: error, the filter unchanged.
    QByteArray cut = bytes.left(bytes.size() - 1);
    // The missing byte is the value of the stage count, the last field. The fields before it read
    // without error, so the filter may take them over only when the whole record has been read.
    QBuffer in2(&cut);
    in2.open(QIODevice::ReadOnly);
    TReader reader2(&in2);
    TFilter untouched;
    EXPECT_THROW(untouched.ReadFromStream(&in2, reader2), EReadError);
    EXPECT_FALSE(untouched.Enabled);
    EXPECT_EQ(untouched.K, 20.0L * kPi);
}
