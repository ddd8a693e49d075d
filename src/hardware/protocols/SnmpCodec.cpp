/*
 * Converts SNMP messages between TSnmpMessage, where values and object ids are text, and BER
 * datagrams, using the net-snmp ASN.1 routines. EncodeSnmpMessage fills a TReverseBuffer from the
 * last byte to the first, so each header is written once the length of its contents is known.
 * DecodeSnmpMessage descends through the nested elements with NextElement and turns each value
 * into text with ValueOf. Both give nullopt instead of a partial result when a part does not fit.
 * The encoder writes whatever version the message holds, while the decoder takes only 0.
 */
#include "hardware/protocols/SnmpCodec.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>
#include <net-snmp/library/asn1.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <memory>

namespace nemrix {

namespace {

constexpr std::size_t kMaxSubIds = MAX_OID_LEN;

// ===================================================================================== numbers

template <class T>
std::optional<T> DecimalOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars skips no spaces and takes no plus sign, nor a minus for unsigned types. Stopping
    // early counts as failure: "12a" ends before the a. A number too large for T, such as
    // 4294967296 for uint32_t, is an error too.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// "a.b.c.d" with four decimals of 0..255.
std::optional<std::string> IpBytesOf(const std::string& text) {
    std::string bytes;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part runs to the end of the text, so in "1.2.3.4.5" it is "4.5", which
        // DecimalOf refuses. An empty part has dot equal to at.
        const std::size_t dot = part < 3 ? text.find('.', at) : text.size();
        if (dot == std::string::npos || dot == at || dot - at > 3) return std::nullopt;
        const std::optional<unsigned> value = DecimalOf<unsigned>(text.substr(at, dot - at));
        if (!value || *value > 255) return std::nullopt;
        bytes += static_cast<char>(*value);
        at = dot + 1;
    }
    return bytes;
}

// ===================================================================================== writing

// The reverse builder's buffer: the library writes from the end towards the front and grows it
// with realloc, so it is malloc'ed and freed here.
class TReverseBuffer {
public:
    // size_ is declared before data_ and so is set before malloc reads it.
    TReverseBuffer() : size_(256), data_(static_cast<u_char*>(std::malloc(size_))) {}
    ~TReverseBuffer() { std::free(data_); }
    TReverseBuffer(const TReverseBuffer&) = delete;
    TReverseBuffer& operator=(const TReverseBuffer&) = delete;

    // A failed write makes all later ones do nothing, so the caller can check once at the end.
    bool Ok() const { return data_ != nullptr && ok_; }
    std::size_t Written() const { return offset_; }

