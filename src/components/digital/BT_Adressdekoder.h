#pragma once
// The address decoder of 2, 4, 8 or 16 address inputs "A0".. (bit 0 first): "CS" is high while
// the address lies in the range low..high. The range is stored as two raw 4-byte little-endian
// integers after the component base record.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTAdressdekoder : public TGrundBT {
    NEMRIX_CLASS(TBTAdressdekoder, TGrundBT)

public:
    static constexpr int kHelpContext = 18365;

    int32_t Low = 0;
    int32_t High = 0;

    TBTAdressdekoder();
    void Calculate() override;
    void NameInputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // 0..3 for 2, 4, 8, 16 address inputs; pins re-created only when the count changes.
    int Type() const;
    void SetType(int type);
};

}  // namespace nemrix
