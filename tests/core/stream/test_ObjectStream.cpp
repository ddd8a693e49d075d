/*
 * Checks the tagged binary stream written by TWriter and read by TReader, in which a tag byte says
 * what follows and numbers are stored low byte first. The helpers collect the bytes a writer
 * produces, offer fixed bytes to a reader and turn a read error into its text. Both classes
 * buffer: the writer's data is complete on the device only after a flush or its destruction, and
 * the reader runs ahead of its logical position until it is destroyed. Damaged input may end only
 * in a read error, which the last test tries with random data.
 */
#include <gtest/gtest.h>

#include "core/stream/ObjectStream.h"

#include <QBuffer>
#include <QFile>

#include <cmath>
#include <functional>
#include <random>

using namespace nemrix;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const std::function<void(TWriter&)>& fill) {
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block because its destructor flushes; read earlier, data
        // could still lack the buffered bytes.
        TWriter w(&buf);
        fill(w);
    }
    return Bytes(data.begin(), data.end());
}

// A reader over a fixed byte sequence.
struct Source {
    // Declared before buf, which points to it, so that it is built first and destroyed last.
    QByteArray data;
    QBuffer buf;
    explicit Source(const Bytes& bytes)
        : data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())) {
        buf.setBuffer(&data);
        buf.open(QIODevice::ReadOnly);
    }
};

// Only EReadError is caught. Any other exception, such as a failed allocation, leaves the helper
// and fails the test.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const EReadError& e) {
        return e.what();
    }
    return "<no error>";
}

// The two messages separate a wrong tag or unsuitable content from data that ran out, and the
// tests below rely on the difference.
const std::string kFormat = "Ung\xFCltiger Eigenschaftswert";
const std::string kEnd = "Stream-Lesefehler";

}  // namespace

TEST(ObjectStream, IntegersTakeTheSmallestTag) {
    struct Case { int64_t value; std::size_t size; };
    // Each size is the tag byte plus 1, 2, 4 or 8 bytes of value; the pairs sit on both sides of
    // every limit.
    const Case cases[] = {{-128, 2}, {127, 2}, {-129, 3}, {128, 3}, {-32768, 3}, {32767, 3},
                          {-32769, 5}, {32768, 5}, {INT32_MIN, 5}, {INT32_MAX, 5},
                          {int64_t(INT32_MAX) + 1, 9}, {int64_t(INT32_MIN) - 1, 9},
                          {INT64_MIN, 9}, {INT64_MAX, 9}};
    for (const Case& c : cases) {
        const Bytes b = Written([&](TWriter& w) {
            // Picks the 32-bit overload where the value fits. The check below shows that the
            // 64-bit overload gives the same bytes, so the size depends on the value and not on
            // its type.
            if (c.value >= INT32_MIN && c.value <= INT32_MAX) w.WriteInteger(static_cast<int32_t>(c.value));
            else w.WriteInteger(c.value);
        });
        EXPECT_EQ(b.size(), c.size) << c.value;
        EXPECT_EQ(Written([&](TWriter& w) { w.WriteInteger(c.value); }), b) << c.value;  // 64-bit form
        Source s(b);
        TReader r(&s.buf);
        EXPECT_EQ(r.ReadInt64(), c.value);
        if (c.size < 9) {
            r.SetPosition(0);
            EXPECT_EQ(r.ReadInteger(), c.value);
        } else {
            r.SetPosition(0);
            // A number that needs 64 bits is refused by the 32-bit read and not cut down.
            EXPECT_EQ(Message([&] { r.ReadInteger(); }), kFormat);
        }
    }
    // 300 is 0x012C: tag 3, then 2C and 01.
    EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(300); }), (Bytes{0x03, 0x2C, 0x01}));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(-1); }), (Bytes{0x02, 0xFF}));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(32768); }), (Bytes{0x04, 0x00, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(int64_t(1) << 32) ; }),
              (Bytes{0x13, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(ObjectStream, StringsChooseTheirTag) {
    EXPECT_EQ(Written([](TWriter& w) { w.WriteString("AND"); }), (Bytes{0x06, 0x03, 0x41, 0x4E, 0x44}));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteString(""); }), (Bytes{0x06, 0x00}));
    EXPECT_EQ(Written([](TWriter& w) { w.WriteChar('A'); }), (Bytes{0x06, 0x01, 0x41}));
    // Text beyond ASCII is written as UTF-8 under tag 0x14. Its 4-byte length counts bytes and not
    // characters, so one letter has length 2.
    EXPECT_EQ(Written([](TWriter& w) { w.WriteString("\xE4"); }),
              (Bytes{0x14, 0x02, 0, 0, 0, 0xC3, 0xA4}));

    const std::string s255(255, 'x'), s256(256, 'y'), umlaut = "Temperatur in \xB0" "C f\xFCr Ger\xE4t";
    const Bytes b = Written([&](TWriter& w) {
        w.WriteString(s255);
        w.WriteString(s256);
        w.WriteString(umlaut);
        w.WriteChar('\xE4');
    });
    // The 255 characters still fit a 1-byte length (2 bytes in front), the 256 need a 4-byte one
    // (5 in front). The mixed text has three characters that take two bytes each, hence the 3
    // extra.
    ASSERT_EQ(b.size(), 2 + 255 + 5 + 256 + 5 + (umlaut.size() + 3) + 5 + 2);
    EXPECT_EQ(b[0], 6);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(Bytes(b.begin() + 257, b.begin() + 262), (Bytes{12, 0, 1, 0, 0}));
    // The third string starts at 257 + 5 + 256 = 518.
    EXPECT_EQ(b[518], 20);
    Source s(b);
    TReader r(&s.buf);
    EXPECT_EQ(r.ReadString(), s255);
    EXPECT_EQ(r.ReadString(), s256);
    EXPECT_EQ(r.ReadString(), umlaut);
    EXPECT_EQ(r.ReadChar(), '\xE4');  // two UTF-8 bytes, one character
    EXPECT_EQ(Message([&] { r.ReadString(); }), kEnd);

    Source two(Bytes{0x06, 0x02, 'a', 'b', 0x06, 0x00});
    TReader r2(&two.buf);
    // A character is stored as a string of length 1, so a string of two and an empty one are both
    // refused.
    EXPECT_EQ(Message([&] { r2.ReadChar(); }), kFormat);
    EXPECT_EQ(Message([&] { r2.ReadChar(); }), kFormat);
}

