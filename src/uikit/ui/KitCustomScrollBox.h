#pragma once
// The kit's scroll box: the platform scroll area framed by a kit bevel (the frame is painted
// inside the widget, around the scroll bars), with a see-through background taken from its
// parent, a scroll notification, and a scroll range that follows the controls placed in it.
//
// Controls go onto Client(), which scrolls with the bars and hands the box's background on to
// see-through controls, shifted by the scroll position.
#include <QMargins>
#include <QScrollArea>

#include "uikit/KitBevel.h"
#include "uikit/ui/KitCustomControl.h"

namespace nemrix {

class TKitCustomScrollBox;

// The scrolled area that carries the box's controls.
class TKitScrollBoxClient : public QWidget, public IKitBackground {
    Q_OBJECT
public:
    explicit TKitScrollBoxClient(TKitCustomScrollBox* box);

    const QImage* GetBackgroundBitmap() const override;
    bool HasBackground() const override;
    bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) override;
    bool IsSeeThrough() const override { return true; }
    QPoint TranslateToBackground(QPoint point) const override;
    void RefreshBackgroundUsers() override;
    int GetBackgroundChildCount() const override;
    QObject* GetBackgroundChild(int index) const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TKitCustomScrollBox* box_;
};

class TKitCustomScrollBox : public QScrollArea, public IKitBackground {
    Q_OBJECT
public:
    enum TBorderStyle { bsNone, bsSingle };

    explicit TKitCustomScrollBox(QWidget* parent = nullptr);
    ~TKitCustomScrollBox() override;

    // Where the box's controls go.
    TKitScrollBoxClient* Client() const { return client_; }

    const QString& About() const { return about_; }
    void SetAbout(const QString& value) { about_ = value; }
    // The platform's border is never used: the bevel is the frame.
    TBorderStyle BorderStyle() const { return bsNone; }
    TKitBevel* Bevel() const { return bevel_; }
    void SetBevel(const TKitBevel& value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);
    bool CtlXP() const { return ctlXP_; }
    void SetCtlXP(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { fullRepaint_ = value; }
    // Kept for the stored forms: there are no window handles to release.
    bool SaveResources() const { return saveResources_; }
    void SetSaveResources(bool value);
    // The scroll range follows the right and bottom edges of the visible controls; without it the
    // range is what SetScrollRange gave.
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool value);
    void SetScrollRange(int horizontal, int vertical);
    QSize ScrollRange() const { return range_; }

    // Fired when a scroll bar's position changed.
    TNotifyEvent OnScroll;

    // The frame in bmWindows mode is the theme's one-pixel ring.
    bool IsThemedFrame() const;
    bool FrameThemeOpen() const { return frameThemeOpen_; }
    bool TransparentThemed() const;
    // The frame's band on each side: the bevel's extents, plus the window frame in bmWindows mode
    // (1 themed or plain border, 2 client edge).
    QMargins FrameMargins() const;
    // Lays the frame out and repaints again (what recreating the window does here); counted.
    void RecreateWnd();
    int RecreateCount() const { return recreateCount_; }
    // The range of the controls, shifted to the scroll position.
    void UpdateScrollRange();

    virtual void BevelChanged(QObject* sender);
    virtual void ThemeChanged();
    virtual bool ThemesSupported() const { return true; }

    // ---- IKitBackground
    const QImage* GetBackgroundBitmap() const override { return ParentBackgroundBitmap(this); }
    bool HasBackground() const override { return ParentBackgroundAvailable(this); }
    bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) override;
    bool IsSeeThrough() const override { return transparent_; }
    // A point of the scroll area's client (the viewport) in the background's coordinates.
    QPoint TranslateToBackground(QPoint point) const override;
    void RefreshBackgroundUsers() override;
    int GetBackgroundChildCount() const override;
    QObject* GetBackgroundChild(int index) const override;

protected:
    // The frame over the whole widget.
    virtual void PaintFrame(QPainter& p);
    bool UsesBackground() const { return transparent_ && HasBackground(); }

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ApplyFrame();
    void SendToControls(QEvent::Type type);

    TKitScrollBoxClient* client_;
    QString about_;
    TKitScrollBoxBevel* bevel_;
    TColor color_ = clBtnFace;
    bool ctl3D_ = true;
    bool ctlXP_ = true;
    bool transparent_ = false;
    bool fullRepaint_ = false;
    bool saveResources_ = false;
    bool autoScroll_ = true;
    bool firstPaintDone_ = false;
    bool frameThemeOpen_ = false;
    int scrollStep_ = 0;
    int recreateCount_ = 0;
    QSize range_;
};

}  // namespace nemrix
