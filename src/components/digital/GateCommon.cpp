/*
 * Provides the base of the logic gates, whose output depends only on how many inputs read high,
 * together with the input-count dialog and the symbol drawing. Calculate and CompactForm both ask
 * the gate's Function, so the direct result and the table agree as long as Function depends on
 * nothing but its two arguments.
 */
#include "components/digital/GateCommon.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "core/stream/Codepage.h"
#include "core/model/CompactForm.h"
#include "core/model/Iobt.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

std::vector<std::string> InputCountItems() {
    std::vector<std::string> items;
    for (int n = kMinGateInputs; n <= kMaxGateInputs; ++n) items.push_back(std::to_string(n));
    return items;
}

int EditInputCount(TIOBauteil& component) {
    TPropDialog& dialog = Default_Dlg(component.GetTypeName(), component.HelpContext);
    // The list starts at two inputs, so a component with 4 inputs selects index 2.
    int index = component.InputCount - kMinGateInputs;
    dialog.Page().AddComboRow(Translate("Eing\xE4nge"), index, InputCountItems(), 64);
    const int result = dialog.ShowModal();
    // This runs whatever the modal result is. After Cancel the index still holds its starting
    // value, and the range check drops an index that stands for no item.
    if (index >= 0 && index <= kMaxGateInputs - kMinGateInputs) component.SetInputCount(index + kMinGateInputs);
    return result;
}

int SymbolTextWidth(const std::string& text, int height) {
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    // A pixel size, unlike a point size, does not depend on the screen's resolution.
    font.setPixelSize(height);
    return QFontMetrics(font).horizontalAdvance(FromCp1252(text));
}

void DrawNegationStroke(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const TRect& body = component.BodyRect;
    const int cy = BodyCenterY(component);
    // Saving and restoring the painter keeps the wide pen from leaking into whatever is drawn
    // next.
    canvas->save();
    QPen pen(SymbolColor(component));
    pen.setWidth(3);
    canvas->setPen(pen);
    if (component.Mirrored) {
        canvas->drawLine(body.Left - 17, cy, body.Left, cy - 16);
    } else {
        canvas->drawLine(body.Right + 16, cy, body.Right, cy - 16);
    }
    canvas->restore();
}

// ---- TGateCommon

TGateCommon::TGateCommon(const char* tag, int helpContext, int inputs) {
    SetInputCount(inputs);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = inputs > 1;
    HelpContext = helpContext;
}

void TGateCommon::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    PaintSymbol(canvas, BodyCenterX(*this), BodyCenterY(*this));
    if (NegatedOutput()) DrawNegationStroke(canvas, *this);
}

int TGateCommon::EditProperties() { return HasDialog ? EditInputCount(*this) : TGrundBT::EditProperties(); }

void TGateCommon::Calculate() {
    int highInputs = 0;
    for (const auto& pin : Inputs) {
        if (InputPinBool(pin.get())) ++highInputs;
    }
    // The total is passed along with the count so that a gate can tell "all inputs high" from
    // "some inputs high".
    SetOutputBool(0, Function(highInputs, static_cast<int>(Inputs.size())));
}

bool TGateCommon::CompactForm(TCompactForm& form) const {
    const auto inputs = static_cast<int>(Inputs.size());
    // Levels has one bit for each possible count from 0 to the number of inputs, so 31 inputs fill
    // all 32 bits and one more would shift past the end.
    if (inputs > 31) return false;
    form.Kind = TCompactForm::TKind::HighCount;
    form.Levels = 0;
    for (int k = 0; k <= inputs; ++k) {
        // Bit k is the output level with k inputs high. For two inputs, a gate that is high only
        // when both are gives binary 100, and one that is high for at least one gives 110.
        if (Function(k, inputs)) form.Levels |= uint32_t{1} << k;
    }
    return true;
}

void TGateCommon::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TGateCommon::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

void TGateCommon::PaintAndSymbol(QPainter* canvas, int cx, int cy) {
    DrawSymbolText(canvas, *this, "&", 60, cx - 20, cy - 30);
}

void TGateCommon::PaintOrSymbol(QPainter* canvas, int cx, int cy) {
    // "1" with a greater-or-equal sign built from ">" over "=".
    DrawSymbolText(canvas, *this, "1", 60, cx - 5, cy - 30);
    // Both signs share the same x and stand 18 units apart, so they read as one sign to the left
    // of the "1".
    DrawSymbolText(canvas, *this, ">", 40, cx - 28, cy - 28);
    DrawSymbolText(canvas, *this, "=", 40, cx - 28, cy - 10);
}

}  // namespace nemrix
