#pragma once
// Splits the text at a delimiter character onto 2 to 16 outputs: "$1" (the top output) gets the
// first part, and the last output ("$n", output 0) also carries the unsplit remainder with its
// delimiters.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrParts : public TTextBT {
    NEMRIX_CLASS(TBTStrParts, TTextBT)

public:
    static constexpr int kMinOutputs = 2;
    static constexpr int kMaxOutputs = 16;

    int Delimiter = ';';  // character code; its low byte is used

    TBTStrParts();
    void Calculate() override;
    void NameOutputPins() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

// The parts of text for outputs "$1".."$n" (index 0 is "$1").
std::vector<std::string> SplitParts(const std::string& text, char delimiter, int n);

// The delimiter drop-down's items: "$00 - ", "$01 - " + code 1, ... "$FF - " + code 255.
std::vector<std::string> DelimiterItems();

}  // namespace nemrix
