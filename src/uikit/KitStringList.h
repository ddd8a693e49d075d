#pragma once
// The string list container: items that each hold a list of text lines, kept in forms and in
// kit list files ("KitSLL30").
#include "uikit/KitCustomContainer.h"
#include "uikit/KitUtils.h"

namespace nemrix {

class TKitStringListItem : public TKitListItem {
    Q_OBJECT
public:
    explicit TKitStringListItem(QObject* owner = nullptr);

    const TKitStrings& Items() const { return items_; }
    // Copies the lines and notifies.
    void SetItems(const TKitStrings& lines);
    bool IsEmpty() const override { return items_.empty(); }
    void Clear() override;
    // From another string item: the base fields, then the lines.
    void Assign(const TKitListItem& source) override;

protected:
    void ReadPayload(TKitStreamReader& r, bool data, bool compressed) override;
    void WritePayload(TKitStreamWriter& w, bool compressed) const override;

private:
    TKitStrings items_;
};

class TKitStringList : public TKitCustomContainer {
    Q_OBJECT
public:
    explicit TKitStringList(QObject* owner = nullptr);
    // The item at index; an index outside the list raises the list-index error.
    TKitStringListItem* Item(int index) const;
};

// The platform's list-index error text for an index.
[[noreturn]] void KitRaiseListIndex(int index);

}  // namespace nemrix
