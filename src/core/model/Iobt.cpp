/*
 * Holds the shared behaviour of components with pins: geometry, storage, hint text and the slower
 * pin value paths. LayoutPins derives the body rectangle and the pin stubs from X, Y, the pin
 * counts and Mirrored, so the methods that change one of these call it afterwards. Changing a pin
 * count destroys that side's pins and builds new ones. Outputs on one net know each other through
 * JoinedOutputs, which has to be cleaned before an output is freed and through which joined values
 * are combined.
 */
#include "core/model/Iobt.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/model/CompactForm.h"
#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// Stored positions beyond this are refused: the pin geometry must stay within int arithmetic.
constexpr int kMaxStoredCoordinate = 1000000000;

// Removes output pins that are about to be freed from the joined lists of the other outputs on
// their nets, so that no list keeps a pointer to a freed pin.
void DetachOutputs(TIOBauteil::TPinList& outputs) {
    // A pin can stand in its own list, and skipping it keeps the inner loop from erasing elements
    // of the list it is walking.
    for (auto& pin : outputs) {
        for (TBauteilPin* peer : pin->JoinedOutputs) {
            if (peer == pin.get()) continue;
            auto& list = peer->JoinedOutputs;
            list.erase(std::remove(list.begin(), list.end(), pin.get()), list.end());
        }
        pin->JoinedOutputs.clear();
    }
}

// The lowest byte is red: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor ColorFromRgbValue(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

TIOBauteil::TIOBauteil() {
    ElementClassName.clear();
    FrontElement = nullptr;
    X = 300;
    Y = 300;
    // Needs X and Y set first. Without pins this gives a body 100 wide and 80 high.
    LayoutPins();
    Number = 0;
    Mirrored = false;
    HelpContext = 1000;
}

TIOBauteil::~TIOBauteil() {
    Inputs.clear();
    // Must come before the clear: outputs of other components on the same nets would otherwise
    // keep pointers to freed pins.
    DetachOutputs(Outputs);
    Outputs.clear();
}

// Runs once the object is complete, so overrides in the derived class take part. The type name
// becomes the caption only if the constructors left it empty, and the layout is repeated for the
// pins they created.
void TIOBauteil::AfterConstruction() {
    TBauteil::AfterConstruction();
    if (Caption.empty()) SetCaption(GetTypeName());
    LayoutPins();
}

// ---- TBauteil overrides ----------------------------------------------------------------------

void TIOBauteil::SetSelected(bool value) {
    TBauteil::SetSelected(value);
    // The pins' stub ends follow (they paint nothing of their own).
    for (const TPinList* list : {&Inputs, &Outputs}) {
        for (const auto& pin : *list) {
            if (pin->HasStub) pin->StubSelected = value;
        }
    }
}

bool TIOBauteil::HitTest(QPoint devicePoint, QPainter* canvas) {
    TRect outer;
    GetOuterRect(outer);
    return DeviceRectContains(outer, devicePoint, canvas);
}

void TIOBauteil::MoveBy(int dx, int dy) {
    X += dx;
    Y += dy;
    LayoutPins();
}

// Adds a margin of 8 around the body and 60 more on a side that has pins. A body from 300 to 400
// with inputs only, not mirrored, spans 232 to 408. Without pins the left side is still widened.
void TIOBauteil::GetOuterRect(TRect& rect) const {
    const bool hasInputs = !Inputs.empty();
    const bool hasOutputs = !Outputs.empty();
    const bool leftPins = Mirrored ? hasOutputs : hasInputs;
    const bool rightPins = Mirrored ? hasInputs : hasOutputs;
    rect = TRect{BodyRect.Left - 8, BodyRect.Top - 8, BodyRect.Right + 8, BodyRect.Bottom + 8};
    if (leftPins) rect.Left -= 60;
    if (rightPins) rect.Right += 60;
    if (!hasInputs && !hasOutputs) rect.Left -= 60;
}

