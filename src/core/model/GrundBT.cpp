#include "core/model/GrundBT.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/model/BoardCanvas.h"
#include "core/model/TextShape.h"
#include "core/stream/Codepage.h"
#include "core/text/PinValueText.h"
#include "platform/Fonts.h"

namespace nemrix {

bool GradientsEnabled = true;

namespace {
bool g_running = false;
bool g_gradientLoaded = false;

// Painting a board repaints thousands of components, so everything Paint needs is built once:
// the pens, brushes and label fonts, and every label text shaped into glyphs with its width.

enum TColour { cRed, cMaroon, cBlack, cGrey, cSilver, cWhite, cLime, cColourCount };

// A label text in one of the label fonts: its width (as QFontMetrics gives it) and, for the
// raster painters, its glyphs ready to draw with their positions relative to the baseline origin.
struct TShapedText {
    int width = 0;
    bool glyphs = false;  // drawn from runs; false: through drawText (control characters)
    QList<QGlyphRun> runs;
};

// "ARIAL" at a height of 26 board units, upright or italic, with its metrics and shaped texts;
// or, for the symbol texts, upright at another height.
class TLabelFont {
public:
    explicit TLabelFont(bool italic) : font_(platform::MakeFont(QStringLiteral("Arial"))), metrics_(Make(font_, italic)) {
        Measure();
    }
    // The symbol font of that height (the style left as the font has it).
    TLabelFont(int pixelSize, std::nullptr_t)
        : font_(platform::MakeFont(QStringLiteral("Arial"))), metrics_(Make(font_, pixelSize)) {
        Measure();
    }

    void Measure() {
        ascent = metrics_.ascent();
        height = metrics_.height();
        slash = metrics_.horizontalAdvance(QStringLiteral("/"));
    }

    const QFont& Font() const { return font_; }
    // The shaped text; the reference holds until the next Shape call.
    const TShapedText& Shape(const std::string& text) {
        if (lastKey_ != nullptr && *lastKey_ == text) return *lastValue_;  // measured, then drawn
        if (auto it = shaped_.find(text); it != shaped_.end()) return Remember(*it);
        if (shaped_.size() >= kMaxTexts) {
            shaped_.clear();  // bounded: a fresh start beats an eviction order
            lastKey_ = nullptr;
        }
        TShapedText s;
        const QString q = FromCp1252(text);
        s.width = metrics_.horizontalAdvance(q);
        s.glyphs = ShapeLine(font_, q, s.runs);
        return Remember(*shaped_.emplace(text, std::move(s)).first);
    }

    int ascent = 0;
    int height = 0;
    int slash = 0;  // width of "/"

private:
    static constexpr std::size_t kMaxTexts = 50000;
    static const QFont& Make(QFont& font, bool italic) {
        font.setPixelSize(26);
        font.setItalic(italic);
        return font;
    }
    static const QFont& Make(QFont& font, int pixelSize) {
        font.setPixelSize(pixelSize);
        return font;
    }

    const TShapedText& Remember(const std::pair<const std::string, TShapedText>& entry) {
        lastKey_ = &entry.first;
        lastValue_ = &entry.second;
        return entry.second;
    }

    QFont font_;
    QFontMetrics metrics_;
    std::unordered_map<std::string, TShapedText> shaped_;
    const std::string* lastKey_ = nullptr;  // the text shaped last (map nodes stay put)
    const TShapedText* lastValue_ = nullptr;
};

struct TKit {
    TKit() {
        const QColor colours[cColourCount] = {{255, 0, 0},     {128, 0, 0},     {0, 0, 0},  {128, 128, 128},
                                             {192, 192, 192}, {255, 255, 255}, {0, 255, 0}};
        for (int c = 0; c < cColourCount; ++c) {
            colour[c] = colours[c];
            for (int w = 0; w < 4; ++w) {
                solid[c][w] = QPen(colours[c], w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                solidPixel[c][w] = Pixel(solid[c][w]);
            }
            plain[c] = QPen(colours[c]);
            plainPixel[c] = Pixel(plain[c]);
            brush[c] = QBrush(colours[c]);
        }
    }
    // The board canvas's replacement for a pen thinner than a pixel.
    static QPen Pixel(QPen pen) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
        return pen;
    }

    QColor colour[cColourCount];
    QPen solid[cColourCount][4];  // solid, round caps and joins, widths 0 to 3
    QPen solidPixel[cColourCount][4];
    QPen plain[cColourCount];  // QPen(colour): the text pens
    QPen plainPixel[cColourCount];
    QBrush brush[cColourCount];
    QPen noPen{Qt::NoPen};
    QBrush noBrush{Qt::NoBrush};
    TLabelFont italic{true};
    TLabelFont upright{false};

