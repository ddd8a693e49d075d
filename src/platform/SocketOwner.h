#pragma once
// Who owns the other end of a loopback TCP connection. The kernel lists every TCP socket with its
// two ends and its owner's user id ("/proc/net/tcp" and "/proc/net/tcp6"); the socket at the far
// end of our connection is the one whose local end is our remote end and whose remote end is our
// local end.
#include <QHostAddress>
#include <cstdint>
#include <optional>
#include <string>

class QAbstractSocket;

namespace nemrix::platform {

// One end of a TCP connection.
struct SocketEnd {
    QHostAddress Address;
    uint16_t Port = 0;
};

// The owner of the socket with the given local and remote end in one kernel listing (the text of
// "/proc/net/tcp" or "/proc/net/tcp6"); nothing when no line lists such a socket. IPv4 ends also
// match their IPv4-mapped IPv6 form.
std::optional<uint32_t> SocketOwnerInListing(const std::string& listing, const SocketEnd& local,
                                             const SocketEnd& remote);

// The address and port text the kernel's listing writes for an end ("0100007F:7A12" for
// 127.0.0.1:31250 on a little-endian machine); IPv6 ends in the 32-digit form.
std::string KernelEndText(const SocketEnd& end);

// The owner of the socket at the far end of a connected socket, read from the kernel's listings;
// nothing when the far end is not listed (not on this machine, or already gone).
std::optional<uint32_t> PeerSocketOwner(const QAbstractSocket& socket);

// The user id this program runs as.
uint32_t CurrentUserId();

}  // namespace nemrix::platform
