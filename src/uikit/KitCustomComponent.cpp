/*
 * Keeps the state bits of a component and sends its change reports through NotifyChanged, which
 * stays silent while an update bracket is open or no handler is set.
 */
#include "uikit/KitCustomComponent.h"

namespace nemrix {

TKitCustomComponent::TKitCustomComponent(QObject* owner) : QObject(owner) {}

TKitCustomComponent::~TKitCustomComponent() { Destroying(); }

void TKitCustomComponent::SetDesigning(bool designing) {
    if (designing)
        state_ |= csDesigning;
    else
        state_ &= ~unsigned(csDesigning);
}

void TKitCustomComponent::BeginLoading() { state_ |= csLoading; }

void TKitCustomComponent::Loaded() { state_ &= ~unsigned(csLoading); }

void TKitCustomComponent::ThemeChanged() {}

void TKitCustomComponent::ChangedBy(QObject*) { NotifyChanged(); }

void TKitCustomComponent::NotifyChanged() {
    if (updating_ || !OnChange) return;
    TNotifyEvent handler = OnChange;  // the handler may replace OnChange while it runs
    handler(this);
}

void TKitCustomComponent::BeginUpdate() { updating_ = true; }

void TKitCustomComponent::EndUpdate(bool notify) {
    // Cleared before notifying, because NotifyChanged returns at once while the flag is set.
    updating_ = false;
    if (notify) NotifyChanged();
}

}  // namespace nemrix
