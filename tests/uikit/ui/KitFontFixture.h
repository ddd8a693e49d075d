#pragma once
// A fixed set of font families for the font selectors: two scalable faces the tests pin and a
// bitmap family with its own sizes, so no test depends on the fonts a machine has.
#include "uikit/KitFontSource.h"

namespace nemrix::test {

struct TKitFontFixture {
    std::vector<TKitFontFace> faces{
        {QStringLiteral("Liberation Sans"), kftTrueType, {}},
        {QStringLiteral("Fixed Raster"), kftRaster, {14, 8, 10}},
        {QStringLiteral("DejaVu Serif"), kftTrueType, {}},
    };
    TKitFontFixture() { Install(); }
    ~TKitFontFixture() { KitSetFontSource(nullptr); }
    // Installs the faces again (after a change: the selectors re-enumerate).
    void Install() {
        KitSetFontSource([this] { return faces; });
    }
};

}  // namespace nemrix::test
