#pragma once
// TBTSysTime: the computer's time of day on "ms", "S", "M", "H" as numbers and on "$" in the long
// time format, in every step. A component stored with 4 outputs (older projects) has no "$".
#include <string>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTSysTime : public TGrundBT {
    NEMRIX_CLASS(TBTSysTime, TGrundBT)

public:
    static constexpr int kHelpContext = 18220;

    TBTSysTime();

    std::string LastText;  // the text of LastSecond
    int LastSecond = -1;   // the second of the day LastText shows; -1: none yet

    std::string GetTypeName() const override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    std::string GetHintText() override;
    void Paint(QPainter* canvas) override;
};

}  // namespace nemrix