TEST(ObjectStream, WideStringsGoOutShortestAndReadBackAs8BitText) {
    struct Case { std::u16string text; Bytes bytes; std::string back; };
    const Case cases[] = {
        {u"AB", {0x06, 0x02, 'A', 'B'}, "AB"},
        {u"\u00E4", {0x12, 1, 0, 0, 0, 0xE4, 0x00}, "\xE4"},                  // 2 UTF-8 bytes: not shorter
        {u"a\u00E4", {0x14, 3, 0, 0, 0, 'a', 0xC3, 0xA4}, "a\xE4"},
        {u"\u03B1\u03B2", {0x12, 2, 0, 0, 0, 0xB1, 0x03, 0xB2, 0x03}, "??"},  // no 8-bit mapping
        {u"ab\u03B1", {0x14, 4, 0, 0, 0, 'a', 'b', 0xCE, 0xB1}, "ab?"},
        {u"\u20AC", {0x12, 1, 0, 0, 0, 0xAC, 0x20}, "\x80"},
    };
    for (const Case& c : cases) {
        const Bytes b = Written([&](TWriter& w) { w.WriteWideString(c.text); });
        EXPECT_EQ(b, c.bytes);
        Source s(b);
        TReader r(&s.buf);
        EXPECT_EQ(r.ReadString(), c.back);
    }
}

