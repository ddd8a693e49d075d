#include "frontpanel/elements/BT_NumDisplay.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstring>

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

namespace {

// The upper four bytes of a source's value (TInputTable::TopOf), unsigned.
uint32_t TopWord(const TBauteilPin& source) { return static_cast<uint32_t>(TInputTable<5>::TopOf(source)); }

// The colour byte of a colour input that is not inverted and whose source is not a text pin, as
// ColorByte(Digital(i)) gives it, from its value's upper bytes alone, or -1 when they do not
// decide it: at least 5 and below +infinity (upper bytes above 0x40019FFF with the integer bit)
// gives 255, below 2^-7 (upper bytes below 0x3FF80000 as a signed word, negative values
// included) gives 0.
int ColourByteOfTop(uint32_t top) {
    const auto t = static_cast<int32_t>(top);
    if (t < 0x3FF80000) return 0;
    if (t > 0x40019FFF && t < TInputTable<5>::kTopOfInfinity && (t & 0x8000) != 0) return 255;
    return -1;
}

// The lit state of a source read by "EN" that is not inverted and not a text pin, as Bool gives
// it, from its value's upper bytes alone, or -1 when they do not decide it: at least 2.5 and
// below +infinity gives 1; +infinity and the NaNs (upper bytes from 0x7FFF8000 on as a signed
// word) are not decided; anything else gives 0.
int LitOfTop(uint32_t top) {
    using TTable = TInputTable<5>;
    const auto t = static_cast<int32_t>(top);
    if (t >= TTable::kTopOfInfinity) return -1;
    return t > TTable::kTopOf2_5 && (t & 0x8000) != 0 ? 1 : 0;
}

// The colour from the inputs "R", "G", "B", one by one.
int32_t ColourEach(const TInputTable<5>& in) {
    return TBTLEDDisplay::ColorByte(in.Digital(1)) + TBTLEDDisplay::ColorByte(in.Digital(2)) * 256 +
           TBTLEDDisplay::ColorByte(in.Digital(3)) * 65536;
}

// The colour and lit state from the inputs "R", "G", "B" and "EN".
TLedDisplayInputs LedInputsEach(const TInputTable<5>& in) { return TLedDisplayInputs{ColourEach(in), in.Bool(4)}; }

}  // namespace

TBTLEDDisplay::TBTLEDDisplay() {
    static_assert(sizeof step_ == 3 * 64, "three cache lines");
    // The pools of over-aligned classes go up to twice kPooledBytes (TBauteil's aligned operator new).
    static_assert(sizeof(TBTLEDDisplay) <= 2 * kPooledBytes && alignof(TBTLEDDisplay) == 64, "from a pool (operator new)");
    static_assert(sizeof(TBTLEDDisplay) / 64 % 2 == 1, "an odd number of cache lines (see spread_)");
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

void TBTLEDDisplay::Calculate() {
    TFP_Element* const element = FrontElement;
    // The number's owner is the element exactly while both values are attached to it (see
    // step_); a component without an element has neither and reads nothing more.
    if (element != step_.Number.Owner()) [[unlikely]] return ShowOtherwise();
    if (element == nullptr) return;
    // While the table reads as usual and the upper bytes of "R", "G", "B" and "EN" are the ones
    // seen last, the colour and lit state held are theirs.
    const TInputTable<5>& in = step_.Inputs;
    if (!in.Usual()) [[unlikely]] return ShowOtherwise();
#if defined(__SSE2__)
    // The four words at once, against the four seen last in one load.
    const __m128i tops = TInputTable<5>::TopWords(&in.Source(1), &in.Source(2), &in.Source(3), &in.Source(4));
    const __m128i seen = _mm_load_si128(reinterpret_cast<const __m128i*>(step_.Seen));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(tops, seen)) != 0xFFFF) [[unlikely]] return ShowOtherwise();
#else
    for (std::size_t i = 0; i < 4; ++i) {
        if (TopWord(in.Source(i + 1)) != step_.Seen[i]) [[unlikely]] return ShowOtherwise();
    }
#endif
    // The number as PassInput hands it to a display that takes step numbers (the FPU's
    // conversion: fewer instructions than working on the value's bits).
    ShowNumber(static_cast<double>(in.Source(0).Value));
}

