#pragma once
// TFPRaendel: the thumbwheel. A knurled wheel, upright or horizontal; every notch turned (one per
// mouse-move event of a drag, the wheel, Page Up/Down, Home/End, hotkeys or a click on the web
// image) is queued as an up or down step for its component and rolls the knurl lines by one
// pixel. While the wheel is dragged the mouse pointer is hidden; on release it returns to where
// the press happened.
//
// Record tail: raw int16 height, raw int16 width, Integer knurl colour, Boolean horizontal.
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <deque>

#include "frontpanel/elements/RaendelFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TFPRaendel : public TFP_Element, public TRaendelFace {
    NEMRIX_CLASS(TFPRaendel, TFP_Element)

public:
    // The knurl: lines in the knurl colour every 4 pixels across the wheel, shifted by the phase.
    class TKnopf : public QWidget {
    public:
        explicit TKnopf(TFPRaendel& owner);
        uint32_t KnurlColor = 0x808080;
        int Phase = 0;  // 0 … 4
        void Draw(QPainter& p) const;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseMoveEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;
        void mouseDoubleClickEvent(QMouseEvent* event) override;

    private:
        TFPRaendel& owner_;
    };

    TFPRaendel();

    std::deque<TWheelEvent>& StepQueue() override { return queue_; }
    void StepUp();
    void StepDown();

    bool Waagerecht() const { return horizontal_; }
    // Turns the wheel; width and height are exchanged when the orientation changes.
    void SetWaagerecht(bool on);
    uint32_t KnurlColor() const { return knurl_->KnurlColor; }
    void SetKnurlColor(uint32_t colour);
    int Phase() const { return knurl_->Phase; }
    TKnopf& Knurl() const { return *knurl_; }

    // Operator input on the knurl (the toolkit's events call them; tests call them directly).
    // Points are the knurl's client points.
    void KnurlDown(Qt::MouseButton button, QPoint point);
    void KnurlMoveTo(QPoint point);
    void KnurlUp(Qt::MouseButton button);
    bool Dragging() const { return dragging_; }
    bool Held() const { return held_; }
    bool IgnoreNextPress() const { return ignoreNextPress_; }
    void WheelStep(bool up);
    void KeyDownCode(int key);
    void HotkeyAction(THotkey* sender);

    void Paint(QPainter& canvas) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void WriteWebImageMap(TWebPage& page) override;
    void WebAction(int code) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void AlignKnurl();
    // Rolls the knurl lines by one pixel: forward increments the phase, else decrements it.
    void Roll(bool forward);
    void TakeFocus();

    TKnopf* knurl_;
    std::deque<TWheelEvent> queue_;
    bool dragging_ = false;
    bool held_ = false;
    bool ignoreNextPress_ = false;
    bool horizontal_ = false;
    QPoint pressPoint_;
    int lastX_ = 0, lastY_ = 0;
};

}  // namespace nemrix
