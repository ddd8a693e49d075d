#pragma once
// TKitScrollBar: the kit's own drawn scroll bar. A bevel panel holds a backward and a forward
// arrow button (spin buttons with one part), the thumb (a panel with fill) and a focus caret
// tiled with the track's dither over the thumb. Arrow buttons and arrow keys step by
// SmallChange, the track and Page Up / Page Down by LargeChange (repeated every 100 ms while the
// track is held, until the thumb is under the pointer), and the thumb can be dragged.
// TKitScrollBarObject carries a bar's looks and steps and applies them to one (the memo keeps
// one per direction).
#include <QImage>
#include <QPoint>

#include <functional>
#include <memory>

#include "uikit/ui/KitCustomParentPanel.h"

namespace nemrix {

class TKitCaret;
class TKitFillObject;
class TKitSpinButton;
class TKitTimer;
class TKitScrollBar;

enum class TKitScrollBarKind { skVertical, skHorizontal };
enum class TKitThumbMode { tmFixed, tmAuto };
enum class TKitBackStyle { bsDefault, bsUser };

// The scroll codes handed to OnScroll.
enum TKitScrollCode : int {
    scLineUp = 0,
    scLineDown = 1,
    scPageUp = 2,
    scPageDown = 3,
    scPosition = 4,
    scTrack = 5,
    scTop = 6,
    scBottom = 7,
    scEndScroll = 8
};

// sender, scroll code, position (the handler may change it).
using TKitScrollEvent = std::function<void(QObject* sender, TKitScrollCode code, int& position)>;

// The thumb: a raised panel with fill whose mouse goes to its bar.
class TKitScrollBarThumb : public TKitCustomPanelFill {
    Q_OBJECT
public:
    explicit TKitScrollBarThumb(TKitScrollBar* bar);

    bool Pressed() const { return pressed_; }
    void SetPressed(bool value);
    TKitCaret* Caret() const { return caret_; }

protected:
    void Paint(QPainter& p) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TKitScrollBar* bar_;
    TKitCaret* caret_;
    bool pressed_ = false;
};

class TKitScrollBar : public TKitCustomBevelPanel {
    Q_OBJECT
public:
    enum TIntProp { ipMax = 0, ipMin = 1, ipPosition = 2, ipButtonWidth = 3, ipThumbLength = 4, ipBarWidth = 5 };
    static constexpr int kRepeatInterval = 100;

    explicit TKitScrollBar(QWidget* parent = nullptr);
    ~TKitScrollBar() override;

    int GetIntProp(int index) const;
    // Max never below Min, Min never above Max, Position clamped to them (no event); every change
    // lays the bar out again.
    void SetIntProp(int index, int value);
    int Max() const { return max_; }
    int Min() const { return min_; }
    int Position() const { return position_; }
    void SetPosition(int value) { SetIntProp(ipPosition, value); }
    void SetMin(int value) { SetIntProp(ipMin, value); }
    void SetMax(int value) { SetIntProp(ipMax, value); }
    int ButtonWidth() const { return buttonWidth_; }
    int ThumbLength() const { return thumbLength_; }
    int BarWidth() const { return barWidth_; }
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int value) { smallChange_ = value; }
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int value) { largeChange_ = value; }
    TKitScrollBarKind Kind() const { return kind_; }
    void SetKind(TKitScrollBarKind value);
    TKitThumbMode ThumbMode() const { return thumbMode_; }
    void SetThumbMode(TKitThumbMode value);
    bool ThumbFlat() const { return thumbFlat_; }
    void SetThumbFlat(bool value) { thumbFlat_ = value; }
    TColor ThumbColor() const { return thumbColor_; }
    void SetThumbColor(TColor value);
    TKitBevel* ThumbBevel() const { return thumbBevel_; }
    void SetThumbBevel(const TKitBevel& value);
    int ThumbCursor() const { return thumbCursor_; }
    void SetThumbCursor(int value) { thumbCursor_ = value; }
    TKitBackStyle BackStyle() const { return backStyle_; }
    void SetBackStyle(TKitBackStyle value);
    TKitFillObject* Back() const { return back_; }
    void SetBack(const TKitFillObject& value);
    bool AllowMousePos() const { return allowMousePos_; }
    void SetAllowMousePos(bool value) { allowMousePos_ = value; }
    bool HideFocus() const { return hideFocus_; }
    void SetHideFocus(bool value);
    bool UseGlobalTimer() const { return useGlobalTimer_; }
    void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool value) { parentCtl3D_ = value; }
    int Cursor() const { return cursor_; }
    void SetCursor(int value) { cursor_ = value; }
    bool TabStop() const { return tabStop_; }
    // Makes the bar (and its thumb) a tab stop or not; a bar that is none takes no focus on clicks.
    void SetScrollTabStop(bool value);

    TKitScrollEvent OnScroll;
    // With OnScroll assigned: OnScroll with scEndScroll, then with code. A position the handler
    // writes is taken; one it sets on the bar itself stays.
    void NotifyScroll(TKitScrollCode code);

    // The layout (also run after every change).
    void Layout();
    TRect TrackRect() const;
    int TrackLength() const { return trackLength_; }
    // The thumb's distance from the end of the backward button.
    int ThumbOffset() const { return thumbOffset_; }
    const QImage& DitherBitmap() const { return dither_; }
    TKitScrollBarThumb* Thumb() const { return thumb_; }
    TKitSpinButton* BackwardButton() const { return buttons_[0]; }
    TKitSpinButton* ForwardButton() const { return buttons_[1]; }
    bool Dragging() const { return dragging_; }
    bool Repeating() const { return timer_ != nullptr; }
    bool CaretShown() const;

    void Loaded() override;
    // Passes CtlXP on to both arrow buttons.
    void ThemeChanged() override;
    void FaceChanged(QObject* sender) override;