void TBTLEDDisplay::ShowOtherwise() {
    TFP_Element* const element = FrontElement;
    if (element == nullptr) return;
    if (element != step_.Number.Owner() || !step_.Colour.Attached()) {
        Resolve();
        if (!step_.NumberAttached) {
            ShowThroughFaces();
            return;
        }
    }
    const TInputTable<5>& in = step_.Inputs.Current(*this);
    // The usual step's way: "IN" from a source, no input inverted, no source a text pin.
    if ((in.InvertedBits() | in.TextBits()) != 0 || &in.Source(0) == &kOpenSource) {
        step_.Inputs.ReadOtherwise(true);
        step_.Colour.SetOwn(LedInputsEach(in));
    } else {
        TakeColour(in);
    }
    ShowNumber(static_cast<double>(in.Value(0)));
}

void TBTLEDDisplay::TakeColour(const TInputTable<5>& in) {
    const uint32_t r = TopWord(in.Source(1));
    const uint32_t g = TopWord(in.Source(2));
    const uint32_t b = TopWord(in.Source(3));
    const uint32_t en = TopWord(in.Source(4));
    const int red = ColourByteOfTop(r);
    const int green = ColourByteOfTop(g);
    const int blue = ColourByteOfTop(b);
    const int lit = LitOfTop(en);
    if ((red | green | blue | lit) < 0) {
        step_.Inputs.ReadOtherwise(true);
        step_.Colour.SetOwn(LedInputsEach(in));
        return;
    }
    step_.Seen[0] = r;
    step_.Seen[1] = g;
    step_.Seen[2] = b;
    step_.Seen[3] = en;
    step_.Inputs.ReadOtherwise(false);
    step_.Colour.SetOwn(TLedDisplayInputs{red + green * 256 + blue * 65536, lit == 1});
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
    // The number only with the colour (see step_).
    auto* display = step_.ColourAttached ? ElementOps<TNumDisplayOps>(element) : nullptr;
    if (display != nullptr) step_.NumberAttached = attach(step_.Number, display->StepNumber());
}

void TBTLEDDisplay::ShowThroughFaces() {
    TLEDDisplayOps* led = led_.Get(*this);
    if (led == nullptr) {
        PassInput(0);
        return;
    }
    const TInputTable<5>& in = step_.Inputs.Current(*this);
    const TLedDisplayInputs inputs = LedInputsEach(in);
    if (step_.ColourAttached) {
        step_.Colour.SetOwn(inputs);
    } else {
        led->ShowStepInputs(inputs.Colour, inputs.On);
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

// Aligned to a cache line and a whole number of lines, so that it comes from the components'
// pools (TBauteil's aligned operator new): text displays made one after another lie one after
// another in memory, each starting on a cache line.
static_assert(alignof(TBTTextDisplay) == 64 && sizeof(TBTTextDisplay) % 64 == 0, "the pool's places start on a cache line");

std::string TBTTextDisplay::GetTypeName() const { return ByLanguage("Text-Display", "Text display", "Afficheur texte"); }

void TBTTextDisplay::SimStart() {
    TBTFront::SimStart();
    if (auto* display = ElementOps<TNumDisplayOps>(FrontElement)) display->SetNDUserText(Translate("Text"));
}

namespace {

template <class T>
T Load(const char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <class T>
void Store(char* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

// The n bytes at from copied over those at to unless they are the same: whether they were not.
// Up to 16 bytes in two words read from either end (overlapping when fewer), without a call.
template <class T>
bool TakeEnds(char* to, const char* from, std::size_t n) {
    const T head = Load<T>(from);
    const T tail = Load<T>(from + n - sizeof(T));
    if (((head ^ Load<T>(to)) | (tail ^ Load<T>(to + n - sizeof(T)))) == 0) return false;
    Store(to, head);
    Store(to + n - sizeof(T), tail);
    return true;
}

bool TakeBytes(char* to, const char* from, std::size_t n) {
    if (n >= 8) {
        if (n <= 16) return TakeEnds<uint64_t>(to, from, n);
        if (std::memcmp(to, from, n) == 0) return false;
        std::memcpy(to, from, n);
        return true;
    }
    if (n >= 4) return TakeEnds<uint32_t>(to, from, n);
    bool taken = false;
    for (std::size_t i = 0; i < n; ++i) {
        taken = taken || to[i] != from[i];
        to[i] = from[i];
    }
    return taken;
}

}  // namespace

void TBTTextDisplay::Calculate() {
    const std::string& text = Texts[inputs_.Current(*this).Bits(0, 4)];
    if (TStepValue<std::string>* shown = userText_.Get(*this)) {
        // The component's value holds its own: a text of the same length is taken over in place.
        std::string& held = shown->EditOwn();
        if (held.size() == text.size()) {
            if (TakeBytes(held.data(), text.data(), text.size())) shown->TouchOwn();
        } else {
            held = text;
            shown->TouchOwn();
        }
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
