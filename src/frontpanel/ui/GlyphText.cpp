#include "frontpanel/ui/GlyphText.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/model/TextShape.h"

namespace nemrix {

struct TGlyphText::TTable {
    QFont Font;
    unsigned Generation = 0;  // of the font database it was made in
    bool Usable = false;  // the font draws its glyphs without decoration or spacing
    QRawFont Raw;
    // Latin-1 characters: the glyph run, or nothing when the font's glyphs miss it.
    std::array<std::optional<QGlyphRun>, 256> Runs;
    std::array<bool, 256> Looked{};
    std::array<std::optional<QRect>, 256> Extents;

    TTable(const QFont& font, unsigned generation) : Font(font), Generation(generation) {
        Usable = !font.underline() && !font.strikeOut() && !font.overline() && font.letterSpacing() == 0 &&
                 font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase &&
                 font.stretch() == QFont::AnyStretch;
        Raw = Usable ? QRawFont::fromFont(font) : QRawFont();
        Usable = Usable && Raw.isValid();
    }

    const QGlyphRun* Run(ushort code) {
        if (!Usable || code >= 256) return nullptr;
        if (!Looked[code]) {
            Looked[code] = true;
            const QList<quint32> glyphs = Raw.glyphIndexesForString(QString(QChar(code)));
            if (glyphs.size() == 1 && glyphs[0] != 0) {
                QGlyphRun run;
                run.setRawFont(Raw);
                run.setGlyphIndexes(glyphs);
                run.setPositions({QPointF(0, 0)});
                Runs[code] = run;
            }
        }
        return Runs[code] ? &*Runs[code] : nullptr;
    }

    void Draw(QPainter& canvas, int x, int y, QChar character) {
        if (const QGlyphRun* run = Run(character.unicode())) {
            canvas.drawGlyphRun(QPointF(x, y), *run);
        } else {
            canvas.drawText(x, y, QString(character));
        }
    }

    // Drawn alone, white on black, on an opaque 32-bit picture as a window is: the pixels that
    // turn out not black, with one around for a smoothing that differs on another target.
    QRect Ink(QChar character) {
        const QRect box = QFontMetrics(Font).boundingRect(character);
        const int margin = std::max(8, Font.pixelSize() / 2);
        const QRect around = box.adjusted(-margin, -margin, margin, margin);
        QImage scratch(around.size(), QImage::Format_RGB32);
        scratch.fill(Qt::black);
        {
            QPainter p(&scratch);
            p.setPen(Qt::white);
            p.setFont(Font);
            Draw(p, -around.left(), -around.top(), character);
        }
        int left = scratch.width(), top = scratch.height(), right = -1, bottom = -1;
        for (int y = 0; y < scratch.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < scratch.width(); ++x) {
                if ((line[x] & 0xFFFFFFu) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) return QRect();
        if (left == 0 || top == 0 || right == scratch.width() - 1 || bottom == scratch.height() - 1) {
            return around;  // it may reach beyond the scratch picture
        }
        return QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)).translated(around.topLeft());
    }

    QRect Extent(QChar character) {
        const ushort code = character.unicode();
        // Decorations (an underline runs under a blank too) and spacing reach beyond the glyph.
        if (!Usable || code >= 256) {
            constexpr int kAny = 1 << 20;
            return QRect(-kAny, -kAny, 2 * kAny, 2 * kAny);
        }
        if (!Extents[code]) Extents[code] = Ink(character);
        return *Extents[code];
    }
};

TGlyphText::TTable& TGlyphText::Table(const QFont& font) {
    // Fonts sharing their data compare at once: a display hands in the same font every time.
    const unsigned generation = FontGeneration();
    if (table_ != nullptr && table_->Generation == generation && font == font_) return *table_;
    font_ = font;
    table_ = SharedFontTable<TTable>(font, generation);
    return *table_;
}

void TGlyphText::Draw(QPainter& canvas, int x, int y, QChar character, const QFont& font) {
    Table(font).Draw(canvas, x, y, character);
}

QRect TGlyphText::Extent(QChar character, const QFont& font) { return Table(font).Extent(character); }

}  // namespace nemrix
