#pragma once
// A pin value as text in the component's number format (prefix, number, suffix).
#include "components/digital/TextCommon.h"
#include "core/text/formats.h"

namespace nemrix {

class TBTStrFormat : public TTextBT {
    NEMRIX_CLASS(TBTStrFormat, TTextBT)

public:
    TFormat Format;

    TBTStrFormat();
    void Calculate() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
