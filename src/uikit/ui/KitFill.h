#pragma once
// TKitFill: a windowless control that paints its bevel, fills the area inside with a fill object
// (brush, bitmap, image-list bitmap or gradient) and writes a caption over it. It is see-through
// exactly when the fill leaves parts uncovered. Its mouse events go to the owner's handlers.
#include <QImage>

#include <cstdint>
#include <functional>

#include "uikit/KitColors.h"
#include "uikit/ui/KitGraphicControl.h"

class QMouseEvent;

namespace nemrix {

class TKitCaption;
class TKitFillObject;

class TKitFill : public TKitGraphicControl {
    Q_OBJECT
public:
    explicit TKitFill(QWidget* owner = nullptr);
    ~TKitFill() override;

    TKitCaption* Caption() const { return caption_; }
    void SetCaption(const TKitCaption& value);
    TKitFillObject* FillObject() const { return fill_; }
    void SetFillObject(const TKitFillObject& value);

    // Shortcuts for callers that do not include the kit's object headers: a custom bevel with a
    // raised inner bevel of the width and a normal outer one; a gradient fill ($00BBGGRR colours,
    // top to bottom when vertical, else left to right).
    void SetRaisedBevel(int innerWidth);
    void SetGradientFill(uint32_t beginColor, uint32_t endColor, bool vertical);

    // Nothing to draw: an empty fill, no bevel and no caption.
    bool IsBlank() const override;
    void FaceChanged(QObject* sender) override;
    // Pictures built so far (the bevel, fill and caption are kept until one of them, the size,
    // the colour or the enabled state changes).
    int PictureBuildCount() const { return pictureBuilds_; }

    using TMouseHandler = std::function<void(TKitFill* sender, QMouseEvent* event)>;
    TMouseHandler OnMouseDown;
    TMouseHandler OnMouseMove;
    TMouseHandler OnMouseUp;

protected:
    void Paint(QPainter& p) override;
    void ImageListChanged(QObject* sender) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintFace(QPainter& p);

    TKitCaption* caption_;
    TKitFillObject* fill_;
    QImage picture_;  // the face as last painted; null when something changed since
    int pictureBuilds_ = 0;
};

}  // namespace nemrix
