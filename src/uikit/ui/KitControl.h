#pragma once
// The base of the kit's windowless controls (labels, LED labels, fills, speed buttons): mouse
// enter and leave events, bounds-change notification, a change counter, the theme switch and the
// see-through protocol. They are child widgets without a native window, painted over their parent.
#include <QAction>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "uikit/KitColors.h"
#include "uikit/KitObject.h"
#include "uikit/ui/KitCustomControl.h"

namespace nemrix {

// The accelerator of a caption: the character after its first single "&" ("&&" is a plain "&");
// a null character when it has none.
QChar KitAccelChar(const QString& caption);

class TKitControl : public QWidget, public IKitBackground {
    Q_OBJECT
public:
    explicit TKitControl(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool CtlXP() const { return ctlXP_; }
    void SetCtlXP(bool value);
    bool Designing() const { return designing_; }
    void SetDesigning(bool value) { designing_ = value; }
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    virtual void Loaded() { loading_ = false; }

    TNotifyEvent OnMouseEnter, OnMouseExit;
    // Called with 2 when the position changed, plus 1 when the size changed.
    std::function<void(int kind)> OnBoundsChanged;

    void BeginUpdate() { ++changeCount_; }
    void EndUpdate() { if (changeCount_ > 0) --changeCount_; }
    bool IsUpdating() const { return changeCount_ > 0; }
    // Places the control and reports the kind of change.
    void SetBounds(int x, int y, int w, int h);
    bool IsThemed() const;
    TRect ClientRect() const { return Rect(0, 0, width(), height()); }

    virtual void ThemeChanged();
    virtual bool ThemesSupported() const { return false; }
    virtual void FaceChanged(QObject* sender);
    virtual bool IsBlank() const { return true; }
    // The keyboard accelerator (Alt plus the underlined letter of the caption) reached this
    // control; true when it acted on it.
    virtual bool DialogChar(QChar) { return false; }
    // The accelerator in force: Alt plus the caption's accelerator letter, in this control's window.
    QChar AccelChar() const { return accelChar_; }
    // The action linked to the control (none by default): whenever it changes, the control takes
    // over what it follows of it (ActionChange); a click without an OnClick of its own runs it.
    QAction* Action() const { return action_; }
    void SetAction(QAction* action);

    // ---- IKitBackground
    const QImage* GetBackgroundBitmap() const override { return ParentBackgroundBitmap(this); }
    bool HasBackground() const override { return ParentBackgroundAvailable(this); }
    bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) override;
    bool IsSeeThrough() const override { return false; }
    QPoint TranslateToBackground(QPoint point) const override;
    void RefreshBackgroundUsers() override {}
    int GetBackgroundChildCount() const override { return 0; }
    QObject* GetBackgroundChild(int) const override { return nullptr; }

protected:
    virtual void BoundsChanged(int kind);
    virtual void MouseEntered();
    virtual void MouseLeft();
    void PaintDesignFrame(QPainter& p);
    // Takes the accelerator of a caption ("&" marks it); none when the caption has none or the
    // text is empty.
    void SetAcceleratorText(const QString& caption);
    // The linked action changed (or was linked); nothing here.
    virtual void ActionChange(QAction*) {}
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TColor color_ = clBtnFace;
    bool ctlXP_ = false;
    bool designing_ = false;
    bool loading_ = false;
    int changeCount_ = 0;
    int accelShortcut_ = 0;
    QChar accelChar_;
    QPointer<QAction> action_;
    QMetaObject::Connection actionLink_;
};

// Adds the image-list link and the background effects.
class TKitBaseControl : public TKitControl {
    Q_OBJECT
public:
    explicit TKitBaseControl(QWidget* parent = nullptr);
    ~TKitBaseControl() override;

    TKitCustomImageList* ImageList() const { return images_.List(); }
    void SetImageList(TKitCustomImageList* list) { images_.SetList(list); }
    int GetIndex(int index) const { return images_.GetIndex(index); }
    void SetIndex(int index, int value) { images_.SetIndex(index, value); }
    int ImageIndex() const { return images_.ImageIndex(); }
    int ListIndex() const { return images_.ListIndex(); }
    bool ImageMissing() const { return images_.ImageMissing(); }
    TKitBitmapEffectObject* BackFX() const { return backFX_; }

    void Loaded() override;
    void RefreshBackgroundUsers() override;
    virtual bool UsesParentBackground() const { return false; }

protected:
    virtual void ImageListChanged(QObject* sender) { FaceChanged(sender); }

private:
    TKitImageListLink images_;
    TKitBitmapEffectObject* backFX_;
};

// Adds Transparent (on by default): a transparent control is invalidated (its parent paints
// behind it), an opaque one paints at once.
class TKitBaseGraphicControl : public TKitBaseControl {
    Q_OBJECT
public:
    explicit TKitBaseGraphicControl(QWidget* parent = nullptr);

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Opaque without notifying.
    void MakeOpaque();

    bool UsesParentBackground() const override { return transparent_ && ParentBackgroundAvailable(this); }
    bool IsSeeThrough() const override { return transparent_; }
    void FaceChanged(QObject* sender) override;
    // The redraw rule; counted by kind for those who watch it.
    void Redraw();
    int Repaints() const { return repaints_; }
    int Invalidations() const { return invalidations_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool PaintingNow() const { return painting_; }
    void SetPaintingNow(bool value) { painting_ = value; }

private:
    bool transparent_ = true;
    bool painting_ = false;
    int repaints_ = 0;
    int invalidations_ = 0;
};

}  // namespace nemrix
