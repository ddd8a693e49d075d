#include "frontpanel/elements/BT_Counter.h"

#include <QPainter>
#include <bit>
#include <cstring>
#include <limits>

#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// value = count for a count of 0 or more, written as the conversion writes it, by its bits: the
// x87 format's 64-bit significand with the integer bit on top, then sign and exponent (the FPU's
// conversion and its 80-bit store are slow microcode).
void StoreCount(long double& value, int32_t count) {
    static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended format");
    const uint64_t bits = static_cast<uint32_t>(count);
    const int zeros = std::countl_zero(bits);  // 64 for 0
    const uint64_t significand = bits << (zeros & 63);
    const uint16_t exponent = bits != 0 ? static_cast<uint16_t>(16383 + 63 - zeros) : 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + sizeof significand, &exponent, sizeof exponent);
}

}  // namespace

TBTCounter::TBTCounter() {
    SetInputCount(3);
    SetOutputCount(1);
}

void TBTCounter::SetOutputCount(int) { TBTFront::SetOutputCount(1); }

void TBTCounter::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    PaintSymbol(canvas);
}

void TBTCounter::PaintSymbol(QPainter* canvas) {
    if (canvas == nullptr) return;
    const int cx = BodyRect.Left + BodyRect.Width() / 2;
    const int cy = BodyRect.Top + BodyRect.Height() / 2 - 18;
    canvas->save();
    const QColor frame = SymbolColor(*this);
    canvas->setPen(QPen(frame, 2));
    canvas->setBrush(frame);
    canvas->drawRect(QRect(QPoint(cx - 40, cy - 13), QPoint(cx + 39, cy + 18)));
    std::string digits = "0001";
    QColor colour(0xFF, 0xFF, 0xFF);
    TCounterFace* face = face_.Get(*this);
    if (ShowStates && face != nullptr) {
        digits = face->LastDigits();
        if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
        digits = digits.substr(digits.size() - 4);
        colour = QColor(0, 0xFF, 0);
    }
    QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 30, true);
    canvas->setFont(font);
    canvas->setPen(colour);
    const int ascent = QFontMetrics(font).ascent();
    for (int i = 0; i < 4; ++i) {
        canvas->drawText(cx - 37 + 20 * i, cy - 12 + ascent, QString(QLatin1Char(digits[static_cast<std::size_t>(i)])));
    }
    canvas->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    for (int x : {cx - 20, cx, cx + 20}) canvas->drawLine(x, cy - 13, x, cy + 19);
    canvas->restore();
}

void TBTCounter::SimStart() {
    step_.State() = 0;
    if (TCounterFace* face = face_.Get(*this)) SetOutputValue(0, face->Count());
}

void TBTCounter::Calculate() {
    // Counted in the element's step value, by the element's rules. The usual step: the element's
    // value attached, the input table current with no inverted input and no text source, "/RST"
    // high, at most one edge, and "Z" kept (a plain output alone on its net, holding the count).
    // Any other goes the general way; the usual step calls nothing but to queue the value last.
    TFP_Element* const element = FrontElement;
    if (element != step_.AttachedOwner()) [[unlikely]] return StepOther();
    if (element == nullptr) return;
    TStepValue<TCounterTrack>& count = step_.AttachedValue();
    unsigned in = 0;
    if (!step_.PlainInputBits(0, 3, in)) [[unlikely]] return CountAnyWay(count);
    uint32_t& state = step_.State();
    const uint32_t last = state;
    // Falling edges: high in the last step, low now (and kOutputKept with "/RST" low).
    const uint32_t fell = last & ~in;
    // The state becomes the levels, kept (in holds "/RST" high in that bit).
    static_assert(kOutputKept == 4u, "the bit of \"/RST\" in the inputs read");
    if (fell == 0 && (last & kOutputKept) != 0) [[likely]] {
        state = in;
        return;
    }
    if ((last & in & kOutputKept) == 0 || fell == (kLastUp | kLastDown)) [[unlikely]] return CountAnyWay(count);
    TCounterTrack& track = count.EditOwn();
    // A count never passes 99,999,999 (eight digits, TCounterTrack::SetCount wraps): one up cannot
    // overflow.
    const bool counted = track.SetCount(fell == kLastUp ? track.Count + 1 : track.Count - 1);
    state = in;
    if (counted) {
        StoreCount(Outputs.PinAt(0)->Value, track.Count);
        count.TouchOwn();
    }
}

void TBTCounter::StepOther() {
    if (TStepValue<TCounterTrack>* count = step_.Value(*this)) {
        CountAnyWay(*count, true);
    } else if (FrontElement != nullptr) {
        CountThroughFace();
    }
}

void TBTCounter::CountAnyWay(TStepValue<TCounterTrack>& count, bool rewrite) {
    bool relinked = false;
    const unsigned in = step_.InputBits(*this, 0, 3, relinked);
    uint32_t& state = step_.State();
    TCounterTrack& track = count.EditOwn();
    bool counted = false;
    if ((in & 4u) != 0) {
        const uint32_t fell = state & ~in;
        if ((fell & kLastUp) != 0) counted = track.CountUp();
        if ((fell & kLastDown) != 0) counted = track.CountDown() || counted;
    } else {
        counted = track.SetCount(track.Preset);
    }
    if (counted) count.TouchOwn();
    // "Z" carries the count in every step: written again when it may hold another value.
    uint32_t kept = state & (kOutputKept | kOutputInverted);
    if (rewrite || relinked || counted || kept == 0) kept = WriteCount(track.Count);
    state = kept | (in & (kLastUp | kLastDown));
}

uint32_t TBTCounter::WriteCount(int32_t count) {
    SetOutputValue(0, count);
    // Kept on an output alone on its net.
    TBauteilPin* z = Outputs.PinAt(0);
    if (z == nullptr || z->JoinedOutputs.Shared()) return 0;
    return z->Inverted ? kOutputInverted : kOutputKept;
}

void TBTCounter::CountThroughFace() {
    TCounterFace* face = face_.Get(*this);
    if (face == nullptr) return;
    const unsigned in = step_.Inputs(*this).Bits(0, 3);
    uint32_t& state = step_.State();
    if ((in & 4u) != 0) {
        const uint32_t fell = state & ~in;
        if ((fell & kLastUp) != 0) face->CountUp();
        if ((fell & kLastDown) != 0) face->CountDown();
    } else {
        face->SetCount(face->Preset());
    }
    SetOutputValue(0, face->Count());
    state = in & (kLastUp | kLastDown);
}

void TBTCounter::NameInputPins() {
    if (Inputs.size() >= 3) {
        Inputs[0]->PinLabel = "|UP";
        Inputs[1]->PinLabel = "|DN";
        Inputs[2]->PinLabel = "/RST";
    }
}

void TBTCounter::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Z";
}

std::string TBTCounter::GetTypeName() const { return ByLanguage("Z\xE4hler", "Counter", "Compteur"); }

void TBTCounter::DrawLiveState(QPainter* canvas) {
    if (TCounterFace* face = face_.Get(*this)) {
        if (face->LastDigits() != ShownDigits) {
            ShownDigits = face->LastDigits();
            PaintSymbol(canvas);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
