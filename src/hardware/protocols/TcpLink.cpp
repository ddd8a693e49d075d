/*
 * Runs TCP listeners and outgoing connections on one shared network thread, so that callers on
 * other threads never touch a socket. Callers hand over closures, either queued or waited for, and
 * the thread runs them in order between passes of its Qt event loop. Received bytes collect in a
 * pending buffer, from which a handler takes what it can use; handlers run on the network thread.
 * Peer count and connection state are mirrored under a mutex for the other threads. Access
 * settings are kept process-wide and copied into a listener when it is activated.
 */
#include "hardware/protocols/TcpLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <deque>
#include <thread>

#include "core/stream/IniFile.h"

namespace nemrix {

// ===================================================================================== numbers

uint16_t TcpPortFromText(const std::string& text) {
    // The range is checked before narrowing, since a cast alone would turn 65537 into port 1. Port
    // 0 is refused as well.
    const int32_t value = StrToInt(text);
    if (value < 1 || value > 65535) throw EConvertError(text);
    return static_cast<uint16_t>(value);
}

// ===================================================================================== settings

namespace {

std::mutex g_accessMutex;
// Callers hold g_accessMutex for as long as they use the returned reference.
TTcpAccessSettings& AccessStore() {
    static TTcpAccessSettings settings;
    return settings;
}

std::vector<std::string> SplitAddresses(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text + ",") {
        if (c == ',' || c == ';' || c == ' ' || c == '\t') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

bool PeerAllowed(const QHostAddress& peer, const TTcpAccessSettings& access) {
    if (access.AllowedPeers.empty()) return true;
    for (const std::string& allowed : access.AllowedPeers) {
        if (peer.isEqual(QHostAddress(QString::fromStdString(allowed)), QHostAddress::TolerantConversion)) return true;
    }
    return false;
}

// Text that does not parse as an IP address falls back to loopback, so a mistyped setting narrows
// the reach of the listener instead of opening it to all interfaces.
QHostAddress ListenAddressOf(const TTcpAccessSettings& access) {
    QHostAddress address(QString::fromStdString(access.ListenAddress));
    return address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address;
}

}  // namespace

// Returns a copy, so the caller can go on using it without the lock while another thread replaces
// the settings.
TTcpAccessSettings TcpAccessSettings() {
    std::lock_guard lock(g_accessMutex);
    return AccessStore();
}

void SetTcpAccessSettings(TTcpAccessSettings settings) {
    std::lock_guard lock(g_accessMutex);
    AccessStore() = std::move(settings);
}

// Builds the whole record first and stores it in one step, so a reader never sees a new address
// with an old peer list. A key that is present but blank gets the loopback default too.
void LoadTcpSettings(TIniFile& ini) {
    TTcpAccessSettings settings;
    settings.ListenAddress = ini.ReadString("TCP", "ListenAddress", "127.0.0.1");
    if (settings.ListenAddress.empty()) settings.ListenAddress = "127.0.0.1";
    settings.AllowedPeers = SplitAddresses(ini.ReadString("TCP", "AllowedPeers", ""));
    SetTcpAccessSettings(std::move(settings));
}

// ===================================================================================== thread

namespace {

// The network thread: a thread of our own with a Qt event loop for the sockets. Work is handed
// over through a queue under our own lock, and the thread is woken through an event counter that
// its loop watches; the thread is ended by work queued like any other and then joined. So every
// hand-over between the threads is ordered by the lock, the counter and the join alone, without
// relying on Qt's cross-thread event queue (the thread sanitizer, which does not see inside the
// Qt libraries, can follow it).
class TNetworkThread {
public:
    // The counter is non-blocking because Run reads it after every pass, including those woken by
    // a socket alone; a blocking read would then hang the thread.
    TNetworkThread() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (wakeFd_ < 0) throw std::runtime_error("network thread: no event counter");
        thread_ = std::thread([this] { Run(); });
        std::unique_lock lock(mutex_);
        // Waits until Run has set id_. From then on InThread can read it without the lock.
        changed_.wait(lock, [this] { return running_; });
    }
    ~TNetworkThread() {
        // The stop request goes to the end of the queue, so work posted earlier still runs before
        // the thread ends. The descriptor is closed only after the join, as the loop watches it
        // until then.
        Post([this] { stopping_ = true; });
        thread_.join();
        ::close(wakeFd_);
    }
    TNetworkThread(const TNetworkThread&) = delete;
    TNetworkThread& operator=(const TNetworkThread&) = delete;

