#pragma once
// The common part of the integrator, the differentiator and the delay elements PT1, PT2 and DT1:
// the sample period with the time stamp of the counter reading, their record (sample period, then
// the input filter of those that have one, read from a file version on) and their property dialog
// (sample rate, filter rows, options block).
#include <cstdint>
#include <string>

#include "components/analog/SamplePeriod.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TSampledBT : public TGrundBT {
    NEMRIX_CLASS(TSampledBT, TGrundBT)

public:
    TSamplePeriod Sample;
    int64_t Stamp = 0;  // counter reading the elapsed time is measured from

    // Names the pins (the constructor made them before the class's own naming was in place).
    void AfterConstruction() override;
    // Sample period (files below version 3 hold an index 7 lower), then the filter record.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // Caption the user caption; the sample-rate row; the filter rows; the options block outside a
    // run and runtime mode. OK takes the rate, the filter's fo and the options; Cancel changes
    // nothing. Returns the modal result.
    int EditProperties() override;

protected:
    // filter: the component's own input filter, or nullptr; filterVersion: the first file version
    // whose records hold it.
    TSampledBT(const char* tag, int helpContext, int inputs, TFilter* filter = nullptr, int filterVersion = 0);

    // The counter reading of the program clock.
    static int64_t Now();
    // Seconds from the stamp to the reading now, in extended precision.
    long double Elapsed(int64_t now) const;
    // The stamp moves on by the nearest count of periods x T x F.
    void AdvanceStamp(int periods = 1);
    // The retained-state section: board name, ".", type tag and number.
    std::string StateSection(const std::string& boardName) const { return boardName + "." + Label(); }

private:
    TFilter* filter_;
    int filterVersion_;
};

}  // namespace nemrix
