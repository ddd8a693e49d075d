#pragma once
// The face controller: for each of eight named control states (disabled, error, focused,
// read-only, hot, pressed, modified, normal) a list of setting objects that replace the
// control's own font, caption, bevel, effects, fill, colour, transparency and theme switch while
// the control is in that state.
#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uikit/KitCFCSettingObject.h"
#include "uikit/KitCustomComponent.h"

namespace nemrix {

class TKit3DCaption;
class TKitBevel;
class TKitBitmapEffectObject;
class TKitFillObject;

// What a control tells about itself. Focused, hot, enabled and the look of its own come from
// IKitFaceState; pressed from IKitPressedState; modified, read-only and error from IKitEditState.
class IKitFaceState {
public:
    virtual ~IKitFaceState() = default;
    virtual bool IsFocusedState() const = 0;
    virtual bool IsHotState() const = 0;
    virtual bool IsEnabledState() const = 0;
    virtual bool IsTransparentState() const = 0;
    virtual bool IsThemedState() const = 0;
    virtual TColor GetColorState() const = 0;
    virtual bool IsCtlXPState() const = 0;
    virtual bool IsCtl3DState() const = 0;
};
class IKitPressedState {
public:
    virtual ~IKitPressedState() = default;
    virtual bool IsPressedState() const = 0;
};
class IKitEditState {
public:
    virtual ~IKitEditState() = default;
    virtual bool IsModifiedState() const = 0;
    virtual bool IsReadOnlyState() const = 0;
    virtual bool IsErrorState() const = 0;
};

// A state key: one byte per condition (focused, hot, pressed, modified, read-only, error,
// disabled): 1 must hold, 2 must not hold, 0 either.
using TKitFaceStateKey = std::array<uint8_t, 7>;

struct TKitFaceStateEntry {
    TKitFaceStateKey key;
    std::string name;
};

// The registered states in their order of precedence; empty while the kit is not started.
const std::vector<TKitFaceStateEntry>& KitFaceStates();
void KitRegisterFaceStates();
void KitFreeFaceStates();
// The key of the registered state of that name (the "Normal" key for an unknown name).
TKitFaceStateKey KitFaceStateKey(const std::string& name);
// The control's conditions, each 1 (holds) or 2 (does not).
TKitFaceStateKey KitControlStateKey(const QObject* control);

class TKitFaceController;

class TKitCFCStateObject {
public:
    explicit TKitCFCStateObject(TKitFaceController* controller);

    const std::vector<std::string>& Settings() const { return names_; }
    void SetSettings(const std::vector<std::string>& names);
    // The controller's setting object of the name at index (looked up by name, so a removed
    // object is never answered); none when missing.
    TKitObject* SettingObject(int index) const;
    const TKitFaceStateKey& Key() const { return key_; }
    void SetKey(const TKitFaceStateKey& key) { key_ = key; }
    // The stored "Kind": the seven key bytes as integers; reading takes the key of the first
    // registered state that equals the integers, else the "Normal" key.
    std::vector<int> WriteKind() const;
    void ReadKind(const std::vector<int>& values);
    // Names missing among the controller's setting objects are dropped (last to first).
    void ResolveNames();
    void Assign(const TKitCFCStateObject& source);

private:
    TKitFaceController* controller_;
    std::vector<std::string> names_;
    TKitFaceStateKey key_;
};

class TKitFaceController : public TKitCustomComponent {
    Q_OBJECT
public:
    explicit TKitFaceController(QObject* owner = nullptr);
    ~TKitFaceController() override;

    TKitCFCSettingObjects& SettingObjects() { return settings_; }
    const TKitCFCSettingObjects& SettingObjects() const { return settings_; }

    // The states collection.
    int StateCount() const { return int(states_.size()); }
    TKitCFCStateObject* State(int index) const { return states_[size_t(index)].get(); }
    TKitCFCStateObject* AddState(const TKitFaceStateKey& key);
    void ClearStates() { states_.clear(); }

    void Assign(const TKitFaceController& source);
    void Loaded() override;

    void AttachControl(QObject* control);
    void DetachControl(QObject* control);
    const std::vector<QObject*>& Controls() const { return controls_; }

    // The state object that applies to the control now; none when the controller has none for
    // the control's state (the control then keeps its own look).
    TKitCFCStateObject* CurrentState(const QObject* control) const;
    // The first setting of the current state that is of the class; none otherwise.
    TKitObject* FindSetting(const QObject* control, const QMetaObject& cls) const;
    template <class T>
    T* Find(const QObject* control) const {
        return static_cast<T*>(FindSetting(control, T::staticMetaObject));
    }

    // The face answers of the controls.
    TFont* FaceFont(const QObject* control) const { return Find<TFont>(control); }
    TKit3DCaption* Face3DCaption(const QObject* control) const;
    TKitFillObject* FaceFill(const QObject* control) const;
    TKitBitmapEffectObject* FaceEffects(const QObject* control) const;
    TKitBevel* FaceBevel(const QObject* control) const;
    bool FaceTransparent(const QObject* control) const;
    bool FaceThemed(const QObject* control) const;
    TColor FaceColor(const QObject* control) const;
    bool FaceCtlXP(const QObject* control) const;
    bool FaceCtl3D(const QObject* control) const;

private:
    TKitCFCSettingObjects settings_;
    std::vector<std::unique_ptr<TKitCFCStateObject>> states_;
    std::vector<QObject*> controls_;  // not owned
};

}  // namespace nemrix
