#include "frontpanel/instruments/Bt_Auswahlliste.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/model/Globals.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/BT_SetListe.h"

namespace nemrix {

namespace {

constexpr int kAnalogOutputs = 2;
constexpr int kMinDigitalOutputs = 3;
// "$" and 31 bits: every index an int holds.
constexpr int kMaxDigitalOutputs = 32;
// A last index no choice has: the next step drives every output.
constexpr int kNothingDriven = std::numeric_limits<int>::min();

}  // namespace

TBTAuswahlliste::TBTAuswahlliste() {
    SetInputCount(0);
    SetOutputCount(5);
    HasDialog = true;
}

TBTAuswahlliste::~TBTAuswahlliste() {
    if (TSelectionListFace* e = Element()) e->SetOnPropertiesChanged({});
}

std::string TBTAuswahlliste::GetTypeName() const {
    return ByLanguage("Auswahlliste\rhexadezimal", "HEX selection", "S\xE9lection HEX");
}

void TBTAuswahlliste::NameOutputPins() {
    const std::size_t n = Outputs.size();
    if (n == 0) return;
    Outputs[0]->PinLabel = "$";
    if (n == kAnalogOutputs) {
        Outputs[1]->PinLabel = "Z";
        return;
    }
    for (std::size_t i = 1; i < n; ++i) Outputs[i]->PinLabel = "D" + std::to_string(n - 1 - i);
}

void TBTAuswahlliste::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    if (element != nullptr) ConnectElement();
}

void TBTAuswahlliste::ConnectElement() {
    if (TSelectionListFace* e = Element()) e->SetOnPropertiesChanged([this] { AdjustOutputs(); });
}

int TBTAuswahlliste::OutputsForItems() {
    TSelectionListFace* e = Element();
    const std::size_t items = e != nullptr ? e->ItemTexts().size() : 0;
    int outputs = kMinDigitalOutputs;
    while (outputs < kMaxDigitalOutputs && items > (std::size_t{1} << (outputs - 1))) ++outputs;
    return outputs;
}

void TBTAuswahlliste::AdjustOutputs() {
    if (AnalogMode()) return;
    SetOutputs(OutputsForItems());
}

void TBTAuswahlliste::ReadOnBoard() {
    // A record may hold fewer bit outputs than its list's items need (one saved after items were
    // added during a run, when the outputs waited for the next run): it gets the bits its items
    // need. More bits than needed stay.
    if (!AnalogMode() && static_cast<int>(Outputs.size()) < OutputsForItems()) SetOutputs(OutputsForItems());
}

void TBTAuswahlliste::SetOutputs(int count) {
    if (count == static_cast<int>(Outputs.size())) return;
    // The board redraws the area the component leaves when it shrinks.
    RepaintObject(this);
    // The board's pin change: during a run the nets on the component are resolved again.
    SetOutputCount(count);
    // New pins carry nothing yet: the next step drives every output from the choice.
    LastIndex = kNothingDriven;
}

void TBTAuswahlliste::SimStart() {
    TSelectionListFace* e = Element();
    if (e != nullptr) e->SetDropDownCount(static_cast<int>(e->ItemTexts().size()));
    SetOutputText(0, e != nullptr ? e->CurrentText() : std::string());
    LastIndex = -1;
}

void TBTAuswahlliste::Calculate() {
    TSelectionListFace* e = Element();
    const int a = e != nullptr ? e->SelectedIndexValue() : -1;
    if (a == LastIndex) return;
    SetOutputText(0, e != nullptr ? e->CurrentText() : std::string());
    const int n = static_cast<int>(Outputs.size());
    if (n == kAnalogOutputs) {
        SetOutputValue(1, a);
    } else {
        // A record may hold more bit outputs than the index has bits: those above take its sign
        // (all set for no choice, else low).
        for (int c = 1; c < n; ++c) {
            const bool bit = c - 1 < 32 ? ((static_cast<uint32_t>(a) >> (c - 1)) & 1U) != 0 : a < 0;
            SetOutputBool(n - c, bit);
        }
    }
    LastIndex = a;
}

int TBTAuswahlliste::EditProperties() {
    std::string caption = GetTypeName();
    std::replace(caption.begin(), caption.end(), '\r', ' ');
    TPropDialog& dialog = Default_Dlg(caption, kHelpContext);
    int mode = AnalogMode() ? 1 : 0;
    const bool offered = StructureRowsAllowed();
    if (offered) dialog.Page().AddComboRow(Translate("Ausgang"), mode, {Translate("Digital"), Translate("Analog")}, 120);
    const int result = dialog.ShowModal();
    // Only a changed mode changes the pins: the bit outputs of a digital list left digital stay.
    if (result == 1 && offered) {
        if (mode == 1) {
            SetOutputs(kAnalogOutputs);
        } else if (AnalogMode()) {
            SetOutputs(kMinDigitalOutputs);
            AdjustOutputs();
        }
    }
    return result;
}

void TBTAuswahlliste::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    const QColor pen = SymbolColor(*this);
    canvas->save();
    canvas->setPen(QPen(pen, 2));
    canvas->setBrush(Selected ? pen : ColorFromBGR(0xC0C0C0));
    canvas->drawRect(QRect(QPoint(cx - 26, cy - 55), QPoint(cx + 26 - 1, cy + 7 - 1)));
    // The triangle keeps the component's own colour, also on the red of a selection.
    const QColor own(0, 0, 0);
    canvas->setPen(QPen(own, 2));
    canvas->setBrush(own);
    canvas->drawPolygon(QPolygon({QPoint(cx - 20, cy - 40), QPoint(cx + 20, cy - 40), QPoint(cx, cy - 5)}));
    canvas->restore();
    DrawGreyLabel(canvas, *this, "HEX", -28, 10);
}

}  // namespace nemrix
