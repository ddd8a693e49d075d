// The kit's object model: change notification with its update bracket, controllers and their
// change links, and the owned collection.
#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <vector>

#include "uikit/KitBase.h"
#include "uikit/KitBaseController.h"
#include "uikit/KitCustomComponent.h"
#include "uikit/KitObject.h"

using namespace nemrix;

namespace {

// Records who notified, in order.
struct Recorder {
    std::vector<QObject*> senders;
    // The handler captures this, so the recorder must stay at its address as long as the handler
    // can still be called.
    TNotifyEvent Handler() {
        return [this](QObject* sender) { senders.push_back(sender); };
    }
};

}  // namespace

// TKitObject and TKitCustomComponent share the notification rules.
template <class T>
class KitNotification : public ::testing::Test {};
using NotifyingClasses = ::testing::Types<TKitObject, TKitCustomComponent, TKitBaseController>;
// Each typed test below is run once for each of the three listed classes, so a change to the
// notification rules of one class alone fails here.
TYPED_TEST_SUITE(KitNotification, NotifyingClasses);

// The update bracket is a flag and not a counter: two BeginUpdate calls are ended by a single
// EndUpdate. Code that nests brackets on these objects therefore gets its notifications back at
// the first inner end.
TYPED_TEST(KitNotification, OneEndUpdateEndsAnyNumberOfBeginUpdate) {
    TypeParam obj;
    Recorder rec;
    obj.OnChange = rec.Handler();

    obj.BeginUpdate();
    obj.BeginUpdate();
    obj.NotifyChanged();
    obj.ChangedBy(nullptr);
    EXPECT_TRUE(rec.senders.empty());

    // Passing false ends the bracket silently; the two changes reported inside it are dropped and
    // not sent later.
    obj.EndUpdate(false);
    EXPECT_TRUE(rec.senders.empty());
    EXPECT_FALSE(obj.IsUpdating());
    obj.NotifyChanged();
    ASSERT_EQ(rec.senders.size(), 1u);
    EXPECT_EQ(rec.senders[0], &obj);

    obj.BeginUpdate();
    // Passing true notifies even though nothing was reported inside the bracket, which takes the
    // count from 1 to 2.
    obj.EndUpdate(true);
    EXPECT_EQ(rec.senders.size(), 2u);
}

// An object with no handler must pass over the call, both at the end of a bracket and on a direct
// notification.
TYPED_TEST(KitNotification, EndUpdateWithoutHandlerDoesNothing) {
    TypeParam obj;
    obj.BeginUpdate();
    obj.EndUpdate(true);
    obj.NotifyChanged();
    EXPECT_FALSE(obj.IsUpdating());
}

TEST(KitObject, NestedChangesBubbleUpWithTheParentAsSender) {
    TKitObject parent;
    TKitObject child;
    Recorder rec;
    parent.OnChange = rec.Handler();
    // The child hands its change to ChangedBy of the parent, which then notifies in its own name,
    // so a listener on the parent never sees the child as sender.
    child.OnChange = [&parent](QObject* sender) { parent.ChangedBy(sender); };

    child.NotifyChanged();
    ASSERT_EQ(rec.senders.size(), 1u);
    EXPECT_EQ(rec.senders[0], &parent);

    parent.BeginUpdate();  // a multi-property assignment of the parent notifies once at its end
    child.NotifyChanged();
    child.NotifyChanged();
    parent.EndUpdate(true);
    // One notification from before the bracket and one from its end; the two child changes inside
    // it add none.
    EXPECT_EQ(rec.senders.size(), 2u);
}

// Assigning OnChange from inside the handler destroys the stored callable while it is still
// running. NotifyChanged must therefore not rely on the stored one surviving the call. The second
// notification finds no handler, so the count stays at 1.
TEST(KitObject, AHandlerMayReplaceItselfWhileItRuns) {
    TKitObject obj;
    int calls = 0;
    obj.OnChange = [&](QObject*) {
        ++calls;
        obj.OnChange = nullptr;
    };
    obj.NotifyChanged();
    obj.NotifyChanged();
    EXPECT_EQ(calls, 1);
}

// The base class refuses a source of its own type as well as a null one, with the same exception.
TEST(KitObject, TheBaseHasNothingToAssign) {
    TKitObject a, b;
    EXPECT_THROW(a.Assign(&b), std::invalid_argument);
    EXPECT_THROW(a.Assign(nullptr), std::invalid_argument);
    EXPECT_EQ(a.GetDescription(), "");
}

TEST(KitCustomComponent, TheOwnerFreesItsComponents) {
    auto owner = std::make_unique<QObject>();
    // Owned by the QObject passed in, so there is no delete here; the QPointer turns null by
    // itself when the owner takes the component down.
    QPointer<TKitCustomComponent> comp = new TKitCustomComponent(owner.get());
    EXPECT_EQ(comp->Owner(), owner.get());
    owner.reset();
    EXPECT_TRUE(comp.isNull());
}

// --- Controllers and change links

