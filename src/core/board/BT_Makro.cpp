/*
 * Implements a macro block: a component that owns an inner board, keeps equal numbers of inputs
 * and outputs, and saves itself as base record, name and macro record. The last part is delegated
 * to WriteHook and ReadHook, which must be set before a macro is read. Paint draws the pins,
 * optional level lines, notched body and texts; the live arrows come from DrawMacroLiveStates,
 * which Paint does not call. Both live displays take levels from InputDrivers and OutputDrivers,
 * matched to the pins by index, rather than from the macro's own pins.
 */
#include "core/board/BT_Makro.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/board/DesignBlock.h"
#include "core/model/Globals.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

QFont ArialFont(int height, bool italic) {
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    font.setPixelSize(height);
    font.setItalic(italic);
    return font;
}

// Text with its top at y.
void DrawTextTop(QPainter* canvas, int x, int y, const QString& text) {
    canvas->drawText(QPointF(x, y + QFontMetrics(canvas->font()).ascent()), text);
}

// A pen of the given width in board units, never thinner than one device pixel.
QPen BoardPen(const QColor& colour, int width, const QPainter* canvas) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The determinant is the factor by which areas grow, so its root is the length scale. At scale
    // 0.25 a width of 3 gives 0.75, below one pixel, and width 0 selects Qt's pen that is one
    // pixel wide at any zoom.
    const double scale = std::sqrt(std::abs(canvas->combinedTransform().determinant()));
    if (width * scale < 1.0) pen.setWidth(0);
    return pen;
}

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kMaroon(0x80, 0, 0);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kWhite(255, 255, 255);
const QColor kLime(0, 255, 0);

}  // namespace

TMakro::TMakro() {
    TypeTag = "MCR";
    HasDialog = true;
    HelpContext = 13010;
    SetInputCount(1);
    SetOutputCount(1);
    // Has to agree with the two counts above, because SetMacroPinLabel splits PinTotal in half to
    // tell inputs from outputs.
    PinTotal = 2;
}

TMakro::~TMakro() {
    // The inner board goes first: its objects may still refer to the macro's pins.
    innerBoard_.reset();
}

void TMakro::SetInnerBoard(std::unique_ptr<TPlatine> board) {
    innerBoard_ = std::move(board);
    if (innerBoard_) Board = innerBoard_.get();
}

void TMakro::SetPinTotal(int n) {
    // Negative numbers become 0 before the parity test. For n = 5 the total is 6, with 3 inputs
    // and 3 outputs.
    n = std::max(n, 0);
    if (n % 2 != 0) ++n;
    PinTotal = n;
    SetInputCount(n / 2);
    SetOutputCount(n / 2);
}

void TMakro::SetMacroPinLabel(int a, const std::string& text) {
    // With PinTotal 6, half is 3: a = 2 reaches Inputs[1] and a = 5 reaches Outputs[1]. The list
    // sizes are checked too, so a total that disagrees with the lists cannot index past their
    // ends.
    const int half = PinTotal / 2;
    TBauteilPin* pin = nullptr;
    if (a >= 1 && a <= half) {
        if (a - 1 < static_cast<int>(Inputs.size())) pin = Inputs[static_cast<std::size_t>(a - 1)].get();
    } else if (a > half && a <= PinTotal) {
        const int j = a - half - 1;
        if (j < static_cast<int>(Outputs.size())) pin = Outputs[static_cast<std::size_t>(j)].get();
    }
    if (pin != nullptr) pin->PinLabel = ShortString(text, TBauteilPin::kLabelLength);
}

std::string TMakro::GetTypeName() const {
    // A named macro uses its own name as type name, which therefore also heads its dialog and its
    // hint.
    if (!MacroName.empty()) return MacroName;
    return ByLanguage("Makro", "Macro", "Macro");
}

std::string TMakro::GetHintText() { return GetTypeName() + " " + std::to_string(Number) + "\r" + MacroName; }

