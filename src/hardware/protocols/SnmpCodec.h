#pragma once
// SNMP version 1 messages (RFC 1157) and their BER form, as pure functions.
//
// A message is the version, the community, the PDU type and the PDU's request id, error status,
// error index and variable bindings. Every BER element is written and read by the ASN.1 routines
// of Debian's net-snmp library; lengths are written in their shortest form. The decoder bounds
// every length by the bytes left, takes exactly one complete version-1 message of one of the
// four request/response PDUs (no trailing bytes) and refuses everything else.
//
// Binding values travel as text with their ASN.1 type: INTEGER in decimal, the unsigned types
// (Counter, Gauge, TimeTicks, Counter64) in decimal, OCTET STRING and Opaque as their bytes, an
// OBJECT IDENTIFIER dotted ("1.3.6.1"), an IpAddress as four decimals ("10.0.0.1"); NULL and the
// exception values (noSuchObject, noSuchInstance, endOfMibView) are empty.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nemrix {

namespace snmp {

// ASN.1 types of binding values.
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kNull = 0x05;
constexpr uint8_t kObjectId = 0x06;
constexpr uint8_t kIpAddress = 0x40;
constexpr uint8_t kCounter = 0x41;
constexpr uint8_t kGauge = 0x42;
constexpr uint8_t kTimeTicks = 0x43;
constexpr uint8_t kOpaque = 0x44;
constexpr uint8_t kCounter64 = 0x46;
constexpr uint8_t kNoSuchObject = 0x80;
constexpr uint8_t kNoSuchInstance = 0x81;
constexpr uint8_t kEndOfMibView = 0x82;

// PDU types.
constexpr uint8_t kGetRequest = 0xA0;
constexpr uint8_t kGetNextRequest = 0xA1;
constexpr uint8_t kGetResponse = 0xA2;
constexpr uint8_t kSetRequest = 0xA3;

// Error status values.
constexpr int32_t kNoError = 0;
constexpr int32_t kNoSuchName = 2;

// The largest datagram a message may take.
constexpr int kMaxDatagram = 65507;

}  // namespace snmp

struct TSnmpBinding {
    std::string Oid;     // dotted, without a leading point
    std::string Value;   // see above
    uint8_t Type = snmp::kNull;

    bool operator==(const TSnmpBinding&) const = default;
};

struct TSnmpMessage {
    int32_t Version = 0;  // 0: SNMP version 1
    std::string Community;
    uint8_t PduType = 0;
    int32_t RequestId = 0;
    int32_t ErrorStatus = 0;
    int32_t ErrorIndex = 0;
    std::vector<TSnmpBinding> Bindings;

    bool operator==(const TSnmpMessage&) const = default;
};

// The sub-identifiers of a dotted OID: at least two, each within 32 bits, the first 0..2 (the
// second below 40 unless the first is 2), at most 128; nullopt for anything else.
std::optional<std::vector<uint32_t>> ParseOid(const std::string& text);

// The message as one datagram; nullopt when a field cannot be encoded (an OID or value text that
// does not fit its type, an unknown value type or PDU type, more than kMaxDatagram bytes).
std::optional<QByteArray> EncodeSnmpMessage(const TSnmpMessage& message);

// One datagram as a message; nullopt for anything that is not one complete, well-formed version-1
// message with a request or response PDU.
std::optional<TSnmpMessage> DecodeSnmpMessage(const QByteArray& datagram);

}  // namespace nemrix