    // The symbol font of a height (board units), made on first use; null for a height that
    // gets none (not positive, or beyond the number of heights kept).
    TLabelFont* Symbol(int height) {
        if (height <= 0) return nullptr;
        if (auto it = symbol.find(height); it != symbol.end()) return it->second.get();
        if (symbol.size() >= kSymbolHeights) return nullptr;
        return symbol.emplace(height, std::make_unique<TLabelFont>(height, nullptr)).first->second.get();
    }
    static constexpr std::size_t kSymbolHeights = 64;
    std::unordered_map<int, std::unique_ptr<TLabelFont>> symbol;
};

// One kit per painting thread. The main thread's kit outlives the application object, whose font
// engines it holds, so it is left to the end of the process then.
struct TKitHolder {
    TKit* kit = nullptr;
    unsigned generation = 0;
    ~TKitHolder() {
        if (QCoreApplication::instance() != nullptr) delete kit;
    }
};

thread_local TKitHolder t_kit;

TKit& Kit() {
    if (t_kit.kit == nullptr) {
        t_kit.generation = FontGeneration();
        t_kit.kit = new TKit;
    }
    return *t_kit.kit;
}

// Called where no drawing holds on to the kit (before the outermost Paint): a kit built before the
// font database changed is built anew.
void RefreshKit() {
    if (t_kit.kit == nullptr || t_kit.generation == FontGeneration()) return;
    delete t_kit.kit;
    t_kit.kit = nullptr;
}

int IndexOf(const QColor& colour) {
    const TKit& kit = Kit();
    for (int c = 0; c < cColourCount; ++c)
        if (kit.colour[c] == colour) return c;
    return -1;
}

// Where the drawing goes and with which pens. On a board canvas the base draws on the target's
// painter itself ("direct") and so applies the canvas's pen rule itself: a pen thinner than a
// device pixel becomes a cosmetic one-pixel pen.
struct TPens {
    QPainter* out = nullptr;  // the painter drawn on
    bool direct = false;      // out is the board canvas's target painter
    bool pixel[4] = {};       // pens of this width become one-pixel pens
    const TPixelLines* lines = nullptr;  // on the target painter: one-pixel lines filled
    const TPixelLines* glyphs = nullptr; // texts (and thin lines) blended straight into the pixels

    explicit TPens(QPainter* canvas) : out(canvas) {}
    // On the board canvas's target painter (or, without it, on the canvas).
    TPens(QPainter* canvas, QPainter* target, const TPixelLines* pixelLines)
        : out(target != nullptr ? target : canvas), direct(target != nullptr) {
        if (!direct) return;
        const QTransform& t = target->transform();
        const qreal scale = std::sqrt(std::abs(t.determinant()));
        for (int w = 1; w < 4; ++w) pixel[w] = w * scale < 1.0;
        if (pixelLines != nullptr && pixelLines->Active()) lines = glyphs = pixelLines;
    }

    const QPen& Solid(TColour c, int width) const {
        const TKit& kit = Kit();
        return pixel[width] ? kit.solidPixel[c][width] : kit.solid[c][width];
    }
    // A colour with its place in the kit (-1: not a kit colour).
    QPen Solid(const QColor& colour, int c, int width) const {
        if (c >= 0) return Solid(static_cast<TColour>(c), width);
        const QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        return pixel[width] ? TKit::Pixel(pen) : pen;
    }
    QPen Text(const QColor& colour, int c) const {
        if (c >= 0) return pixel[1] ? Kit().plainPixel[c] : Kit().plain[c];
        return pixel[1] ? TKit::Pixel(QPen(colour)) : QPen(colour);
    }
    QBrush Brush(const QColor& colour, int c) const { return c >= 0 ? Kit().brush[c] : QBrush(colour); }
    // A line with the solid pen of the colour and width. Where the pen is a one-pixel pen on the
    // target painter, the line is filled and the pen left as it is; otherwise the pen is set.
    void Line(QPoint p1, QPoint p2, const QColor& colour, int c, int width) const {
        if (pixel[width] && lines != nullptr && lines->Fill(p1, p2, colour)) return;
        out->setPen(Solid(colour, c, width));
        out->drawLine(p1, p2);
    }
};

// What a Paint in progress knows about its canvas; the operations it calls read it.
struct TPaintContext {
    QPainter* canvas = nullptr;
    TBoardCanvas* board = nullptr;  // the canvas's device when it is a board canvas
    bool glyphs = false;            // cached glyphs can be drawn
    const TLabelFont* fontOnCanvas = nullptr;  // the label font set on the canvas by this Paint
    std::optional<QFont> savedFont;            // the canvas font before this Paint changed it
    bool plainRaster = false;                  // the canvas is a raster painter itself
    // Its pixels for the texts and thin lines, while its transform, composition, opacity and
    // hints stay as they were.
    mutable std::optional<TPixelLines> plainPixels;
    mutable QTransform plainTransform;
    mutable QPainter::CompositionMode plainMode = QPainter::CompositionMode_SourceOver;
    mutable qreal plainOpacity = 1.0;
    mutable QPainter::RenderHints plainHints;

