/*
 * Draws text in the style of a segment display. SegmentCode turns a character into a 16-bit mask
 * whose bits pick polygons from SegmentPolygons, and DrawLEDText places one cell per character. A
 * change of size or colour runs through Changed, which rebuilds the polygons and the unlit cell
 * before listeners hear of it. Finished cells and the checkerboard sit in static caches shared by
 * all instances; no lock guards them, so the painters belong on one thread.
 */
#include "uikit/KitLED.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace nemrix {

namespace {

// The one checkerboard of all LED painters and the colour pair it was built for.
struct TPatternCache {
    // Null until the first build, which PatternFor takes as a miss whatever the colours are.
    QImage image;
    TColor background = 0, inactive = 0;
    int builds = 0;
};

TPatternCache& PatternCache() {
    static TPatternCache cache;
    return cache;
}

// Pixel (x, y) has the background colour where exactly one of x and y is odd.
const QImage& PatternFor(TColor background, TColor inactive) {
    TPatternCache& cache = PatternCache();
    // Only one colour pair is held, so alternating between two looks rebuilds the image each time.
    // The returned reference shows the new pattern after such a rebuild.
    if (!cache.image.isNull() && cache.background == background && cache.inactive == inactive) return cache.image;
    // The even size lets the tile repeat without a seam when used as a brush.
    QImage image(8, 8, QImage::Format_RGB32);
    const QRgb back = KitColor(background).rgb(), dot = KitColor(inactive).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, ((x ^ y) & 1) ? back : dot);
    cache.image = image;
    cache.background = background;
    cache.inactive = inactive;
    ++cache.builds;
    return cache.image;
}

// The cells of all LED painters by look and code.
struct TCellKey {
    // Everything that changes a cell's pixels must be part of the key; a property left out would
    // let two looks share one picture.
    int horz, thick, vert;
    TColor active, inactive, background;
    uint16_t code;
    bool keyed;
    bool operator==(const TCellKey&) const = default;
};

struct TCellKeyHash {
    std::size_t operator()(const TCellKey& k) const {
        std::size_t h = std::hash<int>()(k.horz);
        for (const std::size_t part :
             {std::size_t(k.thick), std::size_t(k.vert), std::size_t(k.active), std::size_t(k.inactive),
              std::size_t(k.background), std::size_t(k.code), std::size_t(k.keyed)}) {
            // Multiplying before each xor makes the order count, so swapping two sizes normally
            // gives another hash.
            h = h * 1000003u ^ part;
        }
        return h;
    }
};

struct TCellCache {
    std::unordered_map<TCellKey, QImage, TCellKeyHash> cells;
    // Counts builds over the whole run; emptying the map does not reset it.
    long long builds = 0;
};

TCellCache& CellCache() {
    static TCellCache cache;
    return cache;
}

constexpr std::size_t kMaxSharedCells = 4096;

// Nearest, halves to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

using TSegment = TKitLED::TSegment;

// A bar with pointed ends, listed clockwise from the left tip. e is half its height and l the
// length of the flat edges, so it spans l + 2e by 2e: (10, 5, 2, 20) runs from tip (10, 7) to tip
// (34, 7).
TSegment Horizontal(int x, int y, int e, int l) {
    return {QPoint(x, y + e), QPoint(x + e, y), QPoint(x + e + l, y), QPoint(x + l + 2 * e, y + e),
            QPoint(x + e + l, y + 2 * e), QPoint(x + e, y + 2 * e)};
}

// The same bar upright, from the top tip: w is half its width, and it spans 2w by l + 2w.
TSegment Vertical(int x, int y, int l, int w) {
    return {QPoint(x + w, y), QPoint(x + 2 * w, y + w), QPoint(x + 2 * w, y + l + w), QPoint(x + w, y + l + 2 * w),
            QPoint(x, y + l + w), QPoint(x, y + w)};
}

