#include "frontpanel/ui/GlyphText.h"

#include <QFontMetrics>
#include <QPainter>

namespace nemrix {

void TGlyphText::Prepare(const QFont& font) {
    font_ = font;
    prepared_ = true;
    runs_.fill(std::nullopt);
    looked_.fill(false);
    extents_.fill(std::nullopt);
    usable_ = !font.underline() && !font.strikeOut() && !font.overline() && font.letterSpacing() == 0 &&
              font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase &&
              font.stretch() == QFont::AnyStretch;
    raw_ = usable_ ? QRawFont::fromFont(font) : QRawFont();
    usable_ = usable_ && raw_.isValid();
}

void TGlyphText::Draw(QPainter& canvas, int x, int y, QChar character, const QFont& font) {
    if (!prepared_ || font != font_) Prepare(font);
    const ushort code = character.unicode();
    if (usable_ && code < 256) {
        if (!looked_[code]) {
            looked_[code] = true;
            const QList<quint32> glyphs = raw_.glyphIndexesForString(QString(character));
            if (glyphs.size() == 1 && glyphs[0] != 0) {
                QGlyphRun run;
                run.setRawFont(raw_);
                run.setGlyphIndexes(glyphs);
                run.setPositions({QPointF(0, 0)});
                runs_[code] = run;
            }
        }
        if (runs_[code]) {
            canvas.drawGlyphRun(QPointF(x, y), *runs_[code]);
            return;
        }
    }
    canvas.drawText(x, y, QString(character));
}

QRect TGlyphText::Extent(QChar character, const QFont& font) {
    if (!prepared_ || font != font_) Prepare(font);
    const ushort code = character.unicode();
    // Decorations (an underline runs under a blank too) and spacing reach beyond the glyph.
    if (!usable_ || code >= 256) {
        constexpr int kAny = 1 << 20;
        return QRect(-kAny, -kAny, 2 * kAny, 2 * kAny);
    }
    if (!extents_[code]) extents_[code] = QFontMetrics(font).boundingRect(character).adjusted(-2, -2, 2, 2);
    return *extents_[code];
}

}  // namespace nemrix
