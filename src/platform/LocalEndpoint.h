#pragma once
// Per-user local endpoints: the sockets through which NEMRIX programs of one user on one computer
// reach one another (data exchange, window messages). They live in a folder of the user's runtime
// directory ("$XDG_RUNTIME_DIR/nemrix"; without a runtime directory a private folder
// "nemrix-<uid>" in the temporary directory), each kind of endpoint in a sub-folder of its own.
// Every folder is the user's own with mode 0700, and a connecting peer counts only when the kernel
// reports it as the same user (SO_PEERCRED against CurrentUserId()), on both ends of a connection.
// Nothing listens on a network interface.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace nemrix::platform {

// The folder of the user's endpoints of one kind ("dde", "windows"), made when missing; an empty
// text when no private folder can be had (it is a link or no folder, has another owner, or others
// may write in it; RefusedEndpointFolder tells which). A folder of the user's own that others may
// only read or enter is made private.
QString EndpointFolder(const QString& kind);
// Tests: the folder in which the kinds' folders are made (empty: the default above).
void SetEndpointRoot(const QString& root);

// Why a folder of the endpoints was not used: a symbolic link, no folder (a file), a folder of
// another user, or one that others may write in.
enum class TEndpointFolderRefusal { None, Link, NotFolder, Foreign, OpenToOthers };
struct TRefusedEndpointFolder {
    QString folder;
    TEndpointFolderRefusal why = TEndpointFolderRefusal::None;
};
// The folder EndpointFolder refused last, and why (why None: none was refused yet).
TRefusedEndpointFolder RefusedEndpointFolder();

// The user id of the process at the other end of a connected local socket; nothing when the
// kernel does not say.
std::optional<uint32_t> LocalPeerUserId(intptr_t socketDescriptor);
// Tests: where the peer's user id comes from (nullptr: the kernel).
using TPeerUserIdSource = std::function<std::optional<uint32_t>(intptr_t socketDescriptor)>;
void SetPeerUserIdSource(TPeerUserIdSource source);
// The peer is this user.
bool PeerIsCurrentUser(intptr_t socketDescriptor);

enum class TEndpointConnect {
    Connected,  // and the peer is this user
    Missing,    // no such endpoint
    Stale,      // a socket file nobody listens on (removed)
    Foreign,    // the listener is another user (disconnected)
    Failed,     // timed out or another error
};

// Connects to the endpoint at path within timeoutMs; the socket is set only when Connected.
TEndpointConnect ConnectEndpoint(const QString& path, int timeoutMs, std::unique_ptr<QLocalSocket>& socket);

// Listens on the endpoint at path (its folder made private first); a stale socket file of the
// same name is removed, one that still has a listener is left alone (false).
bool ListenEndpoint(QLocalServer& server, const QString& path);

}  // namespace nemrix::platform
