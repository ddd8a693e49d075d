#pragma once
// Replaces "$Old" in the text by "$New": every occurrence ("All" high) or the first, compared
// case-sensitively ("CS" high) or through the code page's capitals; left to right, without overlap,
// never searching inserted text.
#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrReplace : public TTextBT {
    NEMRIX_CLASS(TBTStrReplace, TTextBT)

public:
    TBTStrReplace();
    void Calculate() override;
};

// The replacement rule of the component: text with old replaced by replacement.
std::string ReplaceText(const std::string& text, const std::string& old, const std::string& replacement, bool all,
                        bool caseSensitive);

}  // namespace nemrix
