#pragma once
// The text constant: drives its text at the start of a run (and, as a stop repeats the start, at
// its end), and a text confirmed in a window of the run at once. The text is stored in the record
// and edited in the dialog.
#include "components/digital/TextCommon.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TBT_Str_Fest : public TTextBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBT_Str_Fest, TTextBT)

public:
    std::string Text;

    TBT_Str_Fest();
    void SimStart() override;
    void SettingsChangedInRun() override;
    int EditProperties() override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    std::string GetHintText() override;
};

}  // namespace nemrix