// The order of these writes is the file format; ReadFromStream has to read the same fields in the
// same order.
void TIOBauteil::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBauteil::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{X});
    writer.WriteInteger(int32_t{Y});
    writer.WriteInteger(static_cast<int32_t>(Inputs.size()));
    writer.WriteInteger(static_cast<int32_t>(Outputs.size()));
    writer.WriteBoolean(Mirrored);
    for (const auto& pin : Inputs) writer.WriteBoolean(pin->Inverted);
    for (const auto& pin : Outputs) writer.WriteBoolean(pin->Inverted);
    writer.WriteBoolean(RuntimeAdjustable);
    writer.WriteString(Caption);
}

void TIOBauteil::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBauteil::ReadFromStream(stream, reader, version);
    const int32_t x = reader.ReadInteger();
    const int32_t y = reader.ReadInteger();
    const int32_t inputs = reader.ReadInteger();
    const int32_t outputs = reader.ReadInteger();
    // Checked before this class's own fields change, so a refused record leaves position and pins
    // as they were.
    if (x < -kMaxStoredCoordinate || x > kMaxStoredCoordinate || y < -kMaxStoredCoordinate ||
        y > kMaxStoredCoordinate || inputs < 0 || inputs > kMaxStoredPinCount || outputs < 0 ||
        outputs > kMaxStoredPinCount) {
        throw InvalidPropertyValue();
    }
    // From version 3 on, one Boolean (one byte) per pin follows the mirror flag.
    if (version >= 3 && !reader.HasBytesLeft(1 + static_cast<int64_t>(inputs) + outputs)) {
        throw StreamReadError();
    }
    X = x;
    Y = y;
    SetInputCount(inputs);
    SetOutputCount(outputs);
    Mirrored = reader.ReadBoolean();
    if (version >= 3) {
        for (auto& pin : Inputs) pin->Inverted = reader.ReadBoolean();
        for (auto& pin : Outputs) pin->Inverted = reader.ReadBoolean();
    } else {
        for (auto& pin : Inputs) pin->Inverted = false;
        for (auto& pin : Outputs) pin->Inverted = false;
    }
    if (version >= 40) {
        RuntimeAdjustable = reader.ReadBoolean();
        std::string caption = reader.ReadString();
        // The caption is read even while a library loads and then dropped, so that the stream
        // position stays right for what follows.
        if (!LibraryLoading()) SetCaption(caption);
    } else {
        RuntimeAdjustable = false;
        SetCaption(GetTypeName());
    }
    // The counts were set before Mirrored was read, so the pins may still lie on the wrong sides.
    LayoutPins();
}

// Builds up to three lines separated by carriage returns: tag with number, caption, type name. The
// caption line is left out when it equals the type name.
std::string TIOBauteil::GetHintText() {
    std::string text;
    if (!TypeTag.empty()) text = TypeTag + " " + std::to_string(Number) + "\r";
    const std::string caption = GetCaption();
    const std::string typeName = GetTypeName();
    if (caption != typeName) text += caption + "\r";
    text += typeName;
    return text;
}

// ---- Virtual operations of components ------------------------------------------------------

void TIOBauteil::Calculate() {}
void TIOBauteil::SimStart() {}

// Clamps the count first; an unchanged count keeps the existing pins with their state. Otherwise
// each input is replaced, so pointers to the old ones become invalid and inversion flags are lost.
// The default labels E0, E1 and so on are set before NameInputPins, which can overwrite them.
void TIOBauteil::SetInputCount(int n) {
    OnPinsChange.Before(this);
    n = std::clamp(n, 0, kMaxPinCount);
    if (n == InputCount && static_cast<int>(Inputs.size()) == n) return;
    Inputs.clear();
    InputCount = static_cast<int16_t>(n);
    Inputs.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto pin = std::make_unique<TBauteilPin>();
        pin->PinLabel = std::string(1, 'E').append(std::to_string(i));
        Inputs.push_back(std::move(pin));
    }
    NameInputPins();
    LayoutPins();
    OnPinsChange.After(this);
}

