/*
 * Finds which registered state a control is in and returns the setting objects its controller
 * keeps for that state. The registry is one shared list, filled by KitRegisterFaceStates and
 * emptied by KitFreeFaceStates; while it is empty, no control has a current state. A lookup turns
 * the control's answers into a seven-byte key, takes the first registered pattern that fits, then
 * the controller's state object with that exact key, and resolves its setting names in the
 * controller's collection.
 */
#include "uikit/KitFaceController.h"

#include <algorithm>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitBevel.h"
#include "uikit/KitBitmapEffectObject.h"
#include "uikit/KitFillObject.h"

namespace nemrix {

// ---- the registered states

namespace {

std::vector<TKitFaceStateEntry>& Registry() {
    static std::vector<TKitFaceStateEntry> states;
    return states;
}

// A zero in the registered key fits either value, so {1,0,0,0,0,2,2} accepts a control key
// {1,1,2,2,2,2,2} but not one ending in 1.
bool Matches(const TKitFaceStateKey& registered, const TKitFaceStateKey& control) {
    for (size_t i = 0; i < registered.size(); ++i)
        if (registered[i] != 0 && registered[i] != control[i]) return false;
    return true;
}

// Doubles as the fallback for unknown names and kinds, so it must work even while the registry is
// empty.
const TKitFaceStateKey kNormalKey{2, 2, 2, 2, 2, 2, 2};

}  // namespace

const std::vector<TKitFaceStateEntry>& KitFaceStates() { return Registry(); }

void KitRegisterFaceStates() {
    auto& states = Registry();
    states.clear();
    // The 2s in later entries shut out the conditions of earlier ones, so a control fits one entry
    // only. Focused leaves the read-only byte open, so a focused read-only control is "Focused",
    // not "ReadOnly". A new entry has to keep this scheme.
    states.push_back({{0, 0, 0, 0, 0, 0, 1}, "Disabled"});
    states.push_back({{0, 0, 0, 0, 0, 1, 2}, "Error"});
    states.push_back({{1, 0, 0, 0, 0, 2, 2}, "Focused"});
    states.push_back({{2, 0, 0, 0, 1, 2, 2}, "ReadOnly"});
    states.push_back({{2, 1, 0, 0, 2, 2, 2}, "Hot"});
    states.push_back({{2, 2, 1, 0, 2, 2, 2}, "Pressed"});
    states.push_back({{2, 2, 2, 1, 2, 2, 2}, "Modified"});
    states.push_back({kNormalKey, "Normal"});
}

void KitFreeFaceStates() { Registry().clear(); }

TKitFaceStateKey KitFaceStateKey(const std::string& name) {
    for (const TKitFaceStateEntry& e : Registry())
        if (e.name == name) return e.key;
    return kNormalKey;
}

// An interface the control lacks counts as its conditions not holding, so a null control gets the
// Normal key. The order of the codes must match the byte order of the key.
TKitFaceStateKey KitControlStateKey(const QObject* control) {
    auto code = [](bool holds) { return uint8_t(holds ? 1 : 2); };
    const auto* face = dynamic_cast<const IKitFaceState*>(control);
    const auto* pressed = dynamic_cast<const IKitPressedState*>(control);
    const auto* edit = dynamic_cast<const IKitEditState*>(control);
    return TKitFaceStateKey{
        code(face && face->IsFocusedState()),  code(face && face->IsHotState()),
        code(pressed && pressed->IsPressedState()), code(edit && edit->IsModifiedState()),
        code(edit && edit->IsReadOnlyState()),  code(edit && edit->IsErrorState()),
        code(face ? !face->IsEnabledState() : false),
    };
}

// ---- TKitCFCStateObject

TKitCFCStateObject::TKitCFCStateObject(TKitFaceController* controller) : controller_(controller), key_(kNormalKey) {}

void TKitCFCStateObject::SetSettings(const std::vector<std::string>& names) {
    names_ = names;
}

TKitObject* TKitCFCStateObject::SettingObject(int index) const {
    if (index < 0 || index >= int(names_.size()) || controller_ == nullptr) return nullptr;
    return controller_->SettingObjects().Find(names_[size_t(index)]);
}

std::vector<int> TKitCFCStateObject::WriteKind() const { return std::vector<int>(key_.begin(), key_.end()); }

// A short list compares as if padded with zeros and values past the seventh are ignored:
// {0,0,0,0,0,1,2,9} gives "Error", while an empty list gives Normal.
void TKitCFCStateObject::ReadKind(const std::vector<int>& values) {
    TKitFaceStateKey read{};
    const size_t n = std::min(values.size(), read.size());
    for (size_t i = 0; i < n; ++i) read[i] = uint8_t(values[i]);
    for (const TKitFaceStateEntry& e : Registry()) {
        bool equal = true;
        for (size_t i = 0; i < n && equal; ++i) equal = values[i] == int(e.key[i]);
        for (size_t i = n; i < read.size() && equal; ++i) equal = e.key[i] == 0;
        if (equal) {
            key_ = e.key;
            return;
        }
    }
    key_ = kNormalKey;
}

void TKitCFCStateObject::ResolveNames() {
    // Runs backwards so that an erase does not shift the names still to be checked.
    for (size_t i = names_.size(); i-- > 0;)
        if (SettingObject(int(i)) == nullptr) names_.erase(names_.begin() + std::ptrdiff_t(i));
}

// Keeps its own controller_ and resolves the copied names there, so that controller must already
// hold its setting objects.
void TKitCFCStateObject::Assign(const TKitCFCStateObject& source) {
    names_ = source.names_;
    key_ = source.key_;
    ResolveNames();
}

// ---- TKitFaceController

TKitFaceController::TKitFaceController(QObject* owner) : TKitCustomComponent(owner) {}

TKitFaceController::~TKitFaceController() { Destroying(); }

// The controller owns the result, which stays valid until ClearStates, Assign or destruction;
// growth of the vector does not move it. Duplicate keys are accepted, and CurrentState then
// answers the first.
TKitCFCStateObject* TKitFaceController::AddState(const TKitFaceStateKey& key) {
    states_.push_back(std::make_unique<TKitCFCStateObject>(this));
    states_.back()->SetKey(key);
    return states_.back().get();
}

void TKitFaceController::Assign(const TKitFaceController& source) {
    // Without this test a self-assignment would clear the very states it is about to copy.
    if (&source == this) return;
    // Settings go first because each state's Assign drops the names it cannot find in them. The
    // attached controls are not copied.
    settings_.Assign(source.settings_);
    states_.clear();
    for (const auto& state : source.states_) {
        states_.push_back(std::make_unique<TKitCFCStateObject>(this));
        states_.back()->Assign(*state);
    }
    NotifyChanged();
}

void TKitFaceController::Loaded() {
    TKitCustomComponent::Loaded();
    // SetSettings stores names unchecked; those without a setting object are dropped here.
    for (const auto& state : states_) state->ResolveNames();
}

void TKitFaceController::AttachControl(QObject* control) {
    if (control != nullptr && std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
}

void TKitFaceController::DetachControl(QObject* control) {
    if (IsDestroying()) return;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// There is no fallback to Normal: a focused control whose controller holds only a Normal state
// object gets nullptr. Keys are compared byte for byte, so a state object with an unregistered key
// is never chosen.
TKitCFCStateObject* TKitFaceController::CurrentState(const QObject* control) const {
    const TKitFaceStateKey key = KitControlStateKey(control);
    for (const TKitFaceStateEntry& e : KitFaceStates()) {
        if (!Matches(e.key, key)) continue;
        for (const auto& state : states_)
            if (state->Key() == e.key) return state.get();
        return nullptr;
    }
    return nullptr;
}

TKitObject* TKitFaceController::FindSetting(const QObject* control, const QMetaObject& cls) const {
    const TKitCFCStateObject* state = CurrentState(control);
    if (state == nullptr) return nullptr;
    for (int i = 0; i < int(state->Settings().size()); ++i) {
        TKitObject* object = state->SettingObject(i);
        // Derived classes count too, so the order of the names decides between several fitting
        // objects. This check is what makes the static_cast in Find valid.
        if (object != nullptr && object->metaObject()->inherits(&cls)) return object;
    }
    return nullptr;
}

TKit3DCaption* TKitFaceController::Face3DCaption(const QObject* control) const { return Find<TKit3DCaption>(control); }
TKitFillObject* TKitFaceController::FaceFill(const QObject* control) const { return Find<TKitFillObject>(control); }
TKitBitmapEffectObject* TKitFaceController::FaceEffects(const QObject* control) const {
    return Find<TKitBitmapEffectObject>(control);
}
TKitBevel* TKitFaceController::FaceBevel(const QObject* control) const { return Find<TKitBevel>(control); }

bool TKitFaceController::FaceTransparent(const QObject* control) const {
    // A TKitCtlSettings in the current state overrides the control's own answer; a control without
    // IKitFaceState counts as not transparent.
    if (const auto* s = Find<TKitCtlSettings>(control)) return s->Transparent();
    const auto* face = dynamic_cast<const IKitFaceState*>(control);
    return face != nullptr && face->IsTransparentState();
}

bool TKitFaceController::FaceThemed(const QObject* control) const {
    if (const auto* s = Find<TKitCtlSettings>(control)) return s->CtlXP();
    const auto* face = dynamic_cast<const IKitFaceState*>(control);
    return face != nullptr && face->IsThemedState();
}

TColor TKitFaceController::FaceColor(const QObject* control) const {
    if (const auto* c = Find<TKitColorObject>(control)) return c->Color();
    const auto* face = dynamic_cast<const IKitFaceState*>(control);
    return face != nullptr ? face->GetColorState() : clBackground;
}

// Asks only the control, whereas FaceThemed lets the CtlXP of a setting object win.
bool TKitFaceController::FaceCtlXP(const QObject* control) const {
    const auto* face = dynamic_cast<const IKitFaceState*>(control);
    return face != nullptr && face->IsCtlXPState();
}

bool TKitFaceController::FaceCtl3D(const QObject* control) const {
    const auto* face = dynamic_cast<const IKitFaceState*>(control);
    return face != nullptr && face->IsCtl3DState();
}

}  // namespace nemrix
