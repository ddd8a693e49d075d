/* A vendor library for the loader tests. Built twice: complete, and (FAKE_VENDOR_PARTIAL) without
   fv_Scale, which the tests declare as a required entry. fv_Extra is exported only by the complete
   build and declared optional. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

static int32_t calls;

EXPORT int32_t fv_Add(int32_t a, int32_t b) {
    ++calls;
    return a + b;
}

#ifndef FAKE_VENDOR_PARTIAL
EXPORT double fv_Scale(double value, int32_t factor) {
    ++calls;
    return value * factor;
}

EXPORT long double fv_Half(long double value) { return value / 2; }

EXPORT int32_t fv_Extra(void) { return 42; }
#endif

EXPORT int32_t fv_Calls(void) { return calls; }

/* Not exported: the loader must not see it. */
int32_t fv_Hidden(void) { return 7; }