    const TPixelLines* PlainPixels() const {
        if (!plainRaster || canvas->hasClipping()) return nullptr;
        if (!plainPixels || plainTransform != canvas->worldTransform() || plainMode != canvas->compositionMode() ||
            plainOpacity != canvas->opacity() || plainHints != canvas->renderHints()) {
            plainPixels.emplace(*canvas, QRect());
            plainTransform = canvas->worldTransform();
            plainMode = canvas->compositionMode();
            plainOpacity = canvas->opacity();
            plainHints = canvas->renderHints();
        }
        return &*plainPixels;
    }

    // Sets a label font on the canvas (for drawText and for the overridable operations).
    void UseFont(const TLabelFont& font) {
        if (fontOnCanvas == &font) return;
        if (!savedFont) savedFont = canvas->font();
        canvas->setFont(font.Font());
        fontOnCanvas = &font;
    }
    // The pens and painter for the next drawing. The board canvas's target painter is asked for
    // each time: operations that component classes override may have used the canvas meanwhile.
    TPens Pens() const {
        if (board == nullptr) {
            TPens pens(canvas);
            pens.glyphs = PlainPixels();
            return pens;
        }
        const TPixelLines* lines = nullptr;
        QPainter* target = board->TargetPainter(*canvas, &lines);
        return TPens(canvas, target, lines);
    }
};

thread_local TPaintContext* g_context = nullptr;

TPaintContext* ContextFor(QPainter* canvas) {
    return g_context != nullptr && g_context->canvas == canvas ? g_context : nullptr;
}

TPens PensFor(QPainter* canvas) {
    const TPaintContext* context = ContextFor(canvas);
    return context != nullptr ? context->Pens() : TPens(canvas);
}

// Measures and draws label texts: in a cached label font, or in the canvas's own font.
class TLabelText {
public:
    // font: the label font the text is in, or null for the canvas's font.
    TLabelText(QPainter* canvas, const TPens& pens, TLabelFont* font, TPaintContext* context)
        : canvas_(canvas), out_(pens.out), glyphs_pixels_(pens.glyphs), font_(font), context_(context) {
        if (font_ == nullptr) {
            metrics_.emplace(canvas->font());
        } else {
            glyphs_ = context_ != nullptr ? context_->glyphs : DrawsGlyphRuns(canvas);
        }
    }

    int Width(const std::string& text) {
        return font_ != nullptr ? font_->Shape(text).width : metrics_->horizontalAdvance(FromCp1252(text));
    }
    int SlashWidth() const { return font_ != nullptr ? font_->slash : metrics_->horizontalAdvance(QStringLiteral("/")); }
    int Height() const { return font_ != nullptr ? font_->height : metrics_->height(); }

    // The text with its top-left corner at (x, y) in the colour, blended straight into the target
    // painter's pixels where its filled lines can do that (the pen is left as it is); else false.
    bool Blend(int x, int y, const std::string& text, const QColor& colour) {
        if (font_ == nullptr || !glyphs_ || glyphs_pixels_ == nullptr) return false;
        const TShapedText& s = font_->Shape(text);
        return s.glyphs && glyphs_pixels_->Glyphs(QPointF(x, y + font_->ascent), s.runs, colour);
    }

