/*
 * Draws the symbols of controllers and static characteristics and carries the record and dialog
 * handling that the sampled controllers share. A load goes in two steps: the fields are read into
 * a separate record, and the component changes only when that record is applied. The dialog works
 * in the same way on local copies, which are written back after a confirmation.
 */
#include "components/analog/ControllerCommon.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

void DrawControllerSymbol(QPainter* canvas, const TIOBauteil& component, const QPoint* points, int count) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(QColor(0, 0, 0), 1));
    // QRect counts both corner points as inside, hence the - 1: the size is 80 by 80, and the
    // 1-pixel outline then reaches cx + 40 and cy + 26.
    canvas->drawRect(QRect(QPoint(cx - 40, cy - 54), QPoint(cx + 40 - 1, cy + 26 - 1)));
    canvas->setPen(QPen(QColor(255, 0, 0), 2));
    QPolygon sketch;
    for (int i = 0; i < count; ++i) sketch << QPoint(cx + points[i].x(), cy + points[i].y());
    canvas->drawPolyline(sketch);
    canvas->restore();
}

void DrawCharacteristicSymbol(QPainter* canvas, const TIOBauteil& component, const QPoint* points, int count) {
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(component);
    const int cy = BodyCenterY(component);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(QColor(0, 0, 0), 2));
    canvas->drawLine(cx - 40, cy - 14, cx + 40, cy - 14);
    canvas->drawLine(cx, cy - 54, cx, cy + 26);
    canvas->setPen(QPen(QColor(255, 0, 0), 2));
    QPolygon curve;
    for (int i = 0; i < count; ++i) curve << QPoint(cx + points[i].x(), cy + points[i].y());
    canvas->drawPolyline(curve);
    canvas->restore();
}

void NameControllerOutput(TIOBauteil& component) {
    if (!component.Outputs.empty()) component.Outputs[0]->PinLabel = "Y";
}

void AddIntegrationRows(TPropScrollbox& page, std::string& initText) {
    page.AddCaptionRow("Integration");
    page.AddEditRow("Init", initText, 0, 64);
}

TControllerBT::TControllerBT() { Sample.Select(0); }

void TControllerBT::NameOutputPins() { NameControllerOutput(*this); }

// The order of these writes is the stored format and must match ReadControllerRecord. The lower
// limit comes before the upper one, the reverse of their declaration in the class.
void TControllerBT::WriteControllerRecord(TWriter& writer) const {
    WriteSamplePeriod(writer, Sample);
    writer.WriteFloat(LowerLimit);
    writer.WriteFloat(UpperLimit);
}

TControllerBT::TControllerRecord TControllerBT::ReadControllerRecord(TReader& reader) const {
    TControllerRecord record;
    // ReadSamplePeriod fills this copy, so a read that throws halfway leaves the component's own
    // Sample as it was.
    record.Sample = Sample;
    ReadSamplePeriod(reader, record.Sample);
    record.LowerLimit = reader.ReadFloat();
    record.UpperLimit = reader.ReadFloat();
    return record;
}

void TControllerBT::ApplyControllerRecord(const TControllerRecord& record) {
    Sample = record.Sample;
    LowerLimit = record.LowerLimit;
    UpperLimit = record.UpperLimit;
}

TFilter TControllerBT::ReadFilterRecord(QIODevice* stream, TReader& reader, const TFilter& filter) {
    TFilter copy = filter;
    copy.ReadFromStream(stream, reader);
    return copy;
}

int TControllerBT::EditControllerProperties(const std::function<void(TPropScrollbox&)>& addRows,
                                            const std::function<void()>& apply) {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    int index = Sample.Index;
    AddSampleRateRow(page, index);
    page.AddCaptionRow(Translate("Ausgang"));
    // The rows are handed these local texts, which therefore have to live until ShowModal has
    // returned. Any result other than 1 drops them.
    TValueText low(LowerLimit, ValueToText(LowerLimit));
    TValueText high(UpperLimit, ValueToText(UpperLimit));
    page.AddRangeRow(Translate("Grenze") + " [min/max]", low.Text, high.Text);
    if (addRows) addRows(page);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);

    const int result = dialog.ShowModal();
    if (result == 1) {
        // No order between the limits is enforced here: with min 5 and max 1, LimitValue turns 3
        // into 1 and then into 5.
        LowerLimit = low.Value(TextToPinValue);
        UpperLimit = high.Value(TextToPinValue);
        // At this point the new limits are in place but Sample still holds the old period, so
        // apply must not rely on the new one.
        if (apply) apply();
        Sample.Select(index);
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

}  // namespace nemrix
