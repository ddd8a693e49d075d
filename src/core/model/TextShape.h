#pragma once
// Texts shaped once into glyph runs and drawn from them: a board repaints thousands of labels, and
// laying each text out again on every paint costs more than drawing it. The glyph runs are drawn
// only where they give the pixels that drawing the text gives (raster painters); other painters
// (printers, recorded pictures) get the text itself.
#include <QGlyphRun>
#include <QList>
#include <QString>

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

}  // namespace nemrix
