#pragma once
// A component that several controls subscribe to (image lists, the global container): each
// client holds a TKitChangeLink registered with the controller and is told of every change.
#include <vector>

#include "uikit/KitCustomComponent.h"

namespace nemrix {

class TKitBaseController;

// One client's subscription to one controller.
class TKitChangeLink {
public:
    TKitChangeLink() = default;
    // Unregisters the link from its controller.
    virtual ~TKitChangeLink();
    TKitChangeLink(const TKitChangeLink&) = delete;
    TKitChangeLink& operator=(const TKitChangeLink&) = delete;

    // The controller it is registered with; none when unregistered.
    TKitBaseController* Controller() const { return controller_; }

    // Handler called with the controller as sender on every change of the controller.
    TNotifyEvent OnChange;

    // Calls OnChange with the controller as sender when assigned.
    virtual void Change();

private:
    friend class TKitBaseController;
    TKitBaseController* controller_ = nullptr;
};

class TKitBaseController : public TKitCustomComponent {
    Q_OBJECT
public:
    explicit TKitBaseController(QObject* owner = nullptr);
    // Unregisters every link, last to first. The links outlive the controller, unregistered.
    ~TKitBaseController() override;

    // Appends the link to the client list (a link registered twice is listed twice); nothing for
    // no link. A link still registered with another controller leaves that one first.
    void RegisterChanges(TKitChangeLink* link);
    // Removes the first occurrence of the link; nothing when it is not listed.
    void UnRegisterChanges(TKitChangeLink* link);

    // Nothing while updating or loading; otherwise OnChange, then every link in list order.
    void NotifyChanged() override;
    // Tells every link only (a change of one of the controller's items, for instance).
    void NotifyLinks();

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    TKitChangeLink* Client(int index) const;

private:
    friend class TKitChangeLink;
    void RemoveAll(TKitChangeLink* link);
    void EraseAt(size_t pos);

    std::vector<TKitChangeLink*> clients_;  // not owned
    std::vector<std::ptrdiff_t*> walks_;    // positions of the notifications in progress
};

}  // namespace nemrix
