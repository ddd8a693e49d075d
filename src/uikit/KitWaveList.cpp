/*
 * Connects waves to the kit's list container. Each item owns one TKitWave and passes that wave's
 * change notices on as its own. WritePayload and ReadPayload have to mirror each other, in the
 * plain and in the compressed form.
 */
#include "uikit/KitWaveList.h"

#include "uikit/KitStringList.h"

namespace nemrix {

TKitWaveListItem::TKitWaveListItem(QObject* owner) : TKitListItem(owner), wave_(new TKitWave(this)) {
    wave_->OnChange = [this](QObject*) { NotifyChanged(); };
}

void TKitWaveListItem::SetWave(const TKitWave* wave) { wave_->Assign(wave); }

void TKitWaveListItem::Clear() { wave_->Clear(); }

void TKitWaveListItem::Assign(const TKitListItem& source) {
    const auto* other = dynamic_cast<const TKitWaveListItem*>(&source);
    if (other == nullptr) {
        TKitListItem::Assign(source);
        return;
    }
    BeginUpdate();
    SetIdent(other->Ident());
    SetDescription(other->Description());
    SetCompressed(other->Compressed());
    wave_->Assign(other->wave_);
    EndUpdate(true);
}

void TKitWaveListItem::WritePayload(TKitStreamWriter& w, bool compressed) const {
    if (wave_->IsEmpty()) return;  // no data flag: the reader expects no payload
    if (compressed) {
        w.WriteBytes(wave_->SaveCompressed());
        return;
    }
    const TKitBytes& bytes = wave_->Data();
    // The plain form carries its byte count in front; the compressed form is written without one
    // here.
    w.WriteInt32(int32_t(bytes.size()));
    w.WriteBytes(bytes);
}

void TKitWaveListItem::ReadPayload(TKitStreamReader& r, bool data, bool compressed) {
    if (!data) {
        wave_->Clear();
        return;
    }
    TKitBytes bytes = KitReadPayloadBytes(r, compressed);
    if (bytes.empty()) {
        wave_->Clear();
        return;
    }
    bool valid = false;
    // A too short header is caught so that both kinds of bad data leave as EKitReadError. The
    // check comes before SetWave, so the item keeps its old sound on failure.
    try {
        valid = KitCheckWave(bytes);
    } catch (const EErrorCheckingWave&) {
    }
    if (!valid) throw EKitReadError("TKitWave: " + KitCannotOpenText({}));
    wave_->SetWave(std::move(bytes));
}

TKitWaveList::TKitWaveList(QObject* owner)
    : TKitCustomContainer(lkWaveList, [] { return new TKitWaveListItem(); }, owner) {}

TKitWaveListItem* TKitWaveList::Item(int index) const {
    auto* item = dynamic_cast<TKitWaveListItem*>(Items(index));
    // The cast gives null for an entry that is no wave item too, and that is reported as an index
    // error.
    if (item == nullptr) KitRaiseListIndex(index);
    return item;
}

}  // namespace nemrix
