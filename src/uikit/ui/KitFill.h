#pragma once
// TKitFill: a graphic control painted by a fill description (TKitFillObject) inside a TKitBevel
// border; it repaints when one of them changes. Its mouse events are handed to the owner's
// handlers.
#include <QImage>
#include <QWidget>

#include "uikit/KitColors.h"
#include <cstdint>
#include <functional>

class QMouseEvent;

namespace nemrix {

class TKitBevel;
class TKitFillObject;

class TKitFill : public QWidget {
public:
    explicit TKitFill(QWidget* owner = nullptr);
    ~TKitFill() override;

    TKitBevel& Bevel() const { return *bevel_; }
    TKitFillObject& Fill() const { return *fill_; }

    // Shortcuts for callers that do not include the kit's object headers: a custom bevel with a
    // raised inner bevel of the width and a normal outer one; a gradient fill ($00BBGGRR colours,
    // top to bottom when vertical, else left to right).
    void SetRaisedBevel(int innerWidth);
    void SetGradientFill(uint32_t beginColor, uint32_t endColor, bool vertical);

    using TMouseHandler = std::function<void(TKitFill* sender, QMouseEvent* event)>;
    TMouseHandler OnMouseDown;
    TMouseHandler OnMouseMove;
    TMouseHandler OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the kept picture shows: the look's version (raised by every change of the bevel or
    // the fill), the size, the fill's colours and the button colour.
    struct TPictureKey {
        int Version, Width, Height, Style, GradientStyle;
        TColor Begin, End;
        QRgb Button;
        bool operator==(const TPictureKey&) const = default;
    };
    TPictureKey CurrentKey() const;
    QImage Painted();

    TKitBevel* bevel_;
    TKitFillObject* fill_;
    int version_ = 0;
    QImage picture_;  // the bevel and the fill as last painted
    TPictureKey pictureKey_{};
};

}  // namespace nemrix
