/*
 * Carries named texts between programs over local sockets as length-prefixed frames, and serves
 * conversations inside the same process by direct calls. The server holds the items and passes
 * each text set to its advised peers and local sinks; other programs can reach it once Publish has
 * succeeded. A conversation links to the in-process server or to the first matching endpoint that
 * accepts its topic. It blocks for a limited time on the answers to a link or advise request,
 * while later updates arrive through the socket's signals.
 */
#include "platform/DdeExchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <set>

#include "platform/DdeClient.h"
#include "platform/LocalEndpoint.h"

namespace nemrix::platform {

// ---- frames

QByteArray EncodeDdeFrame(const TDdeFrame& frame) {
    // The item is cut to 65535 bytes because its length travels in two bytes, and the text to what
    // kMaxDdeFrame leaves after the kind, the item length and the item. For item "T1" and text
    // "20.5" the length field holds 3 + 2 + 4 = 9 and the whole frame takes 13 bytes.
    const std::size_t itemLength = std::min<std::size_t>(frame.Item.size(), 0xFFFF);
    const std::size_t textLength = std::min<std::size_t>(frame.Text.size(), kMaxDdeFrame - 3 - itemLength);
    const uint32_t length = static_cast<uint32_t>(3 + itemLength + textLength);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(4 + length));
    // Low byte first, whatever the machine's own order; TakeDdeFrames puts it together the same
    // way.
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((length >> (8 * i)) & 0xFF));
    out.append(frame.Kind);
    out.append(static_cast<char>(itemLength & 0xFF));
    out.append(static_cast<char>((itemLength >> 8) & 0xFF));
    out.append(frame.Item.data(), static_cast<qsizetype>(itemLength));
    out.append(frame.Text.data(), static_cast<qsizetype>(textLength));
    return out;
}

// Moves the complete frames off the front of the buffer and leaves a partial one for the next
// call. False means a length that can't be right: the frames before it are still delivered, but
// the start of the next one can no longer be found, so both callers drop the connection.
bool TakeDdeFrames(QByteArray& buffer, std::vector<TDdeFrame>& frames) {
    qsizetype at = 0;
    const auto byte = [&buffer](qsizetype i) { return static_cast<uint32_t>(static_cast<uint8_t>(buffer[i])); };
    bool sound = true;
    while (buffer.size() - at >= 4) {
        const uint32_t length = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
        if (length < 3 || length > kMaxDdeFrame) {
            sound = false;
            break;
        }
        // The body has not fully arrived. The position stays at the length field, which is read
        // again once more bytes are there.
        if (buffer.size() - at - 4 < static_cast<qsizetype>(length)) break;
        const qsizetype body = at + 4;
        const uint32_t itemLength = byte(body + 1) | byte(body + 2) << 8;
        if (itemLength > length - 3) {
            sound = false;
            break;
        }
        TDdeFrame frame;
        frame.Kind = buffer[body];
        frame.Item.assign(buffer.constData() + body + 3, itemLength);
        frame.Text.assign(buffer.constData() + body + 3 + itemLength, length - 3 - itemLength);
        frames.push_back(std::move(frame));
        at = body + static_cast<qsizetype>(length);
    }
    buffer.remove(0, at);
    return sound;
}

// ---- names

std::string OwnDdeServiceName() {
    // The application's path needs an application object, hence the fallback name. The name ends
    // at the first dot, so "panel.v2.bin" gives "panel".
    QString file;
    if (QCoreApplication::instance() != nullptr) file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (file.isEmpty()) file = QStringLiteral("nemrix");
    return file.section(QLatin1Char('.'), 0, 0).toStdString();
}

namespace {

// Folds one Windows-1252 byte, for example 0xE9 to 0xC9. 0xFF is left alone because 0xDF, 32 below
// it, is not its capital.
char FoldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Windows-1252 accented small letters (but the division sign) and their capitals.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    return c;
}

}  // namespace

bool SameDdeName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

namespace {

constexpr char kTopic[] = "DDE";

// Drops the frame silently unless the socket is connected. The flush writes what it can at once
// instead of waiting for the event loop.
void Send(QLocalSocket* socket, const TDdeFrame& frame) {
    if (socket == nullptr || socket->state() != QLocalSocket::ConnectedState) return;
    socket->write(EncodeDdeFrame(frame));
    socket->flush();
}

}  // namespace

