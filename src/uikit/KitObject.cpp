/*
 * Carries settings changes from a sub-object to its owner through OnChange, which an open update
 * bracket holds back. An Assign that no descendant handles turns round and asks the source to
 * write itself into the target, and the base ends that by throwing.
 */
#include "uikit/KitObject.h"

#include <stdexcept>

namespace nemrix {

TKitObject::TKitObject(QObject* parent) : QObject(parent) {}

TKitObject::~TKitObject() = default;

void TKitObject::Assign(const TKitObject* source) {
    if (source == nullptr) throw std::invalid_argument("Cannot assign a nil object");
    source->AssignTo(this);
}

void TKitObject::AssignTo(TKitObject* dest) const {
    throw std::invalid_argument(std::string("Cannot assign a ") + metaObject()->className() + " to a " +
                                (dest ? dest->metaObject()->className() : "nil object"));
}

void TKitObject::ChangedBy(QObject*) { NotifyChanged(); }

void TKitObject::NotifyChanged() {
    if (updating_ || !OnChange) return;
    TNotifyEvent handler = OnChange;  // the handler may replace OnChange while it runs
    handler(this);
}

std::string TKitObject::GetDescription() const { return {}; }

void TKitObject::BeginUpdate() { updating_ = true; }

// Changes held back earlier leave no trace; only notify = true reports them.
void TKitObject::EndUpdate(bool notify) {
    updating_ = false;
    if (notify) NotifyChanged();
}

}  // namespace nemrix
