#pragma once
// The delay line: "A" gives the value "E" had `Depth` steps before (1..100), from a ring of 100
// values that starts at 0.0 with every run. Values pass as digital reads and writes (an inverted
// pin swaps the levels).
#include <array>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTVerzoegerung : public TGrundBT {
    NEMRIX_CLASS(TBTVerzoegerung, TGrundBT)

public:
    static constexpr int kMaxDepth = 100;

    int Depth = 1;
    int WritePosition = 1;                      // 1-based
    std::array<long double, kMaxDepth> Ring{};  // positions 1..100 at 0..99

    TBTVerzoegerung();
    // Another depth during a run goes on from the values the line holds: the newest ones stay in
    // their order, and a longer line repeats its oldest value before them, so no step puts out a
    // value the input never had.
    void SetDepth(int depth);
    void Calculate() override;
    void SimStart() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;  // Integer depth
    // A stored depth outside 1..100 is brought into that range.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
