#pragma once
// TBTSysDate: today's date on "DOW" (1 = Sunday to 7 = Saturday), "D", "M", "Y" as numbers and on
// "$" in the short date format, in every step. A component stored with 4 outputs (older projects)
// has no "$".
#include <string>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTSysDate : public TGrundBT {
    NEMRIX_CLASS(TBTSysDate, TGrundBT)

public:
    static constexpr int kHelpContext = 18225;

    TBTSysDate();

    std::string LastText;  // the text of LastDay
    int64_t LastDay = -1;  // the Julian day LastText shows; -1: none yet

    std::string GetTypeName() const override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    std::string GetHintText() override;
    void Paint(QPainter* canvas) override;
};

}  // namespace nemrix