    // The text with its top-left corner at (x, y), in the pen's colour, transparent.
    void Draw(int x, int y, const std::string& text) {
        if (font_ == nullptr) {
            out_->drawText(QPointF(x, y + metrics_->ascent()), FromCp1252(text));
            return;
        }
        const QPointF origin(x, y + font_->ascent);
        if (glyphs_) {
            const TShapedText& s = font_->Shape(text);
            if (s.glyphs) {
                for (const QGlyphRun& run : s.runs) out_->drawGlyphRun(origin, run);
                return;
            }
        }
        if (out_ != canvas_) {
            // The target painter: its font is the canvas's business.
            out_->save();
            out_->setFont(font_->Font());
            out_->drawText(origin, FromCp1252(text));
            out_->restore();
            return;
        }
        if (context_ != nullptr) {
            context_->UseFont(*font_);
        } else if (canvas_->font() != font_->Font()) {
            canvas_->setFont(font_->Font());
        }
        canvas_->drawText(origin, FromCp1252(text));
    }

private:
    QPainter* canvas_;
    QPainter* out_;
    const TPixelLines* glyphs_pixels_;
    TLabelFont* font_;
    TPaintContext* context_;
    bool glyphs_ = false;
    std::optional<QFontMetrics> metrics_;
};

// The label font the canvas is set to, if it is one.
TLabelFont* LabelFontOf(QPainter* canvas) {
    TKit& kit = Kit();
    const QFont& font = canvas->font();
    if (font == kit.italic.Font()) return &kit.italic;
    if (font == kit.upright.Font()) return &kit.upright;
    return nullptr;
}

// A pin label (see TGrundBT::DrawPinLabel) in the colour (c: its place in the kit, or -1);
// bodyLeft tells the sides apart. On the target painter the pen and brush are not put back: the
// board canvas does that.
void DrawLabel(const TPens& pens, TLabelText& text, int bodyLeft, const QColor& colour, int c, int x, int y,
               const std::string& label) {
    QPainter* out = pens.out;
    const bool restore = !pens.direct;
    const bool left = x < bodyLeft;
    std::string_view rest = label;
    std::string restText;
    bool marked = false;

    if (!rest.empty() && rest.front() == '/') {
        rest = rest.substr(1, 9);
        restText.assign(rest.data(), rest.size());
        marked = true;
        if (left) x += text.SlashWidth();
        const QPen savedPen = restore ? out->pen() : QPen();
        pens.Line(QPoint(x + 3, y - 1), QPoint(x + text.Width(restText) - 1, y - 1), colour, c, 2);
        if (restore) out->setPen(savedPen);
    }
    if (!rest.empty() && rest.front() == '|') {
        rest = rest.substr(1);
        restText.assign(rest.data(), rest.size());
        marked = true;
        const int slash = text.SlashWidth();
        int a;
        if (left) {
            a = x + slash + text.Width(restText) - 7;
            x += slash - 12;
        } else {
            a = x + 4;
            x += 12;
        }
        const int h = text.Height() - 16;
        const QPen savedPen = restore ? out->pen() : QPen();
        const QBrush savedBrush = restore ? out->brush() : QBrush();
        pens.Line(QPoint(a + 3, y + 7), QPoint(a + 3, y + h + 7), colour, c, 2);
        out->setPen(pens.Solid(colour, c, 2));
        out->setBrush(pens.Brush(colour, c));
        const QPoint arrow[3] = {QPoint(a - 1, y + h + 5), QPoint(a + 3, y + h + 9), QPoint(a + 7, y + h + 5)};
        out->drawPolygon(arrow, 3);
        if (restore) {
            out->setPen(savedPen);
            out->setBrush(savedBrush);
        }
    }
    if (text.Blend(x, y, marked ? restText : label, colour)) {
        // Blended straight into the pixels.
    } else if (restore) {
        const QPen pen = out->pen();
        out->setPen(pens.Text(colour, c));
        text.Draw(x, y, marked ? restText : label);
        out->setPen(pen);
    } else {
        out->setPen(pens.Text(colour, c));
        text.Draw(x, y, marked ? restText : label);
    }
}

// Paint's hold on the canvas: the context for the operations it calls, and the canvas state put
// back at the end. A Paint that shows live levels or states calls operations that component
// classes override, so it saves and restores the whole state; otherwise it puts back what it
// changes: pen, brush, font and background mode.
class TPaintScope {
public:
    TPaintScope(QPainter* canvas, bool full) : canvas_(canvas), full_(full), previous_(g_context) {
        if (previous_ == nullptr) RefreshKit();
        context_.canvas = canvas;
        const QPaintEngine* engine = canvas->paintEngine();
        if (engine != nullptr && engine->type() == QPaintEngine::User) {
            context_.board = dynamic_cast<TBoardCanvas*>(canvas->device());
        }
        context_.plainRaster = context_.board == nullptr && engine != nullptr && engine->type() == QPaintEngine::Raster;
        context_.glyphs = context_.board != nullptr ? context_.board->DrawsOnRaster() : context_.plainRaster;
        if (full_) {
            canvas->save();
            canvas->setBackgroundMode(Qt::TransparentMode);
        } else {
            pen_ = canvas->pen();
            brush_ = canvas->brush();
            background_ = canvas->backgroundMode();
            if (background_ != Qt::TransparentMode) canvas->setBackgroundMode(Qt::TransparentMode);
        }
        g_context = &context_;
    }
    ~TPaintScope() {
        g_context = previous_;
        if (full_) {
            canvas_->restore();
            return;
        }
        canvas_->setPen(pen_);
        canvas_->setBrush(brush_);
        if (context_.savedFont) canvas_->setFont(*context_.savedFont);
        if (background_ != Qt::TransparentMode) canvas_->setBackgroundMode(background_);
    }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;