int TMakro::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), HelpContext);
    // The dialog row works on this copy. It is written back, cut to kNameLength, whatever
    // ShowModal returns, and OnNameChanged is called even when the name is the same.
    std::string name = MacroName;
    dialog.Page().AddEditRow(Translate("Bezeichnung"), name, static_cast<int>(kNameLength), 120);
    const int result = dialog.ShowModal();
    MacroName = ShortString(name, kNameLength);
    if (OnNameChanged) OnNameChanged(this);
    return result;
}

void TMakro::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The order of base record, name and macro record must match ReadFromStream, which reads the
    // parts one after another.
    TIOBauteil::WriteToStream(stream, writer);
    writer.WriteString(MacroName);
    if (WriteHook) {
        WriteHook(*this, stream, writer);
    } else {
        // Not on a board: the record is written all the same, so readers always find it.
        TPlatine detached;
        detached.WriteMacroPanel(*this, stream, writer);
    }
}

void TMakro::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    // Base fields and MacroName are already replaced and the stream has moved on when a missing
    // ReadHook raises the exception, so the object is then only partly loaded.
    TIOBauteil::ReadFromStream(stream, reader, version);
    MacroName = ShortString(reader.ReadString(), kNameLength);
    // The macro record can only be read onto a board.
    if (!ReadHook) throw InvalidPropertyValue();
    ReadHook(*this, stream, reader, version);
}

// ---- drawing ----------------------------------------------------------------------------------

void TMakro::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    canvas->save();
    canvas->setFont(ArialFont(26, true));
    canvas->setBackgroundMode(Qt::TransparentMode);
    // Taken from the italic font set just above; drawPin uses it for label widths, so the pins
    // must be drawn before the font changes.
    const QFontMetrics metrics(canvas->font());

    auto drawPin = [&](TBauteilPin& pin, bool left) {
        QColor line = pin.WireAttached ? kBlack : kSilver;
        QColor label = pin.WireAttached ? kMaroon : kSilver;
        if (Selected) line = label = kRed;
        // Tested last, so monochrome output stays black even for a selected macro.
        if (Monochrome) line = label = kBlack;
        canvas->setPen(BoardPen(line, 3, canvas));
        const int dx = left ? 40 : -40;
        canvas->drawLine(pin.StubX, pin.StubY, pin.StubX + dx, pin.StubY);
        canvas->setPen(label);
        const QString text = FromCp1252(pin.PinLabel);
        const int x = left ? BodyRect.Left - metrics.horizontalAdvance(text) - 6 : BodyRect.Right + 6;
        DrawTextTop(canvas, x, pin.StubY - 26, text);
    };
    if (!Mirrored) {
        for (auto& pin : Inputs) drawPin(*pin, true);
        for (auto& pin : Outputs) drawPin(*pin, false);
    } else {
        // Mirroring swaps the sides: outputs go to the left, drawn from last to first, and inputs
        // to the right. The positions themselves come from each pin's stub coordinates.
        for (auto it = Outputs.rbegin(); it != Outputs.rend(); ++it) drawPin(**it, true);
        for (auto& pin : Inputs) drawPin(*pin, false);
    }

    canvas->setFont(ArialFont(26, false));
    if (ShowLevels) DrawMacroPinLines(canvas);

    // The body: a filled block with a notch 40 wide and 20 deep in the middle of its top edge (the
    // bottom edge when mirrored).
    canvas->setPen(BoardPen(kBlack, 8, canvas));
    canvas->setBrush(QBrush(Monochrome ? kWhite : kBlack, Qt::SolidPattern));
    int l = BodyRect.Left, t = BodyRect.Top, r = BodyRect.Right, b = BodyRect.Bottom - 1;
    // Swapping the corners and negating a turns the outline by half a turn, so a single point list
    // serves both cases. For a body from 0 to 200 across and 0 to 100 down, mirrored, t is 99 and
    // c is 100: the notch runs through (120, 99), (120, 79), (80, 79) and (80, 99).
    int a = 20;
    if (Mirrored) {
        std::swap(t, b);
        std::swap(l, r);
        a = -20;
    }
    const int c = (BodyRect.Left + BodyRect.Right) / 2;
    QPolygon body;
    body << QPoint(l, t) << QPoint(c - a, t) << QPoint(c - a, t + a) << QPoint(c + a, t + a) << QPoint(c + a, t)
         << QPoint(r, t) << QPoint(r, b) << QPoint(l, b) << QPoint(l, t);
    canvas->drawPolygon(body);

    // The text colour is the opposite of the fill: black on white in monochrome, otherwise white
    // on black.
    DrawBodyText(canvas, MacroName, Monochrome ? 0x000000 : 0xFFFFFF);

    // The tag lies inside the body, so it is drawn after the polygon, which would otherwise cover
    // it.
    if (!TypeTag.empty()) {
        canvas->setFont(ArialFont(26, true));
        canvas->setPen(Monochrome ? kBlack : kSilver);
        const QString tag = FromCp1252(ShortString(TypeTag + std::to_string(Number), 20));
        // Measured again because the font has changed since metrics was taken.
        const QFontMetrics tagMetrics(canvas->font());
        const int x = (BodyRect.Left + BodyRect.Right) / 2 - tagMetrics.horizontalAdvance(tag) / 2;
        DrawTextTop(canvas, x, BodyRect.Bottom - 30, tag);
    }
    canvas->restore();
}