// A slanted band from (x, y) to (x + dx, y + dy), kept inside that rectangle by following the
// signs. From (0, 0) with dx 6, dy -8 and d 4, k is 2 and the corners are (0,0), (2,0), (6,-6),
// (6,-8), (4,-8), (0,-2).
TSegment Diagonal(int x, int y, int dx, int dy, int d) {
    if (dx == 0 || dy == 0) {
        // With no width or height left, all six corners coincide. DrawSegment skips such an entry,
        // and the array keeps its place for the bit.
        TSegment empty;
        empty.fill(QPoint(x, y));
        return empty;
    }
    // Under the default rounding mode, d = 3 and d = 5 both give 2.
    const int k = RoundEven(d / 2.0);
    const int sx = Sign(dx) * k, sy = Sign(dy) * k;
    return {QPoint(x, y), QPoint(x + sx, y), QPoint(x + dx, y + dy - sy), QPoint(x + dx, y + dy),
            QPoint(x + dx - sx, y + dy), QPoint(x, y + sy)};
}

// A four-cornered block; the last corner is repeated to fill the six places of a TSegment.
TSegment Dot(int x, int y, int w, int g) {
    return {QPoint(x + w, y - 1), QPoint(x + w, y + g - 1), QPoint(x, y + g - 1), QPoint(x, y - 1), QPoint(x, y - 1),
            QPoint(x, y - 1)};
}

bool IsEmptySegment(const TSegment& s) {
    return std::all_of(s.begin(), s.end(), [&s](QPoint pt) { return pt == s[0]; });
}

// Uses the painter's current pen and brush, so the caller decides between the patterned and the
// lit look.
void DrawSegment(QPainter& p, const TSegment& s, QPoint at) {
    if (IsEmptySegment(s)) return;
    QPolygon polygon(6);
    for (int i = 0; i < 6; ++i) polygon[i] = s[i] + at;
    p.drawPolygon(polygon);
}

}  // namespace

// Builds at once, so the segments are there before any setter has run.
TKitLED::TKitLED(QObject* parent) : TKitObject(parent) { BuildUnlitImage(); }

const QImage& TKitLED::Pattern() { return PatternCache().image; }

int TKitLED::PatternBuildCount() { return PatternCache().builds; }

// Index 0 is the lit colour, 1 the dots of unlit segments, 2 the background; other indexes read as
// 0.
TColor TKitLED::GetColorProp(int index) const { return index >= 0 && index < 3 ? colors_[index] : 0; }

void TKitLED::SetColorProp(int index, TColor value) {
    // An unchanged value ends here, which spares the rebuild and the notification.
    if (index < 0 || index > 2 || colors_[index] == value) return;
    colors_[index] = value;
    Changed();
}

int TKitLED::GetByteProp(int index) const {
    switch (index) {
        case 1: return horz_;
        case 2: return thick_;
        case 3: return vert_;
        default: return 0;
    }
}

void TKitLED::SetByteProp(int index, int value) {
    // Out-of-range sizes are clamped, not refused: 300 is stored as 255.
    value = std::clamp(value, 0, 255);
    int* target = index == 1 ? &horz_ : index == 2 ? &thick_ : index == 3 ? &vert_ : nullptr;
    if (target == nullptr || *target == value) return;
    *target = value;
    Changed();
}

void TKitLED::SetDisabledDigits(bool value) {
    if (value == disabledDigits_) return;
    disabledDigits_ = value;
    // The setting affects only which cells DrawLEDText picks, so the unlit image need not be
    // rebuilt.
    NotifyChanged();
}

void TKitLED::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitLED*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    // Fields are set directly, so the copy costs one rebuild and one notification at the end.
    horz_ = other->horz_;
    vert_ = other->vert_;
    thick_ = other->thick_;
    disabledDigits_ = other->disabledDigits_;
    colors_[0] = other->colors_[0];
    colors_[1] = other->colors_[1];
    Changed();
}

// Only sets the flag. The phase flips with each DrawLEDText call, so the text blinks only as often
// as it is drawn.
void TKitLED::StartBlink() { blink_ = true; }