// ---- the server

struct TDdeServer::TImpl {
    // One connected program. The socket's handlers hold the address of this entry, so the peers
    // live in a std::list, and one that has left stays there marked Gone until a later Accept
    // sweeps it out.
    struct TPeer {
        QPointer<QLocalSocket> Socket;
        QByteArray Buffer;
        bool Accepted = false;
        bool Gone = false;
        std::set<std::string> Advised;
    };
    struct TLocalSink {
        int Key;
        std::string Item;
        TSink Sink;
    };

    std::map<std::string, std::string> items;
    std::list<TPeer> peers;
    std::vector<TLocalSink> sinks;
    int nextKey = 1;
    // Counts the calls of Advise, whether or not anyone was listening.
    uint64_t advises = 0;
    QLocalServer* listener = nullptr;
    // Set by the first Publish, successful or not, and not cleared afterwards.
    bool tried = false;

    void Accept() {
        while (QLocalSocket* socket = listener->nextPendingConnection()) {
            // A connection that does not pass this check is ended before any of its bytes are
            // read.
            if (!PeerIsCurrentUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            peers.push_back(TPeer{});
            TPeer* peer = &peers.back();
            peer->Socket = socket;
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, peer] { Read(*peer); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, peer] { Drop(*peer); });
            // Bytes that came in before the handler was connected would not be announced again.
            if (socket->bytesAvailable() > 0) Read(*peer);
        }
        Sweep();
    }

    // Gone is set first, so a second call does nothing. The handlers are disconnected before
    // abort, which could otherwise signal back into this method, and the socket is deleted later
    // because one of its own signals may be running.
    void Drop(TPeer& peer) {
        if (peer.Gone) return;
        peer.Gone = true;
        peer.Advised.clear();
        if (peer.Socket != nullptr) {
            peer.Socket->disconnect();
            peer.Socket->abort();
            peer.Socket->deleteLater();
        }
    }

    // Forgets the peers that went away (never from inside one of their own handlers' loops).
    void Sweep() {
        peers.remove_if([](const TPeer& peer) { return peer.Gone; });
    }

    void Read(TPeer& peer) {
        if (peer.Gone || peer.Socket == nullptr) return;
        peer.Buffer.append(peer.Socket->readAll());
        std::vector<TDdeFrame> frames;
        const bool sound = TakeDdeFrames(peer.Buffer, frames);
        for (const TDdeFrame& frame : frames) {
            // Handling a frame can run sinks and write to sockets, so the peer may be gone before
            // the next frame.
            if (peer.Gone) return;
            Handle(peer, frame);
        }
        if (!sound) Drop(peer);
    }

    // 'C' asks for a topic and is answered with 'A' or 'R'; other kinds are ignored until a topic
    // is accepted. 'L' starts an advise and is answered with the current text ('D') or with 'N'
    // for an unknown item, 'U' ends it, and 'P' sets a text without a direct answer.
    void Handle(TPeer& peer, const TDdeFrame& frame) {
        if (frame.Kind == 'C') {
            peer.Accepted = SameDdeName(frame.Item, kTopic);
            Send(peer.Socket, TDdeFrame{peer.Accepted ? 'A' : 'R', frame.Item, {}});
            return;
        }
        if (!peer.Accepted) return;
        switch (frame.Kind) {
        case 'L': {
            const auto found = items.find(frame.Item);
            if (found == items.end()) {
                Send(peer.Socket, TDdeFrame{'N', frame.Item, {}});
            } else {
                peer.Advised.insert(frame.Item);
                Send(peer.Socket, TDdeFrame{'D', frame.Item, found->second});
            }
            break;
        }
        case 'U':
            peer.Advised.erase(frame.Item);
            break;
        case 'P':
            SetText(frame.Item, frame.Text);
            break;
        default:
            break;
        }
    }

    // Unknown items are ignored, not created. Setting the text an item already has still advises.
    void SetText(const std::string& name, const std::string& text) {
        const auto found = items.find(name);
        if (found == items.end()) return;
        found->second = text;
        Advise(name, text);
    }

    void Advise(const std::string& name, const std::string& text) {
        ++advises;
        // A sink may add or remove sinks: it runs from a copy.
        std::vector<TSink> toTell;
        for (const TLocalSink& sink : sinks) {
            if (sink.Item == name) toTell.push_back(sink.Sink);
        }
        // A peer lost during a send is just marked Gone, so the list does not change under this
        // loop.
        for (TPeer& peer : peers) {
            if (!peer.Gone && peer.Advised.count(name) != 0) Send(peer.Socket, TDdeFrame{'D', name, text});
        }
        for (const TSink& sink : toTell) sink(name, text);
    }

    // Runs when the application object goes. Each peer is dropped before the list is cleared, so
    // no handler is left with the address of a freed entry.
    void ShutDown() {
        for (TPeer& peer : peers) Drop(peer);
        peers.clear();
        if (listener != nullptr) {
            listener->close();  // removes the socket file
            delete listener;
            listener = nullptr;
        }
    }
};

