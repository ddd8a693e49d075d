/*
 * Implements a component with one input and a short name that is edited in a dialog, drawn centred
 * in the body, appended to the hint and stored after the base record. Calculate and DrawLiveState
 * are empty, so the component computes no value of its own during a run. The dialog and the stream
 * reader both cut PinName to kNameLength, but only the dialog reports the name through
 * OnPinNameChanged.
 */
#include "core/board/Bt_pin.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

TBTPin::TBTPin() {
    TypeTag = "Pin";
    ElementClassName.clear();
    HasDialog = true;
    HelpContext = 18520;
    SetInputCount(1);
}

std::string TBTPin::GetTypeName() const {
    return ByLanguage("Pin (Makros)", "Macro pin", "Broche macro");
}

void TBTPin::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTPin::Calculate() {}
void TBTPin::DrawLiveState(QPainter*) {}

void TBTPin::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    canvas->save();
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    font.setPixelSize(26);
    canvas->setFont(font);
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->setPen(Selected ? QColor(255, 0, 0) : QColor(0, 0, 0));
    const QString name = FromCp1252(PinName);
    const QFontMetrics metrics(font);
    // Centres the text on the body: with Left 0, Right 100 and a text 40 wide, x is 50 - 20 = 30.
    const int x = (BodyRect.Left + BodyRect.Right) / 2 - metrics.horizontalAdvance(name) / 2;
    const int top = (BodyRect.Top + BodyRect.Bottom) / 2 - 24;
    // drawText places the baseline at the given y, so the ascent is added to turn the top edge
    // into a baseline.
    canvas->drawText(QPointF(x, top + metrics.ascent()), name);
    canvas->restore();
}

int TBTPin::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), 18520);
    std::string name = PinName;
    dialog.Page().AddEditRow(Translate("Bezeichnung"), name, static_cast<int>(kNameLength), 120);
    const int result = dialog.ShowModal();
    PinName = ShortString(name, kNameLength);
    // Runs whatever the dialog returned, and after PinName is set, because the handler reads the
    // name from the sender.
    if (OnPinNameChanged) OnPinNameChanged(this);
    return result;
}

std::string TBTPin::GetHintText() {
    std::string hint = TGrundBT::GetHintText();
    if (!PinName.empty()) hint += "\r" + PinName;
    return hint;
}

void TBTPin::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteString(PinName);
}

void TBTPin::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    PinName = ShortString(reader.ReadString(), kNameLength);
}

}  // namespace nemrix
