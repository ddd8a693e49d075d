#pragma once
// The kit's windowless buttons: TKitBaseGraphicButton (glyph, caption with effects, layout,
// drop-down menu, groups and auto-repeat), TKitCustomSpeedButton (button styles, hover tracking,
// enter colour) and the published TKitSpeedButton.
//
// Face states: 0 up, 1 disabled, 2 hot, 3 down (latched, Pressed), 4 pushed (held over an
// unlatched button), 6 dropped (menu open), 7 disabled while pressed. The state also picks the
// glyph image.
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitButtonLayout.h"
#include "uikit/KitClass.h"
#include "uikit/KitGlyph.h"
#include "uikit/ui/KitControl.h"

namespace nemrix {

enum TKitButtonFaceState : uint8_t {
    bfsUp = 0, bfsDisabled = 1, bfsHot = 2, bfsDown = 3, bfsPushed = 4, bfsDropped = 6, bfsDisabledDown = 7,
};

// Shows a drop-down menu at a screen point and returns when it closed (the menu's own loop
// unless a test installs another).
using TKitMenuPopup = std::function<void(QMenu* menu, QPoint screen)>;
void SetKitMenuPopup(TKitMenuPopup popup);
// Shows a menu through the installed popup (the menu's own loop when none).
void KitPopupMenu(QMenu* menu, QPoint screen);

class TKitBaseGraphicButton : public TKitBaseControl {
    Q_OBJECT
public:
    explicit TKitBaseGraphicButton(QWidget* parent = nullptr);
    ~TKitBaseGraphicButton() override;

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);
    bool UseCaption() const { return useCaption_; }
    void SetUseCaption(bool value);
    bool HideHint() const { return hideHint_; }
    void SetHideHint(bool value) { hideHint_ = value; }
    bool UseGlobalTimer() const { return useGlobalTimer_; }
    void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
    TColor EnterColor() const { return enterColor_; }
    void SetEnterColor(TColor value);
    bool EnterColorChange() const { return enterColorChange_; }
    void SetEnterColorChange(bool value);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);
    TKitButtonLayout* ButtonLayout() const { return layout_; }
    TKitFxCaption* FontFX() const { return fontFX_; }
    const QImage& Glyph() const { return glyph_.Glyph(); }
    // Takes the bitmap (the image list is dropped); its shape sets NumGlyphs.
    void SetGlyph(const QImage& bitmap);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int value);
    TKitGlyph& GlyphObject() { return glyph_; }
    bool RepeatedClick() const { return repeatedClick_; }
    void SetRepeatedClick(bool value) { repeatedClick_ = value; }
    int RepeatingInterval() const { return repeatingInterval_; }
    void SetRepeatingInterval(int value) { repeatingInterval_ = value; }
    int RepeatingDelay() const { return repeatingDelay_; }
    void SetRepeatingDelay(int value) { repeatingDelay_ = value; }
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);

    // ---- groups
    bool Pressed() const { return pressed_; }
    void SetPressed(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);

    // ---- drop-down
    QMenu* DropDownMenu() const { return menu_; }
    void SetDropDownMenu(QMenu* menu);
    bool DropDownCombo() const { return dropDownCombo_; }
    void SetDropDownCombo(bool value);
    int DropDownComboWidth() const { return dropDownComboWidth_; }
    void SetDropDownComboWidth(int value);
    int DropDownIndent() const { return dropDownIndent_; }
    void SetDropDownIndent(int value) { dropDownIndent_ = value; }
    bool DropDownRight() const { return dropDownRight_; }
    void SetDropDownRight(bool value) { dropDownRight_ = value; }
    // The split flag: a menu and DropDownCombo.
    bool HasSplit() const { return split_; }
    void DropDown();

    TKitButtonFaceState State() const { return state_; }
    TKitButtonFaceState ReturnState() const { return returnState_; }
    void SetButtonState(TKitButtonFaceState state, bool force = false);

    TNotifyEvent OnClick, OnDblClick, OnDropDown;
    std::function<void(QObject* sender, QMouseEvent* e)> OnMouseDown, OnMouseMove, OnMouseUp;
    // OnClick; without one, the linked action runs.
    virtual void Click();
    // The keyboard accelerator of the caption; true when it was this button's.
    bool DialogChar(QChar key) override;
    void Loaded() override;
    bool UsesParentBackground() const override { return ParentBackgroundAvailable(this); }
    bool IsSeeThrough() const override { return transparent_; }

    // A group member pressed: released here when both are pressed; AllowAllUp is copied.
    void ButtonPressed(TKitBaseGraphicButton* sender);
    // Paints (a transparent button only invalidates when it has no kit background); counted.
    int PaintCount() const { return paintCount_; }