protected:
    void Paint(QPainter& p) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void ControlEntered(Qt::FocusReason reason) override;
    void ControlLeft() override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend class TKitScrollBarThumb;
    // One call of OnScroll with the position handed by reference.
    void CallOnScroll(TKitScrollCode code);
    void ArrowStep(bool forward);
    void TrackPress(QPoint point);
    void StopRepeat();
    void NotifyEnds();
    void TakeFocus();
    void ThumbDown(QPoint barPoint);
    void ThumbMove(QPoint barPoint, bool leftHeld);
    void ThumbUp();
    int Along(QPoint point) const { return kind_ == TKitScrollBarKind::skVertical ? point.y() : point.x(); }
    void ApplyBarWidth();
    void MakeFocusable();

    int max_ = 100;
    int min_ = 0;
    int position_ = 0;
    int buttonWidth_ = 16;
    int thumbLength_ = 16;
    int barWidth_ = 16;
    int smallChange_ = 1;
    int largeChange_ = 10;
    TKitScrollBarKind kind_ = TKitScrollBarKind::skHorizontal;
    TKitThumbMode thumbMode_ = TKitThumbMode::tmFixed;
    bool thumbFlat_ = false;
    TColor thumbColor_ = clBtnFace;
    TKitBevel* thumbBevel_;
    int thumbCursor_ = 0;
    TKitBackStyle backStyle_ = TKitBackStyle::bsDefault;
    TKitFillObject* back_;
    bool allowMousePos_ = true;
    bool hideFocus_ = false;
    bool useGlobalTimer_ = false;
    bool parentCtl3D_ = true;
    int cursor_ = 0;
    bool tabStop_ = true;

    QImage dither_;
    TColor ditherColor_ = clBtnFace;
    TKitSpinButton* buttons_[2];
    TKitScrollBarThumb* thumb_;
    int trackLength_ = 100;
    int thumbOffset_ = 0;
    bool dragging_ = false;
    QPoint dragPoint_;
    QPoint mousePoint_;
    std::unique_ptr<TKitTimer> timer_;
    bool inLayout_ = false;
    bool inTick_ = false;
    bool thumbBevelChanged_ = true;
    bool stopAfterTick_ = false;
};

// A scroll bar's looks and steps, kept apart from any bar and applied to one.
class TKitScrollBarObject : public TKitObject {
    Q_OBJECT
public:
    explicit TKitScrollBarObject(QObject* parent = nullptr);

    TKitFillObject* Back() const { return back_; }
    void SetBack(const TKitFillObject& value);
    TKitBevel* Bevel() const { return bevel_; }
    void SetBevel(const TKitBevel& value);
    // 0 Color, 1 ThumbColor.
    TColor GetColorProp(int index) const { return index == 0 ? color_ : thumbColor_; }
    void SetColorProp(int index, TColor value);
    int Cursor() const { return cursor_; }
    void SetCursor(int value);
    // 0 ButtonWidth, 1 SmallChange, 2 LargeChange.
    int GetIntProp(int index) const;
    void SetIntProp(int index, int value);
    // 0 Transparent, 1 Ctl3D, 2 ParentCtl3D, 3 AllowMousePos.
    bool GetBoolProp(int index) const;
    void SetBoolProp(int index, bool value);
    TKitBackStyle BackStyle() const { return backStyle_; }
    void SetBackStyle(TKitBackStyle value);
    int BarWidth() const { return barWidth_; }
    void SetBarWidth(int value);

    void Assign(const TKitObject* source) override;
    // Copies the settings a bar takes from it (not the cursor).
    void ApplyTo(TKitScrollBar* bar) const;

private:
    TKitFillObject* back_;
    TKitBevel* bevel_;
    TColor color_ = clBtnFace;
    TColor thumbColor_ = clBtnFace;
    int cursor_ = 0;
    int ints_[3] = {16, 1, 10};
    bool bools_[4] = {false, true, true, true};
    TKitBackStyle backStyle_ = TKitBackStyle::bsDefault;
    int barWidth_ = 16;
};

}  // namespace nemrix
