#pragma once
// Colour gradients: a start and an end colour or a list of colours, the number of steps and the
// geometric style, with a ready colour table; FillGradient paints a table in one of ten styles.
#include <QPainter>
#include <QPoint>

#include <string>
#include <vector>

#include "uikit/KitDraw.h"
#include "uikit/KitObject.h"

namespace nemrix {

enum class TKitGradientStyle {
    gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight, gstBottomLeft,
    gstBottomRight, gstTopLeftDiagonal, gstTopRightDiagonal
};

using TKitColorTable = std::vector<QRgb>;

// Appends the steps from one colour to the other: n entries (fresh: the table cleared first) or
// n - 1 (appended: the shared first colour left out). A fresh run of one step gives the first
// colour; nothing without a table or for n = 0.
void GradientSteps(TColor from, TColor to, int n, bool fresh, TKitColorTable* table);

// FillGradient flags: clip to the rectangle, paint off-screen first, realise the palette.
enum : unsigned { kgClip = 0x1, kgOffscreen = 0x4, kgPalette = 0x1000 };
void FillGradient(QPainter& p, const TRect& r, TKitGradientStyle style, QPoint regionOffset, unsigned flags,
                  const TKitColorTable& table);

class TKitGradient : public TKitObject {
    Q_OBJECT
public:
    explicit TKitGradient(QObject* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    int ColorCount() const { return colorCount_; }
    void SetColorCount(int value);  // 2 ... 236
    TKitGradientStyle Style() const { return style_; }
    void SetStyle(TKitGradientStyle value);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor value);
    bool PaletteRealize() const { return paletteRealize_; }
    void SetPaletteRealize(bool value);
    bool TwoColors() const { return twoColors_; }
    void SetTwoColors(bool value);
    // The colours of the multi-colour mode.
    const std::vector<TColor>& ColorList() const { return colorList_; }
    void SetColorList(const std::vector<TColor>& colors);

    const TKitColorTable& ColorTable() const { return table_; }
    // Linux displays have no logical palettes: the palette is the colour table when realising
    // is asked for, empty otherwise.
    TKitColorTable GetPalette() const { return paletteRealize_ ? table_ : TKitColorTable(); }

    void BuildColorTable();
    // Rebuilds the colour table, then notifies.
    void NotifyChanged() override;
    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override;

    // Paints the gradient into r.
    void Paint(QPainter& p, const TRect& r, unsigned flags = 0) const;

private:
    TColor color_ = 0xFF0000;
    int colorCount_ = 16;
    TKitGradientStyle style_ = TKitGradientStyle::gstVertical;
    TColor endColor_ = 0;
    bool paletteRealize_ = false;
    bool twoColors_ = true;
    std::vector<TColor> colorList_;
    TKitColorTable table_;
};

}  // namespace nemrix
