/*
 * Finds or makes the per-user folders that hold local sockets, and connects to or listens on
 * sockets in them. EndpointFolder checks the root and then the kind's folder through
 * MakePrivateFolder, which notes a refusal for RefusedEndpointFolder to report. ConnectEndpoint
 * hands out a socket only after PeerIsCurrentUser has compared the peer's user id with this
 * user's, and ListenEndpoint uses it to probe a name that is already taken. The root, the peer
 * source and the last refusal are shared behind one mutex, which is not held during file or socket
 * calls.
 */
#include "platform/LocalEndpoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/SocketOwner.h"

namespace nemrix::platform {

namespace {

std::mutex g_mutex;  // guards the two settings below (endpoints may be reached from any thread)
QString g_root;
TPeerUserIdSource g_peerSource;

TRefusedEndpointFolder g_refused;  // guarded by g_mutex

// The folder at path as the user's private folder: made with mode 0700 when missing, its mode
// narrowed when it is the user's own and others may read or enter it; refused (and noted) when it
// is a link, no folder, another user's, or others may write in it (what they put there stays out).
bool MakePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Takes g_mutex itself, so MakePrivateFolder must be called without that lock held, as
    // EndpointFolder does by copying the root in a scope of its own.
    const auto refuse = [&](TEndpointFolderRefusal why) {
        std::lock_guard lock(g_mutex);
        g_refused = {path, why};
        return false;
    };
    // Makes one level only: a missing parent fails here, and such a system error is not noted as a
    // refusal. An existing entry goes on to the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    // lstat looks at the entry itself; stat would follow a link and report the folder it points
    // to.
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) return refuse(TEndpointFolderRefusal::Link);
    if (!S_ISDIR(info.st_mode)) return refuse(TEndpointFolderRefusal::NotFolder);
    if (info.st_uid != CurrentUserId()) return refuse(TEndpointFolderRefusal::Foreign);
    // Mode 0775 leaves 020 here and is refused; 0755 leaves 0 here, but 055 under the next mask,
    // and is narrowed to 0700.
    if ((info.st_mode & 022) != 0) return refuse(TEndpointFolderRefusal::OpenToOthers);
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

QString DefaultRoot() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir()) {
        return QFile::decodeName(runtime) + QStringLiteral("/nemrix");
    }
    // For user id 1000 and a temporary directory /tmp this gives "/tmp/nemrix-1000"; the id keeps
    // users apart in a directory they share.
    return QDir::tempPath() + QStringLiteral("/nemrix-") + QString::number(CurrentUserId());
}

}  // namespace

QString EndpointFolder(const QString& kind) {
    QString root;
    {
        std::lock_guard lock(g_mutex);
        root = g_root;
    }
    if (root.isEmpty()) root = DefaultRoot();
    if (!MakePrivateFolder(root)) return {};
    const QString folder = root + QLatin1Char('/') + kind;
    if (!MakePrivateFolder(folder)) return {};
    return folder;
}

void SetEndpointRoot(const QString& root) {
    std::lock_guard lock(g_mutex);
    g_root = root;
    g_refused = {};
}

TRefusedEndpointFolder RefusedEndpointFolder() {
    std::lock_guard lock(g_mutex);
    return g_refused;
}

std::optional<uint32_t> LocalPeerUserId(intptr_t socketDescriptor) {
    // Copied under the lock and called after it is released, so a source may itself use the
    // functions that take g_mutex.
    TPeerUserIdSource source;
    {
        std::lock_guard lock(g_mutex);
        source = g_peerSource;
    }
    if (source) return source(socketDescriptor);
    if (socketDescriptor < 0) return std::nullopt;
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(credentials.uid);
}

void SetPeerUserIdSource(TPeerUserIdSource source) {
    std::lock_guard lock(g_mutex);
    g_peerSource = std::move(source);
}

bool PeerIsCurrentUser(intptr_t socketDescriptor) {
    const std::optional<uint32_t> user = LocalPeerUserId(socketDescriptor);
    // An unknown peer counts as another user.
    return user.has_value() && *user == CurrentUserId();
}

TEndpointConnect ConnectEndpoint(const QString& path, int timeoutMs, std::unique_ptr<QLocalSocket>& socket) {
    socket.reset();
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() keeps such a link
    // from being reported as Missing here.
    if (!info.exists() && !info.isSymLink()) return TEndpointConnect::Missing;
    auto candidate = std::make_unique<QLocalSocket>();
    candidate->connectToServer(path);
    if (!candidate->waitForConnected(timeoutMs)) {
        const QLocalSocket::LocalSocketError error = candidate->error();
        candidate->abort();
        if (error == QLocalSocket::ConnectionRefusedError) {
            // Left behind by a program that ended without closing it.
            QFile::remove(path);
            return TEndpointConnect::Stale;
        }
        return error == QLocalSocket::ServerNotFoundError ? TEndpointConnect::Missing : TEndpointConnect::Failed;
    }
    // Checked before the socket is handed out, so the caller cannot exchange data with another
    // user's program.
    if (!PeerIsCurrentUser(candidate->socketDescriptor())) {
        candidate->abort();
        return TEndpointConnect::Foreign;
    }
    socket = std::move(candidate);
    return TEndpointConnect::Connected;
}

bool ListenEndpoint(QLocalServer& server, const QString& path) {
    if (!MakePrivateFolder(QFileInfo(path).absolutePath())) return false;
    if (QFileInfo(path).exists()) {
        std::unique_ptr<QLocalSocket> probe;
        const TEndpointConnect state = ConnectEndpoint(path, 200, probe);
        if (state == TEndpointConnect::Connected || state == TEndpointConnect::Foreign) return false;
        QFile::remove(path);
    }
    // Must come before listen(), which applies the access options when it creates the socket.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return server.listen(path);
}

}  // namespace nemrix::platform
