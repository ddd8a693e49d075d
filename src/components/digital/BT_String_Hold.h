#pragma once
// A text latch: passes "$" while "/Hld" is high and keeps the last text while it is low. The held
// text is retained between runs.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrHold : public TTextBT {
    NEMRIX_CLASS(TBTStrHold, TTextBT)

public:
    std::string Held;

    TBTStrHold();
    void Calculate() override;
    void SimStart() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
};

}  // namespace nemrix
