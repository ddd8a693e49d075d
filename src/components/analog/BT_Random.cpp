/*
 * Draws a random number in each fifth simulation step and holds the outputs in between. Calculate
 * counts the steps and writes either one analog value or one bit per output pin, depending on
 * Digital. The number of bit pins follows from Maximum, so loading and the dialog both finish with
 * ApplyMode, which resizes the outputs and then labels them. SimStart reseeds the generator and
 * restarts the step count.
 */
#include "components/analog/BT_Random.h"

#include <cstdlib>
#include <string>

#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
// Output pins are laid out with the last one at the top: bit k's output "B<k>" is the pin k
// places from the top, so that "B0", "B1" ... read from the top.
int BitPin(const TIOBauteil& random, int bit) { return static_cast<int>(random.Outputs.size()) - 1 - bit; }
}  // namespace

TBTRandom::TBTRandom() {
    SetInputCount(0);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "RND";
    HasDialog = true;
    HelpContext = kHelpContext;
}

int TBTRandom::OutputCountOfMode() const {
    if (!Digital) return 1;
    int n = 1;
    // Counts the binary digits of Maximum by halving. A Maximum of 5 goes 5, 2, 1 and gives three
    // outputs; 1, 0 or a negative value skips the loop and leaves one output. Minimum has no
    // influence on the width.
    for (int32_t b = Maximum; b > 1; b /= 2) ++n;
    return n;
}

void TBTRandom::ApplyMode() {
    SetOutputCount(OutputCountOfMode());
    // Labels come after the resize because BitPin derives positions from the output count: "B0" is
    // index 0 with one output but index 2 with three.
    NameOutputPins();
}

void TBTRandom::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "?", 40, BodyCenterX(*this) - 10, BodyCenterY(*this) - 34);
}

void TBTRandom::Calculate() {
    // Tested before the increment, so after a reset four calls only count (0 to 3) and the fifth
    // finds 4 and draws a value.
    const bool due = StepCounter == 4;
    ++StepCounter;
    if (!due) return;
    StepCounter = 0;
    // Widened to 64 bits so that the differences below cannot overflow even at the limits of
    // int32_t.
    const int64_t minimum = Minimum;
    const int64_t maximum = Maximum;
    if (!Digital) {
        // The span is an absolute value added on top of Minimum, so a reversed range still extends
        // upwards: 10 and 4 give values from 10 to below 16.
        const long double span = static_cast<long double>(std::llabs(maximum - minimum));
        SetOutputValue(0, static_cast<long double>(random_.NextDouble()) * span + static_cast<long double>(minimum));
        return;
    }
    // The extra 1 makes Maximum itself reachable: 0 and 5 give six values. A drawn 5 (binary 101)
    // sets "B0" and "B2" and clears "B1".
    const auto count = static_cast<uint64_t>(std::llabs(maximum - minimum + 1));
    const int64_t value = static_cast<int64_t>(random_.NextBelow(count)) + minimum;
    for (int k = 0; k < static_cast<int>(Outputs.size()); ++k) {
        const int shift = k < 63 ? k : 63;  // above the value's width the sign bit repeats
        SetOutputBool(BitPin(*this, k), ((value >> shift) & 1) != 0);
    }
}

void TBTRandom::SimStart() {
    random_.Seed(platform::ClockSeed(static_cast<uint64_t>(Number)));
    StepCounter = 0;
}

void TBTRandom::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteBoolean(Digital);
    writer.WriteInteger(Minimum);
    writer.WriteInteger(Maximum);
}

void TBTRandom::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // The read order must match WriteToStream, and ApplyMode must wait until Digital and Maximum
    // are both loaded.
    Digital = reader.ReadBoolean();
    Minimum = reader.ReadInteger();
    Maximum = reader.ReadInteger();
    ApplyMode();
}

int TBTRandom::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), kHelpContext);
    TPropScrollbox& page = dialog.Page();
    int mode = Digital ? 1 : 0;
    // The rows edit local copies, so the component stays unchanged unless the dialog returns 1.
    int minimum = Minimum;
    int maximum = Maximum;
    page.AddComboRow(Translate("Ausgang"), mode, {Translate("Analog"), Translate("Digital")}, 90);
    page.AddSpinRow(Translate("Bereich") + " [min]", minimum, -kSpinLimit, kSpinLimit, 64);
    page.AddSpinRow(Translate("Bereich") + " [max]", maximum, -kSpinLimit, kSpinLimit, 64);
    const int result = dialog.ShowModal();
    if (result == 1) {
        Digital = mode == 1;
        Minimum = minimum;
        Maximum = maximum;
        ApplyMode();
    }
    return result;
}

std::string TBTRandom::GetHintText() {
    std::string text = TGrundBT::GetHintText() + "\r";
    if (Digital) return text + "digital";
    return text + std::to_string(Minimum) + "..." + std::to_string(Maximum);
}

void TBTRandom::NameOutputPins() {
    if (!Digital) {
        if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
        return;
    }
    for (int k = 0; k < static_cast<int>(Outputs.size()); ++k) {
        Outputs[static_cast<std::size_t>(BitPin(*this, k))]->PinLabel = "B" + std::to_string(k);
    }
}

// The literal is split after \xE9 because the following "a" is a hex digit and would become part
// of the escape.
std::string TBTRandom::GetTypeName() const { return ByLanguage("Random\rZufallswert", "Random", "Al\xE9" "atoire"); }

}  // namespace nemrix