TDdeServer::TDdeServer() : impl_(std::make_unique<TImpl>()) {}

TDdeServer& TDdeServer::Instance() {
    // Kept for the process's life: components ask for it up to the end.
    static TDdeServer* server = new TDdeServer();
    return *server;
}

// One attempt per process, and a call without an application object uses it up, so the application
// must exist first. The endpoint is named by service and process id, as in "panel.4711", which
// SetLink takes apart again.
bool TDdeServer::Publish() {
    if (impl_->listener != nullptr) return true;
    if (impl_->tried) return false;
    impl_->tried = true;
    if (QCoreApplication::instance() == nullptr) return false;
    const QString folder = EndpointFolder(QStringLiteral("dde"));
    if (folder.isEmpty()) return false;
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(OwnDdeServiceName()) + QLatin1Char('.') +
                         QString::number(::getpid());
    auto* listener = new QLocalServer();
    if (!ListenEndpoint(*listener, path)) {
        delete listener;
        return false;
    }
    impl_->listener = listener;
    QObject::connect(listener, &QLocalServer::newConnection, listener, [impl = impl_.get()] { impl->Accept(); });
    // The endpoint goes with the application (its file is removed then).
    qAddPostRoutine([] { Instance().impl_->ShutDown(); });
    return true;
}

bool TDdeServer::Published() const { return impl_->listener != nullptr; }

bool TDdeServer::TopicCreated() const { return impl_->tried; }

QString TDdeServer::EndpointPath() const {
    return impl_->listener != nullptr ? impl_->listener->fullServerName() : QString();
}

// Also replaces the text of an existing item; either way the name's listeners are told.
void TDdeServer::AddItem(const std::string& name, const std::string& text) {
    impl_->items[name] = text;
    impl_->Advise(name, text);
}

// Sinks and remote advises on the name stay, so they hear of an item added under it again.
void TDdeServer::RemoveItem(const std::string& name) { impl_->items.erase(name); }

bool TDdeServer::HasItem(const std::string& name) const { return impl_->items.count(name) != 0; }

std::string TDdeServer::ItemText(const std::string& name) const {
    const auto found = impl_->items.find(name);
    return found == impl_->items.end() ? std::string() : found->second;
}

std::vector<std::string> TDdeServer::ItemNames() const {
    std::vector<std::string> names;
    for (const auto& [name, text] : impl_->items) names.push_back(name);
    return names;
}

void TDdeServer::SetItemText(const std::string& name, const std::string& text) { impl_->SetText(name, text); }

uint64_t TDdeServer::AdviseCount() const { return impl_->advises; }

// Keys start at 1, so 0 can mean that there is no such item. The sink is not called with the
// present text; StartAdvise fetches that itself.
int TDdeServer::AddSink(const std::string& item, TSink sink) {
    if (!HasItem(item)) return 0;
    const int key = impl_->nextKey++;
    impl_->sinks.push_back(TImpl::TLocalSink{key, item, std::move(sink)});
    return key;
}

void TDdeServer::RemoveSink(int key) {
    auto& sinks = impl_->sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [key](const TImpl::TLocalSink& s) { return s.Key == key; }),
                sinks.end());
}

// ---- the client conversation

namespace {

// Talks to one of two partners: the server in this process, by direct calls, or another program
// through socket_. In both cases links_ holds the latest text per item, which is what ItemText
// returns.
class TExchangeConv final : public TDdeClientConv {
public:
    // Sinks and socket handlers capture this object, so they must be removed before it goes.
    ~TExchangeConv() override { Disconnect(); }