    void Post(std::function<void()> work) {
        bool wake;
        {
            std::lock_guard lock(mutex_);
            // Only the post that finds the queue empty writes to the counter; later ones rely on
            // that wake, because Drain takes everything queued. A post during Drain may be run by
            // that same Drain, and its wake then costs just one extra pass.
            wake = queue_.empty();
            queue_.push_back(std::move(work));
        }
        if (wake) {
            const uint64_t one = 1;
            while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
            }
        }
    }
    bool InThread() const { return std::this_thread::get_id() == id_; }

private:
    void Run() {
        QThread::currentThread()->setObjectName(QStringLiteral("network"));
        {
            // The loop takes the counter and the queued work itself after each pass. The counter's
            // notifier only wakes the pass: Qt hands a notifier's activation on as an event, and it
            // hands on no events once the application object has gone, while this thread may
            // outlive it (it ends with the program's exit handlers). A counter left unread would
            // wake every pass at once, and the stop would never be taken.
            QEventLoop loop;
            QSocketNotifier notifier(wakeFd_, QSocketNotifier::Read);
            {
                std::lock_guard lock(mutex_);
                id_ = std::this_thread::get_id();
                running_ = true;
            }
            changed_.notify_all();
            Drain();
            while (!stopping_) {
                loop.processEvents(QEventLoop::WaitForMoreEvents);
                // The counter must be read before Drain. In the opposite order, a post arriving
                // between the two would have its wake consumed here, and its work would lie in the
                // queue until something else woke the loop. The value itself does not matter.
                uint64_t count = 0;
                while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
                }
                Drain();
                // Sockets dropped by the work or by their own signals are deleted here, back in
                // the loop.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
    // Runs the queued work in order, including work queued meanwhile (network thread).
    void Drain() {
        for (;;) {
            // The batch is swapped out and run without the lock, so an item may post further work.
            // That work lands in the next batch, which keeps the order, and the loop returns only
            // once it finds the queue empty. Nothing here catches exceptions: one leaving an item
            // would end the program.
            std::deque<std::function<void()>> work;
            {
                std::lock_guard lock(mutex_);
                work.swap(queue_);
            }
            if (work.empty()) return;
            for (auto& item : work) item();
        }
    }

    const int wakeFd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;  // under mutex_
    bool running_ = false;                     // under mutex_
    std::thread::id id_;                       // set before running_, constant afterwards
    bool stopping_ = false;                    // network thread only
    std::thread thread_;
};

// The thread and the functions that free what lives in it, made at the first use of the thread.
// At the program's exit what the registries still hold is freed first (the registries themselves
// are no objects the exit handlers end), then the thread ends; it takes no work afterwards.
struct TNetworkStore {
    TNetworkStore() { Mutex(); }  // the lock outlives the store
    std::unique_ptr<TNetworkThread> thread;
    std::vector<void (*)()> frees;
    // Set once at exit and not cleared again. NetworkThread then returns null, so late work is
    // dropped instead of starting a new thread.
    bool ended = false;

    ~TNetworkStore() {
        std::vector<void (*)()> pending;
        {
            std::lock_guard lock(Mutex());
            // The functions are copied and called without the lock, because one that hands work to
            // the network thread takes the same lock in NetworkThread. They run in reverse order
            // of registration, while the thread still accepts work.
            pending = frees;
        }
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) (*it)();
        std::unique_ptr<TNetworkThread> last;
        {
            std::lock_guard lock(Mutex());
            // Taking the thread and setting ended under one lock leaves no gap in which another
            // caller could start a second thread. The join follows outside the lock, since work
            // still draining may ask for NetworkThread and would otherwise deadlock with it.
            last = std::move(thread);
            ended = true;
        }
        last.reset();
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;  // never destroyed before the store (made before it)
        return mutex;
    }
};

TNetworkStore& Store() {
    static TNetworkStore store;
    return store;
}

// The thread, started on first use; none once the program's exit has ended it.
TNetworkThread* NetworkThread() {
    TNetworkStore& store = Store();
    std::lock_guard lock(TNetworkStore::Mutex());
    if (store.ended) return nullptr;
    if (!store.thread) store.thread = std::make_unique<TNetworkThread>();
    return store.thread.get();
}

}  // namespace

// Registering the same function again has no effect, so callers may do it at every use; its place
// in the order stays that of the first call.
void FreeAtNetworkEnd(void (*free)()) {
    std::lock_guard lock(TNetworkStore::Mutex());
    std::vector<void (*)()>& frees = Store().frees;
    if (std::find(frees.begin(), frees.end(), free) == frees.end()) frees.push_back(free);
}

// Returns at once and always queues, even when called on the network thread itself. After the exit
// has ended the thread, the work is discarded.
void RunInNetworkThread(std::function<void()> work) {
    if (TNetworkThread* thread = NetworkThread()) thread->Post(std::move(work));
}

// Blocks until the work has run. After the exit has ended the thread, it returns without running
// it, so results the work would set must have usable values beforehand.
void CallInNetworkThread(const std::function<void()>& work) {
    TNetworkThread* network = NetworkThread();
    if (network == nullptr) return;
    TNetworkThread& thread = *network;
    // On the network thread the work runs directly; queueing it would make the thread wait for
    // itself forever.
    if (thread.InThread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    thread.Post([&] {
        work();
        // The notification is sent while the lock is held. The mutex and the condition live on the
        // waiting caller's stack, and without the lock the caller could see finished, return and
        // destroy them before notify_all was done.
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

// Ends the current thread after its queued work, without calling the registered free functions. A
// later use starts a new thread. Must not be called on the network thread, which cannot join
// itself.
void StopNetworkThread() {
    std::unique_ptr<TNetworkThread> thread;
    {
        std::lock_guard lock(TNetworkStore::Mutex());
        thread = std::move(Store().thread);
    }
    thread.reset();
}

// ===================================================================================== listener

struct TTcpListener::TPeer {
    QTcpSocket* socket = nullptr;
    // Bytes received but not yet taken by the handler. Pump reads no more than fills it up to
    // kMaxPending.
    QByteArray pending;
};

TTcpListener::TTcpListener(uint16_t port, TDataHandler handler) : port_(port), handler_(std::move(handler)) {}

TTcpListener::~TTcpListener() {
    // Called from another thread, this waits behind the work already queued, so earlier Broadcast
    // and Rescan calls still find the object alive.
    CallInNetworkThread([this] {
        for (auto& [id, peer] : peers_) {
            // Signals are cut before the abort, which would otherwise emit disconnected and make
            // Drop erase from peers_ during this loop. The sockets go before the server, because
            // they are its children and deleting it first would delete them too.
            QObject::disconnect(peer->socket, nullptr, nullptr, nullptr);
            peer->socket->abort();
            delete peer->socket;
        }
        peers_.clear();
        delete server_;
        server_ = nullptr;
    });
}

// Returns whether the port is being listened on. Switching off only stops new connections; peers
// already accepted stay connected.
bool TTcpListener::SetActive(bool on) {
    TTcpAccessSettings access = TcpAccessSettings();
    CallInNetworkThread([this, on, &access] {
        if (!on) {
            if (server_ != nullptr) server_->close();
            listening_ = false;
            return;
        }
        // Accept filters by this copy, so changed settings reach the listener at its next
        // activation. A new listen address needs the listener switched off first, as a server
        // already listening is left as it is.
        access_ = access;
        if (server_ == nullptr) {
            server_ = new QTcpServer;
            QObject::connect(server_, &QTcpServer::newConnection, server_, [this] { Accept(); });
        }
        if (!server_->isListening()) server_->listen(ListenAddressOf(access_), port_);
        listening_ = server_->isListening();
        if (!listening_) {
            qWarning("TCP port %u: %s", unsigned{port_}, qPrintable(server_->errorString()));
        }
    });
    return listening_;
}

// Reads a mirror of the size of peers_, since the map itself belongs to the network thread.
int TTcpListener::PeerCount() const {
    std::lock_guard lock(mutex_);
    return peerCount_;
}

void TTcpListener::Accept() {
    while (server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        if (socket == nullptr) break;
        if (!PeerAllowed(socket->peerAddress(), access_)) {
            socket->abort();
            // Deletion is left to the event loop, as this runs inside a signal of the server that
            // owns the socket.
            socket->deleteLater();
            continue;
        }
        // Each accepted peer gets a fresh number, so a late call for a dropped peer finds nothing
        // instead of reaching its successor.
        const int id = ++nextId_;
        // Once this buffer is full, Qt stops reading from the system and TCP flow control slows
        // the sender, so a peer whose data is not taken cannot fill the memory.
        socket->setReadBufferSize(kMaxPending);
        auto peer = std::make_unique<TPeer>();
        peer->socket = socket;
        peers_[id] = std::move(peer);
        {
            std::lock_guard lock(mutex_);
            peerCount_ = static_cast<int>(peers_.size());
        }
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, id] { Pump(id); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, id] { Drop(id); });
        // The socket may have received data or been closed before the signals were connected.
        // Those events are not signalled again, so both cases are handled here by hand.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            Drop(id);
        } else if (socket->bytesAvailable() > 0) {
            Pump(id);
        }
    }
}

// Fills the pending buffer and calls the handler until it takes nothing more. With "ab\ncd" and a
// handler that removes whole lines, the first round shrinks the buffer from 5 bytes to 2 and the
// second leaves it at 2, which ends the loop. Each round also refills the room just freed. The
// handler may only remove bytes: one that kept adding some would never let the loop end.
void TTcpListener::Pump(int id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    TPeer& peer = *it->second;
    for (;;) {
        const qint64 room = kMaxPending - peer.pending.size();
        if (room > 0 && peer.socket->bytesAvailable() > 0) peer.pending += peer.socket->read(room);
        const qsizetype before = peer.pending.size();
        if (handler_) handler_(id, peer.pending);
        if (peer.pending.size() == before) break;
    }
}

// Harmless for an id already gone. The entry is erased and the signals are cut before the abort,
// whose disconnected signal would otherwise lead back here. deleteLater is needed because the call
// may come from a signal of this very socket.
void TTcpListener::Drop(int id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    QTcpSocket* socket = it->second->socket;
    peers_.erase(it);
    {
        std::lock_guard lock(mutex_);
        peerCount_ = static_cast<int>(peers_.size());
    }
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

// Reports a failed peer in dropped instead of dropping it, because Broadcast is iterating over
// peers_ at that moment. A peer that reads too slowly, with more than kMaxUnsent bytes waiting,
// counts as failed too. The id must exist, as at() throws otherwise.
void TTcpListener::WriteTo(int id, const QByteArray& data, std::vector<int>& dropped) {
    QTcpSocket* socket = peers_.at(id)->socket;
    if (socket->state() != QAbstractSocket::ConnectedState || socket->write(data) != data.size() ||
        socket->bytesToWrite() > kMaxUnsent) {
        dropped.push_back(id);
    }
}

void TTcpListener::Broadcast(const QByteArray& data) {
    RunInNetworkThread([this, data] {
        std::vector<int> dropped;
        for (auto& entry : peers_) WriteTo(entry.first, data, dropped);
        for (int id : dropped) Drop(id);
    });
}

// Offers the handlers the bytes they left behind earlier, without waiting for new data to arrive.
// The ids are collected first and Pump looks each one up again, so the loop does not depend on
// peers_ staying unchanged.
void TTcpListener::Rescan() {
    RunInNetworkThread([this] {
        std::vector<int> ids;
        for (auto& entry : peers_) ids.push_back(entry.first);
        for (int id : ids) Pump(id);
    });
}

// ===================================================================================== connection

TTcpConnection::TTcpConnection(std::string host, uint16_t port, TPendingHandler handler)
    : host_(std::move(host)), port_(port), handler_(std::move(handler)) {}

TTcpConnection::~TTcpConnection() {
    // Waits behind work queued earlier by other threads, such as Begin or a write, which still
    // uses this object. The signals are cut first, so the abort no longer reports a state change
    // to it.
    CallInNetworkThread([this] {
        if (socket_ != nullptr) {
            QObject::disconnect(socket_, nullptr, nullptr, nullptr);
            socket_->abort();
            delete socket_;
            socket_ = nullptr;
        }
    });
}

// The state is changed under the mutex although it is atomic. Otherwise the change could fall
// between the check and the sleep of a waiter in Connect, which would then miss the notification.
void TTcpConnection::SetState(int state) {
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    changed_.notify_all();
}

void TTcpConnection::Begin(int timeoutMs) {
    if (socket_ == nullptr) {
        socket_ = new QTcpSocket;
        socket_->setReadBufferSize(kMaxPending);
        // Only the two end states are passed on; host lookup, connecting and closing leave the
        // reported state as it was.
        QObject::connect(socket_, &QTcpSocket::stateChanged, socket_, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::ConnectedState) {
                SetState(kUp);
            } else if (state == QAbstractSocket::UnconnectedState) {
                SetState(kDown);
            }
        });
        QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] { Pump(); });
    }
    // The socket is already in use, so no second attempt is made; the reported state, which
    // StartConnect has set to connecting, is brought back in line with it.
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        SetState(socket_->state() == QAbstractSocket::ConnectedState ? kUp : kConnecting);
        return;
    }
    // Bytes left from the previous connection must not run into the new stream.
    pending_.clear();
    const int attempt = ++attempt_;
    socket_->connectToHost(QString::fromStdString(host_), port_);
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        SetState(kDown);
        return;
    }
    // The timer gives up on this attempt only. If attempt 1 fails and attempt 2 begins before its
    // timer fires, the numbers differ and attempt 2 goes on undisturbed. With socket_ as its
    // context, the timer does not fire once the socket is deleted.
    QTimer::singleShot(std::max(timeoutMs, 0), socket_, [this, attempt] {
        if (attempt == attempt_ && socket_->state() != QAbstractSocket::ConnectedState) socket_->abort();
    });
}