void TIOBauteil::SetOutputCount(int n) {
    OnPinsChange.Before(this);
    n = std::clamp(n, 0, kMaxPinCount);
    if (n == OutputCount && static_cast<int>(Outputs.size()) == n) return;
    // The joined lists of other outputs must drop these pins while they still exist.
    DetachOutputs(Outputs);
    Outputs.clear();
    OutputCount = static_cast<int16_t>(n);
    Outputs.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto pin = std::make_unique<TBauteilPin>();
        pin->PinLabel = std::string(1, 'A').append(std::to_string(i));
        Outputs.push_back(std::move(pin));
    }
    NameOutputPins();
    LayoutPins();
    OnPinsChange.After(this);
}

void TIOBauteil::NameInputPins() {}
void TIOBauteil::NameOutputPins() {}
// Stopping repeats the start routine, so an override of SimStart also runs at the end of a run.
void TIOBauteil::SimStop() { SimStart(); }
void TIOBauteil::PrepareRun() {}
void TIOBauteil::ReadOnBoard() {}

// The side with more pins decides: 4 pins give 100, 5 give 140, 9 give 160.
int TIOBauteil::GetBodyWidth() const {
    const std::size_t m = std::max(Inputs.size(), Outputs.size());
    if (m <= 4) return 100;
    if (m <= 8) return 140;
    return 160;
}

void TIOBauteil::SetNumber(int n) { Number = n; }
std::string TIOBauteil::GetTypeName() const { return {}; }
std::string TIOBauteil::GetCaption() const { return Caption; }

void TIOBauteil::SetCaption(const std::string& text) {
    std::string caption = text;
    // GetHintText separates its lines with carriage returns, so one inside the caption would split
    // it into two lines.
    std::replace(caption.begin(), caption.end(), '\r', ' ');
    Caption = caption;
}

void TIOBauteil::SetFrontElement(TFP_Element* element) { FrontElement = element; }

// ---- Geometry and drawing ---------------------------------------------------------------------

void TIOBauteil::SetMirrored(bool value) {
    Mirrored = value;
    LayoutPins();
}

void TIOBauteil::LayoutPins() {
    BodyRect.Left = X;
    BodyRect.Top = Y;
    BodyRect.Right = X + GetBodyWidth();
    // The longer side sets the height, and the minimum of 1 keeps a body without pins from
    // collapsing: 4 pins give 200.
    const int n = std::max<int>({static_cast<int>(Inputs.size()), static_cast<int>(Outputs.size()), 1});
    BodyRect.Bottom = Y + 40 * (n + 1);

    // Places the k pins of one side; the pin at position p (0 = top) gets the given index.
    auto placeSide = [&](TPinList& pins, bool leftSide, bool reverse) {
        const int k = static_cast<int>(pins.size());
        if (k == 0) return;
        // Centres the shorter side roughly, in steps of PinPitch. With n = 4, four pins start at
        // step 2, two at 3 (10/3 rounded) and a single one at 5.
        const int q = static_cast<int>(std::nearbyint(2.0 * (n + 1) / (k + 1)));
        const int offset = q * PinPitch;
        const int x = leftSide ? BodyRect.Left - 40 : BodyRect.Right + 40;
        for (int p = 0; p < k; ++p) {
            TBauteilPin& pin = *pins[static_cast<std::size_t>(reverse ? k - 1 - p : p)];
            pin.StubX = x;
            pin.StubY = Y + offset + 40 * p;
            pin.StubLength = 40;
        }
    };
    // The left side counts from top to bottom and the right side from bottom to top, whether
    // inputs or outputs are there. Three outputs on the right have index 2 at the top.
    if (!Mirrored) {
        placeSide(Inputs, true, false);
        placeSide(Outputs, false, true);
    } else {
        placeSide(Inputs, false, true);
        placeSide(Outputs, true, false);
    }
}

