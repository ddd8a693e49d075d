#include "uikit/KitBaseController.h"

#include <algorithm>

namespace nemrix {

TKitChangeLink::~TKitChangeLink() {
    if (controller_) controller_->RemoveAll(this);
}

void TKitChangeLink::Change() {
    if (!OnChange) return;
    TNotifyEvent handler = OnChange;  // the handler may replace OnChange while it runs
    handler(controller_);
}

TKitBaseController::TKitBaseController(QObject* owner) : TKitCustomComponent(owner) {}

TKitBaseController::~TKitBaseController() {
    Destroying();
    while (!clients_.empty()) {
        TKitChangeLink* link = clients_.back();
        clients_.pop_back();
        link->controller_ = nullptr;
    }
}

void TKitBaseController::RegisterChanges(TKitChangeLink* link) {
    if (link == nullptr) return;
    // A link lists itself with one controller only, else freeing it would leave a dangling entry.
    if (link->controller_ && link->controller_ != this) link->controller_->RemoveAll(link);
    link->controller_ = this;
    clients_.push_back(link);
}

void TKitBaseController::UnRegisterChanges(TKitChangeLink* link) {
    auto it = std::find(clients_.begin(), clients_.end(), link);
    if (it == clients_.end()) return;
    EraseAt(static_cast<size_t>(it - clients_.begin()));
    // A link listed twice stays bound until its last entry is gone, so that freeing it still
    // removes the entry that is left.
    if (std::find(clients_.begin(), clients_.end(), link) == clients_.end()) link->controller_ = nullptr;
}

void TKitBaseController::RemoveAll(TKitChangeLink* link) {
    for (size_t i = clients_.size(); i-- > 0;)
        if (clients_[i] == link) EraseAt(i);
    link->controller_ = nullptr;
}

void TKitBaseController::EraseAt(size_t pos) {
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Notifications in progress keep their place: the next link is neither skipped nor repeated.
    for (std::ptrdiff_t* walk : walks_)
        if (static_cast<std::ptrdiff_t>(pos) <= *walk) --*walk;
}

void TKitBaseController::NotifyChanged() {
    if (IsUpdating() || IsLoading()) return;
    TKitCustomComponent::NotifyChanged();
    NotifyLinks();
}

void TKitBaseController::NotifyLinks() {
    if (IsUpdating() || IsLoading()) return;
    // A client may unregister or free links (its own or others) while it is told.
    std::ptrdiff_t i = 0;
    walks_.push_back(&i);
    try {
        for (; i < static_cast<std::ptrdiff_t>(clients_.size()); ++i) clients_[static_cast<size_t>(i)]->Change();
    } catch (...) {
        walks_.pop_back();
        throw;
    }
    walks_.pop_back();
}

TKitChangeLink* TKitBaseController::Client(int index) const {
    if (index < 0 || index >= ClientCount()) return nullptr;
    return clients_[static_cast<size_t>(index)];
}

}  // namespace nemrix
