#pragma once
// Single characters drawn exactly as QPainter::drawText draws them, without laying the text out
// again for every paint: the glyph of each character is looked up once per font and drawn as a
// glyph run at the baseline. A character the font's own glyphs do not cover (drawn from another
// font), and fonts with decorations or spacing of their own, fall back to drawText. What is
// looked up is kept per font and shared by every TGlyphText drawing in that font (a page of a
// thousand displays keeps one table, not a thousand).
#include <QFont>
#include <QRect>

#include <algorithm>
#include <memory>
#include <vector>

class QPainter;

namespace nemrix {

// The table of kind T (made as T(font, generation), holding Font and Generation) for the font
// in the font database's generation, shared by everyone asking for it. A table nobody else
// holds, or one of an older generation, goes when another is made. The list is never freed:
// tables that hold raw fonts must not outlive the application object at the end of the process.
template <class T>
std::shared_ptr<T> SharedFontTable(const QFont& font, unsigned generation) {
    static auto* const tables = new std::vector<std::shared_ptr<T>>;
    for (const std::shared_ptr<T>& table : *tables) {
        if (table->Generation == generation && table->Font == font) return table;
    }
    std::erase_if(*tables, [generation](const std::shared_ptr<T>& t) {
        return t->Generation != generation || t.use_count() == 1;
    });
    tables->push_back(std::make_shared<T>(font, generation));
    return tables->back();
}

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