void TKitLED::StopBlink() {
    blink_ = false;
    // The last drawing may have been in the dark phase; the notification gives listeners the
    // chance to draw the text lit again.
    NotifyChanged();
}

void TKitLED::Changed() {
    // Must come before the notification, as a listener may draw straight away.
    BuildUnlitImage();
    NotifyChanged();
}

// Bit n lights polygon n of SegmentPolygons. '7' is 0x0025, bits 0, 2 and 5: top, upper right and
// lower right. Upper and lower case share a code.
uint16_t TKitLED::SegmentCode(unsigned char c) {
    switch (c) {
        case '"': return 0x0082;
        case '\'': return 0x0080;
        case '(': case '<': return 0x1400;
        case ')': case '>': return 0x0A00;
        case '*': return 0x1F80;
        case '+': return 0x0188;
        case '-': return 0x0008;
        case '.': return 0x8000;
        case '/': return 0x0C00;
        // The diagonals in bits 9 and 12 set zero apart from the letter O, which is 0x0077.
        case '0': return 0x1277;
        case '1': case 'I': case 'i': return 0x0180;
        case '2': return 0x005D;
        case '3': return 0x006D;
        case '4': return 0x002E;
        case '5': case 'S': case 's': return 0x006B;
        case '6': case 'G': case 'g': return 0x007B;
        case '7': return 0x0025;
        case '8': return 0x007F;
        case '9': return 0x006F;
        case ':': return 0xA000;
        case '=': return 0x0048;
        case 'A': case 'a': return 0x003F;
        case 'B': case 'b': return 0x01ED;
        case 'C': case 'c': case '[': return 0x0053;
        case 'D': case 'd': return 0x01E5;
        case 'E': case 'e': return 0x005B;
        case 'F': case 'f': return 0x001B;
        case 'H': case 'h': return 0x003E;
        case 'J': case 'j': return 0x0074;
        case 'K': case 'k': return 0x141A;
        case 'L': case 'l': return 0x0052;
        case 'M': case 'm': return 0x0636;
        case 'N': case 'n': return 0x1236;
        case 'O': case 'o': return 0x0077;
        case 'P': case 'p': return 0x001F;
        case 'Q': case 'q': return 0x1077;
        case 'R': case 'r': return 0x101F;
        case 'T': case 't': return 0x0181;
        case 'U': case 'u': return 0x0076;
        case 'V': case 'v': return 0x0C12;
        case 'W': case 'w': return 0x1836;
        case 'X': case 'x': return 0x1E00;
        case 'Y': case 'y': return 0x0700;
        case 'Z': case 'z': return 0x0C41;
        case '\\': return 0x1200;
        case ']': return 0x0065;
        case '_': return 0x0040;
        // Blanks and unlisted characters light nothing but still take up a cell in DrawLEDText.
        default: return 0;
    }
}

std::array<TKitLED::TSegment, 16> TKitLED::SegmentPolygons() const {
    const int T = thick_, H = horz_, V = vert_;
    // c is the left edge of the centre bars. With T = 4, H = 12 and V = 10, t is 2, h is 6 and c
    // is 14, so the centre bar covers 14 to 18, midway between the outer edges 4 and 28.
    const int t = T / 2, h = H / 2, c = 2 * T + h;
    // Offset of the right diagonals from c. In the same example q is 6, so they start at 20 while
    // the left ones start at 12, mirrored about 16.
    const int q = RoundEven(1.5 * T);
    // The order is the bit order of SegmentCode; moving an entry changes every character that uses
    // it. Diagonals vanish when h equals T or V equals T.
    return {
        Horizontal(2 * T, T, t, H),                       // 0 top
        Vertical(T, 2 * T, V, t),                         // 1 upper left
        Vertical(H + 3 * T, 2 * T, V, t),                 // 2 upper right
        Horizontal(2 * T, V + 3 * T, t, H),               // 3 middle
        Vertical(T, V + 4 * T, V, t),                     // 4 lower left
        Vertical(H + 3 * T, V + 4 * T, V, t),             // 5 lower right
        Horizontal(2 * T, 2 * V + 5 * T, t, H),           // 6 bottom
        Vertical(c, 2 * T, V, t),                         // 7 upper centre
        Vertical(c, V + 4 * T, V, t),                     // 8 lower centre
        Diagonal(c - t, V + 2 * T, T - h, T - V, T),      // 9 upper-left diagonal
        Diagonal(c + q, V + 2 * T, h - T, T - V, T),      // 10 upper-right diagonal
        Diagonal(c - t, V + 5 * T, T - h, V - T, T),      // 11 lower-left diagonal
        Diagonal(c + q, V + 5 * T, h - T, V - T, T),      // 12 lower-right diagonal
        Dot(c - 1, V + 3 * T, T, T),                      // 13 middle dot
        Dot(c - 1, T, T, T),                              // 14 top dot
        Dot(c - 1, 2 * V + 5 * T, T, T),                  // 15 bottom dot
    };
}