protected:
    virtual bool IsHotWhenDown() const { return false; }
    virtual bool IsUncoloredGlyph() const { return glyph_.Style() == 1; }
    virtual bool IsFlatStyle() const { return false; }
    virtual void RepeatClick();
    virtual void DrawContent(QPainter& p, const TRect& r);
    virtual void CheckMouseLeave();
    // Where the pointer is, in client coordinates.
    virtual QPoint CursorPos() const;
    bool Tracking() const { return hoverTracking_; }
    void SetTracking(bool value) { hoverTracking_ = value; }
    bool TransparentFlag() const { return transparent_; }
    void SetTransparentFlag(bool value);
    bool MouseHeld() const { return mouseHeld_; }
    void ImageListChanged(QObject* sender) override;
    // Caption, enabled state and (in a group) the pressed state follow the action.
    void ActionChange(QAction* action) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void RepaintNow();

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Paints the button; descendants paint the face.
    virtual void PaintButton(QPainter& p);

private:
    void UpdateSplit();
    void BroadcastGroup();
    void StartTimer(int slot, int interval);
    void StopTimer(int slot);

    QString caption_;
    bool useCaption_ = true;
    bool hideHint_ = true;
    bool useGlobalTimer_ = false;
    TColor enterColor_ = KitSysColorValue(9);  // clCaptionText
    bool enterColorChange_ = false;
    TColor fontColor_ = clBtnText;
    TKitButtonLayout* layout_;
    TKitFxCaption* fontFX_;
    TKitGlyph glyph_;
    bool repeatedClick_ = false;
    int repeatingInterval_ = 100;
    int repeatingDelay_ = 500;
    bool multiLine_ = false;
    bool pressed_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    QPointer<QMenu> menu_;
    bool dropDownCombo_ = false;
    int dropDownComboWidth_ = 12;
    int dropDownIndent_ = 0;
    bool dropDownRight_ = false;
    bool split_ = false;
    TKitButtonFaceState state_ = bfsUp;
    TKitButtonFaceState returnState_ = bfsUp;
    bool mouseHeld_ = false;
    bool hoverTracking_ = false;
    bool transparent_ = false;
    std::unique_ptr<TKitTimer> timers_[2];
    int paintCount_ = 0;
};

class TKitCustomSpeedButton : public TKitBaseGraphicButton {
    Q_OBJECT
public:
    explicit TKitCustomSpeedButton(QWidget* parent = nullptr);

    TKitUserButtonStyle ButtonStyle() const { return style_; }
    void SetButtonStyle(TKitUserButtonStyle value);
    // The stored legacy "Style" identifier.
    void ReadLegacyStyle(const std::string& name);
    bool ThemesSupported() const override { return true; }
    void ThemeChanged() override;

protected:
    bool IsHotWhenDown() const override;
    bool IsUncoloredGlyph() const override;
    bool IsFlatStyle() const override;
    void PaintButton(QPainter& p) override;

private:
    TKitUserButtonStyle style_ = TKitUserButtonStyle::ubsWin40;
};

class TKitSpeedButton : public TKitCustomSpeedButton {
    Q_OBJECT
public:
    using TKitCustomSpeedButton::TKitCustomSpeedButton;
};

}  // namespace nemrix
