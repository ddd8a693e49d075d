/* A stand-in for the Quancom card library. Built complete and without QAPIExtLatchDA
   (FAKE_NO_LATCH). QAPIExtOpenCard answers FAKE_QLIB_HANDLE (default 77; 0 = not opened); the
   reads answer FAKE_QLIB_DI (FAKE_QLIB_DI_HIGH for the upper half of ReadDI64) and FAKE_QLIB_AD. */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* The loader runs this when the library is mapped, and Unloaded when it is unmapped, so the log
   shows where loading and freeing fall among the card calls. */
__attribute__((constructor)) static void Loaded(void) { LogCall("QLIB load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("QLIB unload"); }

EXPORT uint32_t QAPIExtOpenCard(uint32_t type, uint32_t number) {
    LogCall("QLIB QAPIExtOpenCard(%u,%u)", type, number);
    /* Presence is tested apart from the value: a variable set to 0 answers handle 0 (not opened),
       while an unset one answers 77. */
    return getenv("FAKE_QLIB_HANDLE") ? (uint32_t)EnvValue("FAKE_QLIB_HANDLE", 0) : 77u;
}
EXPORT void QAPIExtCloseCard(uint32_t h) { LogCall("QLIB QAPIExtCloseCard(%u)", h); }

/* One body serves the widths whose value fits a single 32-bit argument. The 64-bit entry takes two
   halves and is written out below. */
#define WRITE_DO(n)                                                                           \
    EXPORT void QAPIExtWriteDO##n(uint32_t h, uint32_t ch, uint32_t value, uint32_t mode) {   \
        LogCall("QLIB QAPIExtWriteDO" #n "(%u,%u,%u,%u)", h, ch, value, mode);                \
    }
WRITE_DO(1)
WRITE_DO(8)
WRITE_DO(16)
WRITE_DO(32)
EXPORT void QAPIExtWriteDO64(uint32_t h, uint32_t ch, uint32_t low, uint32_t high, uint32_t mode) {
    LogCall("QLIB QAPIExtWriteDO64(%u,%u,%u,%u,%u)", h, ch, low, high, mode);
}

/* The answer is not cut to the width: with FAKE_QLIB_DI at 255, ReadDI1 answers 255 as well. */
#define READ_DI(n)                                                               \
    EXPORT uint32_t QAPIExtReadDI##n(uint32_t h, uint32_t ch, uint32_t mode) {   \
        LogCall("QLIB QAPIExtReadDI" #n "(%u,%u,%u)", h, ch, mode);              \
        return (uint32_t)EnvValue("FAKE_QLIB_DI", 0);                            \
    }
READ_DI(1)
READ_DI(8)
READ_DI(16)
READ_DI(32)
EXPORT uint64_t QAPIExtReadDI64(uint32_t h, uint32_t ch, uint32_t mode) {
    LogCall("QLIB QAPIExtReadDI64(%u,%u,%u)", h, ch, mode);
    /* Both halves pass through uint32_t before they are widened, so a negative low value cannot
       spread its sign into the upper half: low -1 with high 1 gives 0x1FFFFFFFF. */
    return (uint64_t)(uint32_t)EnvValue("FAKE_QLIB_DI", 0) | (uint64_t)(uint32_t)EnvValue("FAKE_QLIB_DI_HIGH", 0) << 32;
}

EXPORT void QAPIExtWriteDA(uint32_t h, uint32_t ch, uint32_t value, uint32_t mode) {
    LogCall("QLIB QAPIExtWriteDA(%u,%u,%u,%u)", h, ch, value, mode);
}
#ifndef FAKE_NO_LATCH
EXPORT void QAPIExtLatchDA(uint32_t h) { LogCall("QLIB QAPIExtLatchDA(%u)", h); }
#endif
EXPORT int32_t QAPIExtReadAD(uint32_t h, uint32_t ch, uint32_t mode) {
    LogCall("QLIB QAPIExtReadAD(%u,%u,%u)", h, ch, mode);
    return EnvValue("FAKE_QLIB_AD", 0);
}
