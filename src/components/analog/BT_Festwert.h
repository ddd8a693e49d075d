#pragma once
// The fixed value: a constant source. It drives its output from its start operation, and a value
// confirmed in a window of the run at once. The body shows the value with 3
// significant digits. The type tag ("FW", "FV", "VF") follows the language at creation and at load.
#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TBTFest : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTFest, TGrundBT)

public:
    static constexpr int kHelpContext = 18440;

    TBTFest();

    long double Value = 1.0L;

    // The body text: general format, 3 significant digits, the local decimal separator.
    std::string BodyText() const;

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // OK takes the value text and the options; Cancel changes nothing.
    int EditProperties() override;
    std::string GetHintText() override;
    void SimStart() override;
    void SettingsChangedInRun() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
