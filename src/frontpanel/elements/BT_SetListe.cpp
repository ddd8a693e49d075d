/*
 * Puts the choice made in a set-list element on two outputs, as a name and an index, and supplies
 * the grey body label that the keyboard component draws too. PrepareRun has the element refill its
 * list, and Calculate reads the choice afresh in each step.
 */
#include "frontpanel/elements/BT_SetListe.h"

#include <QPainter>

#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

void DrawGreyLabel(QPainter* canvas, const TIOBauteil& component, const char* text, int dx, int dy) {
    if (canvas == nullptr) return;
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 32, true);
    canvas->save();
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->setFont(font);
    canvas->setPen(QColor(0x80, 0x80, 0x80));
    // drawText takes the baseline, so adding the ascent makes the offset point the upper left
    // corner of the text.
    canvas->drawText(QPoint(BodyCenterX(component) + dx, BodyCenterY(component) + dy + QFontMetrics(font).ascent()),
                     QString::fromLatin1(text));
    canvas->restore();
}

TBTSetliste::TBTSetliste() {
    SetInputCount(0);
    SetOutputCount(2);
}

void TBTSetliste::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawGreyLabel(canvas, *this, "SET", -28, -30);
}

void TBTSetliste::Calculate() {
    TSetListFace* face = face_.Get(*this);
    // Both outputs are written without an element as well, so no earlier choice stays on them.
    SetOutputValue(1, face != nullptr ? face->SelectedSet() : -1);
    SetOutputText(0, face != nullptr ? face->SelectedSetName() : std::string());
}

void TBTSetliste::PrepareRun() {
    if (TSetListFace* face = face_.Get(*this)) face->FillList();
}

void TBTSetliste::NameOutputPins() {
    if (Outputs.size() >= 2) {
        Outputs[0]->PinLabel = "$";
        Outputs[1]->PinLabel = "i";
    }
}

std::string TBTSetliste::GetTypeName() const { return ByLanguage("Setliste", "Set list", "Liste de r\xE9glages"); }

}  // namespace nemrix
