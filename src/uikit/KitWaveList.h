#pragma once
// The wave list container: items that each hold one sound, kept in forms and in kit list files
// ("KitWVL30").
#include "uikit/KitCustomContainer.h"
#include "uikit/KitWave.h"

namespace nemrix {

class TKitWaveListItem : public TKitListItem {
    Q_OBJECT
public:
    explicit TKitWaveListItem(QObject* owner = nullptr);

    TKitWave* Wave() const { return wave_; }
    // Copies the sound into the owned wave.
    void SetWave(const TKitWave* wave);
    bool IsEmpty() const override { return wave_->IsEmpty(); }
    void Clear() override;
    // From another wave item: identifier, description, compressed flag and the sound.
    void Assign(const TKitListItem& source) override;

protected:
    void ReadPayload(TKitStreamReader& r, bool data, bool compressed) override;
    void WritePayload(TKitStreamWriter& w, bool compressed) const override;

private:
    TKitWave* wave_;  // child
};

class TKitWaveList : public TKitCustomContainer {
    Q_OBJECT
public:
    explicit TKitWaveList(QObject* owner = nullptr);
    TKitWaveListItem* Item(int index) const;
};

}  // namespace nemrix
