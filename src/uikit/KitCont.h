#pragma once
// The kit's global container: one bitmap list, image list, string list and wave list that
// every control can refer to without a container of its own. Controls store such a reference
// as a marker ("KitBML30", "KitIML30") in place of a component reference.
#include <string>

#include "uikit/KitBaseController.h"
#include "uikit/KitStream.h"

namespace nemrix {

class TKitBitmapList;
class TKitCustomImageList;
class TKitImageList;
class TKitStringList;
class TKitWaveList;

class TKitContainer : public TKitBaseController {
    Q_OBJECT
public:
    explicit TKitContainer(QObject* owner = nullptr);
    ~TKitContainer() override;

    TKitBitmapList* BitmapList() const { return bitmapList_; }
    TKitImageList* ImageList() const { return imageList_; }
    TKitStringList* StringList() const { return stringList_; }
    TKitWaveList* WaveList() const { return waveList_; }

    // At design time a change of a list of another container is copied into the matching list
    // of the global container; then the change is passed on.
    void ChangedBy(QObject* sender) override;

private:
    TKitBitmapList* bitmapList_;
    TKitImageList* imageList_;
    TKitStringList* stringList_;
    TKitWaveList* waveList_;
};

// The global container; none while the kit is not started.
TKitContainer* KitContainer();
// Creates and frees the global container (the kit's start-up and shut-down).
void KitCreateContainer();
void KitFreeContainer();

// The list is the global container's bitmap or image list.
bool IsGlobalList(const TKitCustomImageList* list);
bool IsBitmapList(const TKitCustomImageList* list);
// Writes "KitBML30" for the global bitmap list, "KitIML30" for the global image list, nothing
// for any other list.
void WriteGlobalListRef(TKitStreamWriter& w, const TKitCustomImageList* list);
// Reads the marker and answers the global list it names; none for any other text.
TKitCustomImageList* ReadGlobalListRef(TKitStreamReader& r);

}  // namespace nemrix
