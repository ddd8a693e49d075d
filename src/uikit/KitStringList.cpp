/*
 * Keeps lists of text lines as container items and carries the lines through copying and
 * streaming. The container gets its items from the factory handed to its base. Setting, clearing
 * or assigning lines notifies, while reading a payload replaces them without a notification of its
 * own.
 */
#include "uikit/KitStringList.h"

#include <stdexcept>

namespace nemrix {

void KitRaiseListIndex(int index) {
    // The literal is split because a hex escape would also take in the b and e that follow.
    throw std::out_of_range("Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(index) + ")");
}

TKitStringListItem::TKitStringListItem(QObject* owner) : TKitListItem(owner) {}

void TKitStringListItem::SetItems(const TKitStrings& lines) {
    items_ = lines;
    NotifyChanged();
}

void TKitStringListItem::Clear() {
    items_.clear();
    NotifyChanged();
}

void TKitStringListItem::Assign(const TKitListItem& source) {
    const auto* other = dynamic_cast<const TKitStringListItem*>(&source);
    if (other == nullptr) {
        TKitListItem::Assign(source);
        return;
    }
    BeginUpdate();
    TKitListItem::Assign(source);
    items_ = other->items_;
    EndUpdate(true);
}

void TKitStringListItem::WritePayload(TKitStreamWriter& w, bool compressed) const {
    // An empty item writes no payload, so reading depends on the data flag to tell.
    if (!items_.empty()) KitWriteStringsPayload(w, items_, compressed);
}

void TKitStringListItem::ReadPayload(TKitStreamReader& r, bool data, bool compressed) {
    items_ = data ? KitReadStringsPayload(r, compressed) : TKitStrings();
}

TKitStringList::TKitStringList(QObject* owner)
    : TKitCustomContainer(lkStringList, [] { return new TKitStringListItem(); }, owner) {}

TKitStringListItem* TKitStringList::Item(int index) const {
    // A null item and one of another class both leave the cast as null and raise the index error.
    auto* item = dynamic_cast<TKitStringListItem*>(Items(index));
    if (item == nullptr) KitRaiseListIndex(index);
    return item;
}

}  // namespace nemrix
