#include "frontpanel/elements/BT_NumDisplay.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/DisplaySymbols.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/elements/RawFields.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// The symbol's display window: a grey rectangle (red while selected).
void DrawDisplayBox(QPainter* canvas, const TIOBauteil& c, QRect box) {
    canvas->setPen(QPen(SymbolColor(c), 2));
    canvas->setBrush(c.Selected ? QColor(255, 0, 0) : QColor(0x80, 0x80, 0x80));
    canvas->drawRect(box);
}

void DrawSymbolText(QPainter* canvas, const std::string& text, int height, QColor colour, int x, int top,
                    bool centred) {
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), height, true);
    canvas->setFont(font);
    canvas->setPen(colour);
    canvas->setBrush(Qt::NoBrush);
    const QFontMetrics m(font);
    const QString t = FromCp1252(text);
    if (centred) x -= m.horizontalAdvance(t) / 2;
    canvas->drawText(x, top + m.ascent(), t);
}

}  // namespace

// =============================================================================== TBTNumDisplay

TBTNumDisplay::TBTNumDisplay() {
    static_assert(sizeof number_ == 128, "the link: a cache line the step does not read, and one it reads");
    SetInputCount(1);
    SetOutputCount(0);
    ElementClassName = "TNumDisplay";
    TypeTag = "ND";
    HelpContext = kHelpContext;
}

std::string TBTNumDisplay::GetTypeName() const {
    return ByLanguage("Numerisches\rDisplay", "Numeric display", "Afficheur\rnum\xE9rique");
}

void TBTNumDisplay::SimStart() {
    TBTFront::SimStart();
    if (auto* display = ElementOps<TNumDisplayOps>(FrontElement)) display->SetNDValue(0);
}

void TBTNumDisplay::PassInput(int input) {
    if (!number_.Linked(*this)) return;
    // A display that takes numbers hands out its value (StepNumber): the step asks it nothing.
    if (TStepValue<double>* shown = number_.Value()) {
        const double v = static_cast<double>(input == 0 ? number_.Input0Value(*this) : GetInputValue(input));
        if (v < shown->OwnValue() || v > shown->OwnValue()) shown->PutOwn(v);  // a NaN is never shown
        return;
    }
    TNumDisplayOps* display = number_.Face();
    if (display->FormatUnformatted()) {
        const std::string text = GetInputText(input);
        if (text != display->NDUserText()) display->SetNDUserText(text);
        return;
    }
    display->ShowStepValue(static_cast<double>(GetInputValue(input)));
}

void TBTNumDisplay::Calculate() {
    const auto state = number_.State(*this);
    if (state == number_.kNoElement) return;
    // A number from a source that is not a text pin, read straight.
    if (state == number_.kFast) {
        const TBauteilPin* source = number_.SourceNow();
        if (source != nullptr && !source->IsTextPin()) [[likely]] {
            const long double in = source->Value;
            const double v = static_cast<double>(number_.Inverted() ? -in : in);
            TStepValue<double>& shown = number_.Held();
            if (v < shown.OwnValue() || v > shown.OwnValue()) shown.PutOwn(v);  // a NaN is never shown
            return;
        }
    }
    PassInput(0);
}

void TBTNumDisplay::PaintSymbol(QPainter* canvas) {
    const TSymbolCentre c = SymbolCentre(*this);
    canvas->save();
    DrawDisplayBox(canvas, *this, QRect(QPoint(c.x - 35, c.y - 18), QPoint(c.x + 35, c.y + 20)));
    std::string text = "1,23";
    QColor colour(0xC0, 0xC0, 0xC0);
    auto* display = ElementOps<TNumDisplayOps>(FrontElement);
    if (ShowStates && display != nullptr) {
        const std::string& number = display->NumberText();
        const std::size_t first = number.find_first_not_of(' ');
        text = first == std::string::npos ? std::string() : number.substr(first, 4);
        colour = QColor(0, 0xFF, 0);
    }
    drawnText_ = display != nullptr ? display->NumberText() : std::string();
    DrawSymbolText(canvas, text, 25, colour, c.x, c.y - 12, true);
    canvas->restore();
}

void TBTNumDisplay::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas != nullptr) PaintSymbol(canvas);
}

void TBTNumDisplay::DrawLiveState(QPainter* canvas) {
    TBTFront::DrawLiveState(canvas);
    auto* display = ElementOps<TNumDisplayOps>(FrontElement);
    if (canvas != nullptr && display != nullptr && display->NumberText() != drawnText_) PaintSymbol(canvas);
}