void TTcpConnection::StartConnect(int timeoutMs) {
    int expected = kDown;
    {
        std::lock_guard lock(mutex_);
        // Only the caller that moves the state from down to connecting starts an attempt. A call
        // while connecting or connected does nothing and is not counted in attempts_.
        if (!state_.compare_exchange_strong(expected, kConnecting)) return;
    }
    ++attempts_;
    RunInNetworkThread([this, timeoutMs] { Begin(timeoutMs); });
}

// Blocks until the attempt is decided or the time is up, and also waits for an attempt that
// another caller has started. Meant for other threads: on the network thread the wait would hold
// back the queued Begin.
bool TTcpConnection::Connect(int timeoutMs) {
    StartConnect(timeoutMs);
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                          [this] { return state_.load() != kConnecting; });
    }
    if (Connecting()) {
        CallInNetworkThread([this] {
            // The socket is checked again on the network thread, because the connection may have
            // come up since the wait ended; it is then kept, and the result is true.
            if (socket_ != nullptr && socket_->state() != QAbstractSocket::ConnectedState) socket_->abort();
        });
    }
    return Connected();
}

// Network thread only. The abort discards unsent data, and its state change reports the connection
// as down through SetState.
void TTcpConnection::CloseSocket() {
    if (socket_ != nullptr) socket_->abort();
    pending_.clear();
}

