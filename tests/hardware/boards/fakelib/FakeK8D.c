/* A stand-in for the K8000 board's library. Built complete and without IOoutput (FAKE_NO_IOOUTPUT).
   ReadIOchip answers element <chip> of FAKE_K8D_IO, ReadADchannel element <channel> of FAKE_K8D_AD. */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* Plays the board as a recorder: each entry writes one log line with its name and arguments, and
   the two read entries then answer from an environment list. Nothing is kept between calls, so
   data passed to IOoutput or SetIOchannel does not appear in a later ReadIOchip. The constructor
   and destructor put the loading and unloading of the library into the same log. */
__attribute__((constructor)) static void Loaded(void) { LogCall("K8D load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("K8D unload"); }

EXPORT void Start_K8000(void) { LogCall("K8D Start_K8000()"); }
EXPORT void Stop_K8000(void) { LogCall("K8D Stop_K8000()"); }
EXPORT void SelectI2CprinterPort(int32_t code) { LogCall("K8D SelectI2CprinterPort(%d)", code); }
EXPORT void SetI2CprinterPortAddress(int32_t address) { LogCall("K8D SetI2CprinterPortAddress(%d)", address); }
EXPORT void ConfigAllIOasOutput(void) { LogCall("K8D ConfigAllIOasOutput()"); }
#ifndef FAKE_NO_IOOUTPUT
/* Left out under FAKE_NO_IOOUTPUT, so a lookup of this one name fails while the other entries
   resolve. */
EXPORT void IOoutput(int32_t chip, int32_t data) { LogCall("K8D IOoutput(%d,%d)", chip, data); }
#endif
EXPORT int32_t ReadIOchip(int32_t chip) {
    LogCall("K8D ReadIOchip(%d)", chip);
    return EnvValue("FAKE_K8D_IO", chip);
}
EXPORT int32_t ReadADchannel(int32_t channel) {
    LogCall("K8D ReadADchannel(%d)", channel);
    return EnvValue("FAKE_K8D_AD", channel);
}
EXPORT void OutputDACchannel(int32_t channel, int32_t data) { LogCall("K8D OutputDACchannel(%d,%d)", channel, data); }
EXPORT void OutputDAchannel(int32_t channel, int32_t data) { LogCall("K8D OutputDAchannel(%d,%d)", channel, data); }
EXPORT void ClearIOchannel(int32_t channel) { LogCall("K8D ClearIOchannel(%d)", channel); }
EXPORT void SetIOchannel(int32_t channel) { LogCall("K8D SetIOchannel(%d)", channel); }
