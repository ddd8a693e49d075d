/*
 * Keeps an ordered list of owned items and tells subclasses about changes through the virtual
 * Update. Structural changes go through the collection's Changed, which passes nullptr, while an
 * item reports itself through its own Changed. Both stay silent while updateCount_ is above zero,
 * and the closing EndUpdate makes up for it with a single Update(nullptr).
 */
#include "uikit/KitBase.h"

#include <stdexcept>

namespace nemrix {

int TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TCollectionItem::Assign(const TCollectionItem&) {
    throw std::invalid_argument("Cannot assign to a collection item of this class");
}

void TCollectionItem::Changed(bool allItems) {
    if (collection_ == nullptr || collection_->updateCount_ != 0) return;
    collection_->Update(allItems ? nullptr : this);
}

TKitCollection::TKitCollection(QObject* owner, ItemFactory factory) : owner_(owner), factory_(std::move(factory)) {
    if (!factory_) throw std::invalid_argument("A collection needs an item factory");
}

TKitCollection::~TKitCollection() {
    ++updateCount_;  // no notifications while the items go
    items_.clear();
}

TCollectionItem* TKitCollection::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int TKitCollection::IndexOf(const TCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

TCollectionItem* TKitCollection::Add() {
    std::unique_ptr<TCollectionItem> item = factory_();
    if (!item) throw std::runtime_error("The collection's item factory made no item");
    // Bound before Changed runs, so an Update override already sees the item with its collection
    // and index.
    item->collection_ = this;
    TCollectionItem* raw = item.get();
    items_.push_back(std::move(item));
    Changed();
    return raw;
}

void TKitCollection::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    Changed();
}

void TKitCollection::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    items_.clear();
    EndUpdate();
}

void TKitCollection::BeginUpdate() { ++updateCount_; }

void TKitCollection::EndUpdate() {
    // With two open brackets the first call goes from 2 to 1 and stays silent; the second reaches
    // 0 and calls Update, even if nothing changed in between.
    if (updateCount_ > 0) --updateCount_;
    Changed();
}

void TKitCollection::Assign(const TKitCollection& source) {
    if (&source == this) return;
    BeginUpdate();
    try {
        items_.clear();
        // If the factory or an item's Assign throws, the items added so far stay and the catch
        // rebalances the count before passing the exception on.
        for (const auto& item : source.items_) Add()->Assign(*item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKitCollection::Update(TCollectionItem*) {}

void TKitCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}

}  // namespace nemrix
