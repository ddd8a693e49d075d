#include "core/board/BT_Textlabel.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/stream/Codepage.h"
#include "core/model/BoardCanvas.h"
#include "core/model/GrundBT.h"
#include "core/model/TextShape.h"
#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// A fixed text field: a length byte and the characters, padded with zeros to 1 + capacity bytes.
void PutShortString(uint8_t* field, std::size_t capacity, const std::string& text) {
    const std::size_t n = std::min(text.size(), capacity);
    std::memset(field, 0, capacity + 1);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
}

// A length byte beyond the capacity (a damaged record) is taken as the capacity.
std::string GetShortString(const uint8_t* field, std::size_t capacity) {
    const std::size_t n = std::min<std::size_t>(field[0], capacity);
    return std::string(reinterpret_cast<const char*>(field + 1), n);
}

void PutInt16(uint8_t* p, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

void PutUInt32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetUInt32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Offsets in the raw record.
constexpr std::size_t kOffName = 0;     // 32 bytes
constexpr std::size_t kOffHeight = 32;  // 2
constexpr std::size_t kOffStyle = 34;   // 1
constexpr std::size_t kOffColor = 35;   // 4
constexpr std::size_t kOffX = 39;       // 2
constexpr std::size_t kOffY = 41;       // 2
constexpr std::size_t kOffText = 43;    // 51

}  // namespace

QFont TTextFont::ToQFont() const {
    QFont font = platform::MakeFont(FromCp1252(Name));
    font.setPixelSize(std::max(1, std::abs(static_cast<int>(Height))));
    font.setBold((Style & kBold) != 0);
    font.setItalic((Style & kItalic) != 0);
    font.setUnderline((Style & kUnderline) != 0);
    font.setStrikeOut((Style & kStrikeOut) != 0);
    return font;
}

TText::TText() {
    HasDialog = true;
    HelpContext = 9000;
    X = 0;
    Y = 0;
}

struct TText::TLayout {
    // What it was made from.
    std::string Text;
    TTextFont Font;
    unsigned Generation = 0;
    // The font, its measures and the text's width; the glyph runs where they can be drawn.
    QFont QtFont;
    int Ascent = 0;
    int Height = 0;
    int Width = 0;
    bool Glyphs = false;
    QList<QGlyphRun> Runs;
};

const TText::TLayout& TText::Layout() {
    const unsigned generation = FontGeneration();
    if (layout_ != nullptr && layout_->Generation == generation && layout_->Text == LabelText &&
        layout_->Font.Name == LabelFont.Name && layout_->Font.Height == LabelFont.Height &&
        layout_->Font.Style == LabelFont.Style)
        return *layout_;
    auto layout = std::make_shared<TLayout>();
    layout->Text = LabelText;
    layout->Font = LabelFont;
    layout->Generation = generation;
    layout->QtFont = LabelFont.ToQFont();
    const QFontMetrics metrics(layout->QtFont);
    const QString text = FromCp1252(LabelText);
    layout->Ascent = metrics.ascent();
    layout->Height = metrics.height();
    layout->Width = metrics.horizontalAdvance(text);
    // Underlined and struck-out texts are drawn as texts (their lines come with the text).
    if ((LabelFont.Style & (TTextFont::kUnderline | TTextFont::kStrikeOut)) == 0) {
        layout->Glyphs = ShapeLine(layout->QtFont, text, layout->Runs);
    }
    layout_ = std::move(layout);
    return *layout_;
}

void TText::Measure() {
    const TLayout& layout = Layout();
    TextWidth = static_cast<int16_t>(std::clamp(layout.Width + 30, -32768, 32767));
    TextHeight = static_cast<int16_t>(std::clamp(layout.Height, -32768, 32767));
    measured_ = true;
}

void TText::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    Measure();
    GetOuterRect(paintedArea_);
    const TLayout& layout = Layout();
    canvas->save();
    canvas->setBackgroundMode(Qt::TransparentMode);
    QColor colour = ColorFromBGR(LabelFont.Color);
    if (Selected) {
        colour = QColor(255, 0, 0);
        QPen pen(colour);
        pen.setWidth(2);
        canvas->setPen(pen);
        canvas->setBrush(Qt::NoBrush);
        canvas->drawRect(QRect(QPoint(X + 2, Y + 2), QPoint(X + TextWidth - 2, Y + TextHeight - 2)));
    }
    const QPointF origin(X + 10, Y + layout.Ascent);
    // The glyph runs go to raster painters; on a board canvas straight to its target painter,
    // whose pen this drawing may leave changed. On a 32-bit image they are blended straight into
    // its pixels.
    QPainter* out = nullptr;
    bool blended = false;
    if (layout.Glyphs && DrawsGlyphRuns(canvas)) {
        auto* board = dynamic_cast<TBoardCanvas*>(canvas->device());
        if (board != nullptr) {
            const TPixelLines* lines = nullptr;
            out = board->TargetPainter(*canvas, &lines);
            blended = out != nullptr && lines != nullptr && lines->Glyphs(origin, layout.Runs, colour);
        } else {
            out = canvas;
            blended = !canvas->hasClipping() && TPixelLines(*canvas, QRect()).Glyphs(origin, layout.Runs, colour);
        }
    }
    if (blended) {
        // Drawn.
    } else if (out != nullptr) {
        out->setPen(colour);
        for (const QGlyphRun& run : layout.Runs) out->drawGlyphRun(origin, run);
    } else {
        canvas->setFont(layout.QtFont);
        canvas->setPen(colour);
        canvas->drawText(origin, FromCp1252(LabelText));
    }
    canvas->restore();
}

