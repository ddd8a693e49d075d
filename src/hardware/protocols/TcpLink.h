#pragma once
// The TCP layer of the network drivers.
//
// Every socket lives in one network thread of the program's own (Qt Network with an event loop);
// the GUI thread never reads or waits on a socket except for the bounded waits a caller asks for
// (a connection attempt with its time-out, the closing of a listener or connection). What the
// GUI thread hands over (writes, connection attempts) is queued to the network thread in order.
//
//   TTcpListener    a listening server on one port with its peers. Received bytes of each peer
//                   are gathered in that peer's pending buffer and offered to the data handler
//                   (network thread), which takes what it can use from the front.
//   TTcpConnection  a client connection to a host and port, with the same pending buffer and
//                   data handler.
//
// A peer that does not read (more than kMaxUnsent bytes wait to be sent to it), or whose write
// fails, is dropped; a connection is closed. A pending buffer holds at most kMaxPending bytes:
// beyond that the bytes stay in the socket until the handler has taken some (Rescan).
//
// The listening address and the allowed peers are program settings (section "TCP" of the main
// settings file): "ListenAddress" (default 127.0.0.1) and "AllowedPeers" (addresses separated by
// commas, semicolons or blanks; empty: every peer that reaches the listening address). A refused
// peer is closed at once and never counted.
#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text/TextUtils.h"

class QTcpServer;
class QTcpSocket;

namespace nemrix {

class TIniFile;

// A TCP port from its text: a decimal integer from 1 to 65535 (blanks around it allowed), else
// EConvertError.
uint16_t TcpPortFromText(const std::string& text);

struct TTcpAccessSettings {
    std::string ListenAddress = "127.0.0.1";
    std::vector<std::string> AllowedPeers;  // empty: any peer
};
TTcpAccessSettings TcpAccessSettings();
void SetTcpAccessSettings(TTcpAccessSettings settings);
// Section "TCP": "ListenAddress" and "AllowedPeers".
void LoadTcpSettings(TIniFile& ini);

// Runs the function in the network thread (started on first use), in the order of the calls.
void RunInNetworkThread(std::function<void()> work);
// Runs it there and waits until it has run (at once when called in the network thread).
void CallInNetworkThread(const std::function<void()>& work);
// Ends and joins the network thread. Every listener and connection must be gone; a later use
// starts the thread again.
void StopNetworkThread();
// Registers a function that frees program-wide listeners and connections (a registry of the TCP
// drivers), called when the program exits without having freed them: the exit handlers call each
// once, the last registered first, and end the network thread only then. From then on the network
// thread takes no work.
void FreeAtNetworkEnd(void (*free)());

// Pending bytes of one peer and the handler that takes from them (network thread only).
using TPendingHandler = std::function<void(QByteArray& pending)>;

class TTcpListener {
public:
    static constexpr qint64 kMaxUnsent = 64 * 1024;
    static constexpr int kMaxPending = 256 * 1024;

    // handler(peer, pending): network thread; takes what it uses from the front of pending.
    using TDataHandler = std::function<void(int peer, QByteArray& pending)>;

    TTcpListener(uint16_t port, TDataHandler handler);
    // Closes the server and every peer in the network thread and waits for it.
    ~TTcpListener();
    TTcpListener(const TTcpListener&) = delete;
    TTcpListener& operator=(const TTcpListener&) = delete;

    uint16_t Port() const { return port_; }
    // Starts or stops listening on the listening address (waits for the network thread). The
    // peers stay connected when listening stops. True when listening afterwards.
    bool SetActive(bool on);
    bool Listening() const { return listening_.load(); }

    int PeerCount() const;
    // Queues the bytes to every peer connected when the network thread gets to them.
    void Broadcast(const QByteArray& data);
    // Offers every peer's pending bytes to the handler again (after the taker's state changed).
    void Rescan();

private:
    struct TPeer;
    void Accept();
    void Pump(int id);
    void Drop(int id);
    void WriteTo(int id, const QByteArray& data, std::vector<int>& dropped);

    const uint16_t port_;
    const TDataHandler handler_;
    std::atomic<bool> listening_{false};
    mutable std::mutex mutex_;
    int peerCount_ = 0;  // under mutex_
    // Network thread only.
    QTcpServer* server_ = nullptr;
    std::map<int, std::unique_ptr<TPeer>> peers_;
    int nextId_ = 0;
    TTcpAccessSettings access_;
};

class TTcpConnection {
public:
    static constexpr qint64 kMaxUnsent = TTcpListener::kMaxUnsent;
    static constexpr int kMaxPending = TTcpListener::kMaxPending;

