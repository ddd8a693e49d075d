/*
 * Holds the input text in CurrentText, from where the linked jump targets fetch it; the jump
 * itself sends nothing. The arrow drawing and the outer rectangle are free functions used by the
 * jump target too, so a change to them shows on both components.
 */
#include "components/analog/BT_Jump.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

void DrawJumpArrow(QPainter* canvas, const TIOBauteil& component) {
    if (canvas == nullptr) return;
    const TRect& b = component.BodyRect;
    const int middle = b.Top + b.Height() / 2;
    // Reflects an x position about the middle of the body, so one list of points serves both
    // directions: between 0 and 100, 85 becomes 15.
    auto x = [&](int value) { return component.Mirrored ? b.Left + b.Right - value : value; };
    QPolygon arrow;
    arrow << QPoint(x(b.Left), b.Top + 20) << QPoint(x(b.Right - 15), b.Top + 20) << QPoint(x(b.Right), middle)
          << QPoint(x(b.Right - 15), b.Bottom - 20) << QPoint(x(b.Left), b.Bottom - 20);
    canvas->save();
    QPen pen(SymbolColor(component));
    pen.setWidth(3);
    canvas->setPen(pen);
    canvas->setBrush(QColor(255, 255, 255));
    canvas->drawPolygon(arrow);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(25);
    canvas->setFont(font);
    canvas->setPen(QColor(0, 0, 0));
    canvas->setBackgroundMode(Qt::TransparentMode);
    const QString caption = FromCp1252(component.GetCaption());
    const QFontMetrics metrics(font);
    // The 15 pixels of the tip are left out on the side it points to, so the caption is centred in
    // the shaft alone. A caption wider than the shaft sticks out equally at both ends.
    const int left = component.Mirrored ? b.Left + 15 : b.Left;
    const int right = component.Mirrored ? b.Right : b.Right - 15;
    const int tx = left + (right - left - metrics.horizontalAdvance(caption)) / 2;
    // drawText expects the baseline, so adding the ascent puts the top of the text 12 pixels above
    // the middle.
    canvas->drawText(QPoint(tx, middle - 12 + metrics.ascent()), caption);
    canvas->restore();
}

void JumpOuterRect(const TIOBauteil& component, TRect& rect) {
    // The qualified name is essential: a virtual call would reach the override in TBTJump, which
    // calls this function again without end.
    component.TIOBauteil::GetOuterRect(rect);
    rect.Top += 20;
    rect.Bottom -= 20;
}

TBTJump::TBTJump() {
    SetInputCount(1);
    SetOutputCount(0);
    ElementClassName.clear();
    TypeTag = "JMP";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTJump::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    // The base class painting is not called here, so the pins are drawn first and the white-filled
    // arrow then goes over them.
    for (auto& pin : Inputs) DrawPin(canvas, *pin, true);
    DrawJumpArrow(canvas, *this);
}

void TBTJump::GetOuterRect(TRect& rect) const { JumpOuterRect(*this, rect); }

int TBTJump::EditProperties() {
    TPropDialog& dialog = Default_Dlg(Translate("Sprung"), kHelpContext);
    std::string name = GetCaption();
    dialog.Page().AddEditRow(Translate("Name"), name, kMaxNameLength, 80);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // The length is limited again after the dialog. Captions are in code page 1252, with one
        // byte for each character, so six bytes are six characters.
        if (name.size() > static_cast<std::size_t>(kMaxNameLength)) name.resize(kMaxNameLength);
        SetCaption(name);
    }
    return result;
}

void TBTJump::Calculate() { CurrentText = GetInputText(0); }

void TBTJump::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

std::string TBTJump::GetTypeName() const { return Translate("Sprung"); }

}  // namespace nemrix
