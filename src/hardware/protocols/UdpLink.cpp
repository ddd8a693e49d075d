/*
 * Exchanges datagrams with one peer through a connected socket that is touched only in the network
 * thread, while callers see a queue and two state values under a lock. Open and Close hand their
 * socket work to that thread and wait for it; Send only queues. Arriving data runs from readyRead
 * through Drain and Push into the queue, where Take removes the oldest item. Received bytes and
 * receive errors share the queue, so their order is kept.
 */
#include "hardware/protocols/UdpLink.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "hardware/protocols/TcpLink.h"

namespace nemrix {

namespace {

constexpr int kConnectWaitMs = 2000;
constexpr qint64 kMaxDatagram = 65535;

}  // namespace

TUdpLink::~TUdpLink() { Close(); }

bool TUdpLink::Open(const QHostAddress& address, uint16_t port) {
    Close();
    bool opened = false;
    uint16_t local = 0;
    CallInNetworkThread([&] {
        if (port == 0 || address.isNull()) return;
        auto* socket = new QUdpSocket;
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [this] { Drain(); });
        socket->connectToHost(address, port);
        // Blocks the network thread for up to two seconds, so the other sockets living there stand
        // still meanwhile.
        if (socket->state() != QAbstractSocket::ConnectedState) socket->waitForConnected(kConnectWaitMs);
        if (socket->state() != QAbstractSocket::ConnectedState) {
            delete socket;
            return;
        }
        socket_ = socket;
        local = socket->localPort();
        opened = true;
    });
    std::lock_guard lock(mutex_);
    open_ = opened;
    localPort_ = local;
    waiting_.clear();
    return opened;
}

void TUdpLink::Close() {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
    }
    // The lock is released before this wait: a Drain running in the network thread needs it in
    // Push, and holding it here would block both threads for good.
    CallInNetworkThread([this] {
        if (socket_ == nullptr) return;
        QObject::disconnect(socket_, nullptr, nullptr, nullptr);
        socket_->abort();
        delete socket_;
        socket_ = nullptr;
    });
    std::lock_guard lock(mutex_);
    open_ = false;
    localPort_ = 0;
    waiting_.clear();
}

bool TUdpLink::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

uint16_t TUdpLink::LocalPort() const {
    std::lock_guard lock(mutex_);
    return localPort_;
}

bool TUdpLink::Send(const QByteArray& datagram) {
    if (!IsOpen()) return false;
    // The work holds its own copy of the bytes. Work runs in call order, so Close waits behind
    // writes queued earlier and the object outlives them.
    RunInNetworkThread([this, datagram] {
        if (socket_ != nullptr) socket_->write(datagram);
    });
    return true;
}

bool TUdpLink::Waiting() const {
    std::lock_guard lock(mutex_);
    return !waiting_.empty();
}

bool TUdpLink::Take(QByteArray& datagram, bool& failed) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return false;
    datagram = std::move(waiting_.front().data);
    failed = waiting_.front().failed;
    waiting_.pop_front();
    return true;
}

void TUdpLink::Forget() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
}

void TUdpLink::Push(TItem item) {
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= kMaxWaiting) waiting_.pop_front();
    waiting_.push_back(std::move(item));
}

void TUdpLink::Drain() {
    if (socket_ == nullptr) return;
    if (!socket_->hasPendingDatagrams()) {
        // Readable without a datagram: the system reported an error on the connected socket (the
        // peer's port unreachable; looking for a datagram has taken it). The empty receive lets
        // the socket report what comes next.
        Push({QByteArray(), true});
        socket_->receiveDatagram(0);
        return;
    }
    // One signal can stand for several datagrams, so the loop goes on until none is left.
    while (socket_ != nullptr && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagram);
        if (!datagram.isValid()) break;
        Push({datagram.data(), false});
    }
}

}  // namespace nemrix
