#pragma once
// TSkale: a tick scale on a front panel. SKTeile divisions give SKTeile + 1 ticks; every
// SKGrossSchritt-th tick from SKGrossStart on is a long one across the whole scale, the others
// reach from one edge to the middle. The orientation names the direction the ticks grow:
// 0 "Rechts" (from the left edge), 1 "Links" (from the right edge) — a vertical scale — and
// 2 "Auf" (from the bottom edge), 3 "Ab" (from the top edge) — a horizontal one.
//
// Record tail: raw int16 SKTeile, SKGrossStart, SKGrossSchritt; raw byte SKOrientierung; raw int16
// width and height; Integer scale colour (read from version 40 on).
#include <cstdint>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TSkale : public TFP_Element {
    NEMRIX_CLASS(TSkale, TFP_Element)

public:
    enum TScaleOrientation { soRechts = 0, soLinks = 1, soAuf = 2, soAb = 3 };

    TSkale();

    int SKTeile() const { return teile_; }
    int SKGrossSchritt() const { return grossSchritt_; }
    int SKGrossStart() const { return grossStart_; }
    int SKOrientierung() const { return orientierung_; }
    // The three numbers are clamped to 1 … 100; the orientation to 0 … 3.
    void SetSKTeile(int value);
    void SetSKGrossSchritt(int value);
    void SetSKGrossStart(int value);
    void SetSKOrientierung(int value);
    static bool IsVertical(int orientation) { return orientation == soRechts || orientation == soLinks; }

    int32_t SkaleFarbe = 0;  // the ticks' colour, $00BBGGRR

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    bool IsPublished() const override { return false; }

private:
    int teile_ = 20;
    int grossSchritt_ = 5;
    int grossStart_ = 1;
    int orientierung_ = soAuf;
};

}  // namespace nemrix