TEST(ObjectStream, BooleansAndFloats) {
    EXPECT_EQ(Written([](TWriter& w) { w.WriteBoolean(true); w.WriteBoolean(false); }), (Bytes{9, 8}));
    // Tag 9 alone reads as true; the other bytes here give false without an error, and each call
    // uses up one byte.
    Source bools(Bytes{9, 8, 0, 5, 0xFF, 1, 9});
    TReader rb(&bools.buf);
    const bool expected[] = {true, false, false, false, false, false, true};
    for (bool e : expected) EXPECT_EQ(rb.ReadBoolean(), e);
    EXPECT_EQ(Message([&] { rb.ReadBoolean(); }), kEnd);

    // An 80-bit extended value: eight bytes of mantissa with the top bit set, then the exponent
    // 0x3FFF, which stands for 2 to the power 0.
    EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(1.0L); }),
              (Bytes{0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    const long double values[] = {0.1L, -2.5L, 1e33L, std::numeric_limits<long double>::denorm_min()};
    const Bytes fb = Written([&](TWriter& w) {
        for (long double v : values) w.WriteFloat(v);
        w.WriteInteger(-7);
        w.WriteInteger(300);
        w.WriteInteger(100000);
        w.WriteInteger(int64_t(1) << 40);
    });
    Bytes withDouble = fb;
    // Added by hand, since WriteFloat uses tag 5; the reader takes the 8-byte form as well.
    withDouble.push_back(21);  // 0.1 as a double
    for (uint8_t x : {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}) withDouble.push_back(x);
    Source s(withDouble);
    TReader r(&s.buf);
    for (long double v : values) EXPECT_EQ(r.ReadFloat(), v);
    // ReadFloat also accepts all four integer sizes.
    EXPECT_EQ(r.ReadFloat(), -7.0L);
    EXPECT_EQ(r.ReadFloat(), 300.0L);
    EXPECT_EQ(r.ReadFloat(), 100000.0L);
    EXPECT_EQ(r.ReadFloat(), std::ldexp(1.0L, 40));
    // Compared with the double widened to long double. 0.1L would differ, because it carries more
    // bits than a double can hold.
    EXPECT_EQ(r.ReadFloat(), static_cast<long double>(0.1));

    // An integer where a float's tag 5 stands: format error, the tag consumed.
    Source f(Written([](TWriter& w) { w.WriteFloat(2.0L); }));
    TReader rf(&f.buf);
    EXPECT_EQ(Message([&] { rf.ReadInteger(); }), kFormat);
    EXPECT_EQ(rf.GetPosition(), 1);
    Source str(Bytes{6, 0});
    TReader rs(&str.buf);
    EXPECT_EQ(Message([&] { rs.ReadFloat(); }), kFormat);
    EXPECT_EQ(rs.GetPosition(), 1);
}

TEST(ObjectStream, EndOfStreamExactlyOneBytePastTheEnd) {
    const Bytes full = Written([](TWriter& w) {
        w.WriteString("AND");
        w.WriteInteger(70000);
        w.WriteFloat(1.5L);
    });
    const auto readAll = [](TReader& r) {
        r.ReadString();
        r.ReadInteger();
        r.ReadFloat();
    };
    {
        Source s(full);
        TReader r(&s.buf);
        readAll(r);
        EXPECT_EQ(r.BytesLeft(), 0);
        EXPECT_EQ(Message([&] { r.NextValue(); }), kEnd);
    }
    // The whole stream is 5 + 5 + 11 = 21 bytes long. Wherever it is cut, in a tag, a length or a
    // value, the answer is the end error and not the format error.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        Source s(Bytes(full.begin(), full.begin() + cut));
        TReader r(&s.buf);
        EXPECT_EQ(Message([&] { readAll(r); }), kEnd) << cut;
    }
    // Raw blocks.
    Source s(Bytes{1, 2, 3});
    TReader r(&s.buf);
    uint8_t block[4];
    EXPECT_EQ(Message([&] { r.Read(block, 4); }), kEnd);
    // Sets the position anew, so the test does not depend on where the failed read left it.
    r.SetPosition(0);
    r.Read(block, 3);
    EXPECT_EQ(block[2], 3);
}

