#pragma once
// TKitGraphicControl: a windowless kit control with a bevel of its own; a change of the bevel
// repaints it.
#include "uikit/KitBevel.h"
#include "uikit/ui/KitControl.h"

namespace nemrix {

class TKitGraphicControl : public TKitBaseGraphicControl {
    Q_OBJECT
public:
    explicit TKitGraphicControl(QWidget* parent = nullptr);

    TKitBevel* Bevel() const { return bevel_; }
    // Copies the bevel and tells the control that its bevel changed.
    void SetBevel(const TKitBevel& value);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Paints the control: the bevel over the client rectangle when it has an extent.
    virtual void Paint(QPainter& p);

private:
    TKitBevel* bevel_;
};

}  // namespace nemrix
