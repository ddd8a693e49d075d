#pragma once
// The processor load, shared by the whole program: each collection takes one sample of the
// kernel's processor counters (platform/ProcessorTimes), and the usage of an instance is the busy
// share of the time between the last two samples. The instances are the processors cpu0 … cpuN-1
// and, last, the whole machine; their number is fixed by the first sample. The first sample is
// measured against zero counters, so its usage is the average since boot.
//
// Errors are thrown as std::runtime_error and travel to the run's error handling.
namespace nemrix {

// Takes one sample. Throws "Unable to locate the "Processor" performance object" when the counters
// cannot be read or hold no line for the whole machine. A processor missing from a later sample
// keeps its counters (its usage reads 0 until it comes back).
void CpuUsageCollect();
// The instance count; takes a sample first when none was taken.
int CpuUsageCount();
// The usage of one instance, 1 - idle time / elapsed time between the last two samples (0 when the
// time did not move); takes a sample first when none was taken. Throws "CPU index out of bounds"
// for an index outside 0 … count - 1.
double CpuUsageOf(int index);
// Back to the state at program start (no sample, zero counters).
void CpuUsageReset();

}  // namespace nemrix
