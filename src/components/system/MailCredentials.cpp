/*
 * Remembers mail passwords by server, port and login in a text file, with a fallback in memory.
 * The file is not cached: Find loads it when memory has no answer, and Store loads it, changes one
 * entry and saves the whole table. When saving fails, the change goes into unsaved_, which Find
 * asks first. Lookups and loaded lines both go through KeyOf, so they agree on the spelling of a
 * server.
 */
#include "components/system/MailCredentials.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cctype>

#include "core/files/Startup.h"
#include "core/stream/Codepage.h"
#include "platform/SafeSave.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr char kHeader[] = "NEMRIX mail accounts 1";
constexpr qint64 kMaxFileSize = 1 << 20;

QByteArray Encode(const std::string& text) {
    // Base64 output has no spaces or line breaks, so these can separate the fields and entries of
    // the file.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toBase64();
}

bool Decode(const QByteArray& field, std::string& text) {
    // The flag makes a malformed field fail instead of skipping its bad characters; text is then
    // left unchanged.
    const auto result = QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return false;
    text.assign(result.decoded.constData(), static_cast<std::size_t>(result.decoded.size()));
    return true;
}

}  // namespace

TMailCredentials& TMailCredentials::Instance() {
    static TMailCredentials store;
    return store;
}

void TMailCredentials::SetFilePath(const std::string& path) {
    path_ = path;
    // The entries kept in memory belong to the previous file.
    unsaved_.clear();
}

std::string TMailCredentials::FilePath() const {
    return path_.empty() ? UserConfigFolder() + "MailAccounts.dat" : path_;
}

TMailCredentials::TKey TMailCredentials::KeyOf(const std::string& server, int port, const std::string& login) {
    std::string host = server;
    // " SMTP.Host " becomes "smtp.host", while the login keeps its case. For a name of spaces
    // alone the search finds nothing, and the erase empties the string.
    host.erase(0, host.find_first_not_of(' '));
    host.erase(host.find_last_not_of(' ') + 1);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return {host, port, login};
}

TMailCredentials::TTable TMailCredentials::Load() const {
    TTable table;
    QFile file(PathToQ(FilePath()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return table;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.front().trimmed() != kHeader) return table;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(' ');
        // Damaged lines are skipped one by one, and the others still load. An empty login shows as
        // two spaces in a row, which split still counts as a field.
        if (fields.size() != 4) continue;
        std::string server, login, password;
        bool portOk = false;
        const int port = fields[1].toInt(&portOk);
        if (!portOk || !Decode(fields[0], server) || !Decode(fields[2], login) || !Decode(fields[3], password)) continue;
        // If two lines lead to the same key, the later one wins.
        table[KeyOf(server, port, login)] = password;
    }
    return table;
}

bool TMailCredentials::Save(const TTable& table) const {
    const QString target = PathToQ(FilePath());
    QDir().mkpath(QFileInfo(target).absolutePath());
    QByteArray bytes = QByteArray(kHeader) + "\n";
    for (const auto& [key, password] : table) {
        const auto& [server, port, login] = key;
        bytes += Encode(server) + ' ' + QByteArray::number(port) + ' ' + Encode(login) + ' ' + Encode(password) + '\n';
    }
    constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    platform::SafeSaveFile save(target);
    if (!save.Open()) return false;
    // Private before the first byte goes in; the rename keeps it.
    if (!save.Device().setPermissions(kOwnerOnly) || !save.Write(bytes)) {
        save.Cancel();
        return false;
    }
    if (!save.Commit()) return false;
    return QFile::setPermissions(target, kOwnerOnly);
}

bool TMailCredentials::Find(const std::string& server, int port, const std::string& login,
                            std::string& password) const {
    const TKey key = KeyOf(server, port, login);
    // An entry here is newer than the file. An empty password marks a removal that could not be
    // saved, so the old one in the file is not returned.
    if (const auto kept = unsaved_.find(key); kept != unsaved_.end()) {
        password = kept->second;
        return !password.empty();
    }
    const TTable table = Load();
    const auto found = table.find(key);
    if (found == table.end()) return false;
    password = found->second;
    return true;
}

bool TMailCredentials::Store(const std::string& server, int port, const std::string& login,
                             const std::string& password) {
    const TKey key = KeyOf(server, port, login);
    TTable table = Load();
    if (password.empty()) {
        table.erase(key);
    } else {
        table[key] = password;
    }
    if (Save(table)) {
        // Other accounts whose saving failed stay in memory until their own Store succeeds or the
        // file path is set again.
        unsaved_.erase(key);
        return true;
    }
    // The caller learns that nothing was kept on disk, yet Find answers with this value while the
    // program runs.
    unsaved_[key] = password;
    return false;
}

}  // namespace nemrix
