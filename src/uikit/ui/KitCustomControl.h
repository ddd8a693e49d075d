#pragma once
// The base of the kit's windowed controls (panels, edits, list boxes, the scroll bar): see-through
// painting from the parent's background, a flat border that turns 3D when focused or hot, moving
// and sizing by the mouse at run time, and looks that a face controller can change by state.
//
// Controls paint their frame inside the widget. Moving and sizing follow the hit test of
// SizingHitTest and the move area; the kit's control messages are events of the kit's own types.
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "uikit/KitBitmapEffectObject.h"
#include "uikit/KitFaceController.h"
#include "uikit/KitImageList.h"
#include "uikit/ui/KitFieldLeave.h"
#include "uikit/ui/KitImageListLink.h"

namespace nemrix {

// The kit's control messages.
inline constexpr QEvent::Type CM_TRANSPARENCYCHANGED = QEvent::Type(0xB0CD);
inline constexpr QEvent::Type CM_PARENTBACKGROUNDCHANGED = QEvent::Type(0xB0CE);
inline constexpr QEvent::Type CM_AFTERENTER = QEvent::Type(0xB0CF);
inline constexpr QEvent::Type CM_AFTEREXIT = QEvent::Type(0xB0D0);
inline constexpr QEvent::Type CM_BEVELCHANGED = QEvent::Type(0xB0D1);
inline constexpr QEvent::Type CM_BACKGROUNDSCROLLED = QEvent::Type(0xB0D4);
inline constexpr QEvent::Type CM_THEMESCHANGED = QEvent::Type(0xB0D6);
// The control's colour changed (sent to the control, and by panels that paint a fill to their
// children, whose background then changed).
inline constexpr QEvent::Type CM_COLORCHANGED = QEvent::Type(0xB0D7);

// Hit codes of moving and sizing.
enum : int {
    HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13,
    HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17,
};
// The sizing code of a point: the bands are the rectangle less its inset by width; points on the
// inner edges count as the middle (0).
int SizingHitTest(QPoint point, const TRect& rect, int width);

// What a see-through control asks the control behind it for.
class IKitBackground {
public:
    virtual ~IKitBackground() = default;
    virtual const QImage* GetBackgroundBitmap() const = 0;
    virtual bool HasBackground() const = 0;
    // Copies the background under r (moved by offset) onto the painter; true when painted.
    virtual bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) = 0;
    virtual bool IsSeeThrough() const = 0;
    // A client point in the coordinates of the background bitmap.
    virtual QPoint TranslateToBackground(QPoint point) const = 0;
    virtual void RefreshBackgroundUsers() = 0;
    virtual int GetBackgroundChildCount() const = 0;
    virtual QObject* GetBackgroundChild(int index) const = 0;
};

// The shared background routines.
IKitBackground* KitBackgroundOf(QObject* object);
// The first non-widget child of a window that offers a background.
IKitBackground* FindFormBackgroundProvider(QWidget* form);
const QImage* ParentBackgroundBitmap(const QWidget* control);
// Through see-through parents up to one that holds a bitmap.
bool ParentBackgroundAvailable(const QWidget* control);
QPoint ParentBackgroundOffset(const QWidget* control, QPoint point);
void RefreshBackgroundChildren(QWidget* control, QObject* sender = nullptr);
// The design frame: a dashed black rectangle around the control.
void KitPaintDesignFrame(QPainter& p, const QWidget* control);

