#pragma once
// The kit's simple label and link label: a caption with 3D effects that can open a web address,
// a mail address or a document when clicked (JumpMode).
#include "uikit/Kit3DCaption.h"
#include "uikit/ui/KitBaseLabel.h"

namespace nemrix {

enum class TKitJumpModes { jmInternet, jmApplication, jmNone, jmCustom };

class TKitCustomSimpleLabel : public TKitBaseLabel {
    Q_OBJECT
public:
    explicit TKitCustomSimpleLabel(QWidget* parent = nullptr);

    TKit3DCaption* Font3D() const { return font3D_; }
    void SetFont3D(const TKit3DCaption& value) { font3D_->Assign(&value); }
    const QString& Jump() const { return jump_; }
    void SetJump(const QString& value) { jump_ = value; }
    TColor ActiveColor() const { return activeColor_; }
    void SetActiveColor(TColor value) { activeColor_ = value; }
    TColor InActiveColor() const { return inActiveColor_; }
    void SetInActiveColor(TColor value);
    bool JumpUnderline() const { return jumpUnderline_; }
    void SetJumpUnderline(bool value);
    TKitJumpModes JumpMode() const { return jumpMode_; }
    void SetJumpMode(TKitJumpModes value);
    // The stored legacy flag: the label was a link.
    void SetUseAsJump(bool value) { legacyJump_ = value; }
    void Loaded() override;
    int PressCount() const { return pressCount_; }

    TNotifyEvent OnClick;
    // The click by mode: jmInternet and jmApplication open their target, the others OnClick (or,
    // without one, the linked action).
    void Click();

protected:
    // Only a label in jmCustom mode takes the action's caption and enabled state.
    void ActionChange(QAction* action) override;
    void AdjustSize() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ApplyJumpMode();

    TKit3DCaption* font3D_;
    QString jump_;
    TColor activeColor_ = 0x800080;
    TColor inActiveColor_ = 0xFF0000;
    bool legacyJump_ = false;
    bool jumpUnderline_ = true;
    TKitJumpModes jumpMode_ = TKitJumpModes::jmNone;
    int pressCount_ = 0;
    bool pressed_ = false;
};

class TKitSimpleLabel : public TKitCustomSimpleLabel {
    Q_OBJECT
public:
    using TKitCustomSimpleLabel::TKitCustomSimpleLabel;
};

}  // namespace nemrix
