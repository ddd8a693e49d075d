/*
 * Turns a typed host into an address, or into an error that names the box. ResolveHost does the
 * lookup, CheckHostOfBox turns its empty result into an exception, and RefuseUnresolvedHost
 * catches that exception and hands it back as a value. The lookup blocks the calling thread until
 * the resolver answers.
 */
#include "hardware/protocols/HostNames.h"

#include <QHostInfo>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

// A name in the top-level domain "invalid" (a last dot allowed), in any case.
bool InReservedInvalidDomain(const QString& name) {
    QString text = name.toLower();
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    // The dot in the suffix matters: "box.INVALID." becomes "box.invalid" and matches, while
    // "myinvalid" does not.
    return text == QLatin1String("invalid") || text.endsWith(QLatin1String(".invalid"));
}

}  // namespace

std::string HostNotFoundText(const std::string& box, const std::string& host) {
    return box + ": " +
           ByLanguage("Host konnte nicht gefunden werden", "Host could not be found", "H\xF4te introuvable") +
           ": " + host;
}

EHostNotFound::EHostNotFound(const std::string& box, const std::string& host)
    : std::runtime_error(HostNotFoundText(box, host)), host_(host) {}

std::string TrimmedHost(const std::string& host) {
    const std::size_t first = host.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    // For " ab " first is 1 and the last non-blank is 2, so the length is 2 - 1 + 1 = 2.
    return host.substr(first, host.find_last_not_of(" \t") - first + 1);
}

std::optional<QHostAddress> ResolveHost(const std::string& host, QString* reason) {
    const QString name = FromCp1252(TrimmedHost(host));
    QHostAddress address;
    // A literal address returns here, before any name check or lookup.
    if (address.setAddress(name)) return address;
    const auto refuse = [reason](const QString& why) -> std::optional<QHostAddress> {
        if (reason != nullptr) *reason = why;
        return std::nullopt;
    };
    if (name.isEmpty() || InReservedInvalidDomain(name)) return refuse(QStringLiteral("Host not found"));
    const QHostInfo info = QHostInfo::fromName(name);
    const QList<QHostAddress> found = info.addresses();
    if (info.error() != QHostInfo::NoError || found.isEmpty()) {
        return refuse(info.error() != QHostInfo::NoError ? info.errorString() : QStringLiteral("Host not found"));
    }
    // The first IPv4 address wins wherever it stands in the list; a host without one gets its
    // first address.
    for (const QHostAddress& candidate : found) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) return candidate;
    }
    return found.front();
}

void CheckHostOfBox(const std::string& box, const std::string& host) {
    if (!ResolveHost(host)) throw EHostNotFound(box, TrimmedHost(host));
}

std::exception_ptr RefuseUnresolvedHost(const std::string& box, std::string& host, const std::string& shown) {
    // An unchanged host passes without a lookup, even if it no longer resolves.
    if (host == shown) return nullptr;
    try {
        CheckHostOfBox(box, host);
    } catch (const EHostNotFound&) {
        host = shown;
        // The exception_ptr keeps the exception alive after the handler ends, so the caller can
        // rethrow it later.
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace nemrix