class TKitCustomControl : public QWidget, public IKitFaceState, public IKitBackground {
    Q_OBJECT
public:
    explicit TKitCustomControl(QWidget* parent = nullptr);
    ~TKitCustomControl() override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);
    bool CtlXP() const { return ctlXP_; }
    void SetCtlXP(bool value);
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    void SetFocusedState(bool value);
    bool Designing() const { return designing_; }
    void SetDesigning(bool value) { designing_ = value; }
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    virtual void Loaded();

    TKitCustomImageList* ImageList() const { return images_.List(); }
    void SetImageList(TKitCustomImageList* list) { images_.SetList(list); }
    int GetIndex(int index) const { return images_.GetIndex(index); }
    // 0 ImageIndex, 1 ListIndex; negative or unchanged values are ignored.
    void SetIndex(int index, int value) { images_.SetIndex(index, value); }
    int ImageIndex() const { return images_.ImageIndex(); }
    int ListIndex() const { return images_.ListIndex(); }
    // No image list, or the list lacks the chosen image.
    bool ImageMissing() const { return images_.ImageMissing(); }

    TKitFaceController* FaceController() const { return faceController_; }
    void SetFaceController(TKitFaceController* controller);
    TKitBitmapEffectObject* BackFX() const { return backFX_; }
    void SetBackFX(const TKitBitmapEffectObject& source) { backFX_->Assign(&source); }

    bool AllowMoving() const { return allowMoving_; }
    void SetAllowMoving(bool value) { allowMoving_ = value; }
    bool AllowSizing() const { return allowSizing_; }
    void SetAllowSizing(bool value) { allowSizing_ = value; }
    bool ControlLocked() const { return controlLocked_; }
    void SetControlLocked(bool value) { controlLocked_ = value; }
    bool SizeGrip() const { return sizeGrip_; }
    virtual void SetSizeGrip(bool value) { sizeGrip_ = value; }
    int SizingBorderWidth() const { return sizingWidth_; }
    void SetSizingBorderWidth(int value) { sizingWidth_ = value; }
    // Aligned to a side of the parent (sizes but never moves).
    bool Aligned() const { return aligned_; }
    void SetAligned(bool value) { aligned_ = value; }

    TNotifyEvent OnAfterEnter, OnAfterExit, OnMouseEnter, OnMouseExit, OnMove;

    void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate(bool repaint);
    bool IsUpdating() const { return updateCount_ > 0; }

    // The hit code of a client point: HTCLIENT, HTCAPTION (move) or a sizing code.
    int HitTest(QPoint point);
    bool IsThemed() const;
    // Lays out and repaints again (what recreating the window does here); counted.
    virtual void RecreateWnd();
    int RecreateCount() const { return recreateCount_; }

    // ---- IKitFaceState
    bool IsFocusedState() const override { return hasFocus(); }
    bool IsHotState() const override { return mouseAbove_; }
    bool IsEnabledState() const override { return isEnabled(); }
    bool IsTransparentState() const override { return transparent_; }
    bool IsThemedState() const override { return ctlXP_; }
    TColor GetColorState() const override { return color_; }
    bool IsCtlXPState() const override { return ctlXP_; }
    bool IsCtl3DState() const override { return ctl3D_; }

    // ---- the face getters: the face controller's setting, else the control's own
    const TFont* GetFaceFont() const;
    TKit3DCaption* GetFace3DCaption() const;
    bool GetFaceTransparent() const;
    bool GetFaceCtlXP() const;
    TColor GetFaceColor() const;
    TKitFillObject* GetFaceFill() const;
    TKitBitmapEffectObject* GetFaceBackFX() const;
    bool GetFaceThemed() const;
    bool GetFaceCtl3D() const;
    virtual TKitBevel* GetFaceBevel() const;

    // ---- IKitBackground
    const QImage* GetBackgroundBitmap() const override;
    bool HasBackground() const override { return ParentBackgroundAvailable(this); }
    bool PaintBackgroundPart(QPainter&, const TRect&, QPoint) override { return false; }
    bool IsSeeThrough() const override { return transparent_; }
    QPoint TranslateToBackground(QPoint point) const override { return point; }
    void RefreshBackgroundUsers() override;
    int GetBackgroundChildCount() const override;
    QObject* GetBackgroundChild(int index) const override;

    virtual bool UsesParentBackground() const { return GetFaceTransparent() && HasBackground(); }
    virtual void FaceChanged(QObject* sender);
    virtual void ThemeChanged();
    virtual bool ThemesSupported() const { return false; }
    virtual TRect GetMoveRect() const { return ClientRect(); }
    virtual TRect GetSizeGripRect() const { return ClientRect(); }
    virtual bool ShowDesignFrame() const { return true; }
    virtual bool IsReadOnlyState() const { return false; }
    TRect ClientRect() const { return Rect(0, 0, width(), height()); }

protected:
    virtual void DoMove();
    virtual void FlatChanged() {}
    virtual void ImageListChanged(QObject* sender) { FaceChanged(sender); }
    virtual void MouseEntered();
    virtual void MouseLeft();
    virtual void PaintBackground(QPainter& p);
    void FillBackgroundRect(QPainter& p, const TRect& r);
    virtual void PaintFlatBorder(QPainter& p);
    virtual void PaintActiveBorder(QPainter& p);
    // Paints the control (background and border here).
    virtual void Paint(QPainter& p);
    bool MouseAbove() const { return mouseAbove_; }
    bool FocusedFlag() const { return focused_; }
    // Entering and leaving the control with the focus; a popup over it is neither (see
    // TKitFieldLeave).
    virtual void ControlEntered(Qt::FocusReason reason);
    virtual void ControlLeft();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TColor color_ = clBtnFace;
    bool ctl3D_ = true;
    bool ctlXP_ = true;
    bool transparent_ = false;
    bool flat_ = false;
    bool focused_ = false;
    bool mouseAbove_ = false;
    bool faceHot_ = false;
    bool designing_ = false;
    bool loading_ = false;
    bool raiseOnDrag_ = true;
    bool repaintOnChange_ = true;
    TKitImageListLink images_;
    QPointer<TKitFaceController> faceController_;
    TKitBitmapEffectObject* backFX_;
    TKitFieldLeave fieldLeave_;
    bool allowMoving_ = false;
    bool allowSizing_ = false;
    bool sizeGrip_ = false;
    bool controlLocked_ = false;
    bool aligned_ = false;
    bool movingNow_ = false;
    int sizingWidth_ = 4;
    int updateCount_ = 0;
    int recreateCount_ = 0;
    // A drag in progress: its hit code, the press point in the parent, the geometry then.
    int dragCode_ = 0;
    QPoint dragStart_;
    QRect dragGeometry_;
};

}  // namespace nemrix
