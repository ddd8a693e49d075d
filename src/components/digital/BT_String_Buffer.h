#pragma once
// A first-in first-out text buffer: a falling edge of "|W" appends the text of "$", a falling edge
// of "|R" takes the first N characters out onto "$Data" (write before read in one step), "/CLR" low
// clears in every step it stays low. "$Buf" shows the buffer in every step. The buffer and the last
// read text are retained between runs.
#include "components/digital/ClockEdge.h"
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrBuffer : public TTextBT {
    NEMRIX_CLASS(TBTStrBuffer, TTextBT)

public:
    std::string Buffer;
    std::string Data;  // the last text read
    TClockEdge Write;  // levels of "|W" and "|R" in the previous step, low at the start
    TClockEdge Read;

    TBTStrBuffer();
    void Calculate() override;
    void SimStart() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
};

}  // namespace nemrix
