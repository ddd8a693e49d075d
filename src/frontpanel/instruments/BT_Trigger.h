#pragma once
// TBTTrigger: "A" is high exactly when the input "E" lies above the threshold (equal is low; an
// unconnected input reads 0). The threshold is stored as the 10 raw bytes of an extended value.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTTrigger : public TGrundBT {
    NEMRIX_CLASS(TBTTrigger, TGrundBT)

public:
    static constexpr int kHelpContext = 18415;

    TBTTrigger();

    long double Threshold = 0.0L;

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    // OK takes the threshold (a text that is no number gives 0) and the options; a threshold text
    // left as it was shown keeps the threshold exactly. Cancel changes nothing.
    int EditProperties() override;
    std::string GetHintText() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void Paint(QPainter* canvas) override;
};

}  // namespace nemrix