    TPaintContext& Context() { return context_; }

private:
    QPainter* canvas_;
    bool full_;
    TPaintContext* previous_;
    TPaintContext context_;
    QPen pen_;
    QBrush brush_;
    Qt::BGMode background_ = Qt::TransparentMode;
};

// The macro pin component draws its inputs low whatever is connected.
bool IsMacroPin(const TPersistent& object) {
    for (const TClassInfo* c = &object.ClassType(); c; c = c->Parent())
        if (c->Name() == "TBTPin") return true;
    return false;
}

long double SourceValue(const TBauteilPin& source) {
    return source.IsTextPin() ? TextToPinValue(source.Text) : source.Value;
}
}  // namespace

bool RunningFlag() { return g_running; }
void SetRunningFlag(bool running) { g_running = running; }

QColor ColorFromBGR(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

bool LoadGradientLibrary() {
    g_gradientLoaded = true;
    return true;
}

void FreeGradientLibrary() { g_gradientLoaded = false; }

bool FillGradientRect(QPainter* canvas, const TRect& rect, uint32_t colour1, uint32_t colour2, bool horizontal,
                      bool gradient) {
    if (!canvas) return true;
    if (!g_gradientLoaded) LoadGradientLibrary();  // loaded on first need, tried again when missing
    const QRect r(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (!gradient) {
        canvas->fillRect(r, ColorFromBGR(colour1));
        return true;
    }
    if (!g_gradientLoaded) {
        // A flat fill in colour1 with no outline.
        canvas->fillRect(r, ColorFromBGR(colour1));
        return true;
    }
    QLinearGradient g(QPointF(rect.Left, rect.Top),
                      horizontal ? QPointF(rect.Right, rect.Top) : QPointF(rect.Left, rect.Bottom));
    g.setColorAt(0.0, ColorFromBGR(colour1));
    g.setColorAt(1.0, ColorFromBGR(colour2));
    canvas->fillRect(r, QBrush(g));
    return true;
}

QColor SymbolColor(const TIOBauteil& component) {
    // The component model has no per-component symbol colour yet: the default, black.
    return component.Selected ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

void DrawSymbolText(QPainter* canvas, const TIOBauteil& component, const char* text, int height, int x, int y) {
    if (canvas == nullptr || text == nullptr) return;
    if (g_context == nullptr) RefreshKit();
    const std::string_view chars(text);
    // Printable ASCII reads the same in every code page: such texts are shaped once per font.
    const bool ascii = std::all_of(chars.begin(), chars.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    TLabelFont* font = ascii ? Kit().Symbol(height) : nullptr;
    const QColor colour = SymbolColor(component);
    if (font != nullptr && !chars.empty()) {
        // Raster targets get the cached glyphs, on a board canvas straight on its target painter.
        const QPaintEngine* engine = canvas->paintEngine();
        QPainter* out = nullptr;
        TPens pens(canvas);
        if (engine != nullptr && engine->type() == QPaintEngine::Raster) {
            out = canvas;
            if (const TPaintContext* context = ContextFor(canvas)) pens.glyphs = context->PlainPixels();
        } else if (engine != nullptr && engine->type() == QPaintEngine::User) {
            auto* board = dynamic_cast<TBoardCanvas*>(canvas->device());
            if (board != nullptr && board->DrawsOnRaster()) {
                const TPixelLines* lines = nullptr;
                if (QPainter* target = board->TargetPainter(*canvas, &lines)) {
                    pens = TPens(canvas, target, lines);
                    out = target;
                }
            }
        }
        const TShapedText* shaped = out != nullptr ? &font->Shape(std::string(chars)) : nullptr;
        if (shaped != nullptr && shaped->glyphs) {
            const int c = IndexOf(colour);
            const QPointF origin(x, y + font->ascent);
            if (pens.glyphs != nullptr && pens.glyphs->Glyphs(origin, shaped->runs, colour)) {
                // Blended straight into the target's pixels.
            } else if (pens.direct) {
                // The target painter's pen goes no further than this drawing.
                out->setPen(pens.Text(colour, c));
                for (const QGlyphRun& run : shaped->runs) out->drawGlyphRun(origin, run);
            } else {
                const QPen pen = out->pen();
                out->setPen(pens.Text(colour, c));
                for (const QGlyphRun& run : shaped->runs) out->drawGlyphRun(origin, run);
                out->setPen(pen);
            }
            return;
        }
    }
    canvas->save();
    if (font != nullptr) {
        canvas->setFont(font->Font());
    } else {
        QFont own = platform::MakeFont(QStringLiteral("Arial"));
        own.setPixelSize(height);
        canvas->setFont(own);
    }
    canvas->setPen(colour);
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->drawText(QPoint(x, y + (font != nullptr ? font->ascent : QFontMetrics(canvas->font()).ascent())),
                     QString::fromLatin1(text));
    canvas->restore();
}

int BodyCenterX(const TIOBauteil& component) {
    return component.BodyRect.Left + (component.BodyRect.Right - component.BodyRect.Left) / 2;
}

int BodyCenterY(const TIOBauteil& component) {
    return component.BodyRect.Top + (component.BodyRect.Bottom - component.BodyRect.Top) / 2;
}

uint32_t ScaleColor(uint32_t colour, double factor) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = std::nearbyint(static_cast<double>((colour >> shift) & 0xFF) * factor);
        const uint32_t byte = !(v > 0.0) ? 0u : v > 255.0 ? 255u : static_cast<uint32_t>(v);
        result |= byte << shift;
    }
    return result;
}

// ================================================================================ TGrundBT

// A large circuit holds many components: the drawn base adds no field of its own (the label
// colour and the body colours' place are bytes of the component's small fields).
static_assert(sizeof(TGrundBT) == sizeof(TIOBauteil), "a component's fields hold no room they do not use");

namespace {

// The body colour pairs in use, each packed as first | second << 32, at places 0 to 254 (place 0
// the default pair); a component holds the place of its pair. Place 255 says the component's pair
// is in the side table, keyed by the component (when more than 255 pairs are in use). The places
// are read without the lock: a place is filled before any component holds it, and never changes.
constexpr uint8_t kPairElsewhere = 255;
constexpr uint64_t Pack(uint32_t first, uint32_t second) { return first | uint64_t{second} << 32; }
constexpr uint64_t kDefaultPair = Pack(0xFAFAFA, 0xE0E0E0);

struct TBodyColourPairs {
    std::mutex Lock;
    std::array<std::atomic<uint64_t>, kPairElsewhere> Pairs{};
    int Count = 1;
    std::unordered_map<const void*, uint64_t> Elsewhere;

    TBodyColourPairs() { Pairs[0].store(kDefaultPair, std::memory_order_relaxed); }
};

TBodyColourPairs& BodyColourPairs() {
    static auto* pairs = new TBodyColourPairs;  // never freed: components may outlive static destruction
    return *pairs;
}

uint64_t BodyColourPair(const void* holder, uint8_t place) {
    TBodyColourPairs& pairs = BodyColourPairs();
    if (place != kPairElsewhere) return pairs.Pairs[place].load(std::memory_order_relaxed);
    const std::lock_guard<std::mutex> guard(pairs.Lock);
    const auto it = pairs.Elsewhere.find(holder);
    return it != pairs.Elsewhere.end() ? it->second : 0;
}

}  // namespace

TGrundBT::TGrundBT() {
    bodyColours_ = 0;  // the default pair
    pinLabelColour_ = cBlack;
}

TGrundBT::~TGrundBT() {
    if (bodyColours_ == kPairElsewhere) {
        TBodyColourPairs& pairs = BodyColourPairs();
        const std::lock_guard<std::mutex> guard(pairs.Lock);
        pairs.Elsewhere.erase(this);
    }
}

uint32_t TGrundBT::BodyColor1() const { return static_cast<uint32_t>(BodyColourPair(this, bodyColours_)); }
uint32_t TGrundBT::BodyColor2() const { return static_cast<uint32_t>(BodyColourPair(this, bodyColours_) >> 32); }

void TGrundBT::SetBodyColors(uint32_t first, uint32_t second) {
    const uint64_t pair = Pack(first, second);
    if (pair == kDefaultPair && bodyColours_ != kPairElsewhere) {  // every new component
        bodyColours_ = 0;
        return;
    }
    TBodyColourPairs& pairs = BodyColourPairs();
    const std::lock_guard<std::mutex> guard(pairs.Lock);
    for (int i = 0; i < pairs.Count; ++i) {
        if (pairs.Pairs[static_cast<std::size_t>(i)].load(std::memory_order_relaxed) == pair) {
            if (bodyColours_ == kPairElsewhere) pairs.Elsewhere.erase(this);
            bodyColours_ = static_cast<uint8_t>(i);
            return;
        }
    }
    if (pairs.Count < static_cast<int>(pairs.Pairs.size())) {
        pairs.Pairs[static_cast<std::size_t>(pairs.Count)].store(pair, std::memory_order_relaxed);
        if (bodyColours_ == kPairElsewhere) pairs.Elsewhere.erase(this);
        bodyColours_ = static_cast<uint8_t>(pairs.Count++);
        return;
    }
    pairs.Elsewhere[this] = pair;
    bodyColours_ = kPairElsewhere;
}

void TGrundBT::Paint(QPainter* canvas) {
    if (!canvas) return;
    TPaintScope scope(canvas, ShowLevels || ShowStates);
    TPaintContext& context = scope.Context();
    TKit& kit = Kit();
    // The pins are labelled in the italic label font; DrawPin uses it without setting it on the
    // canvas. Operations that component classes override get the upright font set.
    canvas->setPen(kit.solid[Selected ? cRed : cBlack][3]);
    for (auto& pin : Inputs) DrawPin(canvas, *pin, true);
    for (auto& pin : Outputs) DrawPin(canvas, *pin, false);

    if (ShowLevels) {
        context.UseFont(kit.upright);
        DrawPinLines(canvas);
    }

    // The body.
    const TPens pens = context.Pens();
    QPainter* out = pens.out;
    const QRect body(BodyRect.Left, BodyRect.Top, BodyRect.Width(), BodyRect.Height());
    if (context.board != nullptr) {
        // What fillRect does on this canvas, without putting back a pen and brush that change next.
        out->setPen(kit.noPen);
        if (GradientsEnabled) {
            QLinearGradient g(QPointF(BodyRect.Left, BodyRect.Top), QPointF(BodyRect.Right, BodyRect.Top));
            g.setColorAt(0.0, ColorFromBGR(BodyColor1()));
            g.setColorAt(1.0, ColorFromBGR(BodyColor2()));
            out->setBrush(QBrush(g));
        } else {
            out->setBrush(QBrush(ColorFromBGR(BodyColor1())));
        }
        out->drawRect(body);
    } else {
        FillGradientRect(out, BodyRect, BodyColor1(), BodyColor2(), true, GradientsEnabled);
    }
    const TColour outline = Monochrome ? cBlack : Selected ? cRed : cGrey;
    const QRect outlineRect(BodyRect.Left, BodyRect.Top, BodyRect.Width() - 1, BodyRect.Height() - 1);
    if (!(pens.pixel[3] && pens.lines && pens.lines->FillOutline(outlineRect, kit.colour[outline]))) {
        out->setPen(pens.Solid(outline, 3));
        out->setBrush(kit.noBrush);
        out->drawRect(outlineRect);
    }

    if (!TypeTag.empty()) {
        std::string tag = TypeTag + std::to_string(Number);
        if (tag.size() > 20) tag.resize(20);
        const TColour tagColour = Monochrome ? cBlack : cGrey;
        TLabelText text(canvas, pens, &kit.italic, &context);
        const int w = text.Width(tag);
        const int x = BodyRect.Left + (BodyRect.Width() - w) / 2, y = BodyRect.Bottom - 30;
        if (!text.Blend(x, y, tag, kit.colour[tagColour])) {
            out->setPen(pens.Text(kit.colour[tagColour], tagColour));
            text.Draw(x, y, tag);
        }
    }

    for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) DrawInvertCircle(canvas, i, true);
    for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) DrawInvertCircle(canvas, i, false);
    if (ShowStates) {
        context.UseFont(kit.upright);
        DrawLiveState(canvas);
    }
}

void TGrundBT::DrawPin(QPainter* canvas, TBauteilPin& pin, bool isInput) {
    TColour pen = Selected ? cRed : cBlack;
    TColour font = pin.WireAttached ? cMaroon : cSilver;
    if (Selected) font = cRed;
    TColour brush = pin.WireAttached ? pen : cGrey;
    if (!pin.WireAttached) pen = cSilver;
    if (Monochrome) pen = brush = font = cBlack;

    TKit& kit = Kit();
    TPaintContext* context = ContextFor(canvas);
    const TPens pens = context != nullptr ? context->Pens() : TPens(canvas);
    QPainter* out = pens.out;
    const bool left = PinOnLeft(isInput);
    const int toward = left ? pin.StubLength : -pin.StubLength;
    const QPoint stubEnd(pin.StubX, pin.StubY), stubBody(pin.StubX + toward, pin.StubY);
    if (pens.direct) {
        // The target painter's pen and brush go no further than this drawing.
        pens.Line(stubEnd, stubBody, kit.colour[pen], pen, 3);
    } else {
        out->setPen(pens.Solid(pen, 3));
        out->setBrush(kit.brush[brush]);
        // On a plain raster painter's image a pen thinner than a pixel is filled as it fades.
        if (!(pens.glyphs != nullptr && pens.glyphs->FillThin(stubEnd, stubBody, kit.colour[pen], 3))) {
            out->drawLine(stubEnd, stubBody);
        }
    }

    pinLabelColour_ = static_cast<uint8_t>(font);
    // Within Paint the label font is the italic one; called on its own, the canvas's font.
    TLabelText text(canvas, pens, context != nullptr ? &kit.italic : LabelFontOf(canvas), context);
    const std::string& label = pin.PinLabel;
    const int x = left ? BodyRect.Left - text.Width(label) - 6 : BodyRect.Right + 6;
    DrawLabel(pens, text, BodyRect.Left, kit.colour[font], font, x, pin.StubY - 26, label);
}

void TGrundBT::DrawPinLabel(QPainter* canvas, int x, int y, const std::string& label) {
    const TPens pens = PensFor(canvas);
    TLabelText text(canvas, pens, LabelFontOf(canvas), nullptr);
    const QColor& colour = Kit().colour[pinLabelColour_];
    DrawLabel(pens, text, BodyRect.Left, colour, IndexOf(colour), x, y, label);
}

void TGrundBT::DrawInvertCircle(QPainter* canvas, int index, bool isInput) {
    const TPinList& pins = isInput ? Inputs : Outputs;
    if (index < 0 || index >= static_cast<int>(pins.size())) return;
    const TBauteilPin& pin = *pins[static_cast<std::size_t>(index)];
    if (!pin.Inverted) return;
    const TPens pens = PensFor(canvas);
    pens.out->setPen(pens.Solid(cRed, 2));
    pens.out->setBrush(Kit().brush[cWhite]);
    const int x = PinOnLeft(isInput) ? BodyRect.Left : BodyRect.Right;
    pens.out->drawEllipse(QPoint(x, pin.StubY), 10, 10);
}

QBrush TGrundBT::CreateBodyBrush() {
    // Entries 2 and 3 of the main window's four-colour palette.
    return QBrush(FrontElement ? QColor(220, 220, 250) : QColor(230, 230, 230));
}

void TGrundBT::DrawPinLine(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput) {
    const TPens pens = PensFor(canvas);
    const int toward = PinOnLeft(isInput) ? 40 : -40;
    const TColour c = high ? cRed : cBlack;
    pens.Line(QPoint(pin.StubX, pin.StubY), QPoint(pin.StubX + toward, pin.StubY), Kit().colour[c], c, 3);
}

bool TGrundBT::InputLevel(const TBauteilPin& pin) const {
    if (!RunningFlag()) return false;
    // An open input shows the level its component reads there.
    if (!pin.Source) return !IsMacroPin(*this) && pin.OpenReadHigh;
    return SourceValue(*pin.Source) >= 2.5L;
}

void TGrundBT::DrawPinLines(QPainter* canvas) {
    for (auto& pin : Inputs) DrawPinLine(canvas, *pin, InputLevel(*pin), true);
    for (auto& pin : Outputs) DrawPinLine(canvas, *pin, pin->Value >= 2.5L, false);
}

void TGrundBT::DrawLiveState(QPainter* canvas) {
    for (auto& pin : Inputs) DrawStateArrow(canvas, *pin, InputLevel(*pin), true);
    for (auto& pin : Outputs) DrawStateArrow(canvas, *pin, RunningFlag() && pin->Value >= 2.5L, false);
}

void TGrundBT::DrawStateArrow(QPainter* canvas, TBauteilPin& pin, bool high, bool isInput) {
    const bool lit = high && RunningFlag();
    const TPens pens = PensFor(canvas);
    pens.out->setPen(pens.Solid(lit ? cGrey : cBlack, 1));
    pens.out->setBrush(Kit().brush[lit ? cLime : cSilver]);
    const int x = PinOnLeft(isInput) ? BodyRect.Left : BodyRect.Right;
    const int d = Mirrored ? -7 : 7;
    const int y = pin.StubY;
    const QPoint arrow[3] = {QPoint(x - d, y - d), QPoint(x + d, y), QPoint(x - d, y + d)};
    pens.out->drawPolygon(arrow, 3);
}

void TGrundBT::DrawClockMark(QPainter* canvas, int i) {
    if (i < 0 || i >= static_cast<int>(Inputs.size())) return;
    const TPens pens = PensFor(canvas);
    pens.out->setPen(pens.Solid(Selected ? cRed : cBlack, 3));
    const int y = Inputs[static_cast<std::size_t>(i)]->StubY;
    const int x = Mirrored ? BodyRect.Right : BodyRect.Left;
    const int tip = Mirrored ? -20 : 20;
    const QPoint mark[3] = {QPoint(x, y - 10), QPoint(x + tip, y), QPoint(x, y + 10)};
    pens.out->drawPolyline(mark, 3);
}

}  // namespace nemrix
