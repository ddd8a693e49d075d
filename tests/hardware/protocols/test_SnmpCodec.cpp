// The SNMP version 1 codec: exact bytes of the boxes' requests, every value type both ways, long
// and short length forms, and datagrams that must be refused (truncated, lengths beyond the
// datagram, oversized sub-identifiers, other versions, trailing bytes, foreign PDUs).
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/protocols/SnmpCodec.h"

namespace nemrix {
namespace {

using Bytes = std::vector<uint8_t>;

// The explicit size matters: encoded messages hold zero bytes (the version is one), and a
// constructor that stopped at the first NUL would cut them short. The result is a copy, so it
// outlives the vector.
QByteArray Data(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}
Bytes BytesOf(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

// Spaces are dropped before pairing, so expected bytes may be grouped freely and split over
// adjacent literals: "2B 06" gives 0x2B, 0x06. An unpaired last digit is ignored, and std::stoul
// throws on a pair that starts with no hex digit.
Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ') digits += c;
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// One BER element; lengthBytes 0 writes the short form, n the long form with n length bytes.
Bytes Tlv(uint8_t tag, const Bytes& contents, int lengthBytes = 0) {
    Bytes out{tag};
    if (lengthBytes == 0) {
        // One length byte carries at most 127, because bit 7 marks the long form. Larger contents
        // need lengthBytes of 1 or more.
        out.push_back(static_cast<uint8_t>(contents.size()));
    } else {
        // The first byte of the long form gives only the number of length bytes; the length
        // follows, high byte first. With lengthBytes 2, contents of 17 bytes are announced as 82
        // 00 11. The padding zero is legal BER.
        out.push_back(static_cast<uint8_t>(0x80 | lengthBytes));
        for (int i = lengthBytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(contents.size() >> (8 * i)));
    }
    for (const uint8_t b : contents) out.push_back(b);
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A GetResponse with one binding, its lengths in the given form.
Bytes Response(int lengthBytes, int32_t version = 0, const Bytes& oid = Hex("2B 06 01 04 01 82 AE 7F 03 04 00"),
               const Bytes& value = Tlv(0x02, {0x00, 0xFD})) {
    // Built from the inside out, since each length counts its finished contents. The value arrives
    // as a complete element and so keeps its own length form whatever n is. The default OID packs
    // 1.3 into 2B (1 * 40 + 3) and 38783 into 82 AE 7F (2 * 16384 + 46 * 128 + 127); the default
    // value 00 FD is 253, its leading zero keeping it positive.
    const int n = lengthBytes;
    const Bytes binding = Tlv(0x30, Cat({Tlv(0x06, oid, n), value}), n);
    const Bytes pdu = Tlv(0xA2, Cat({Tlv(0x02, {0x12, 0x34}, n), Tlv(0x02, {0x00}, n), Tlv(0x02, {0x00}, n),
                                     Tlv(0x30, binding, n)}),
                          n);
    return Tlv(0x30, Cat({Tlv(0x02, {static_cast<uint8_t>(version)}, n), Tlv(0x04, Hex("76 65 73 74 6F 72"), n), pdu}), n);
}

const std::string kTcw = "1.3.6.1.4.1.38783";

TEST(SnmpCodec, EncodesTheBoxRequestsByteForByte) {
    TSnmpMessage get;
    get.Community = "vestor";
    get.PduType = snmp::kGetRequest;
    get.RequestId = 0x1234;
    // A GET names the OID only; its value is NULL with an empty text and goes out as 05 00.
    get.Bindings = {{kTcw + ".3.1.1.0", "", snmp::kNull}};
    EXPECT_EQ(BytesOf(EncodeSnmpMessage(get).value()),
              Hex("30 2B 02 01 00 04 06 76 65 73 74 6F 72 A0 1E 02 02 12 34 02 01 00 02 01 00 30 12 30 10 06 0C 2B 06 "
                  "01 04 01 82 AE 7F 03 01 01 00 05 00"));

    TSnmpMessage set;
    set.Community = "corvane";
    set.PduType = snmp::kSetRequest;
    set.RequestId = 1;
    // Two bindings check that the list length covers both elements: each is 11 hex of contents
    // plus its 2-byte header, so 2 * 19 = 38 = 26 hex.
    set.Bindings = {{kTcw + ".3.1.1.0", "1", snmp::kInteger}, {kTcw + ".3.1.2.0", "0", snmp::kInteger}};
    EXPECT_EQ(BytesOf(EncodeSnmpMessage(set).value()),
              Hex("30 3F 02 01 00 04 07 63 6F 72 76 61 6E 65 A3 31 02 01 01 02 01 00 02 01 00 30 26 30 11 06 0C 2B 06 "
                  "01 04 01 82 AE 7F 03 01 01 00 02 01 01 30 11 06 0C 2B 06 01 04 01 82 AE 7F 03 01 02 00 02 01 00"));

    // Request ids in their shortest two's-complement form.
    const struct {
        // The top bit of the first byte is the sign. 0x80 and 0xABCD therefore need a leading 00,
        // or they would read back negative, while 0x7F and -1 fit in one byte.
        int32_t id;
        Bytes encoded;
    } ids[] = {{0xABCD, Hex("02 03 00 AB CD")}, {0x7F, Hex("02 01 7F")}, {0x80, Hex("02 02 00 80")},
               {0, Hex("02 01 00")},           {-1, Hex("02 01 FF")}};
    for (const auto& c : ids) {
        TSnmpMessage m = get;
        m.RequestId = c.id;
        const Bytes bytes = BytesOf(EncodeSnmpMessage(m).value());
        const Bytes prefix = Hex("02 01 00 04 06 76 65 73 74 6F 72");
        // The id has no fixed offset of its own, so the version and community bytes serve as the
        // landmark. The 2 skips the PDU tag and its length, which is a single byte as long as the
        // PDU contents stay below 128 bytes. The landmark must match the community of the message
        // copied from above.
        auto at = std::search(bytes.begin(), bytes.end(), prefix.begin(), prefix.end()) + prefix.size() + 2;
        EXPECT_EQ(Bytes(at, at + static_cast<std::ptrdiff_t>(c.encoded.size())), c.encoded) << c.id;
        EXPECT_EQ(DecodeSnmpMessage(Data(bytes)).value().RequestId, c.id);
    }

    // A message beyond 127 bytes gets the two-byte long form 81 nn, not a fixed three-byte one.
    TSnmpMessage many = get;
    // With the binding copied from above there are seven of 18 bytes each, 126 in all. The list is
    // then 128 bytes, the PDU contents 138, and the outer contents 3 + 8 + 141 = 152 (0x98), so
    // the message starts 30 81 98 and is 155 bytes long.
    for (int i = 0; i < 6; ++i) many.Bindings.push_back({kTcw + ".3.2." + std::to_string(i) + ".0", "", snmp::kNull});
    const Bytes large = BytesOf(EncodeSnmpMessage(many).value());
    ASSERT_GT(large.size(), 130u);
    EXPECT_EQ(large[1], 0x81);
    // The header is three bytes here: tag, 81 and the length itself.
    EXPECT_EQ(large[2], large.size() - 3);
}

TEST(SnmpCodec, EveryValueTypeRoundTripsAsText) {
    TSnmpMessage m;
    // The length is given because the text contains a NUL. Together with the byte FF it checks
    // that a community is carried as raw bytes, not as a C string or as UTF-8.
    m.Community = std::string("c\0m\xFF", 4);
    m.PduType = snmp::kGetResponse;
    m.RequestId = 65535;
    m.ErrorStatus = 0;
    m.ErrorIndex = 0;
    // The values sit at the edges of their types: both ends of the signed 32-bit INTEGER, the top
    // of the unsigned 32-bit and 64-bit counters, where a sign-extended decode would come back
    // negative, and the largest sub-identifier. In 2.999.3 the first two arcs share one
    // sub-identifier, 2 * 40 + 999 = 1079, encoded as 88 37; the decoder has to split it knowing
    // that only a first arc of 2 may have a second arc above 39.
    m.Bindings = {{"1.3.6.1.2.1.1.1.0", "box \x01\xFE", snmp::kOctetString},
                  {"1.3.6.1.4.1.1", "-2147483648", snmp::kInteger},
                  {"1.3.6.1.4.1.2", "2147483647", snmp::kInteger},
                  {"1.3.6.1.4.1.3", "1.3.6.1.4.1.4294967295", snmp::kObjectId},
                  {"1.3.6.1.4.1.4", "192.168.32.182", snmp::kIpAddress},
                  {"1.3.6.1.4.1.5", "4294967295", snmp::kCounter},
                  {"1.3.6.1.4.1.6", "7", snmp::kGauge},
                  {"1.3.6.1.4.1.7", "123456", snmp::kTimeTicks},
                  {"1.3.6.1.4.1.8", "18446744073709551615", snmp::kCounter64},
                  {"1.3.6.1.4.1.9", "", snmp::kNull},
                  {"1.3.6.1.4.1.10", "", snmp::kNoSuchObject},
                  {"1.3.6.1.4.1.11", "", snmp::kNoSuchInstance},
                  {"1.3.6.1.4.1.12", "", snmp::kEndOfMibView},
                  {"2.999.3", "", snmp::kOctetString}};
    const std::optional<QByteArray> data = EncodeSnmpMessage(m);
    ASSERT_TRUE(data.has_value());
    const std::optional<TSnmpMessage> back = DecodeSnmpMessage(*data);
    ASSERT_TRUE(back.has_value());
    // Whole messages are compared, so each text above must already be in the form the decoder
    // writes, without plus signs or leading zeros.
    EXPECT_EQ(*back, m);

    // What cannot be encoded is refused, never sent half-made.
    const struct {
        // The rows cover number texts that are malformed or out of range, addresses with a missing
        // or too large part, a NULL with a text, an unsupported tag, and OIDs that cannot be
        // packed. "1.40" is among these because 1 * 40 + 40 = 80 is the code of 2.0, and
        // "1.3.4294967296" because it needs 33 bits. The last row has a valid binding and fails on
        // its PDU type alone.
        TSnmpBinding binding;
        uint8_t pdu;
    } bad[] = {{{"1.3.6.1", "12a", snmp::kInteger}, snmp::kSetRequest},
               {{"1.3.6.1", "2147483648", snmp::kInteger}, snmp::kSetRequest},
               {{"1.3.6.1", "", snmp::kInteger}, snmp::kSetRequest},
               {{"1.3.6.1", "-1", snmp::kCounter}, snmp::kSetRequest},
               {{"1.3.6.1", "1.2.3", snmp::kIpAddress}, snmp::kSetRequest},
               {{"1.3.6.1", "1.2.3.256", snmp::kIpAddress}, snmp::kSetRequest},
               {{"1.3.6.1", "x", snmp::kNull}, snmp::kGetRequest},
               {{"1.3.6.1", "", 0x03}, snmp::kGetRequest},
               {{".1.3.6.1", "", snmp::kNull}, snmp::kGetRequest},
               {{"1.3..6", "", snmp::kNull}, snmp::kGetRequest},
               {{"1", "", snmp::kNull}, snmp::kGetRequest},
               {{"3.1", "", snmp::kNull}, snmp::kGetRequest},
               {{"1.40", "", snmp::kNull}, snmp::kGetRequest},
               {{"1.3.4294967296", "", snmp::kNull}, snmp::kGetRequest},
               {{"1.3.6.1 ", "", snmp::kNull}, snmp::kGetRequest},
               {{"1.3.6.1", "", snmp::kNull}, 0xA4}};
    for (const auto& c : bad) {
        TSnmpMessage one;
        one.PduType = c.pdu;
        one.Bindings = {c.binding};
        EXPECT_FALSE(EncodeSnmpMessage(one).has_value()) << c.binding.Oid << " " << c.binding.Value;
    }
}

TEST(SnmpCodec, LongLengthFormsDecodeLikeShortOnes) {
    const std::optional<TSnmpMessage> shortForm = DecodeSnmpMessage(Data(Response(0)));
    ASSERT_TRUE(shortForm.has_value());
    EXPECT_EQ(shortForm->PduType, snmp::kGetResponse);
    EXPECT_EQ(shortForm->Community, "vestor");
    EXPECT_EQ(shortForm->RequestId, 0x1234);
    ASSERT_EQ(shortForm->Bindings.size(), 1u);
    EXPECT_EQ(shortForm->Bindings[0], (TSnmpBinding{kTcw + ".3.4.0", "253", snmp::kInteger}));
    // The optionals themselves are compared, so a refused long form is an empty one and fails
    // against the decoded short form. With n = 4 most length bytes are leading zeros, which the
    // decoder must accept.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(DecodeSnmpMessage(Data(Response(n))), shortForm) << n;
}

TEST(SnmpCodec, RefusesWhatIsNotOneCompleteVersionOneMessage) {
    const Bytes good = Response(0);
    // The unchanged message has to decode; otherwise the refusals below would prove nothing about
    // the single change made in each case.
    ASSERT_TRUE(DecodeSnmpMessage(Data(good)).has_value());
    // Every truncation, the copy holding exactly the bytes kept (a read past them shows under the
    // address sanitizer).
    for (std::size_t n = 0; n < good.size(); ++n) {
        const QByteArray cut = Data(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(DecodeSnmpMessage(QByteArray(cut.constData(), cut.size())).has_value()) << n;
    }

    Bytes beyond = good;
    beyond[1] = static_cast<uint8_t>(good.size());  // the outer length one beyond the datagram
    Bytes innerBeyond = good;
    innerBeyond[3] = 0x7F;  // the version's length far beyond
    // A length of 4294967295 would wrap an end position added up in 32 bits and make the element
    // look as if it fitted.
    Bytes hugeLength = Cat({Hex("30 84 FF FF FF FF"), Bytes(good.begin() + 2, good.end())});
    // In BER, 80 announces contents of unknown length closed by 00 00. The terminator is present,
    // so the refusal is due to the form and not to a missing end.
    Bytes indefinite = Cat({Hex("30 80"), Bytes(good.begin() + 2, good.end()), Hex("00 00")});
    // 90 80 80 80 00 carries 7 bits per byte: 16 * 2^28 = 2^32, one more than the largest
    // sub-identifier.
    const Bytes wideSubId = Response(0, 0, Hex("2B 06 01 04 01 90 80 80 80 00"));  // 2^32
    // Version 2c is number 1 on the wire, as version 1 is number 0.
    const Bytes v2c = Response(0, 1);
    const Bytes trailing = Cat({good, Hex("00")});
    const Bytes twoMessages = Cat({good, good});
    Bytes trap = good;
    // Byte 13 is the PDU tag: 2 bytes of outer header, 3 of version and 8 of community come before
    // it.
    trap[13] = 0xA4;
    Bytes notSequence = good;
    notSequence[0] = 0x31;
    const Bytes bitString = Response(0, 0, Hex("2B 06 01 04 01 82 AE 7F 03 04 00"), Tlv(0x03, {0x00, 0x01}));
    const Bytes shortIp = Response(0, 0, Hex("2B 06 01 04 01 82 AE 7F 03 04 00"), Tlv(0x40, {10, 0, 1}));
    const Bytes nullWithBody = Response(0, 0, Hex("2B 06 01 04 01 82 AE 7F 03 04 00"), Tlv(0x05, {0x00}));
    // A zero-length OID lacks even the sub-identifier that holds the first two arcs.
    const Bytes emptyOid = Response(0, 0, Bytes{});
    const Bytes emptyInteger = Response(0, 0, Hex("2B 06 01 04 01 82 AE 7F 03 04 00"), Tlv(0x02, {}));
    // Nine bytes cannot fit a 64-bit accumulator: this is 2^64, which would be shifted out and
    // leave 0.
    const Bytes longInteger = Response(0, 0, Hex("2B 06 01 04 01 82 AE 7F 03 04 00"),
                                       Tlv(0x02, {0x01, 0, 0, 0, 0, 0, 0, 0, 0}));
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {{"length beyond the datagram", beyond},
                 {"inner length beyond", innerBeyond},
                 {"four-byte length beyond", hugeLength},
                 {"indefinite length", indefinite},
                 {"sub-identifier beyond 32 bits", wideSubId},
                 {"version 2c", v2c},
                 {"trailing byte", trailing},
                 {"two messages", twoMessages},
                 {"trap PDU", trap},
                 {"not a sequence", notSequence},
                 {"bit string value", bitString},
                 {"three-byte IpAddress", shortIp},
                 {"NULL with contents", nullWithBody},
                 {"empty OID", emptyOid},
                 {"empty INTEGER", emptyInteger},
                 {"INTEGER of nine bytes", longInteger},
                 {"one byte", Hex("30")},
                 {"empty sequence", Hex("30 00")}};
    for (const auto& c : cases) {
        const QByteArray data = Data(c.bytes);
        EXPECT_FALSE(DecodeSnmpMessage(QByteArray(data.constData(), data.size())).has_value()) << c.what;
    }
}

}  // namespace
}  // namespace nemrix