TEST(ObjectStream, HostileLengthsFailBeforeAnyAllocation) {
    // In the third row the length is 0x80000000 units of two bytes. Doubled in 32 bits that would
    // wrap to 0 and pass the check, so the size has to be computed in a wider type.
    const Bytes cases[] = {
        {12, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
        {20, 0xFF, 0xFF, 0xFF, 0x7F},
        {18, 0x00, 0x00, 0x00, 0x80, 'a', 'b'},
        {18, 0xFF, 0xFF, 0xFF, 0xFF},
        {20, 3, 0, 0, 0, 'a', 'b'},  // one byte short
        {6, 5, 'a'},
    };
    for (const Bytes& b : cases) {
        Source s(b);
        TReader r(&s.buf);
        EXPECT_EQ(Message([&] { r.ReadString(); }), kEnd);
    }
    // The counterpart: a length that uses up the data exactly is accepted.
    Source ok(Bytes{20, 2, 0, 0, 0, 'a', 'b'});
    TReader r(&ok.buf);
    EXPECT_EQ(r.ReadString(), "ab");
}

// A buffer that counts how often it is asked for its size (a stat call for a file).
class TSizeCountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    qint64 size() const override {
        ++sizeCalls;
        return QBuffer::size();
    }
    // Mutable because size() is const.
    mutable int sizeCalls = 0;
};

TEST(ObjectStream, LengthChecksAskForTheDeviceSizeOnlyBeforeTheyFail) {
    const std::string text(300, 'x');  // long enough for a 4-byte length
    QByteArray data;
    {
        QBuffer out(&data);
        out.open(QIODevice::WriteOnly);
        TWriter w(&out);
        for (int i = 0; i < 500; ++i) w.WriteString(text);
        w.WriteListBegin();
        w.WriteString(text);
        w.WriteListEnd();
    }
    // Makes sure that the strings really carry a 4-byte length, the case this test is about.
    ASSERT_EQ(static_cast<uint8_t>(data[0]), 12);
    TSizeCountingBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    {
        TReader r(&in);
        for (int i = 0; i < 500; ++i) ASSERT_EQ(r.ReadString(), text);
        EXPECT_EQ(Message([&] { r.ReadListEnd(); }), kFormat);  // the list is skipped as a whole
        // Nothing follows the skipped list, so the next read meets the end.
        EXPECT_EQ(Message([&] { r.ReadInteger(); }), kEnd);
    }
    // Over 500 lengths were checked, yet the size may be asked for only twice: the reader works
    // with the size it knows and asks again only when a check would otherwise fail.
    EXPECT_LE(in.sizeCalls, 2);

    // A device that grew after the reader took its size: the check that would fail asks again.
    QByteArray growing;
    growing.append(static_cast<char>(12)).append(4, '\0').append(100, 'a');
    // 44 + 1 * 256 = 300 as the length, but only 100 bytes of text follow: 1 + 4 + 100 = 105 bytes
    // in all.
    growing[1] = static_cast<char>(44);
    growing[2] = static_cast<char>(1);  // 300 bytes
    TSizeCountingBuffer live(&growing);
    live.open(QIODevice::ReadOnly);
    TReader r(&live);
    EXPECT_EQ(r.BytesLeft(), 105);
    EXPECT_FALSE(r.HasBytesLeft(106));
    growing.append(200, 'b');
    // The 200 new bytes bring the total to 305, exactly what the announced string needs.
    EXPECT_TRUE(r.HasBytesLeft(305));
    EXPECT_EQ(r.ReadString(), std::string(100, 'a') + std::string(200, 'b'));
    EXPECT_EQ(r.BytesLeft(), 0);
    // A length beyond the grown end still fails before anything is allocated.
    growing.append(static_cast<char>(12)).append("\xFF\xFF\xFF\x7F", 4);
    EXPECT_EQ(Message([&] { r.ReadString(); }), kEnd);
}