void TMakro::DrawMacroPinLines(QPainter* canvas) {
    if (canvas == nullptr) return;
    auto draw = [&](TBauteilPin& pin, const TBauteilPin* driver, bool isInput) {
        const bool high = driver == nullptr || driver->Value >= 2.5L;
        canvas->setPen(BoardPen(high ? kRed : kBlack, 3, canvas));
        // Inputs are on the left unless mirrored, outputs the other way round; comparing the two
        // flags covers all four cases.
        const bool left = isInput != Mirrored;
        canvas->drawLine(pin.StubX, pin.StubY, pin.StubX + (left ? 40 : -40), pin.StubY);
    };
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        // The driver lists are filled separately from the pins and may be shorter; a missing entry
        // is passed as null.
        draw(*Inputs[i], i < InputDrivers.size() ? InputDrivers[i] : nullptr, true);
    }
    for (std::size_t j = 0; j < Outputs.size(); ++j) {
        draw(*Outputs[j], j < OutputDrivers.size() ? OutputDrivers[j] : nullptr, false);
    }
}

// Leaves its own pen and brush set on the canvas, as it does not save the painter's state.
void TMakro::DrawMacroLiveStates(QPainter* canvas) {
    if (canvas == nullptr) return;
    const bool running = RunningFlag();
    auto arrow = [&](const TBauteilPin& pin, bool high, bool isInput) {
        canvas->setPen(BoardPen(high && running ? kGrey : kBlack, 1, canvas));
        canvas->setBrush(QBrush(high && running ? kLime : kSilver, Qt::SolidPattern));
        const bool left = isInput != Mirrored;
        const int x = left ? BodyRect.Left : BodyRect.Right;
        // The tip is at x + d, so all arrows point right, or left when mirrored, following the
        // signal from inputs to outputs.
        const int d = Mirrored ? -7 : 7;
        const int y = pin.StubY;
        QPolygon triangle;
        triangle << QPoint(x - d, y - d) << QPoint(x + d, y) << QPoint(x - d, y + d);
        canvas->drawPolygon(triangle);
    };
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        const TBauteilPin* driver = i < InputDrivers.size() ? InputDrivers[i] : nullptr;
        // While running, an input without a driver shows as high; an output, handled below, needs
        // a driver at 2.5 or more.
        arrow(*Inputs[i], running && (driver == nullptr || driver->Value >= 2.5L), true);
    }
    for (std::size_t j = 0; j < Outputs.size(); ++j) {
        const TBauteilPin* driver = j < OutputDrivers.size() ? OutputDrivers[j] : nullptr;
        arrow(*Outputs[j], running && driver != nullptr && driver->Value >= 2.5L, false);
    }
}

}  // namespace nemrix
