#pragma once
// The common part of the gain and the offset: one input, one output and one fixed operand set in
// the dialog, stored as a Float after the base record, shown on the body with 3 significant digits
// and in the hint as "= " and the value text.
#include "core/model/GrundBT.h"

namespace nemrix {

// The dialog of a component set by one value: caption the component's caption, its help context,
// an edit row (width 64, no length limit) with the value as `ValueToText` text, then the options
// block outside a run and runtime mode. OK takes the value (`TextToPinValue`) and the options;
// Cancel changes nothing. Returns the modal result.
int EditValueWithOptions(TIOBauteil& component, const std::string& caption, long double& value);

class TValueBlockCommon : public TGrundBT {
    NEMRIX_CLASS(TValueBlockCommon, TGrundBT)

public:
    long double Value = 0.0L;  // the factor of the gain, the offset of the offset

    // The value in the general format with 3 significant digits and the local decimal separator.
    std::string ValueText() const;

    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // Caption the component's caption; an edit row with the value text (`ValueCaption`), then
    // the options block outside a run and runtime mode. OK takes the value and the options;
    // Cancel changes nothing.
    int EditProperties() override;
    std::string GetHintText() override;
    void SimStart() override;

protected:
    TValueBlockCommon(const char* tag, int helpContext, long double value);

    virtual std::string ValueCaption() const = 0;
};

}  // namespace nemrix
