#pragma once
// Single characters drawn exactly as QPainter::drawText draws them, without laying the text out
// again for every paint: the glyph of each character is looked up once per font and drawn as a
// glyph run at the baseline. A character the font's own glyphs do not cover (drawn from another
// font), and fonts with decorations or spacing of their own, fall back to drawText.
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QRect>

#include <array>
#include <optional>

class QPainter;

namespace nemrix {

class TGlyphText {
public:
    // Draws the character with its baseline's left end at (x, y), as drawText(x, y, character).
    void Draw(QPainter& canvas, int x, int y, QChar character, const QFont& font);
    // The pixels that drawing the character at (0, 0) may touch (its bounding box with two
    // pixels around for smoothing); a rectangle that holds any for a character beyond Latin-1 and
    // for a font with decorations or spacing of its own.
    QRect Extent(QChar character, const QFont& font);

private:
    void Prepare(const QFont& font);

    QFont font_;
    bool prepared_ = false;
    bool usable_ = false;  // the font draws its glyphs without decoration or spacing
    QRawFont raw_;
    // Latin-1 characters: the glyph run, or nothing when the font's glyphs miss it.
    std::array<std::optional<QGlyphRun>, 256> runs_;
    std::array<bool, 256> looked_{};
    std::array<std::optional<QRect>, 256> extents_;
};

}  // namespace nemrix