TEST(KitBaseController, NotifiesItsOwnHandlerThenEveryLinkInOrder) {
    TKitBaseController ctl;
    std::vector<int> order;
    ctl.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &ctl);
        order.push_back(0);
    };
    TKitChangeLink a, b;
    a.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &ctl);
        order.push_back(1);
    };
    b.OnChange = [&](QObject*) { order.push_back(2); };
    ctl.RegisterChanges(&a);
    ctl.RegisterChanges(&b);
    // A null link is ignored and takes no place in the list, so the count below is 2.
    ctl.RegisterChanges(nullptr);
    EXPECT_EQ(ctl.ClientCount(), 2);
    EXPECT_EQ(a.Controller(), &ctl);

    ctl.NotifyChanged();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(KitBaseController, IsSilentWhileUpdatingOrLoading) {
    TKitBaseController ctl;
    TKitChangeLink link;
    int calls = 0;
    link.OnChange = [&](QObject*) { ++calls; };
    ctl.RegisterChanges(&link);

    ctl.BeginLoading();
    ctl.NotifyChanged();
    EXPECT_EQ(calls, 0);
    // Ending the loading phase doesn't send the change that was held back: the count is still 0 at
    // the next check.
    ctl.Loaded();
    ctl.BeginUpdate();
    ctl.NotifyChanged();
    EXPECT_EQ(calls, 0);
    ctl.EndUpdate(true);
    EXPECT_EQ(calls, 1);
}

TEST(KitBaseController, ALinkRegisteredTwiceIsListedTwiceAndLeavesOneEntryAtATime) {
    TKitBaseController ctl;
    // This link has no handler, so telling it must simply do nothing.
    TKitChangeLink other;
    int calls = 0;
    {
        // Lives only in the inner block, so its destructor runs while the controller still exists
        // and has to remove the entry that is left.
        TKitChangeLink link;
        link.OnChange = [&](QObject*) { ++calls; };
        ctl.RegisterChanges(&link);
        ctl.RegisterChanges(&other);
        ctl.RegisterChanges(&link);
        ASSERT_EQ(ctl.ClientCount(), 3);
        ctl.NotifyChanged();
        // The link is told once for each of its two entries.
        EXPECT_EQ(calls, 2);

        ctl.UnRegisterChanges(&link);  // the first occurrence only
        ASSERT_EQ(ctl.ClientCount(), 2);
        EXPECT_EQ(ctl.Client(0), &other);
        EXPECT_EQ(ctl.Client(1), &link);
        ctl.NotifyChanged();
        // One entry is left, so this round adds a single call to the earlier 2.
        EXPECT_EQ(calls, 3);
        // still listed once, so still bound: freeing it must take the remaining entry away
        EXPECT_EQ(link.Controller(), &ctl);
    }
    ASSERT_EQ(ctl.ClientCount(), 1);
    EXPECT_EQ(ctl.Client(0), &other);
    ctl.NotifyChanged();  // no dangling entry left
    EXPECT_EQ(calls, 3);

    ctl.UnRegisterChanges(&other);
    EXPECT_EQ(other.Controller(), nullptr);
    ctl.UnRegisterChanges(&other);  // absent: nothing
    EXPECT_EQ(ctl.ClientCount(), 0);
}

TEST(KitBaseController, FreeingARegisteredLinkRemovesIt) {
    TKitBaseController ctl;
    TKitChangeLink keep;
    auto gone = std::make_unique<TKitChangeLink>();
    ctl.RegisterChanges(gone.get());
    ctl.RegisterChanges(&keep);
    // The destructor of the link takes it off the list, and the next link moves up to index 0.
    gone.reset();
    ASSERT_EQ(ctl.ClientCount(), 1);
    EXPECT_EQ(ctl.Client(0), &keep);
}

TEST(KitBaseController, FreeingTheControllerLeavesItsLinksUnregisteredButAlive) {
    auto ctl = std::make_unique<TKitBaseController>();
    TKitChangeLink a, b;
    int calls = 0;
    a.OnChange = [&](QObject*) { ++calls; };
    ctl->RegisterChanges(&a);
    ctl->RegisterChanges(&b);
    // The controller goes first here, so it has to clear the back pointer in each link; otherwise
    // the links would later try to unregister from a freed object.
    ctl.reset();
    EXPECT_EQ(a.Controller(), nullptr);
    EXPECT_EQ(b.Controller(), nullptr);
    a.Change();  // still usable; the sender is now none
    EXPECT_EQ(calls, 1);
}

// A link belongs to one controller at a time. Registering with the second removes it from the
// first, so its destructor has only one list to clean up.
TEST(KitBaseController, ALinkMovedToAnotherControllerLeavesTheFirst) {
    TKitBaseController first, second;
    {
        TKitChangeLink link;
        first.RegisterChanges(&link);
        second.RegisterChanges(&link);
        EXPECT_EQ(first.ClientCount(), 0);
        EXPECT_EQ(second.ClientCount(), 1);
        EXPECT_EQ(link.Controller(), &second);
    }
    EXPECT_EQ(second.ClientCount(), 0);
    // Would reach a freed link if the move had left an entry behind.
    first.NotifyChanged();
}

