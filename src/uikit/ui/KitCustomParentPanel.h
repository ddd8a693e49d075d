#pragma once
// Panels that hand a picture to the kit controls on them. TKitCustomParentPanel keeps a
// background bitmap tiled from an image of its image list; TKitCustomPanelFill keeps one painted
// by a fill object (brush, bitmap or gradient) with the control's bitmap effects applied, and
// draws a caption with effects inside its bevel. See-through children show the picture.
#include <QImage>
#include <QString>

#include "uikit/KitDraw.h"
#include "uikit/ui/KitCustomBevelPanel.h"

namespace nemrix {

class TKitFillObject;
class TKitFxCaption;

class TKitCustomParentPanel : public TKitCustomBevelPanel {
    Q_OBJECT
public:
    explicit TKitCustomParentPanel(QWidget* parent = nullptr);
    ~TKitCustomParentPanel() override;

    // Builds the background bitmap, or frees it when there is nothing to build it from. Unless
    // forced, a bitmap larger than the client area in both directions is kept.
    virtual void UpdateBackground(bool force);
    // The panel's own bitmap (null when it has none) and how often it has been built.
    const QImage& BackgroundBitmap() const { return background_; }
    int BackgroundBuildCount() const { return backgroundBuilds_; }
    bool BackgroundChanged() const { return backgroundChanged_; }
    // Runs the change handler with the bitmap-effect object.
    void RefreshBackground();

    // ---- IKitBackground
    bool HasBackground() const override;
    const QImage* GetBackgroundBitmap() const override;
    QPoint TranslateToBackground(QPoint point) const override;
    bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) override;
    bool UsesParentBackground() const override;

    void FaceChanged(QObject* sender) override;
    bool ShowDesignFrame() const override;
    void Loaded() override;

protected:
    void PaintBackground(QPainter& p) override;
    void ImageListChanged(QObject* sender) override;
    void resizeEvent(QResizeEvent* e) override;
    // A built bitmap of the control's size, or a freed one.
    void SetBackgroundBitmap(QImage bitmap);
    // The change handler's common part: rebuild, then tell of a bevel change or repaint.
    void HandleChange(QObject* sender);
    bool Destroying() const { return destroying_; }

private:
    QImage background_;
    bool backgroundChanged_ = false;
    bool destroying_ = false;
    int backgroundBuilds_ = 0;
};

class TKitCustomPanelFill : public TKitCustomParentPanel {
    Q_OBJECT
public:
    explicit TKitCustomPanelFill(QWidget* parent = nullptr);
    ~TKitCustomPanelFill() override;

    TKitFillObject* Fill() const { return fill_; }
    TKitFxCaption* CaptionFX() const { return caption_; }
    const QString& Caption() const { return text_; }
    void SetCaption(const QString& value);
    TKitAlignment CaptionAlignment() const { return alignment_; }
    void SetCaptionAlignment(TKitAlignment value);
    // The colour the caption is written in.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor value);

    void UpdateBackground(bool force) override;
    void FaceChanged(QObject* sender) override;
    bool ShowDesignFrame() const override;
    // Draws the caption into r by the alignment.
    void PaintCaption(QPainter& p, const TRect& r, TKitAlignment alignment);

protected:
    void Paint(QPainter& p) override;
    void ImageListChanged(QObject* sender) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SendToChildren(QEvent::Type type);

    TKitFillObject* fill_;
    TKitFxCaption* caption_;
    QString text_;
    TKitAlignment alignment_ = TKitAlignment::agCenter;
    TColor fontColor_ = clWindowText;
    bool bevelTransparent_ = false;
};

}  // namespace nemrix
