#pragma once
// Single characters drawn exactly as QPainter::drawText draws them, without laying the text out
// again for every paint: the glyph of each character is looked up once per font and drawn as a
// glyph run at the baseline. A character the font's own glyphs do not cover (drawn from another
// font), and fonts with decorations or spacing of their own, fall back to drawText. What is
// looked up is kept per font and shared by every TGlyphText drawing in that font (a page of a
// thousand displays keeps one table, not a thousand).
#include <QFont>
#include <QRect>

#include <memory>

class QPainter;

namespace nemrix {

class TGlyphText {
public:
    // Draws the character with its baseline's left end at (x, y), as drawText(x, y, character).
    void Draw(QPainter& canvas, int x, int y, QChar character, const QFont& font);
    // The pixels that drawing the character at (0, 0) may touch: those it touches when drawn
    // alone, with one pixel around (a null rectangle for a character that shows nothing); a
    // rectangle that holds any for a character beyond Latin-1 and for a font with decorations or
    // spacing of its own.
    QRect Extent(QChar character, const QFont& font);

    struct TTable;

private:
    TTable& Table(const QFont& font);

    QFont font_;
    std::shared_ptr<TTable> table_;
};

}  // namespace nemrix