// =============================================================================== TBTLEDDisplay

TBTLEDDisplay::TBTLEDDisplay() {
    SetInputCount(5);
    ElementClassName = "TLEDDisplay";
    TypeTag = "LD";
    HelpContext = kHelpContext;
}

std::string TBTLEDDisplay::GetTypeName() const {
    return ByLanguage("LED-Display", "LED display", "Afficheur\rnum\xE9rique LED");
}

void TBTLEDDisplay::SetInputCount(int n) {
    TBTNumDisplay::SetInputCount(n);
    if (Inputs.size() < 5) return;
    static const char* const kNames[5] = {"IN", "R", "G", "B", "EN"};
    for (std::size_t i = 0; i < 5; ++i) Inputs[i]->PinLabel = kNames[i];
}

int TBTLEDDisplay::ColorByte(long double value) {
    // The levels of digital inputs first (exactly what the scaling gives them).
    if (!(value > 0)) return 0;
    if (value >= 5) return 255;
    long double c = value / 5 * 255;
    if (!(c >= 0)) c = 0;
    if (c > 255) c = 255;
    return RoundSmallToEven(c);
}

namespace {

// The colour and lit state from the inputs "R", "G", "B" and "EN", one by one.
[[gnu::noinline, gnu::cold]] TLedDisplayInputs LedInputsEach(const TInputTable<5>& in) {
    const int32_t colour = TBTLEDDisplay::ColorByte(in.Digital(1)) + TBTLEDDisplay::ColorByte(in.Digital(2)) * 256 +
                           TBTLEDDisplay::ColorByte(in.Digital(3)) * 65536;
    return TLedDisplayInputs{colour, in.Bool(4)};
}

// The same, as ColorByte(Digital(i)) and
// Bool(4) give them. Colour inputs that are not inverted and read at least 5 or below 2^-7 (the
// digital levels, open inputs, negative values) are worked out from their upper bytes.
[[gnu::always_inline]] inline TLedDisplayInputs LedInputs(const TInputTable<5>& in) {
#if defined(__SSE2__)
    using TTable = TInputTable<5>;
    const TBauteilPin& r = in.Source(1);
    const TBauteilPin& g = in.Source(2);
    const TBauteilPin& b = in.Source(3);
    const TBauteilPin& en = in.Source(4);
    if ((in.InvertedBits() & 0b1110u) == 0 && (in.TextBits() & 0b11110u) == 0) [[likely]] {
        const __m128i tops = TTable::TopWords(&r, &g, &b, &en);
        unsigned odd = 0;
        // "R", "G", "B" against 5 (upper bytes 0x4001A000), "EN" against 2.5.
        const unsigned full = TTable::AtLeast(tops, _mm_setr_epi32(0x40019FFF, 0x40019FFF, 0x40019FFF, TTable::kTopOf2_5), odd);
        // Below 2^-7 (upper bytes 0x3FF80000), negative values included: a byte of 0.
        const unsigned dark = TTable::Mask(_mm_cmpgt_epi32(_mm_set1_epi32(0x3FF80000), tops));
        if (odd == 0 && ((full | dark) & 0b111u) == 0b111u) {
            static constexpr int32_t kColours[8] = {0,        0xFF,     0xFF00,     0xFFFF,
                                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
            return TLedDisplayInputs{kColours[full & 0b111u], (((full >> 3) ^ (in.InvertedBits() >> 4)) & 1u) != 0};
        }
    }
#endif
    return LedInputsEach(in);
}

}  // namespace

void TBTLEDDisplay::Calculate() {
    TFP_Element* const element = FrontElement;
    // Both values attached to the element (a component without an element has neither). Both are
    // attached to the same element at once (Resolve) and each is let go with its owner cleared, so
    // that the colour's link stands for its owner: the step reads nothing of the block's first line.
    if (element != step_.Number.Owner() || !step_.Colour.Attached() || element == nullptr) [[unlikely]] {
        if (element != nullptr) ShowThroughFaces();
        return;
    }
    const TInputTable<5>& in = step_.Inputs.Current(*this);
    step_.Colour.SetOwn(LedInputs(in));
    // The number as PassInput hands it to a display that takes step numbers.
    const double v = static_cast<double>(in.Value(0));
    const double shown = step_.Number.OwnValue();
    if (v < shown || v > shown) step_.Number.PutOwn(v);  // a NaN is never shown
}

void TBTLEDDisplay::Resolve() {
    TFP_Element* const element = FrontElement;
    // A value attached last and let go since: its element went, or took it back.
    const bool letGo = (step_.ColourAttached && step_.Colour.Owner() != element) ||
                       (step_.NumberAttached && step_.Number.Owner() != element);
    if (element == step_.Element && !letGo) return;
    step_.Colour.Detach();
    step_.Number.Detach();
    step_.Element = element;
    step_.ColourAttached = false;
    step_.NumberAttached = false;
    // Attached only where the value's owner is the element itself (as every element's is).
    const auto attach = [element](auto& value, auto* home) {
        if (home == nullptr || !value.AttachTo(*home)) return false;
        if (value.Owner() == element) return true;
        value.Detach();
        return false;
    };
    if (TLEDDisplayOps* led = ElementOps<TLEDDisplayOps>(element)) step_.ColourAttached = attach(step_.Colour, led->StepInputs());
    if (auto* display = ElementOps<TNumDisplayOps>(element)) step_.NumberAttached = attach(step_.Number, display->StepNumber());
}

void TBTLEDDisplay::ShowThroughFaces() {
    Resolve();
    TLEDDisplayOps* led = led_.Get(*this);
    if (led == nullptr) {
        PassInput(0);
        return;
    }
    const TInputTable<5>& in = step_.Inputs.Current(*this);
    const TLedDisplayInputs inputs = LedInputs(in);
    if (step_.ColourAttached) {
        step_.Colour.SetOwn(inputs);
    } else {
        led->ShowStepInputs(inputs.Colour, inputs.On);
    }
    if (step_.NumberAttached) {
        const double v = static_cast<double>(in.Value(0));
        const double shown = step_.Number.OwnValue();
        if (v < shown || v > shown) step_.Number.PutOwn(v);  // a NaN is never shown
        return;
    }
    PassInput(0);
}

// =============================================================================== TBTTextDisplay

TBTTextDisplay::TBTTextDisplay() {
    SetInputCount(4);
    SetOutputCount(0);
    static const char* const kNames[4] = {"E0", "E1", "E2", "E3"};
    for (std::size_t i = 0; i < 4; ++i) Inputs[i]->PinLabel = kNames[i];
    ElementClassName = "TTDisplay";
    TypeTag = "TD";
    HelpContext = kHelpContext;
    HasDialog = true;
}

std::string TBTTextDisplay::GetTypeName() const { return ByLanguage("Text-Display", "Text display", "Afficheur texte"); }

void TBTTextDisplay::SimStart() {
    TBTFront::SimStart();
    if (auto* display = ElementOps<TNumDisplayOps>(FrontElement)) display->SetNDUserText(Translate("Text"));
}

void TBTTextDisplay::Calculate() {
    const std::string& text = Texts[inputs_.Current(*this).Bits(0, 4)];
    if (TStepValue<std::string>* shown = userText_.Get(*this)) {
        shown->Set(text);
    } else if (TNumDisplayOps* display = display_.Get(*this); display != nullptr && text != display->NDUserText()) {
        display->SetNDUserText(text);
    }
}

void TBTTextDisplay::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const TSymbolCentre c = SymbolCentre(*this);
    canvas->save();
    DrawDisplayBox(canvas, *this, QRect(QPoint(c.x - 35, c.y - 13), QPoint(c.x + 35, c.y + 19)));
    DrawSymbolText(canvas, "TXT", 32, QColor(0xC0, 0xC0, 0xC0), c.x - 25, c.y - 13, false);
    canvas->restore();
}

void TBTTextDisplay::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBTFront::WriteToStream(stream, writer);
    for (const std::string& text : Texts) WriteRawShortString(writer, text, kTextLength);
}

void TBTTextDisplay::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBTFront::ReadFromStream(stream, reader, version);
    std::array<std::string, 16> texts;
    for (std::string& text : texts) text = ReadRawShortString(reader, kTextLength);
    Texts = std::move(texts);
}

int TBTTextDisplay::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    std::array<std::string, 16> texts = Texts;
    page.AddCaptionRow(Translate("Text"));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        page.AddEditRow("E = " + std::to_string(i), texts[i], static_cast<int>(kTextLength), 180);
    }
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        for (std::size_t i = 0; i < texts.size(); ++i) Texts[i] = texts[i].substr(0, kTextLength);
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

}  // namespace nemrix
