#pragma once
// The digital bus driver of 2, 4, 8 or 16 lines: while "EN" is high each data input drives the
// output straight across from it (the top input "D0" the top output, whose label is the highest
// number, since output labels count from the bottom); while "EN" is low, and at the start, every
// output drives 0.0 V whatever its inversion, leaving a shared net to the other drivers.
#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TBTBustreiber : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTBustreiber, TGrundBT)

public:
    static constexpr int kHelpContext = 18360;
    static constexpr int kDefaultType = 2;

    TBTBustreiber();
    void Calculate() override;
    void SimStart() override;
    // Another number of lines during a run makes new pins: they drive what the inputs give at once,
    // not 0 until the next step.
    void SettingsChangedInRun() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
    int EditProperties() override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // 0..3 for 2, 4, 8, 16 lines; pins re-created only when the count changes.
    int Type() const;
    void SetType(int type);

private:
    int Lines() const { return static_cast<int>(Outputs.size()); }
    void Release();
};

// The items "2", "4", "8", "16" of the size drop-downs, and the size of a type (2 << type).
const std::vector<std::string>& SizeItems();
inline int SizeOfType(int type) { return 2 << type; }
// The type of a size (2, 4, 8, 16), the default type 2 for any other.
int TypeOfSize(int size);

}  // namespace nemrix
