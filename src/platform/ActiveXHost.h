#pragma once
// Hosting of vendors' device controls (registered controls reached through their dispatch
// interface). A driver asks the host for a control by its class identifier and then calls the
// control's members by dispatch identifier: property get and put (with index arguments where the
// member has them) and methods.
//
// Linux has no such controls: the host there creates none, so every driver that needs one stays
// inert and reports its device as missing, as it does for a missing vendor library. Tests install a
// host of their own with fake controls.
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>
#include <string>

namespace nemrix::platform {

enum class ActiveXCall { Method, PropertyGet, PropertyPut };

// An error the control raised while a member ran.
class ActiveXError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ActiveXControl {
public:
    virtual ~ActiveXControl() = default;
    // Calls a member by dispatch identifier with its arguments in declared order (for a put, the
    // value last). Arguments and results carry the member's own types (qint16 for 16-bit integers,
    // int, float for Single, double, bool for WordBool, QString for wide strings). Throws
    // ActiveXError when the control raises an error.
    virtual QVariant Invoke(int dispId, ActiveXCall kind, const QVariantList& args) = 0;
    // The same for a member with by-reference ("var") arguments: the control writes what it
    // returns through them into their places of `args` (with the member's own types); the others
    // it leaves. A control without such members has nothing to fill in.
    virtual QVariant InvokeByRef(int dispId, ActiveXCall kind, QVariantList& args) { return Invoke(dispId, kind, args); }

    QVariant Get(int dispId, const QVariantList& args = {}) { return Invoke(dispId, ActiveXCall::PropertyGet, args); }
    void Put(int dispId, const QVariantList& args) { Invoke(dispId, ActiveXCall::PropertyPut, args); }
    QVariant Call(int dispId, const QVariantList& args = {}) { return Invoke(dispId, ActiveXCall::Method, args); }
    QVariant CallByRef(int dispId, QVariantList& args) { return InvokeByRef(dispId, ActiveXCall::Method, args); }
};

class ActiveXHost {
public:
    virtual ~ActiveXHost() = default;
    // A new instance of the control class ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"), or nullptr
    // when it cannot be created. Never throws.
    virtual std::unique_ptr<ActiveXControl> CreateControl(const std::string& classId) = 0;
};

// The host of this platform: no control can be created.
class NoActiveXHost final : public ActiveXHost {
public:
    std::unique_ptr<ActiveXControl> CreateControl(const std::string&) override { return nullptr; }
};

// The host in force (the platform's unless a test installed another).
ActiveXHost& GetActiveXHost();
// Installs a host; nullptr restores the platform's. The caller keeps ownership.
void SetActiveXHost(ActiveXHost* host);

class ScopedActiveXHost {
public:
    explicit ScopedActiveXHost(ActiveXHost& host) { SetActiveXHost(&host); }
    ~ScopedActiveXHost() { SetActiveXHost(nullptr); }
    ScopedActiveXHost(const ScopedActiveXHost&) = delete;
    ScopedActiveXHost& operator=(const ScopedActiveXHost&) = delete;
};

}  // namespace nemrix::platform
