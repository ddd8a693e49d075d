#pragma once
// The hosts of the network boxes, as the user types them.
//
// ResolveHost     an IP address is taken as it stands; a name goes to the system's resolver (an
//                 IPv4 address where the name has one). A name in the top-level domain "invalid"
//                 never resolves: that domain is reserved for names that must not, so the resolver
//                 is not asked.
// EHostNotFound   a host that does not resolve; its text names the box and the host.
//
// A box whose host is confirmed during a run checks it then (CheckHostOfBox): a host that does
// not resolve is refused, and the box keeps the host it had.
#include <QHostAddress>
#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace nemrix {

class EHostNotFound : public std::runtime_error {
public:
    EHostNotFound(const std::string& box, const std::string& host);
    const std::string& Host() const { return host_; }

private:
    std::string host_;
};

// "<box>: Host konnte nicht gefunden werden: <host>" in the language of the program.
std::string HostNotFoundText(const std::string& box, const std::string& host);

// The host without the blanks around it.
std::string TrimmedHost(const std::string& host);

// The address of the host (blanks around it ignored); none when it does not resolve, with the
// resolver's reason when asked for.
std::optional<QHostAddress> ResolveHost(const std::string& host, QString* reason = nullptr);

// Throws EHostNotFound naming the box when the host does not resolve.
void CheckHostOfBox(const std::string& box, const std::string& host);

// A host confirmed in a box's dialog during a run, where shown is the host the dialog showed: a
// host other than that one which does not resolve is set back to shown, and the error is returned
// (for the caller to raise once the rest of the dialog has been applied); else none.
std::exception_ptr RefuseUnresolvedHost(const std::string& box, std::string& host, const std::string& shown);

}  // namespace nemrix
