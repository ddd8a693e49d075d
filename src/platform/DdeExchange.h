#pragma once
// The program's own data exchange, in place of DDE: the server topic "DDE" with its items, and the
// client conversations that link to it, in this program or in another NEMRIX program of the same
// user on this computer.
//
// A program publishes its topic under its service name (the executable's file name up to the
// first dot) on the local endpoint "<service>.<process id>" of kind "dde" (platform/LocalEndpoint).
// A conversation with service S links to the first endpoint of S, in name order, that accepts its
// topic (names compared without case); one with the program's own service links inside the
// process. Everything runs in the GUI thread: the listener, the peers and the conversations are
// driven by its event loop; a conversation waits at most 500 ms for a link or the first text of an
// advise link.
//
// Frames, both ways: a 32-bit little-endian length of what follows, then one byte kind, a 16-bit
// little-endian item-name length, the item name and the text (the rest of the frame); names and
// texts are Windows-1252 bytes. Kinds: 'C' connect (the item field holds the topic), answered 'A'
// accepted or 'R' refused; 'L' start an advise link on the item, answered 'D' with its text or
// 'N' when there is no such item, then 'D' on every change; 'U' end the advise link; 'P' poke the
// text into the item (no answer). A frame longer than 1 MiB or malformed ends the connection.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nemrix::platform {

class TDdeClientConv;

struct TDdeFrame {
    char Kind = 0;
    std::string Item;
    std::string Text;
};

constexpr uint32_t kMaxDdeFrame = 1u << 20;

QByteArray EncodeDdeFrame(const TDdeFrame& frame);
// Moves every whole frame at the start of buffer into frames; false when the buffer starts with a
// frame that cannot be (too long, item beyond the frame).
bool TakeDdeFrames(QByteArray& buffer, std::vector<TDdeFrame>& frames);

// The name under which this program answers: its executable's file name up to the first dot.
std::string OwnDdeServiceName();
// Case-blind comparison of service and topic names (ASCII letters and the Windows-1252 accented
// ones).
bool SameDdeName(const std::string& a, const std::string& b);

// The program's server topic "DDE" and its items.
class TDdeServer {
public:
    using TSink = std::function<void(const std::string& item, const std::string& text)>;

    static TDdeServer& Instance();

    // Publishes the topic (once; later calls only report): true when it is reachable by other
    // programs. Items work inside the program either way.
    bool Publish();
    bool Published() const;
    // Publish was called: the topic exists for the program's own conversations.
    bool TopicCreated() const;
    // The endpoint's path (empty while not published).
    QString EndpointPath() const;

    // A new item with its text (an item of the same name takes the text); its advise links are
    // told.
    void AddItem(const std::string& name, const std::string& text);
    void RemoveItem(const std::string& name);
    bool HasItem(const std::string& name) const;
    std::string ItemText(const std::string& name) const;
    std::vector<std::string> ItemNames() const;
    // Sets the item's text and tells every advise link on it; an item that does not exist is left
    // alone.
    void SetItemText(const std::string& name, const std::string& text);
    // How many times an item's text went out to its advise links (for tests).
    uint64_t AdviseCount() const;

    // Advise links of this program's own conversations: sink gets the item's text on every
    // change. Returns a key for RemoveSink; 0 when the item does not exist.
    int AddSink(const std::string& item, TSink sink);
    void RemoveSink(int key);

    struct TImpl;

private:
    TDdeServer();
    std::unique_ptr<TImpl> impl_;
};

// A conversation over the program's own data exchange.
std::unique_ptr<TDdeClientConv> CreateExchangeConversation();
// How long a conversation waits for a link or the first text of an advise link.
constexpr int kDdeLinkTimeoutMs = 500;

}  // namespace nemrix::platform
