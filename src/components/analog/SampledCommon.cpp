/*
 * Gives sampled components their time base, stored record and property dialog. Elapsed time is
 * measured from a stamp that either follows the clock or moves on by whole periods. The optional
 * filter belongs to the derived component; only a pointer is kept here, and it takes part in the
 * record and the dialog when it is not null.
 */
#include "components/analog/SampledCommon.h"

#include <cmath>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "platform/Clock.h"

namespace nemrix {

TSampledBT::TSampledBT(const char* tag, int helpContext, int inputs, TFilter* filter, int filterVersion)
    : filter_(filter), filterVersion_(filterVersion) {
    SetInputCount(inputs);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = tag;
    HasDialog = true;
    HelpContext = helpContext;
    Sample.Select(0);
}

void TSampledBT::AfterConstruction() {
    NameInputPins();
    NameOutputPins();
    TGrundBT::AfterConstruction();
}

int64_t TSampledBT::Now() { return platform::GetClock().PerformanceCounter(); }

long double TSampledBT::Elapsed(int64_t now) const {
    return static_cast<long double>(now - Stamp) /
           static_cast<long double>(platform::GetClock().PerformanceFrequency());
}

// At 0.1 s and 10,000,000 counts per second, 3 periods add 3,000,000 counts. Time beyond the whole
// periods stays in the next Elapsed. It needs a positive period: the continuous value -1 would
// move the stamp backwards.
void TSampledBT::AdvanceStamp(int periods) {
    const long double counts = static_cast<long double>(periods) * Sample.Period *
                               static_cast<long double>(platform::GetClock().PerformanceFrequency());
    Stamp += static_cast<int64_t>(std::nearbyint(counts));
}

void TSampledBT::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteSamplePeriod(writer, Sample);
    if (filter_ != nullptr) filter_->WriteToStream(stream, writer);
}

void TSampledBT::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // Read into copies: a damaged record changes none of the fields.
    TSamplePeriod sample = Sample;
    ReadSamplePeriod(reader, sample, version < 3);
    // Older records have no filter part; reading one anyway would consume the data that follows.
    if (filter_ != nullptr && version >= filterVersion_) {
        TFilter filter = *filter_;
        filter.ReadFromStream(stream, reader);
        *filter_ = filter;
    }
    Sample = sample;
}

int TSampledBT::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), HelpContext);
    TPropScrollbox& page = dialog.Page();
    int index = Sample.Index;
    AddSampleRateRow(page, index);
    TFilter rows;  // bound by the rows until OK
    if (filter_ != nullptr) rows = *filter_;
    TValueText fo = rows.FoText();
    if (filter_ != nullptr) AddFilterRows(page, rows, fo);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);

    const int result = dialog.ShowModal();
    if (result == 1) {
        Sample.Select(index);
        if (filter_ != nullptr) {
            // Only the flag and K are taken over, not the whole copy, so the stage values and last
            // reading of the component's filter stay untouched.
            filter_->Enabled = rows.Enabled;
            filter_->SetFoText(fo);
        }
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

}  // namespace nemrix
