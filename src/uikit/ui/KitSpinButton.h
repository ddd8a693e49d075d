#pragma once
// TKitSpinButton: the up and down button of the spin edits. Its two parts split the button along
// the diagonal or into halves; each part is normal, hot, pressed or disabled. Pressing a part
// steps once at once, then after Interval + 200 ms and every Interval while it is held.
#include <QRegion>

#include <array>
#include <functional>
#include <memory>

#include "uikit/KitClass.h"
#include "uikit/ui/KitGraphicControl.h"

namespace nemrix {

class TKitSpinButton : public TKitGraphicControl {
    Q_OBJECT
public:
    enum TPart { spUp = 0, spDown = 1 };
    enum TPartState : uint8_t { psNormal = 0, psHot = 1, psPressed = 2, psDisabled = 3 };

    explicit TKitSpinButton(QWidget* parent = nullptr);
    ~TKitSpinButton() override;

    bool HasPart(int part) const { return parts_[size_t(part & 1)]; }
    void SetParts(bool up, bool down);
    uint8_t PartState(int part) const { return states_[size_t(part & 1)]; }
    // The part's area in client coordinates.
    QRegion PartRegion(int part) const { return regions_[size_t(part & 1)]; }
    bool Diagonal() const { return diagonal_; }
    void SetDiagonal(bool value);
    int Interval() const { return interval_; }
    void SetInterval(int value) { interval_ = value; }
    TColor HotColor() const { return hotColor_; }
    void SetHotColor(TColor value);
    int FrameStyle() const { return frameStyle_; }
    // The arrow of a one-part button: by its part (arAuto) or pointing the given way.
    enum TArrow : uint8_t { arAuto, arUp, arDown, arLeft, arRight };
    TArrow Arrow() const { return arrow_; }
    void SetArrow(TArrow value);
    bool Repeating() const { return timer_ != nullptr; }

    // One step up or down.
    std::function<void()> OnUp, OnDown;

    // The states as the pointer at point (client coordinates) with the left button down or not
    // makes them; answers the parts that just became pressed.
    std::array<bool, 2> HitTestParts(QPoint point, bool leftDown);
    // Themed under the desktop's style: the parts are the halves, drawn by the style.
    bool ThemesSupported() const override { return true; }
    bool DrawnByStyle() const;
    void ThemeChanged() override;

protected:
    void Paint(QPainter& p) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void MouseLeft() override;

private:
    void BuildRegions();
    void CallHandler(int part);
    void RepeatTick();
    void StopRepeat();
    void PaintPart(QPainter& p, int part);
    void PaintArrow(QPainter& p, int part, int cx, int cy, bool enabled, TColor color) const;
    void PaintStyledPart(QPainter& p, int part);

    std::array<bool, 2> parts_{true, false};
    std::array<uint8_t, 2> states_{0, 0};
    std::array<QRegion, 2> regions_;
    bool diagonal_ = true;
    int interval_ = 100;
    TColor hotColor_ = 0x808000;
    int frameStyle_ = 11;
    TArrow arrow_ = arAuto;
    bool held_ = false;
    std::unique_ptr<TKitTimer> timer_;
};

}  // namespace nemrix