    bool SetLink(const std::string& service, const std::string& topic) override {
        // The earlier link ends first. Its items keep their last texts but need a new StartAdvise.
        Disconnect();
        service_ = service;
        topic_ = topic;
        TDdeServer& own = TDdeServer::Instance();
        // Once Publish has been tried, the program's own name is settled here: a wrong topic
        // returns false, and no other running copy is searched for.
        if (SameDdeName(service, OwnDdeServiceName()) && own.TopicCreated()) {
            inProcess_ = SameDdeName(topic, kTopic);
            linked_ = inProcess_;
            return linked_;
        }
        const QString folder = EndpointFolder(QStringLiteral("dde"));
        if (folder.isEmpty() || service.empty()) return false;
        QElapsedTimer timer;
        timer.start();
        const QString ownPid = QString::number(::getpid());
        // Qt lists socket files under QDir::System. Sorting by name fixes the order in which the
        // candidates are tried.
        const QStringList entries = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries) {
            const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
            if (dot <= 0) continue;
            const QString pid = entry.mid(dot + 1);
            bool numeric = false;
            pid.toLongLong(&numeric);
            if (!numeric || pid == ownPid) continue;
            if (!SameDdeName(entry.left(dot).toStdString(), service)) continue;
            // All candidates share one time budget: after 200 ms, kDdeLinkTimeoutMs - 200 is left
            // for the next.
            const int left = kDdeLinkTimeoutMs - static_cast<int>(timer.elapsed());
            if (left <= 0) break;
            std::unique_ptr<QLocalSocket> socket;
            if (ConnectEndpoint(folder + QLatin1Char('/') + entry, left, socket) != TEndpointConnect::Connected) {
                continue;
            }
            Attach(std::move(socket));
            // Cleared for each candidate, so that a refusal from the one before is not taken for
            // its answer.
            reply_ = 0;
            Send(socket_, TDdeFrame{'C', topic, {}});
            WaitFor([this] { return reply_ != 0; }, kDdeLinkTimeoutMs - static_cast<int>(timer.elapsed()));
            // A partner can accept and leave within the same wait, so the socket is checked as
            // well.
            if (reply_ == 'A' && socket_ != nullptr) {
                linked_ = true;
                return true;
            }
            Disconnect();
        }
        return false;
    }

    void CloseLink() override {
        Disconnect();
        linked_ = false;
    }

    bool StartAdvise(const std::string& item) override {
        if (!linked_) return false;
        // The entry has to exist before the request goes out, because Read stores texts just for
        // items it finds here.
        TLink& link = links_[item];
        if (link.Advised) return true;
        if (inProcess_) {
            TDdeServer& own = TDdeServer::Instance();
            link.Sink = own.AddSink(item, [this](const std::string& name, const std::string& text) {
                links_[name].Text = text;
            });
            if (link.Sink == 0) return false;
            link.Text = own.ItemText(item);
            link.Advised = true;
            return true;
        }
        // Read compares incoming items with this name, so an update for another item is stored
        // during the wait without ending it.
        awaited_ = item;
        adviseAnswer_ = 0;
        Send(socket_, TDdeFrame{'L', item, {}});
        WaitFor([this] { return adviseAnswer_ != 0; }, kDdeLinkTimeoutMs);
        awaited_.clear();
        // The link holds from the first text on; a late answer still counts.
        auto found = links_.find(item);
        // The entry is looked up again because the wait can fire OnClose, whose handler may have
        // stopped this advise and erased it.
        if (found != links_.end() && adviseAnswer_ == 'D') found->second.Advised = true;
        return adviseAnswer_ == 'D';
    }

    // With the entry erased, Read also ignores an update that is still on its way.
    void StopAdvise(const std::string& item) override {
        const auto found = links_.find(item);
        if (found == links_.end()) return;
        if (found->second.Sink != 0) TDdeServer::Instance().RemoveSink(found->second.Sink);
        if (found->second.Advised && socket_ != nullptr) Send(socket_, TDdeFrame{'U', item, {}});
        links_.erase(found);
    }