    TTcpConnection(std::string host, uint16_t port, TPendingHandler handler);
    // Closes the connection in the network thread and waits for it.
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    const std::string& Host() const { return host_; }
    uint16_t Port() const { return port_; }

    // Starts a connection unless one is up or under way, and waits until it is up, has failed or
    // the time-out has passed (an attempt still under way then is given up). True when up.
    bool Connect(int timeoutMs);
    // Starts a connection unless one is up or under way and returns at once; the attempt is given
    // up after the time-out.
    void StartConnect(int timeoutMs);
    // Closes the connection and waits for it.
    void Disconnect();
    bool Connected() const { return state_.load() == kUp; }
    bool Connecting() const { return state_.load() == kConnecting; }
    // Queues the bytes; false when the connection is not up. A failed write closes it.
    bool Write(const QByteArray& data);
    void Rescan();
    // Connection attempts started so far.
    int Attempts() const { return attempts_.load(); }

private:
    enum : int { kDown = 0, kConnecting = 1, kUp = 2 };
    void Begin(int timeoutMs);
    void SetState(int state);
    void Pump();
    void CloseSocket();

    const std::string host_;
    const uint16_t port_;
    const TPendingHandler handler_;
    std::atomic<int> state_{kDown};
    std::atomic<int> attempts_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    // Network thread only.
    QTcpSocket* socket_ = nullptr;
    QByteArray pending_;
    int attempt_ = 0;
};

// The program-wide lists of shared records of the TCP drivers. A server list holds at most one
// record per port (T(port), with Port() and SetActive(bool)); a new record listens at once while
// the list is active. A client list holds at most one record per host and port (T(host, port),
// with Host() and Port()) and the drivers that use each record's connection: a driver joins the
// record of its host and port when it starts or connects (and so leaves the record it used before,
// when that is another) and leaves it when it stops; the last user to leave frees the record and
// its connection is closed. A driver stopped and started again inside the run, or moved to another
// host or port, thus neither closes nor opens again the connection that other drivers still use.
// GUI thread only.
template <class T>
class TTcpServerList {
public:
    T& ForPort(uint16_t port) {
        for (auto& item : items_) {
            if (item->Port() == port) return *item;
        }
        items_.push_back(std::make_unique<T>(port));
        if (active_) items_.back()->SetActive(true);
        return *items_.back();
    }
    void SetActive(bool on) {
        active_ = on;
        for (auto& item : items_) item->SetActive(on);
    }
    bool Active() const { return active_; }
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    bool active_ = false;
};

template <class T>
class TTcpClientList {
public:
    // The record of host and port (made when there is none), which the user now uses; the record
    // it used before, when another, is left.
    T& Join(const void* user, uint16_t port, const std::string& host) {
        TItem* joined = nullptr;
        for (auto& item : items_) {
            if (item->record->Port() == port && item->record->Host() == host) joined = item.get();
        }
        if (joined == nullptr) {
            items_.push_back(std::make_unique<TItem>());
            items_.back()->record = std::make_unique<T>(host, port);
            joined = items_.back().get();
        }
        if (std::find(joined->users.begin(), joined->users.end(), user) == joined->users.end()) {
            joined->users.push_back(user);
        }
        LeaveAllBut(user, joined);
        return *joined->record;
    }
    // The user leaves the record it uses; the record goes with its last user.
    void Leave(const void* user) { LeaveAllBut(user, nullptr); }
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }

private:
    struct TItem {
        std::unique_ptr<T> record;
        std::vector<const void*> users;
    };
    void LeaveAllBut(const void* user, const TItem* kept) {
        std::vector<std::unique_ptr<TItem>> gone;
        for (auto it = items_.begin(); it != items_.end();) {
            TItem& item = **it;
            if (&item != kept && std::erase(item.users, user) > 0 && item.users.empty()) {
                gone.push_back(std::move(*it));
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
        // Freed once the list is whole again: closing a connection waits for the network thread.
        gone.clear();
    }

    std::vector<std::unique_ptr<TItem>> items_;
};

}  // namespace nemrix
