#pragma once
// The text multiplexer of 2, 4, 8 or 16 channels: "EN" high passes the text of the data input
// chosen by "S0" + 2 x "S1" + 4 x "S2" + 8 x "S3", low gives the empty text. The type is the
// channel count's index (0..3); a stored project gives it by its input count.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrMux : public TTextBT {
    NEMRIX_CLASS(TBTStrMux, TTextBT)

public:
    static constexpr int kDefaultType = 2;

    TBTStrMux();
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    int EditProperties() override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // 0..3 for 2, 4, 8, 16 channels.
    int Type() const { return selects_ - 1; }
    void SetType(int type);

private:
    int selects_ = kDefaultType + 1;
};

}  // namespace nemrix