    void Integer(u_char type, long value) {
        // The 1 lets the library enlarge the buffer, which may change data_ and size_; a result of
        // 0 means failure. The other writers work alike.
        if (Ok()) ok_ = asn_realloc_rbuild_int(&data_, &size_, &offset_, 1, type, &value, sizeof value) != 0;
    }
    void Unsigned(u_char type, u_long value) {
        if (Ok()) ok_ = asn_realloc_rbuild_unsigned_int(&data_, &size_, &offset_, 1, type, &value, sizeof value) != 0;
    }
    void Unsigned64(u_char type, uint64_t value) {
        counter64 c{};
        // counter64 holds two halves of 32 bits each in u_long fields: 4294967298 becomes high 1
        // and low 2.
        c.high = static_cast<u_long>(value >> 32);
        c.low = static_cast<u_long>(value & 0xFFFFFFFFu);
        if (Ok()) ok_ = asn_realloc_rbuild_unsigned_int64(&data_, &size_, &offset_, 1, type, &c, sizeof c) != 0;
    }
    void String(u_char type, const std::string& bytes) {
        if (Ok()) {
            ok_ = asn_realloc_rbuild_string(&data_, &size_, &offset_, 1, type,
                                            reinterpret_cast<const u_char*>(bytes.data()), bytes.size()) != 0;
        }
    }
    void Objid(const std::vector<uint32_t>& ids) {
        // Copied element by element because oid need not have the width of uint32_t.
        std::vector<oid> name(ids.begin(), ids.end());
        if (Ok()) ok_ = asn_realloc_rbuild_objid(&data_, &size_, &offset_, 1, ASN_OBJECT_ID, name.data(), name.size()) != 0;
    }
    void Null(u_char type) {
        if (Ok()) ok_ = asn_realloc_rbuild_null(&data_, &size_, &offset_, 1, type) != 0;
    }
    // The header of a constructed element whose contents were written since `from`.
    void Sequence(u_char type, std::size_t from) {
        // The contents are what was added since from: with from at 10 and offset_ at 50 the header
        // announces 40 bytes. Call it directly after the contents are written.
        if (Ok()) ok_ = asn_realloc_rbuild_sequence(&data_, &size_, &offset_, 1, type, offset_ - from) != 0;
    }
    QByteArray Bytes() const {
        // The data lies at the tail of the buffer: with 256 bytes and 40 written it starts at 216.
        // QByteArray copies it, so the result outlives the buffer.
        return QByteArray(reinterpret_cast<const char*>(data_ + size_ - offset_), static_cast<qsizetype>(offset_));
    }

private:
    std::size_t size_;
    u_char* data_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

// False means that the text does not suit the type or the type is not handled; nothing has been
// written then. A failure of the library still gives true and shows in out.Ok().
bool WriteValue(TReverseBuffer& out, const TSnmpBinding& binding) {
    switch (binding.Type) {
        case snmp::kInteger: {
            const std::optional<int32_t> value = DecimalOf<int32_t>(binding.Value);
            if (!value) return false;
            out.Integer(ASN_INTEGER, *value);
            return true;
        }
        case snmp::kCounter:
        case snmp::kGauge:
        case snmp::kTimeTicks: {
            const std::optional<uint32_t> value = DecimalOf<uint32_t>(binding.Value);
            if (!value) return false;
            out.Unsigned(binding.Type, *value);
            return true;
        }
        case snmp::kCounter64: {
            const std::optional<uint64_t> value = DecimalOf<uint64_t>(binding.Value);
            if (!value) return false;
            out.Unsigned64(binding.Type, *value);
            return true;
        }
        case snmp::kOctetString:
        case snmp::kOpaque:
            out.String(binding.Type, binding.Value);
            return true;
        case snmp::kIpAddress: {
            const std::optional<std::string> bytes = IpBytesOf(binding.Value);
            if (!bytes) return false;
            out.String(ASN_IPADDRESS, *bytes);
            return true;
        }
        case snmp::kObjectId: {
            const std::optional<std::vector<uint32_t>> ids = ParseOid(binding.Value);
            if (!ids) return false;
            out.Objid(*ids);
            return true;
        }
        case snmp::kNull:
        case snmp::kNoSuchObject:
        case snmp::kNoSuchInstance:
        case snmp::kEndOfMibView:
            if (!binding.Value.empty()) return false;
            out.Null(binding.Type);
            return true;
        default:
            return false;
    }
}

bool IsPduType(uint8_t type) { return type >= snmp::kGetRequest && type <= snmp::kSetRequest; }

// ===================================================================================== reading

// One element in the bytes left: its type, the whole element and its contents. The cursor moves
// past it. False when no complete element of a type below 31 is there.
struct TElement {
    u_char type = 0;
    // The pointers lead into the buffer being parsed and own nothing; they are good only while it
    // lives.
    u_char* start = nullptr;
    std::size_t size = 0;          // header and contents
    u_char* contents = nullptr;
    std::size_t contentSize = 0;
};

bool NextElement(u_char*& cursor, std::size_t& left, TElement& element) {
    if (left < 2) return false;
    // Goes in as the bytes available and comes out as the length of the contents. For 02 01 05 the
    // header is 2, the length 1 and the element size 3.
    std::size_t length = left;
    u_char type = 0;
    u_char* contents = asn_parse_header(cursor, &length, &type);
    // The library re-types an Opaque that wraps a float or a 64-bit number: not taken here.
    if (contents == nullptr || type != *cursor) return false;
    const std::size_t header = static_cast<std::size_t>(contents - cursor);
    // The first test keeps left - header from wrapping below zero.
    if (header > left || length > left - header) return false;
    element.type = type;
    element.start = cursor;
    element.size = header + length;
    element.contents = contents;
    element.contentSize = length;
    cursor += element.size;
    left -= element.size;
    return true;
}

std::optional<long> IntegerOf(const TElement& element) {
    if (element.type != ASN_INTEGER || element.contentSize == 0) return std::nullopt;
    // The parser reads the header again, so it gets the start and size of the whole element, not
    // of the contents. The other parse calls do the same.
    std::size_t size = element.size;
    u_char type = 0;
    long value = 0;
    if (asn_parse_int(element.start, &size, &type, &value, sizeof value) == nullptr) return std::nullopt;
    return value;
}

std::optional<int32_t> Integer32Of(const TElement& element) {
    const std::optional<long> value = IntegerOf(element);
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

std::optional<std::string> StringOf(const TElement& element) {
    // One spare byte leaves room for the terminator the library adds after the contents; resize
    // removes it. Callers check the type beforehand.
    std::string bytes(element.contentSize + 1, '\0');
    std::size_t size = element.size;
    std::size_t length = bytes.size();
    u_char type = 0;
    if (asn_parse_string(element.start, &size, &type, reinterpret_cast<u_char*>(bytes.data()), &length) == nullptr ||
        length > element.contentSize) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::optional<std::string> OidOf(const TElement& element) {
    if (element.type != ASN_OBJECT_ID || element.contentSize == 0) return std::nullopt;
    oid name[kMaxSubIds];
    std::size_t count = kMaxSubIds;
    std::size_t size = element.size;
    u_char type = 0;
    if (asn_parse_objid(element.start, &size, &type, name, &count) == nullptr || count > kMaxSubIds) {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (name[i] > 0xFFFFFFFFu) return std::nullopt;
        if (i != 0) text += '.';
        text += std::to_string(name[i]);
    }
    return text;
}

std::optional<std::string> ValueOf(const TElement& element) {
    std::size_t size = element.size;
    u_char type = 0;
    switch (element.type) {
        case snmp::kInteger: {
            const std::optional<long> value = IntegerOf(element);
            if (!value) return std::nullopt;
            return std::to_string(*value);
        }
        case snmp::kCounter:
        case snmp::kGauge:
        case snmp::kTimeTicks: {
            if (element.contentSize == 0) return std::nullopt;
            u_long value = 0;
            if (asn_parse_unsigned_int(element.start, &size, &type, &value, sizeof value) == nullptr) return std::nullopt;
            return std::to_string(value);
        }
        case snmp::kCounter64: {
            if (element.contentSize == 0) return std::nullopt;
            counter64 value{};
            if (asn_parse_unsigned_int64(element.start, &size, &type, &value, sizeof value) == nullptr) {
                return std::nullopt;
            }
            return std::to_string((static_cast<uint64_t>(value.high & 0xFFFFFFFFu) << 32) | (value.low & 0xFFFFFFFFu));
        }
        case snmp::kOctetString:
        case snmp::kOpaque:
            return StringOf(element);
        case snmp::kIpAddress: {
            if (element.contentSize != 4) return std::nullopt;
            const std::optional<std::string> bytes = StringOf(element);
            if (!bytes || bytes->size() != 4) return std::nullopt;
            std::string text;
            for (std::size_t i = 0; i < 4; ++i) {
                if (i != 0) text += '.';
                // The cast to uint8_t keeps bytes above 127 from printing as negative numbers
                // where char is signed.
                text += std::to_string(static_cast<uint8_t>((*bytes)[i]));
            }
            return text;
        }
        case snmp::kObjectId:
            return OidOf(element);
        case snmp::kNull:
        case snmp::kNoSuchObject:
        case snmp::kNoSuchInstance:
        case snmp::kEndOfMibView:
            if (element.contentSize != 0 || asn_parse_null(element.start, &size, &type) == nullptr) return std::nullopt;
            return std::string();
        default:
            return std::nullopt;
    }
}

// The constructed bit is part of the tag on the wire, giving 0x30; the decoder compares the whole
// byte.
constexpr u_char kSequence = ASN_SEQUENCE | ASN_CONSTRUCTOR;

}  // namespace

std::optional<std::vector<uint32_t>> ParseOid(const std::string& text) {
    std::vector<uint32_t> ids;
    std::size_t at = 0;
    // The <= gives an empty text or a trailing dot one more pass, where the empty part is refused:
    // "1.3." fails, while "1.3" leaves at one past the size and ends the loop.
    while (at <= text.size()) {
        std::size_t dot = text.find('.', at);
        if (dot == std::string::npos) dot = text.size();
        if (dot == at || dot - at > 10) return std::nullopt;
        const std::optional<uint32_t> id = DecimalOf<uint32_t>(text.substr(at, dot - at));
        if (!id) return std::nullopt;
        ids.push_back(*id);
        if (ids.size() > kMaxSubIds) return std::nullopt;
        at = dot + 1;
    }
    // The first two ids are coded as one number, 40 * first + second. Below roots 0 and 1 the
    // second must stay under 40: 1.40 would give 80, the same as 2.0.
    if (ids.size() < 2 || ids[0] > 2 || (ids[0] < 2 && ids[1] >= 40)) return std::nullopt;
    // Under root 2 the joined number is 80 + second, which must fit 32 bits, so 4294967215 is the
    // largest second id.
    if (ids[0] == 2 && ids[1] > 0xFFFFFFFFu - 80) return std::nullopt;
    return ids;
}

std::optional<QByteArray> EncodeSnmpMessage(const TSnmpMessage& message) {
    if (!IsPduType(message.PduType)) return std::nullopt;
    TReverseBuffer out;
    // Written back to front: the bindings last to first, then the PDU fields, then the header.
    const std::size_t listEnd = out.Written();
    for (auto binding = message.Bindings.rbegin(); binding != message.Bindings.rend(); ++binding) {
        const std::size_t bindingEnd = out.Written();
        // The value goes first because it follows the name in the finished message.
        if (!WriteValue(out, *binding)) return std::nullopt;
        const std::optional<std::vector<uint32_t>> name = ParseOid(binding->Oid);
        if (!name) return std::nullopt;
        out.Objid(*name);
        out.Sequence(kSequence, bindingEnd);
        if (out.Written() > static_cast<std::size_t>(snmp::kMaxDatagram)) return std::nullopt;
    }
    out.Sequence(kSequence, listEnd);
    out.Integer(ASN_INTEGER, message.ErrorIndex);
    out.Integer(ASN_INTEGER, message.ErrorStatus);
    out.Integer(ASN_INTEGER, message.RequestId);
    out.Sequence(message.PduType, listEnd);
    out.String(ASN_OCTET_STR, message.Community);
    out.Integer(ASN_INTEGER, message.Version);
    out.Sequence(kSequence, listEnd);
    // Library failures from any earlier write surface here. The size is tested again because the
    // community and the outer headers came after the loop.
    if (!out.Ok() || out.Written() > static_cast<std::size_t>(snmp::kMaxDatagram)) return std::nullopt;
    return out.Bytes();
}

std::optional<TSnmpMessage> DecodeSnmpMessage(const QByteArray& datagram) {
    if (datagram.size() < 2 || datagram.size() > snmp::kMaxDatagram) return std::nullopt;
    // The library's parsers take a non-const pointer; they read only.
    QByteArray bytes = datagram;
    // The non-const data() detaches bytes from datagram, so the parsers get a private copy. The
    // element pointers below lead into it, so it must stay alive and unchanged until the end.
    u_char* cursor = reinterpret_cast<u_char*>(bytes.data());
    std::size_t left = static_cast<std::size_t>(bytes.size());

    TElement outer;
    // Bytes after the outer element are refused. From here on each level is entered by setting a
    // cursor and its remaining size to the contents of an element already read.
    if (!NextElement(cursor, left, outer) || outer.type != kSequence || left != 0) return std::nullopt;
    cursor = outer.contents;
    left = outer.contentSize;

    TSnmpMessage message;
    TElement version, community, pdu;
    if (!NextElement(cursor, left, version) || !NextElement(cursor, left, community) ||
        !NextElement(cursor, left, pdu) || left != 0) {
        return std::nullopt;
    }
    const std::optional<int32_t> versionValue = Integer32Of(version);
    if (!versionValue || *versionValue != 0) return std::nullopt;
    if (community.type != ASN_OCTET_STR) return std::nullopt;
    const std::optional<std::string> communityText = StringOf(community);
    if (!communityText || !IsPduType(pdu.type)) return std::nullopt;
    message.Version = 0;
    message.Community = *communityText;
    message.PduType = pdu.type;

    cursor = pdu.contents;
    left = pdu.contentSize;
    TElement id, status, index, list;
    if (!NextElement(cursor, left, id) || !NextElement(cursor, left, status) || !NextElement(cursor, left, index) ||
        !NextElement(cursor, left, list) || left != 0 || list.type != kSequence) {
        return std::nullopt;
    }
    const std::optional<int32_t> idValue = Integer32Of(id);
    const std::optional<int32_t> statusValue = Integer32Of(status);
    const std::optional<int32_t> indexValue = Integer32Of(index);
    if (!idValue || !statusValue || !indexValue) return std::nullopt;
    message.RequestId = *idValue;
    message.ErrorStatus = *statusValue;
    message.ErrorIndex = *indexValue;

    cursor = list.contents;
    left = list.contentSize;
    // Each element takes at least two bytes, so the loop ends. An empty list gives a message
    // without bindings; one bad binding discards the whole message.
    while (left != 0) {
        TElement binding;
        if (!NextElement(cursor, left, binding) || binding.type != kSequence) return std::nullopt;
        u_char* inner = binding.contents;
        std::size_t innerLeft = binding.contentSize;
        TElement name, value;
        if (!NextElement(inner, innerLeft, name) || !NextElement(inner, innerLeft, value) || innerLeft != 0) {
            return std::nullopt;
        }
        const std::optional<std::string> oidText = OidOf(name);
        const std::optional<std::string> valueText = ValueOf(value);
        if (!oidText || !valueText) return std::nullopt;
        // The tag is kept as the binding's type, which tells an empty octet string from a null, as
        // both have empty text.
        message.Bindings.push_back({*oidText, *valueText, value.type});
    }
    return message;
}

}  // namespace nemrix
