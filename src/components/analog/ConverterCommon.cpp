/*
 * Holds what the AD and DA converters have in common: a variable number of logic pins, a value
 * range and the mapping from a value to a code. SimStart freezes the range width and the code
 * count that CodeOf works with, so it has to run before codes are asked for and again after the
 * range or the resolution has changed. The dialog, the stream and the hint use the range and the
 * pin count directly.
 */
#include "components/analog/ConverterCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "frontpanel/elements/RawFields.h"
#include "core/text/Translator.h"

namespace nemrix {

TConverterBT::TConverterBT(const char* tag, int helpContext, bool logicInputs, const char* symbol,
                           const char* frenchSymbol)
    : logicInputs_(logicInputs), symbol_(symbol), frenchSymbol_(frenchSymbol) {
    SetInputCount(logicInputs ? kDefaultResolution : 1);
    SetOutputCount(logicInputs ? 1 : kDefaultResolution);
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
}

void TConverterBT::AfterConstruction() {
    NameInputPins();
    NameOutputPins();
    TGrundBT::AfterConstruction();
}

// The pin count itself is the resolution; there is no separate field that would have to be kept in
// step with it.
int TConverterBT::Resolution() const {
    return static_cast<int>(logicInputs_ ? Inputs.size() : Outputs.size());
}

void TConverterBT::SetResolution(int n) {
    n = std::clamp(n, kMinResolution, kMaxResolution);
    if (logicInputs_) {
        SetInputCount(n);
    } else {
        SetOutputCount(n);
    }
}

void TConverterBT::SimStart() {
    startWidth_ = Maximum - Minimum;
    // At 16 bits the shift gives 65536 and the count 65535, which fits an int. For 0 to 5 with 8
    // bits Step becomes 5 / 255, about 0.0196.
    startCodes_ = static_cast<long double>((1 << Resolution()) - 1);
    Step = startWidth_ / startCodes_;
}

void TConverterBT::SettingsChangedInRun() { SimStart(); }

uint16_t TConverterBT::CodeOf(long double x) const {
    // Also covers a call before the first SimStart, when the width is still 0.
    if (startWidth_ == 0.0L) return 0;
    // Minimum is read as it is now, while width and count date from the last SimStart;
    // SettingsChangedInRun brings them together again after a change within a run.
    long double q = std::nearbyint((x - Minimum) * startCodes_ / startWidth_);
    if (!std::isfinite(q)) return 0;
    // Converting a value outside the range of uint16_t would be undefined, so the wrap comes
    // first: 65537 becomes 1 and -1 becomes 65535.
    q = std::fmod(q, 65536.0L);
    if (q < 0) q += 65536.0L;
    return static_cast<uint16_t>(q);
}

void TConverterBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr || LanguageIndex() > 2) return;
    // Centred by the width of the German and English text, also when the French one is drawn.
    const int x = BodyCenterX(*this) - SymbolTextWidth(symbol_, 50) / 2;
    DrawSymbolText(canvas, *this, ByLanguage(symbol_, symbol_, frenchSymbol_), 50, x, BodyCenterY(*this) - 30);
}

void TConverterBT::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteRawExtended(writer, Minimum);
    WriteRawExtended(writer, Maximum);
}

void TConverterBT::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // Both limits are read into locals and taken over only after the check, so a throw keeps the
    // old range, although the base fields have been read by then.
    const long double low = ReadRawExtended(reader);
    const long double high = ReadRawExtended(reader);
    const int n = Resolution();
    if (n < kMinResolution || n > kMaxResolution) throw InvalidPropertyValue();
    Minimum = low;
    Maximum = high;
}

int TConverterBT::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    const auto& runtimeMode = PropServices().RuntimeMode;
    // When false, the number of pins is fixed: the spin row is left out and SetResolution is
    // skipped after OK.
    const bool structure = !RunningFlag() && !(runtimeMode && runtimeMode());
    int resolution = Resolution();
    if (structure) page.AddSpinRow(Translate("Aufl\xF6sung") + " [bit]", resolution, kMinResolution, kMaxResolution, 64);
    TValueText low(Minimum, ValueToText(Minimum));
    TValueText high(Maximum, ValueToText(Maximum));
    page.AddRangeRow(Translate("Bereich") + " [min/max]", low.Text, high.Text);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);

    const int result = dialog.ShowModal();
    if (result == 1) {
        Minimum = low.Value(TextToPinValue);
        Maximum = high.Value(TextToPinValue);
        if (structure) SetResolution(resolution);
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

std::string TConverterBT::GetHintText() {
    char codes[16];
    // Four hex digits are enough for the largest resolution: 8 bits give 00FF, 16 bits FFFF.
    std::snprintf(codes, sizeof codes, "%04X", (1u << Resolution()) - 1u);
    return TGrundBT::GetHintText() + "\r" + ValueToText(Minimum) + " ... " + ValueToText(Maximum) + "\r0000h ... " +
           codes + "h";
}

}  // namespace nemrix