TEST(ObjectStream, ReaderHandsTheDeviceBackAtItsLogicalPosition) {
    const Bytes b = Written([](TWriter& w) {
        for (int i = 0; i < 1000; ++i) w.WriteInteger(i * 1000);  // more than one buffer
    });
    Source s(b);
    {
        TReader r(&s.buf);
        EXPECT_EQ(r.ReadInteger(), 0);
        EXPECT_EQ(r.ReadInteger(), 1000);
        // While the reader lives, the device stands at the end of what was read ahead; only
        // GetPosition gives the logical place.
        EXPECT_EQ(s.buf.pos(), static_cast<qint64>(std::min<std::size_t>(b.size(), kStreamBufferSize)));
        EXPECT_EQ(r.GetPosition(), 5);
    }
    EXPECT_EQ(s.buf.pos(), 5);  // 2 + 3 bytes, not the end of the read-ahead
    {
        // With a buffer of 7 bytes the 3-byte and 5-byte values often straddle a refill.
        TReader r(&s.buf, 7);  // a second reader goes on from there
        EXPECT_EQ(r.ReadInteger(), 2000);
        // Looks at the tag of 3000 without consuming it.
        EXPECT_EQ(r.NextValue(), StreamTag::Int16);
        // Positions count from the start of the device and not from where this reader began;
        // offset 2 is where the value 1000 starts.
        r.SetPosition(2);  // discards what it had read ahead
        EXPECT_EQ(r.ReadInteger(), 1000);
        for (int i = 2; i < 1000; ++i) ASSERT_EQ(r.ReadInteger(), i * 1000);
        EXPECT_EQ(r.BytesLeft(), 0);
    }
    EXPECT_EQ(s.buf.pos(), static_cast<qint64>(b.size()));

    // Large raw blocks pass the buffer by.
    Bytes raw(5000);
    // The pattern repeats only after 256 bytes, so a block shifted by a few bytes would not
    // compare equal.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 31);
    const Bytes rb = Written([&](TWriter& w) {
        w.WriteInteger(1);
        w.Write(raw.data(), raw.size());
        w.WriteInteger(2);
    });
    ASSERT_EQ(rb.size(), 2 + raw.size() + 2);
    Source rs(rb);
    TReader r(&rs.buf);
    Bytes back(raw.size());
    // The integers on either side of the block show that buffered and direct reading agree about
    // the position.
    EXPECT_EQ(r.ReadInteger(), 1);
    r.Read(back.data(), back.size());
    EXPECT_EQ(back, raw);
    EXPECT_EQ(r.ReadInteger(), 2);
}

TEST(ObjectStream, WriterPositionCountsBufferedBytesAndSetPositionFlushes) {
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadWrite);
    {
        TWriter w(&buf);
        // A count that is known only at the end: room is reserved first, filled in later, and the
        // writer then returns to the end.
        const uint8_t placeholder[4] = {0, 0, 0, 0};
        w.Write(placeholder, 4);
        w.WriteString("AND");
        EXPECT_EQ(w.GetPosition(), 9);
        EXPECT_EQ(data.size(), 0);  // still buffered
        const int64_t end = w.GetPosition();
        // The nine buffered bytes belong to the old position and must reach the device before it
        // moves, or they would land on the wrong place.
        w.SetPosition(0);
        EXPECT_EQ(data.size(), 9);  // flushed first
        const uint8_t count[4] = {0x2A, 0, 0, 0};
        w.Write(count, 4);
        // Without going back, the boolean would overwrite the first byte of the string behind the
        // count.
        w.SetPosition(end);
        w.WriteBoolean(true);
    }
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{0x2A, 0, 0, 0, 6, 3, 'A', 'N', 'D', 9}));
}

TEST(ObjectStream, WriteFailuresAreReported) {
    QFile full(QStringLiteral("/dev/full"));
    // /dev/full opens normally but refuses every write. The short string fits the buffer, so the
    // error shows at the flush. Where the device cannot be opened, this part is skipped.
    if (full.open(QIODevice::WriteOnly)) {
        TWriter w(&full);
        w.WriteString("AND");
        EXPECT_THROW(w.FlushBuffer(), EWriteError);
    }
    QByteArray data;
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    // The buffer of 4 bytes is too small for the text, so WriteString itself has to go to the
    // device and meets the error.
    TWriter w(&readOnly, 4);
    EXPECT_THROW(w.WriteString("longer than four"), EWriteError);
}

