/* A stand-in for LabJack's U12 library (ljackuw on Windows, ljacklm on Linux), written from the
   library's C declarations: numbers as `long`, results through `long*`, `unsigned long*` and
   `float*`. AISample answers channel + gain / 10 per channel; AOUpdate answers the D lines from
   FAKE_LJ_D, the IO lines from FAKE_LJ_IO and the counter from FAKE_LJ_COUNT; FAKE_LJ_ERROR, when
   set, is the error code both return. Built under both names. */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

EXPORT long AISample(long* idnum, long demo, long* stateIO, long updateIO, long ledOn, long numChannels,
                     long* channels, long* gains, long disableCal, long* overVoltage, float* voltages) {
    LogCall("AISample(%ld,%ld,%ld,%ld,%ld,%ld,%ld %ld %ld %ld,%ld %ld %ld %ld,%ld)", *idnum, demo, *stateIO, updateIO,
            ledOn, numChannels, channels[0], channels[1], channels[2], channels[3], gains[0], gains[1], gains[2],
            gains[3], disableCal);
    for (long i = 0; i < numChannels && i < 4; ++i) voltages[i] = (float)channels[i] + (float)gains[i] / 10.0f;
    *overVoltage = 0;
    return EnvValue("FAKE_LJ_ERROR", 0);
}

EXPORT long AOUpdate(long* idnum, long demo, long trisD, long trisIO, long* stateD, long* stateIO, long updateDigital,
                     long resetCounter, unsigned long* count, float analogOut0, float analogOut1) {
    LogCall("AOUpdate(%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%.2f,%.2f)", *idnum, demo, trisD, trisIO, *stateD, *stateIO,
            updateDigital, resetCounter, analogOut0, analogOut1);
    *stateD = EnvValue("FAKE_LJ_D", 0);
    *stateIO = EnvValue("FAKE_LJ_IO", 0);
    *count = (unsigned long)EnvValue("FAKE_LJ_COUNT", 0);
    return EnvValue("FAKE_LJ_ERROR", 0);
}
