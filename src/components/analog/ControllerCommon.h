#pragma once
// Pieces shared by the P, PI, PID and PD controllers: output limiting, the step-response symbol,
// the dialog rows they have in common and TControllerBT, the common part of the sampled ones.
#include <functional>
#include <string>

#include <QPoint>

#include "components/analog/SamplePeriod.h"
#include "core/model/GrundBT.h"

class QPainter;

namespace nemrix {

class TIOBauteil;
class TPropScrollbox;

// Above the upper limit the value becomes the upper limit, then below the lower limit the lower
// limit (so limits given the wrong way round make the lower one win).
inline long double LimitValue(long double value, long double lower, long double upper) {
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    return value;
}

// The controller symbol: a black frame from (cx - 40, cy - 54) to (cx + 40, cy + 26) with a red
// step-response sketch through the given points (offsets from the body centre), pen width 2.
void DrawControllerSymbol(QPainter* canvas, const TIOBauteil& component, const QPoint* points, int count);

// The symbol of a static characteristic: black axes through (cx, cy - 14), from cx - 40 to cx + 40
// and from cy - 54 to cy + 26, and a red curve through the given points (offsets from the body
// centre), pen width 2.
void DrawCharacteristicSymbol(QPainter* canvas, const TIOBauteil& component, const QPoint* points, int count);

// The controllers' single output is named "Y".
void NameControllerOutput(TIOBauteil& component);

// The integration rows of the PI and PID controllers: heading "Integration" and edit row "Init"
// (width 64) bound to initText, which the caller presets and applies after the dialog.
void AddIntegrationRows(TPropScrollbox& page, std::string& initText);

// The common part of the PI, PD and PID controllers: the sample period and the output limits,
// stored in that order right after the base record, and the dialog around them. It has no class
// info of its own (a controller's class chain still runs straight to TGrundBT) and is never stored
// by name: each controller keeps its own class name and record.
class TControllerBT : public TGrundBT {
public:
    TSamplePeriod Sample;
    long double UpperLimit = 1e12L;
    long double LowerLimit = -1e12L;

    void NameOutputPins() override;

protected:
    TControllerBT();

    // The shared record fields as read, held until the whole record has been read.
    struct TControllerRecord {
        TSamplePeriod Sample;
        long double LowerLimit = 0.0L;
        long double UpperLimit = 0.0L;
    };

    // Sample period, lower limit, upper limit.
    void WriteControllerRecord(TWriter& writer) const;
    // Reads the same fields into a TControllerRecord; nothing here changes until ApplyControllerRecord.
    TControllerRecord ReadControllerRecord(TReader& reader) const;
    void ApplyControllerRecord(const TControllerRecord& record);
    // Reads a filter record into a copy of filter (the component keeps its own until it applies it).
    static TFilter ReadFilterRecord(QIODevice* stream, TReader& reader, const TFilter& filter);

    // The property dialog: sample-rate row, heading "Ausgang" with the range row
    // "Grenze [min/max]", then the rows addRows adds, then the options block. When confirmed, the
    // limits are taken, then apply runs, then the sample rate and the options are taken. Returns
    // the dialog's result.
    int EditControllerProperties(const std::function<void(TPropScrollbox&)>& addRows,
                                 const std::function<void()>& apply);
};

}  // namespace nemrix
