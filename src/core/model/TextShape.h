#pragma once
// Texts shaped once into glyph runs and drawn from them: a board repaints thousands of labels, and
// laying each text out again on every paint costs more than drawing it. The glyph runs are drawn
// only where they give the pixels that drawing the text gives (raster painters); other painters
// (printers, recorded pictures) get the text itself.
#include <QGlyphRun>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QTransform>

class QFont;
class QPainter;

namespace nemrix {

// Counts the changes of the font database (fonts added or removed): shaped texts made under an
// older count are stale.
unsigned FontGeneration();

// The glyph runs of a one-line text in the font, their positions relative to the baseline origin
// of the text. False (no runs) when the text holds control characters, which only drawing the
// text itself shows as it should.
bool ShapeLine(const QFont& font, const QString& text, QList<QGlyphRun>& runs);

// Cached glyph runs can be drawn on the painter: a raster painter or a board canvas painting on
// a raster target.
bool DrawsGlyphRuns(QPainter* canvas);

// Each 8-bit channel of x times a / 255, rounded as the raster engine rounds when it blends.
inline quint32 ScaleChannels(quint32 x, quint32 a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// The pixels of a 32-bit RGB image (Format_RGB32, pixel ratio 1) that text is blended into
// straight: the painter on it draws opaquely (SourceOver, opacity 1) under `transform`, which
// neither rotates nor shears, and clips to `writable` at most.
struct TGlyphTarget {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QRect writable;
    QTransform transform;
    QPainter* painter = nullptr;
};

// Draws the glyph runs with their baseline origin at `origin` in the opaque colour: the pixels
// that drawGlyphRun gives on the target's painter, blended glyph by glyph from masks that the
// raster engine drew once (per font, glyph, scale and position within a pixel). False, with
// nothing drawn, where that cannot be assured (large glyphs, decorated runs, vertical
// subpixel positioning): then the caller draws the runs.
bool BlendGlyphRuns(const TGlyphTarget& target, QPointF origin, const QList<QGlyphRun>& runs, QRgb colour);

}  // namespace nemrix
