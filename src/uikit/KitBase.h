#pragma once
// The kit's owned collection: a list of items that it owns, with an owner to report to, an
// update bracket and a change notification (the face controller's states collection builds on it).
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace nemrix {

class TKitCollection;

// One item of a collection; owned by the collection it belongs to.
class TCollectionItem {
public:
    TCollectionItem() = default;
    virtual ~TCollectionItem() = default;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TKitCollection* Collection() const { return collection_; }
    // Position in the collection; -1 when in none.
    int Index() const;

    // Copies the values of another item; the base knows none and raises.
    virtual void Assign(const TCollectionItem& source);

protected:
    // Reports a change of this item (or, with allItems, of the whole collection) to the collection.
    void Changed(bool allItems);

private:
    friend class TKitCollection;
    TKitCollection* collection_ = nullptr;
};

class TKitCollection {
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    // owner: the object the collection belongs to (not owned); factory: makes one new item.
    TKitCollection(QObject* owner, ItemFactory factory);
    virtual ~TKitCollection();
    TKitCollection(const TKitCollection&) = delete;
    TKitCollection& operator=(const TKitCollection&) = delete;

    QObject* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // The item at index; nullptr outside 0 .. Count-1.
    TCollectionItem* Items(int index) const;
    int IndexOf(const TCollectionItem* item) const;

    // Appends a new item made by the factory.
    TCollectionItem* Add();
    // Frees the item at index; nothing outside 0 .. Count-1.
    void Delete(int index);
    void Clear();

    // Counted: Update runs once the outermost bracket ends.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Replaces the items with copies of the source's items (each made by this collection's factory).
    virtual void Assign(const TKitCollection& source);

protected:
    // Called after a change: item is the changed item, or nullptr when the whole collection changed.
    virtual void Update(TCollectionItem* item);
    void Changed();

private:
    friend class TCollectionItem;
    QObject* owner_;
    ItemFactory factory_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int updateCount_ = 0;
};

}  // namespace nemrix
