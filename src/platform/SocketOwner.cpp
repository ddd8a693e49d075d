/*
 * Finds the user id behind the far end of a TCP connection by searching the kernel's text listings
 * for the matching socket. Addresses from Qt and from the listing are both brought into one
 * 16-byte IPv6 form, so that a plain byte comparison decides. PeerSocketOwner swaps the ends of
 * our socket and searches the two listings in turn; the parsing works on plain text and needs no
 * live connection. Lines that cannot be parsed are skipped, and no match gives an empty optional.
 */
#include "platform/SocketOwner.h"

#include <QAbstractSocket>
#include <QFile>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace nemrix::platform {

namespace {

// The 16 bytes of an IPv6 address, IPv4 ends as IPv4-mapped addresses.
bool Ipv6Bytes(const QHostAddress& address, Q_IPV6ADDR& out) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        std::memset(&out, 0, sizeof out);
        out[10] = 0xFF;
        out[11] = 0xFF;
        out[12] = static_cast<quint8>(v4 >> 24);
        out[13] = static_cast<quint8>(v4 >> 16);
        out[14] = static_cast<quint8>(v4 >> 8);
        out[15] = static_cast<quint8>(v4);
        return true;
    }
    // A default-constructed address has neither protocol and is refused, so it matches no line.
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    out = address.toIPv6Address();
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The kernel writes each 32-bit word of an address as the number the word's bytes form in the
// machine's own byte order.
bool ParseWords(const std::string& hex, quint8* bytes, std::size_t words) {
    // The exact length keeps every index below within the text and limits the output to words * 4
    // bytes.
    if (hex.size() != words * 8) return false;
    for (std::size_t w = 0; w < words; ++w) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            const int d = HexDigit(hex[w * 8 + i]);
            if (d < 0) return false;
            value = value << 4 | static_cast<uint32_t>(d);
        }
        // Copying the number in machine order undoes the kernel's formatting: on a little-endian
        // machine "0100007F" becomes the bytes 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(bytes + w * 4, &value, 4);
    }
    return true;
}

// "ADDRESS:PORT" of a listing line as an end in IPv6 form.
bool ParseEnd(const std::string& text, Q_IPV6ADDR& address, uint16_t& port) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string hex = text.substr(0, colon);
    const std::string portHex = text.substr(colon + 1);
    // Four digits at most keep the value within 16 bits; "7A12" gives 31250.
    if (portHex.empty() || portHex.size() > 4) return false;
    uint32_t p = 0;
    for (char c : portHex) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        p = p << 4 | static_cast<uint32_t>(d);
    }
    port = static_cast<uint16_t>(p);
    // Eight digits are an IPv4 address. Any other length must be the 32 digits of an IPv6 one, or
    // ParseWords rejects it.
    if (hex.size() == 8) {
        quint8 v4[4];
        if (!ParseWords(hex, v4, 1)) return false;
        std::memset(&address, 0, sizeof address);
        address[10] = 0xFF;
        address[11] = 0xFF;
        std::memcpy(&address[12], v4, 4);
        return true;
    }
    quint8 v6[16];
    if (!ParseWords(hex, v6, 4)) return false;
    std::memcpy(&address, v6, 16);
    return true;
}

bool SameEnd(const Q_IPV6ADDR& a, uint16_t aPort, const SocketEnd& end) {
    Q_IPV6ADDR b;
    if (!Ipv6Bytes(end.Address, b)) return false;
    return aPort == end.Port && std::memcmp(&a, &b, sizeof a) == 0;
}

// A listing that cannot be opened gives an empty text, which the search treats as having no
// sockets.
std::string ReadListing(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The listing reports no size: read until its end.
    return file.readAll().toStdString();
}

}  // namespace

std::optional<uint32_t> SocketOwnerInListing(const std::string& listing, const SocketEnd& local,
                                             const SocketEnd& remote) {
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);  // the column headings
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, localText, remoteText, state, queues, timer, retransmits, uidText;
        // Fields are split at blanks only, so the pairs joined by a colon count as one field each
        // and the user id is the eighth. A shorter line is skipped.
        if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uidText)) continue;
        Q_IPV6ADDR la, ra;
        uint16_t lp = 0, rp = 0;
        if (!ParseEnd(localText, la, lp) || !ParseEnd(remoteText, ra, rp)) continue;
        if (!SameEnd(la, lp, local) || !SameEnd(ra, rp, remote)) continue;
        // UINT32_MAX, 4294967295, has ten digits. Ten digits always fit the 64-bit sum, so the
        // range check after the loop sees the true value.
        if (uidText.empty() || uidText.size() > 10) continue;
        uint64_t uid = 0;
        bool digits = true;
        for (char c : uidText) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            uid = uid * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!digits || uid > UINT32_MAX) continue;
        return static_cast<uint32_t>(uid);
    }
    return std::nullopt;
}

// The reverse of ParseEnd: port 8080 gives ":1F90", padded to four digits. An IPv4-mapped address
// comes out in the short 8-digit form.
std::string KernelEndText(const SocketEnd& end) {
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", end.Port);
    bool isV4 = false;
    const quint32 v4 = end.Address.toIPv4Address(&isV4);
    // Each group of four bytes is read as a number in machine order, as the kernel does, so the
    // text depends on the byte order of the machine.
    const auto words = [](const quint8* bytes, std::size_t count) {
        std::string text;
        for (std::size_t w = 0; w < count; ++w) {
            uint32_t value = 0;
            std::memcpy(&value, bytes + w * 4, 4);
            char word[9];
            std::snprintf(word, sizeof word, "%08X", value);
            text += word;
        }
        return text;
    };
    if (isV4) {
        const quint8 bytes[4] = {static_cast<quint8>(v4 >> 24), static_cast<quint8>(v4 >> 16),
                                 static_cast<quint8>(v4 >> 8), static_cast<quint8>(v4)};
        return words(bytes, 1) + port;
    }
    const Q_IPV6ADDR v6 = end.Address.toIPv6Address();
    return words(reinterpret_cast<const quint8*>(&v6), 4) + port;
}

std::optional<uint32_t> PeerSocketOwner(const QAbstractSocket& socket) {
    // The far socket: its local end is our peer, its remote end is us.
    const SocketEnd far{socket.peerAddress(), socket.peerPort()};
    const SocketEnd near{socket.localAddress(), socket.localPort()};
    // Both listings are needed even for IPv4: a peer that uses an IPv6 socket for an IPv4
    // connection is listed in tcp6 with mapped addresses.
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        if (auto owner = SocketOwnerInListing(ReadListing(path), far, near)) return owner;
    }
    return std::nullopt;
}

// The real user id, not the effective one.
uint32_t CurrentUserId() { return static_cast<uint32_t>(::getuid()); }

}  // namespace nemrix::platform
