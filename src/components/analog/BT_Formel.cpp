/*
 * Computes a typed formula by putting the input values into its text. Each step replaces the names
 * E0, E1 and so on with number texts and calls the evaluator only when the resulting text differs
 * from the one kept in lastText_. The substitution searches for upper-case names, so typed text
 * goes through SetFormula first, while a loaded formula is taken in the form in which it was
 * saved. SimStart empties lastText_, which makes the first step of a run compute afresh.
 */
#include "components/analog/BT_Formel.h"

#include <algorithm>
#include <cmath>

#include "components/analog/ControllerCommon.h"
#include "components/analog/Formel_Berechnung.h"
#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTFormel::TBTFormel() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "FRM";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTFormel::SetFormula(const std::string& text) {
    Formula = text;
    // Typing sin(e0)*1,5 stores SIN(E0)*1.5. Without the upper-casing SubstitutedText would not
    // find e0, and the name would reach the evaluator unreplaced.
    for (char& c : Formula) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == ',') c = '.';
    }
}

std::string TBTFormel::SubstitutedText(bool* invalidInput) const {
    std::string text = Formula;
    bool invalid = false;
    // Counting down protects the longer names: with E1 = 3 put in first, E12 would turn into 32.
    for (int i = static_cast<int>(Inputs.size()) - 1; i >= 0; --i) {
        const std::string name = "E" + std::to_string(i);
        std::size_t at = text.find(name);
        if (at == std::string::npos) continue;
        const long double value = GetInputValue(i);
        // A value that is not a number or infinite cannot be written as a number text.
        const bool finite = std::isfinite(value);
        // An input that the formula does not name was skipped above, so a not-a-number value there
        // does not spoil the result.
        invalid = invalid || !finite;
        const std::string number = finite ? FormulaNumberText(value) : std::string(kFormulaError);
        // A number text holds no "E" followed by a digit, so replacing the occurrences from left to
        // right in one pass leaves none behind, as replacing them one at a time would.
        std::string out;
        out.reserve(text.size() + 32);
        std::size_t from = 0;
        while (at != std::string::npos) {
            out.append(text, from, at - from);
            out += number;
            from = at + name.size();
            at = text.find(name, from);
        }
        out.append(text, from, std::string::npos);
        text.swap(out);
    }
    // A negative value behind a sign leaves two signs in a row: 5-E0 with E0 = -2 reads 5--2
    // before this call.
    NormaliseSigns(text);
    if (invalidInput != nullptr) *invalidInput = invalid;
    return text;
}

void TBTFormel::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    if (Inputs.size() == 1) {
        DrawSymbolText(canvas, *this, "F", 52, cx - 18, cy - 38);
    } else {
        DrawSymbolText(canvas, *this, "F", 80, cx - 20, cy - 50);
    }
}

void TBTFormel::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteString(Formula);
}

void TBTFormel::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // The text is taken as it stands, without SetFormula, and must be read after the base data
    // because WriteToStream writes it there.
    Formula = reader.ReadString();
}

int TBTFormel::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    const auto& runtimeMode = PropServices().RuntimeMode;
    const bool structure = !RunningFlag() && !(runtimeMode && runtimeMode());
    int count = static_cast<int>(Inputs.size());
    // The row for the number of inputs appears only outside a run and outside runtime mode.
    // Without it count keeps the present number, so the SetInputCount call at the end changes
    // nothing.
    if (structure) page.AddSpinRow(Translate("Eing\xE4nge"), count, 1, kMaxInputs, 64);
    std::string formula = Formula;
    page.AddEditRow(Translate("Formel"), formula, 0, 250);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);

    const int result = dialog.ShowModal();
    if (result == 1 && options) {
        SetCaption(name);
        RuntimeAdjustable = adjustable;
    }
    // The formula is taken in its stored form and the count applied whatever the result; the
    // rows only wrote their values on OK.
    SetFormula(formula);
    SetInputCount(std::clamp(count, 1, kMaxInputs));
    return result;
}

std::string TBTFormel::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    if (!Formula.empty()) text += "\r" + Formula;
    return text;
}

void TBTFormel::Calculate() {
    bool invalidInput = false;
    std::string text = SubstitutedText(&invalidInput);
    // The same text would give the same result, so the output simply keeps its value. An empty
    // formula also leaves the output as it is, at the 0 from SimStart if it was empty from the
    // start of the run.
    if (text.empty() || text == lastText_) return;
    // The error value stays in place on both ways of failing: a non-finite input, which skips the
    // evaluator, and an error text as its result.
    long double value = kErrorValue;
    if (!invalidInput) {
        const std::string result = EvaluateFormula(text);
        if (!IsFormulaError(result)) value = ReadFormulaNumber(result);
    }
    // The text is remembered after a failure too, so a faulty formula is not evaluated again in
    // every step while its inputs stand still.
    lastText_.swap(text);
    SetOutputValue(0, value);
}

void TBTFormel::SimStart() {
    SetOutputValue(0, 0.0L);
    // If the old text stayed and the inputs had not changed since the last run, Calculate would
    // return early and the output would remain at 0.
    lastText_.clear();
}

void TBTFormel::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

void TBTFormel::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTFormel::GetTypeName() const { return ByLanguage("Formel\runiversell", "Formula", "Formule"); }

}  // namespace nemrix