TEST(ObjectStream, ListMarkers) {
    const Bytes b = Written([](TWriter& w) {
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteListEnd();
        w.WriteString("AND");
        w.WriteInteger(5);
        w.WriteListBegin();  // a nested list where an end is expected
        w.WriteListBegin();
        w.WriteString("x");
        w.WriteListEnd();
        w.WriteFloat(1.0L);
        w.WriteListEnd();
        w.WriteBoolean(true);
    });
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{1, 2, 1, 0}));
    Source s(b);
    TReader r(&s.buf);
    r.ReadListBegin();
    EXPECT_FALSE(r.EndOfList());
    EXPECT_EQ(r.ReadInteger(), 1);
    // EndOfList only looks at the marker; ReadListEnd still has to consume it.
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_EQ(Message([&] { r.ReadListBegin(); }), kFormat);  // skips the whole string
    // 4 bytes for the first list and 5 for the string: after the format error the reader stands on
    // the next value and not inside the skipped one.
    EXPECT_EQ(r.GetPosition(), 9);
    EXPECT_EQ(r.ReadInteger(), 5);
    // The skip has to count the depth, because the inner list's end marker comes first and the
    // float after it still belongs to the outer list.
    EXPECT_EQ(Message([&] { r.ReadListEnd(); }), kFormat);  // skips the whole nested list
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.BytesLeft(), 0);
}

// Random, mutated and cut byte sequences fed to every read operation: the only failure is a read
// error, and no length in the data makes the reader allocate or read past the end.
TEST(ObjectStream, FuzzedInputOnlyRaisesReadErrors) {
    const Bytes valid = Written([](TWriter& w) {
        w.WriteInteger(-5);
        w.WriteInteger(300);
        w.WriteInteger(100000);
        w.WriteInteger(int64_t(1) << 40);
        w.WriteFloat(0.1L);
        w.WriteString("AND");
        w.WriteString(std::string(300, 'z'));
        w.WriteString("\xE4\xF6");
        w.WriteWideString(u"\u03B1\u03B2");
        w.WriteBoolean(true);
        w.WriteListBegin();
        w.WriteListEnd();
    });
    const std::vector<std::function<void(TReader&)>> ops = {
        [](TReader& r) { r.ReadInteger(); },    [](TReader& r) { r.ReadInt64(); },
        [](TReader& r) { r.ReadBoolean(); },    [](TReader& r) { r.ReadFloat(); },
        [](TReader& r) { r.ReadString(); },     [](TReader& r) { r.ReadChar(); },
        [](TReader& r) { r.NextValue(); },      [](TReader& r) { r.EndOfList(); },
        [](TReader& r) { r.ReadListBegin(); },  [](TReader& r) { r.ReadListEnd(); },
        [](TReader& r) { uint8_t b[7]; r.Read(b, sizeof b); },
    };
    // The fixed seed makes a failing run repeatable.
    std::mt19937 rng(12345);
    const auto feed = [&](const Bytes& bytes) {
        for (std::size_t first = 0; first < ops.size(); ++first) {
            Source s(bytes);
            // The small buffer makes refills frequent, also in the middle of values.
            TReader r(&s.buf, 16);
            try {
                for (int step = 0; step < 64; ++step) {
                    const int64_t before = r.GetPosition();
                    // There are 11 operations, and a stride of 7 shares no factor with 11, so the
                    // walk does not settle on a few of them; first shifts the start and the random
                    // 0 to 2 varies the order.
                    ops[(first + step * 7 + static_cast<std::size_t>(rng() % 3)) % ops.size()](r);
                    ASSERT_LE(r.GetPosition(), static_cast<int64_t>(bytes.size()));
                    // No read may move backwards, and the check above it keeps the position within
                    // the data.
                    ASSERT_GE(r.GetPosition(), before);
                }
            } catch (const EReadError&) {
            }
            ASSERT_LE(r.GetPosition(), static_cast<int64_t>(bytes.size()));
        }
    };
    for (std::size_t cut = 0; cut <= valid.size(); ++cut) feed(Bytes(valid.begin(), valid.begin() + cut));
    const uint8_t tags[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 12, 18, 19, 20, 21, 0xFF, 0x7F};
    for (int round = 0; round < 1500; ++round) {
        Bytes b;
        if (round % 2 == 0) {
            b = valid;  // mutate a valid stream
            // Three bytes are overwritten, so most of the stream stays valid and the damage also
            // hits lengths and values deep inside it.
            for (int k = 0; k < 3; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        } else {
            b.resize(rng() % 48);
            // About half the bytes come from the tag list; purely random ones would mostly fail at
            // the first tag.
            for (uint8_t& x : b) x = (rng() % 2) ? tags[rng() % sizeof tags] : static_cast<uint8_t>(rng());
        }
        feed(b);
    }
}