void TKitLED::BuildUnlitImage() {
    segments_ = SegmentPolygons();
    const int w = CellWidth(), h = CellHeight();
    if (w <= 0 || h <= 0) {
        // A cell without area has no picture; a null image marks this for the drawing code.
        unlit_ = QImage();
        return;
    }
    // A segment's outline covers the pixels from its smallest to its largest corner.
    segmentsInsideCell_ = std::all_of(segments_.begin(), segments_.end(), [w, h](const TSegment& s) {
        // An empty segment draws nothing, so its position must not rule out cached cells.
        if (IsEmptySegment(s)) return true;
        return std::all_of(s.begin(), s.end(),
                           [w, h](QPoint pt) { return pt.x() >= 0 && pt.y() >= 0 && pt.x() < w && pt.y() < h; });
    });
    unlit_ = QImage(w, h, QImage::Format_RGB32);
    unlit_.fill(KitColor(colors_[2]));
    QPainter p(&unlit_);
    // Without antialiasing each pixel keeps an exact palette colour, which the background
    // comparison in Cell relies on.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(PatternFor(colors_[2], colors_[1])));
    for (const TSegment& s : segments_) DrawSegment(p, s, QPoint(0, 0));
}

// Returns a QImage by value; Qt shares the pixels, so this is cheap and the result outlives a
// clearing of the cache.
QImage TKitLED::Cell(uint16_t code, bool keyed) {
    TCellCache& cache = CellCache();
    const TCellKey key{horz_, thick_, vert_, colors_[0], colors_[1], colors_[2], code, keyed};
    auto found = cache.cells.find(key);
    if (found != cache.cells.end()) return found->second;
    QImage cell;
    if (keyed) {
        // Opaque pixels stay as they are, the background's become zero (alpha 0), so the
        // premultiplied picture blends exactly as an unpremultiplied one would.
        cell = Cell(code, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Alpha is masked off on both sides of the comparison. The background pixels of the
        // checkerboard match too, so unlit segments keep only their dots.
        const QRgb background = KitColor(colors_[2]).rgb() & 0xFFFFFFu;
        for (int y = 0; y < cell.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < cell.width(); ++x)
                if ((row[x] & 0xFFFFFFu) == background) row[x] = 0;
        }
    } else if (code == 0) {
        cell = unlit_;
    } else {
        // A copy, so lit segments never end up in the unlit image that other codes start from.
        cell = unlit_.copy();
        // The painter ends with this block, before the picture is stored and returned.
        QPainter p(&cell);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(KitColor(colors_[0]), 1, Qt::SolidLine));
        p.setBrush(KitColor(colors_[0]));
        for (int n = 0; n < 16; ++n)
            if (code & (1u << n)) DrawSegment(p, segments_[std::size_t(n)], QPoint(0, 0));
    }
    ++cache.builds;
    // Bounded: a program that goes through many looks starts over now and then.
    if (cache.cells.size() >= kMaxSharedCells) cache.cells.clear();
    // Inserted after any clearing, so the newest cell is present even when the cache has just been
    // emptied.
    cache.cells.emplace(key, cell);
    return cell;
}

