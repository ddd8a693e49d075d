#pragma once
// A UDP endpoint of the network drivers, connected to one peer.
//
// The socket lives in the program's network thread (TcpLink.h) like every socket of the network
// drivers. It is bound to an ephemeral local port and connected to the peer's address and port,
// so the system drops datagrams of every other sender. What it receives waits under a lock until
// the driver's step takes it without waiting; a receive error that the system reports on the
// socket (the peer's port unreachable) waits in the same queue as a failed datagram.
#include <QByteArray>
#include <QHostAddress>
#include <cstdint>
#include <deque>
#include <mutex>

class QUdpSocket;

namespace nemrix {

class TUdpLink {
public:
    // Datagrams that wait beyond this count are dropped, the oldest first.
    static constexpr std::size_t kMaxWaiting = 64;

    TUdpLink() = default;
    // Closes the socket in the network thread and waits for it.
    ~TUdpLink();
    TUdpLink(const TUdpLink&) = delete;
    TUdpLink& operator=(const TUdpLink&) = delete;

    // Opens the socket connected to address and port (waits for the network thread); a socket
    // open before is closed first. False when the system refuses (no route, port 0).
    bool Open(const QHostAddress& address, uint16_t port);
    // Closes the socket and forgets what waits.
    void Close();
    bool IsOpen() const;
    // The local port the socket is bound to (0 when closed).
    uint16_t LocalPort() const;

    // Queues the datagram to the network thread; false when the socket is closed.
    bool Send(const QByteArray& datagram);
    // A datagram or a receive error waits.
    bool Waiting() const;
    // Takes the oldest datagram without waiting: false when nothing waits; failed is true when it
    // is a receive error (datagram empty then).
    bool Take(QByteArray& datagram, bool& failed);
    // Forgets every waiting datagram and error.
    void Forget();

private:
    struct TItem {
        QByteArray data;
        bool failed = false;
    };
    void Push(TItem item);
    void Drain();

    mutable std::mutex mutex_;
    std::deque<TItem> waiting_;  // under mutex_
    bool open_ = false;          // under mutex_
    uint16_t localPort_ = 0;     // under mutex_
    // Network thread only.
    QUdpSocket* socket_ = nullptr;
};

}  // namespace nemrix