// Draws the text turned to read upwards, so its width is measured against the body height less 75.
// The size shrinks from 32 until it fits, then by one more, giving 31 to 4 pixels; a text still
// too wide is not drawn.
void TIOBauteil::DrawBodyText(QPainter* canvas, const std::string& text, uint32_t colour) {
    if (canvas == nullptr) return;
    const QString qtext = FromCp1252(text);
    const int bodyWidth = BodyRect.Width();
    const int bodyHeight = BodyRect.Height();
    const int cx = BodyRect.Left + bodyWidth / 2;
    const int cy = BodyRect.Top + bodyHeight / 2 - 10;

    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    font.setPixelSize(32);
    const int h = QFontMetrics(font).height();
    int height = 32;
    auto widthAt = [&](int size) {
        font.setPixelSize(size);
        return QFontMetrics(font).horizontalAdvance(qtext);
    };
    while (widthAt(height) > bodyHeight - 75 && height > 5) --height;
    --height;
    // Also leaves the font at the final size, which setFont below relies on.
    const int w = widthAt(std::max(height, 1));
    if (bodyHeight - 75 < w) return;

    canvas->save();
    canvas->setFont(font);
    canvas->setPen(Selected ? QColor(255, 0, 0) : ColorFromRgbValue(colour));
    canvas->setBackgroundMode(Qt::TransparentMode);
    // After the turn, x runs up and y runs right, so the origin is the lower left corner of the
    // upright text block.
    canvas->translate(cx - h / 2, cy + w / 2);
    canvas->rotate(-90.0);
    canvas->drawText(QPointF(0, QFontMetrics(font).ascent()), qtext);
    canvas->restore();
}

// ---- Pin values ---------------------------------------------------------------------------------
// The common cases are inline in Iobt.h.

int TIOBauteil::GetInputWord(int i) const {
    // The negated comparison also catches NaN, which gives 0 like a negative value. Halves go to
    // the even neighbour in the default rounding mode: 2.5 gives 2.
    const long double v = GetInputValue(i);
    if (v > 65535.0L) return 65535;
    if (!(v >= 0.0L)) return 0;
    return static_cast<int>(std::nearbyint(v));
}

// A text source hands over its text; a numeric one is converted by ValueToText. A missing pin or
// an unconnected input gives an empty text.
std::string TIOBauteil::GetInputText(int i) const {
    const TBauteilPin* pin = InputPin(i);
    if (pin == nullptr) return {};
    if (pin->Source == nullptr) {
        OpenRead(*pin, false);  // an empty text
        return {};
    }
    const TBauteilPin& source = *pin->Source;
    return source.IsTextPin() ? source.Text : ValueToText(source.Value);
}

// Joined outputs act as an OR: one driver above the threshold makes the whole net high. OwnValue
// keeps what each output drives, so the net falls only when the last high driver does. The pin has
// to be in its own list for its level to count.
void TIOBauteil::WriteJoinedBool(TBauteilPin& pin, long double d) {
    pin.OwnValue = d;
    bool any = false;
    for (const TBauteilPin* joined : pin.JoinedOutputs) {
        if (joined->OwnValue > kPinThreshold) {
            any = true;
            break;
        }
    }
    for (TBauteilPin* joined : pin.JoinedOutputs) joined->Value = any ? kPinHigh : kPinLow;
}

// Numeric outputs on one net add up: drivers of 3 and 4 make each of them show 7. Summing OwnValue
// rather than Value keeps earlier sums from being added again.
void TIOBauteil::WriteJoinedSum(TBauteilPin& pin, long double v) {
    pin.OwnValue = v;
    long double sum = 0.0L;
    for (const TBauteilPin* joined : pin.JoinedOutputs) sum += joined->OwnValue;
    for (TBauteilPin* joined : pin.JoinedOutputs) joined->Value = sum;
}

void TIOBauteil::SetOutputText(int i, const std::string& s) {
    TBauteilPin* pin = OutputPin(i);
    if (pin == nullptr) return;
    pin->SetText(s);
}

bool TIOBauteil::CompactForm(TCompactForm& /*form*/) const { return false; }

}  // namespace nemrix