long long TKitLED::CellBuildCount() { return CellCache().builds; }

const QImage& TKitLED::UnlitImage() {
    // Tries again after a null result; the image stays null while the cell has no area.
    if (unlit_.isNull()) BuildUnlitImage();
    return unlit_;
}

// Lays the text out and, if asked, paints it. Lines and columns are counted either way, which is
// how LEDTextExtent measures.
void TKitLED::DrawLEDText(QPainter* p, const TRect& rect, bool paint, bool enabled, const std::string& text,
                          bool keyed) {
    lastText_ = text;
    int line = 1, column = 0;
    // Both counts start at 1, so an empty text measures one cell.
    lines_ = 1;
    columns_ = 1;
    int y = rect.Top;
    const int cw = CellWidth(), ch = CellHeight();
    // Small cells show only bits 0 to 6, the seven outer and middle bars: 'K' (0x141A) is reduced
    // to 0x001A.
    const bool allSegments = vert_ > 3 && horz_ > 3;
    const bool lit = !disabledDigits_ || enabled;
    // A null painter turns the call into measuring only.
    paint = paint && p != nullptr;
    if (paint) {
        if (unlit_.isNull()) BuildUnlitImage();
        keyed = keyed && CellsArePictures();
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        // Used by the branch that draws segments directly; cached cells bring their own colours.
        p->setPen(QPen(KitColor(colors_[0]), 1, Qt::SolidLine));
        p->setBrush(KitColor(colors_[0]));
    }
    for (const char ch8 : text) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and dropped
        // by the test for control characters.
        const auto chr = static_cast<unsigned char>(ch8);
        // Only a carriage return breaks the line. A line feed is skipped below, so "A\r\nBC" makes
        // two lines and two columns.
        if (chr == 13) {
            ++line;
            lines_ = line;
            y = rect.Top + (line - 1) * ch;
            column = 0;
            continue;
        }
        if (chr < 32) continue;
        if (paint) {
            const QPoint at(rect.Left + column * cw, y);
            if (keyed) {
                // In the dark phase of a blink, and for disabled text, code 0 gives the unlit
                // cell.
                uint16_t code = lit && !(blink_ && !blinkPhase_) ? SegmentCode(chr) : 0;
                if (!allSegments) code &= 0x7F;
                p->drawImage(at, Cell(code, true));
            } else if (lit && segmentsInsideCell_ && !unlit_.isNull()) {
                uint16_t code = blink_ && !blinkPhase_ ? 0 : SegmentCode(chr);
                if (!allSegments) code &= 0x7F;
                p->drawImage(at, code == 0 ? unlit_ : Cell(code, false));
            } else if (lit) {
                // Reached when a segment reaches outside its cell, where a cell picture would cut
                // it off; the lit segments go straight onto the painter.
                if (!unlit_.isNull()) p->drawImage(at, unlit_);
                uint16_t code = blink_ && !blinkPhase_ ? 0 : SegmentCode(chr);
                if (!allSegments) code &= 0x7F;
                for (int n = 0; n < 16; ++n)
                    if (code & (1u << n)) DrawSegment(*p, segments_[n], at);
            } else if (!unlit_.isNull()) {
                p->drawImage(at, unlit_);
            }
        }
        ++column;
        columns_ = std::max(columns_, column);
    }
    if (paint) p->restore();
    // Flips on every call, painted or not.
    if (blink_) blinkPhase_ = !blinkPhase_;
}

TRect TKitLED::LEDTextExtent(const std::string& text, int border) {
    // Measured without a painter; the blink phase stays.
    const bool blinkPhase = blinkPhase_;
    // Overwrites lastText_, lines_ and columns_; only the blink phase is put back.
    DrawLEDText(nullptr, TRect{}, false, true, text);
    blinkPhase_ = blinkPhase;
    // Two lines of at most three characters in 20 by 30 cells with border 2 give 65 by 64.
    return Rect(0, 0, CellWidth() * columns_ + 2 * border + 1, CellHeight() * lines_ + 2 * border);
}

}  // namespace nemrix