void TTcpConnection::Disconnect() {
    // Called from another thread, this runs after any Begin queued earlier, so an attempt just
    // started is cancelled too. The state is then set explicitly, as there may be no socket to
    // report it.
    CallInNetworkThread([this] { CloseSocket(); });
    SetState(kDown);
}

// True means that the data was queued, not that it was sent: the connection may be lost before its
// turn comes, and the data is then dropped silently.
bool TTcpConnection::Write(const QByteArray& data) {
    if (!Connected()) return false;
    RunInNetworkThread([this, data] {
        if (socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) return;
        // After a short write the stream would have a gap, so the connection is closed instead of
        // continued. The same happens when the other side reads so slowly that more than
        // kMaxUnsent bytes pile up.
        if (socket_->write(data) != data.size() || socket_->bytesToWrite() > kMaxUnsent) CloseSocket();
    });
    return true;
}

// Works like the listener's Pump, for a single socket: the handler is called until it leaves the
// size of pending_ unchanged, and may only remove bytes.
void TTcpConnection::Pump() {
    if (socket_ == nullptr) return;
    for (;;) {
        const qint64 room = kMaxPending - pending_.size();
        if (room > 0 && socket_->bytesAvailable() > 0) pending_ += socket_->read(room);
        const qsizetype before = pending_.size();
        if (handler_) handler_(pending_);
        if (pending_.size() == before) break;
    }
}

// Lets the handler look again at bytes it left in pending_, for instance once it is able to take
// them. Does nothing before the first Begin has made the socket.
void TTcpConnection::Rescan() {
    RunInNetworkThread([this] { Pump(); });
}

}  // namespace nemrix