bool TText::HitTest(QPoint devicePoint, QPainter* canvas) {
    TRect outer;
    GetOuterRect(outer);
    return DeviceRectContains(outer, devicePoint, canvas);
}

void TText::MoveBy(int dx, int dy) {
    X += dx;
    Y += dy;
}

void TText::GetOuterRect(TRect& rect) const { rect = TRect{X, Y, X + TextWidth, Y + TextHeight}; }

int TText::EditProperties() {
    // The dialog edits the size; the label's height is made positive first and takes the size.
    LabelFont.Height = static_cast<int16_t>(std::min(32767, std::abs(static_cast<int>(LabelFont.Height))));
    QFont font = LabelFont.ToQFont();
    font.setPointSize(std::max(1, static_cast<int>(LabelFont.Height)));
    std::string text = LabelText;
    uint32_t colour = LabelFont.Color;

    TPropDialog& dialog = Default_Dlg(Translate("Text"), 0);
    TPropScrollbox& page = dialog.Page();
    page.AddEditRow(Translate("Text"), text, static_cast<int>(kTextLength), 200);
    page.AddCaptionRow(Translate("Schriftart"));
    page.AddFontNameRow(Translate("Name"), font);
    page.AddFontStyleRow(Translate("Stil"), font);
    page.AddColorRow(Translate("Farbe"), colour);
    const int result = dialog.ShowModal();

    // The stored name stays ("ARIAL" is drawn in its stand-in) unless another family was chosen.
    if (font.family() != platform::FontFamily(FromCp1252(LabelFont.Name))) {
        LabelFont.Name = ShortString(ToCp1252(font.family()), kFontNameLength);
    }
    LabelFont.Height = static_cast<int16_t>(std::clamp(font.pointSize(), 1, 32767));
    uint8_t style = LabelFont.Style & 0xF0;
    if (font.bold()) style |= TTextFont::kBold;
    if (font.italic()) style |= TTextFont::kItalic;
    if (font.underline()) style |= TTextFont::kUnderline;
    if (font.strikeOut()) style |= TTextFont::kStrikeOut;
    LabelFont.Style = style;
    LabelFont.Color = colour;
    LabelText = ShortString(text, kTextLength);
    // The area follows the text and font at once, so that the redraw covers the new frame.
    Measure();
    if (OnNeuZeichnen) OnNeuZeichnen(this);
    return result;
}

std::string TText::GetHintText() {
    std::string hint = "Text";
    if (!LabelText.empty()) hint += "\r\"" + LabelText + "\"";
    return hint;
}

std::array<uint8_t, TText::kRawRecordSize> TText::RawRecord() const {
    std::array<uint8_t, kRawRecordSize> raw{};
    PutShortString(raw.data() + kOffName, kFontNameLength, LabelFont.Name);
    PutInt16(raw.data() + kOffHeight, LabelFont.Height);
    raw[kOffStyle] = LabelFont.Style;
    PutUInt32(raw.data() + kOffColor, LabelFont.Color);
    // Positions beyond the 16-bit range do not survive the field.
    PutInt16(raw.data() + kOffX, static_cast<int16_t>(static_cast<uint16_t>(X)));
    PutInt16(raw.data() + kOffY, static_cast<int16_t>(static_cast<uint16_t>(Y)));
    PutShortString(raw.data() + kOffText, kTextLength, LabelText);
    return raw;
}

void TText::SetRawRecord(const std::array<uint8_t, kRawRecordSize>& raw) {
    LabelFont.Name = GetShortString(raw.data() + kOffName, kFontNameLength);
    LabelFont.Height = GetInt16(raw.data() + kOffHeight);
    LabelFont.Style = raw[kOffStyle];
    LabelFont.Color = GetUInt32(raw.data() + kOffColor);
    X = GetInt16(raw.data() + kOffX);
    Y = GetInt16(raw.data() + kOffY);
    LabelText = GetShortString(raw.data() + kOffText, kTextLength);
}

void TText::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBauteil::WriteToStream(stream, writer);
    const auto raw = RawRecord();
    writer.Write(raw.data(), raw.size());
}

void TText::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBauteil::ReadFromStream(stream, reader, version);
    std::array<uint8_t, kRawRecordSize> raw{};
    reader.Read(raw.data(), raw.size());
    SetRawRecord(raw);
    // A label already laid out (one that takes another's properties) takes its new text's area.
    if (measured_) Measure();
}

}  // namespace nemrix