    std::string ItemText(const std::string& item) const override {
        const auto found = links_.find(item);
        return found == links_.end() ? std::string() : found->second.Text;
    }

    // True does not mean that the item exists: the server ignores unknown names and sends no reply
    // to a poke.
    bool Poke(const std::string& item, const std::string& text) override {
        if (!linked_) return false;
        if (inProcess_) {
            TDdeServer::Instance().SetItemText(item, text);
            return true;
        }
        Send(socket_, TDdeFrame{'P', item, text});
        return socket_ != nullptr;
    }

private:
    struct TLink {
        std::string Text;
        bool Advised = false;
        int Sink = 0;
    };

    void Attach(std::unique_ptr<QLocalSocket> socket) {
        socket_ = socket.release();
        // Half a frame from an earlier partner must not be joined to the new stream.
        buffer_.clear();
        QObject::connect(socket_, &QLocalSocket::readyRead, socket_, [this] { Read(); });
        QObject::connect(socket_, &QLocalSocket::disconnected, socket_, [this] { PartnerGone(); });
    }

    // Drops the link without a close notice.
    void Disconnect() {
        // The texts are kept, so ItemText still returns the last known value after the link has
        // ended.
        for (auto& [name, link] : links_) {
            if (link.Sink != 0) TDdeServer::Instance().RemoveSink(link.Sink);
            link.Sink = 0;
            link.Advised = false;
        }
        inProcess_ = false;
        linked_ = false;
        if (socket_ != nullptr) {
            QLocalSocket* socket = socket_;
            // Cleared before the abort, so that Read and WaitFor see at once that the link is
            // gone.
            socket_ = nullptr;
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
    }

    void PartnerGone() {
        // Tearing down comes before the notice, so a handler that links again from OnClose keeps
        // its new socket.
        Disconnect();
        ServerClosed();
    }

    void Read() {
        if (socket_ == nullptr) return;
        buffer_.append(socket_->readAll());
        std::vector<TDdeFrame> frames;
        const bool sound = TakeDdeFrames(buffer_, frames);
        for (const TDdeFrame& frame : frames) {
            switch (frame.Kind) {
            case 'A':
            case 'R':
                reply_ = frame.Kind;
                break;
            case 'D': {
                const auto found = links_.find(frame.Item);
                if (found != links_.end()) found->second.Text = frame.Text;
                // Just the first answer counts; what follows for the same item is an ordinary
                // update.
                if (frame.Item == awaited_ && adviseAnswer_ == 0) adviseAnswer_ = 'D';
                break;
            }
            case 'N':
                if (frame.Item == awaited_ && adviseAnswer_ == 0) adviseAnswer_ = 'N';
                break;
            default:
                break;
            }
        }
        // The frames ahead of the bad one have been applied by now. The partner then counts as
        // gone, and OnClose fires.
        if (!sound) PartnerGone();
    }

    // Blocks on the socket without running the event loop until the condition holds, the socket
    // goes or the time is up. The condition is tested again after each read, so unrelated frames
    // just use up time.
    template <class Done>
    void WaitFor(Done done, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && socket_ != nullptr) {
            const int left = timeoutMs - static_cast<int>(timer.elapsed());
            if (left <= 0) break;
            // Bytes already received are read directly, since waitForReadyRead waits for new ones.
            if (socket_->bytesAvailable() > 0) {
                Read();
                continue;
            }
            if (!socket_->waitForReadyRead(left)) {
                // The disconnected handler may have done this already and cleared socket_. A plain
                // timeout leaves the connection up.
                if (socket_ != nullptr && socket_->state() != QLocalSocket::ConnectedState) PartnerGone();
                break;
            }
        }
    }

    QLocalSocket* socket_ = nullptr;  // owned; deleted later (it may be in its own signal)
    QByteArray buffer_;
    std::map<std::string, TLink> links_;
    bool inProcess_ = false;
    // 0 until the partner answers a link request, then 'A' or 'R'.
    char reply_ = 0;
    // 0 until the awaited item is answered, then 'D' or 'N'.
    char adviseAnswer_ = 0;
    std::string awaited_;
};

}  // namespace

std::unique_ptr<TDdeClientConv> CreateExchangeConversation() { return std::make_unique<TExchangeConv>(); }

}  // namespace nemrix::platform
