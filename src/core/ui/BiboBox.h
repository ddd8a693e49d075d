#pragma once
// The palette strip as a widget: it hosts a TBibo, passes its width, paint events and mouse clicks
// on and takes the height the palette's layout gives (at least the scroll box's client height +
// 10). It sits inside the palette scroll box "SB_Bibliothek".
#include <QWidget>

#include "core/palette/Bibo.h"

class QScrollArea;

namespace nemrix {

class TBiboBox : public QWidget {
    Q_OBJECT
public:
    explicit TBiboBox(QWidget* parent = nullptr);

    TBibo& Bibo() { return bibo_; }

    // The scroll box around the strip (its client height is the least height of the strip).
    void SetScrollBox(QScrollArea* box) { scrollBox_ = box; }
    // Width from the scroll box's client width, layout, height; then repaint.
    void UpdateLayout();
    // Loads a library file (errors propagate after the layout of what was read).
    void LoadFile(const std::string& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyHeight();

    TBibo bibo_;
    QScrollArea* scrollBox_ = nullptr;
};

}  // namespace nemrix