TEST(KitBaseController, AClientMayFreeLinksWhileBeingTold) {
    TKitBaseController ctl;
    auto a = std::make_unique<TKitChangeLink>();
    auto b = std::make_unique<TKitChangeLink>();
    int bCalls = 0;
    // The link is destroyed inside its own handler, so neither the link nor the controller may
    // touch it once the call returns.
    a->OnChange = [&](QObject*) { a.reset(); };  // frees itself
    b->OnChange = [&](QObject*) { ++bCalls; };
    ctl.RegisterChanges(a.get());
    ctl.RegisterChanges(b.get());
    // The list goes from a, b to just b during the loop. A loop that simply stepped to index 1
    // would miss b, which now stands at 0.
    ctl.NotifyChanged();
    EXPECT_EQ(ctl.ClientCount(), 1);
    EXPECT_EQ(bCalls, 1);  // the link after the freed one is still told, once

    TKitChangeLink c;
    int cCalls = 0;
    c.OnChange = [&](QObject*) { ++cCalls; };
    b->OnChange = [&](QObject*) {  // takes one entry of a later link away
        ++bCalls;
        // The list is b, c, c at this point. Removing the first c leaves b, c, and the round must
        // go on to tell that remaining entry exactly once.
        ctl.UnRegisterChanges(&c);
    };
    ctl.RegisterChanges(&c);
    ctl.RegisterChanges(&c);
    ctl.NotifyChanged();  // b, then the remaining c
    EXPECT_EQ(bCalls, 2);
    EXPECT_EQ(cCalls, 1);
}

// --- Owned collection

namespace {

struct NamedItem : TCollectionItem {
    int value = 0;
    void Assign(const TCollectionItem& source) override {
        // The cast to a reference throws std::bad_cast when the source is some other kind of item,
        // so a mismatch can't pass unnoticed.
        value = dynamic_cast<const NamedItem&>(source).value;
        // With false the collection is told about this one item, and Update receives the item
        // instead of null.
        Changed(false);
    }
    void Set(int v) {
        value = v;
        Changed(false);
    }
};

class NamedItems : public TKitCollection {
public:
    // The factory handed to the base creates the items, and it makes only NamedItem objects; the
    // static casts in this file rest on that.
    explicit NamedItems(QObject* owner)
        : TKitCollection(owner, [] { return std::make_unique<NamedItem>(); }) {}
    NamedItem* At(int i) const { return static_cast<NamedItem*>(Items(i)); }
    std::vector<TCollectionItem*> updates;

protected:
    // Keeps what the collection reports: a pointer for a change to one item, null for a change to
    // the collection as a whole.
    void Update(TCollectionItem* item) override { updates.push_back(item); }
};

}  // namespace

TEST(KitCollection, OwnsItsItemsAndReportsChanges) {
    QObject owner;
    NamedItems items(&owner);
    EXPECT_EQ(items.Owner(), &owner);
    auto* first = static_cast<NamedItem*>(items.Add());
    auto* second = static_cast<NamedItem*>(items.Add());
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(first->Collection(), &items);
    EXPECT_EQ(items.Items(2), nullptr);
    EXPECT_EQ(items.Items(-1), nullptr);
    // Each Add changes the list itself, so it reports null and not the new item.
    EXPECT_EQ(items.updates, (std::vector<TCollectionItem*>{nullptr, nullptr}));

    second->Set(7);
    EXPECT_EQ(items.updates.back(), second);

    items.updates.clear();
    items.BeginUpdate();
    items.BeginUpdate();  // counted, unlike the kit objects
    first->Set(1);
    items.Delete(5);  // outside: nothing
    items.EndUpdate();
    // Two brackets were opened and one has ended, so the change to the first item is still held
    // back.
    EXPECT_TRUE(items.updates.empty());
    items.EndUpdate();
    // The whole batch arrives as one null, without naming the item that changed.
    EXPECT_EQ(items.updates, (std::vector<TCollectionItem*>{nullptr}));

    items.Delete(0);
    EXPECT_EQ(items.Count(), 1);
    // The second item has moved up to index 0 with its value; the pointer named first is no longer
    // valid from here on.
    EXPECT_EQ(items.At(0)->value, 7);
    EXPECT_EQ(items.At(0)->Index(), 0);
}

TEST(KitCollection, AssignCopiesEveryItemAndNotifiesOnce) {
    // A collection may do without an owner.
    NamedItems source(nullptr), dest(nullptr);
    for (int v : {3, 4, 5}) static_cast<NamedItem*>(source.Add())->Set(v);
    // An item that is already there must be replaced by the copies and not kept beside them; the
    // count of 3 below shows it.
    dest.Add();
    dest.updates.clear();

    dest.Assign(source);
    ASSERT_EQ(dest.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dest.At(i)->value, 3 + i);
    // Copying sets three items, and each reports a change, but the update bracket around the
    // assignment merges them into one null.
    EXPECT_EQ(dest.updates, (std::vector<TCollectionItem*>{nullptr}));
    EXPECT_EQ(dest.UpdateCount(), 0);

    dest.Clear();
    EXPECT_EQ(dest.Count(), 0);
}
