/*
 * Holds the process-wide container with its four lists, and turns references to its bitmap and
 * image lists into stream markers and back. Each container routes the changes of its lists into
 * ChangedBy, which at design time mirrors them into the global container. KitCreateContainer must
 * run before the markers can be resolved; until then the lookups answer null or false.
 */
#include "uikit/KitCont.h"

#include "uikit/KitBitmapList.h"
#include "uikit/KitImageList.h"
#include "uikit/KitStringList.h"
#include "uikit/KitWaveList.h"

namespace nemrix {

namespace {
TKitContainer* g_container = nullptr;
}  // namespace

TKitContainer::TKitContainer(QObject* owner) : TKitBaseController(owner) {
    bitmapList_ = new TKitBitmapList(this);
    imageList_ = new TKitImageList(this);
    stringList_ = new TKitStringList(this);
    waveList_ = new TKitWaveList(this);
    // Hooked up once all four pointers are set, since ChangedBy compares the sender with them.
    for (TKitCustomComponent* list : std::initializer_list<TKitCustomComponent*>{bitmapList_, imageList_, stringList_, waveList_})
        list->OnChange = [this](QObject* sender) { ChangedBy(sender); };
}

TKitContainer::~TKitContainer() {
    // Marks the container first and then unhooks the lists, so that a change raised while they are
    // deleted cannot make ChangedBy use a list that is already gone.
    Destroying();
    for (TKitCustomComponent* list : std::initializer_list<TKitCustomComponent*>{bitmapList_, imageList_, stringList_, waveList_})
        list->OnChange = nullptr;
    delete bitmapList_;
    delete imageList_;
    delete waveList_;
    delete stringList_;
}

void TKitContainer::ChangedBy(QObject* sender) {
    if (IsDestroying()) return;
    // The test against this keeps the global container from assigning its lists to themselves when
    // the copy below raises a change there.
    if (IsDesigning() && g_container != nullptr && g_container != this) {
        // A changed item stands for the list that holds it; the base class then gets that list as
        // sender too.
        if (const auto* item = dynamic_cast<const TKitListItem*>(sender)) sender = item->Container();
        if (sender == bitmapList_) g_container->bitmapList_->Assign(*bitmapList_);
        else if (sender == imageList_) g_container->imageList_->Assign(*imageList_);
        else if (sender == stringList_) g_container->stringList_->Assign(*stringList_);
        else if (sender == waveList_) g_container->waveList_->Assign(*waveList_);
    }
    TKitBaseController::ChangedBy(sender);
}

TKitContainer* KitContainer() { return g_container; }

void KitCreateContainer() {
    if (g_container == nullptr) g_container = new TKitContainer();
}

void KitFreeContainer() {
    // Deleting null does nothing, so a repeated call is fine, and the cleared pointer lets
    // KitCreateContainer build a new container.
    delete g_container;
    g_container = nullptr;
}

bool IsGlobalList(const TKitCustomImageList* list) {
    return list != nullptr && g_container != nullptr &&
           (list == g_container->BitmapList() || list == g_container->ImageList());
}

// Goes by type, so a bitmap list of any container counts, not just the global one; null gives
// false.
bool IsBitmapList(const TKitCustomImageList* list) { return dynamic_cast<const TKitBitmapList*>(list) != nullptr; }

void WriteGlobalListRef(TKitStreamWriter& w, const TKitCustomImageList* list) {
    if (list == nullptr || g_container == nullptr) return;
    if (list == g_container->BitmapList()) w.WriteShortString(KitListSignature(lkBitmapList));
    else if (list == g_container->ImageList()) w.WriteShortString(KitListSignature(lkImageList));
}

TKitCustomImageList* ReadGlobalListRef(TKitStreamReader& r) {
    // Read before the container is tested, so the stream moves on by one string either way.
    // WriteGlobalListRef may write nothing, so call this only where a string is present.
    const std::string marker = r.ReadShortString();
    if (g_container == nullptr) return nullptr;
    if (marker == KitListSignature(lkBitmapList)) return g_container->BitmapList();
    if (marker == KitListSignature(lkImageList)) return g_container->ImageList();
    return nullptr;
}

}  // namespace nemrix
