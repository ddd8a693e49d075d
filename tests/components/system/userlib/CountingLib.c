/* A user library with a state of its own, written against the authors' header: every step counts
   on and shows the count at its upper output, every run start counts too and shows the starts at
   its lower output. Its configure button adds one to user value 0. A load of the library anew
   begins both counts at 0 again. */
#include "NemrixUserLibrary.h"

#define EXPORT __attribute__((visibility("default")))

static double steps;
static double starts;

EXPORT unsigned char NumOutputs(void) { return 2; }

EXPORT void CSimStart(double inputs[NX_VALUES], double outputs[NX_VALUES], double user[NX_VALUES]) {
    (void)inputs;
    (void)user;
    starts += 1;
    outputs[0] = steps;
    outputs[1] = starts;
}

EXPORT void CCalculate(double inputs[NX_VALUES], double outputs[NX_VALUES], double user[NX_VALUES]) {
    (void)inputs;
    (void)user;
    steps += 1;
    outputs[0] = steps;
    outputs[1] = starts;
}

EXPORT void CConfigure(double user[NX_VALUES]) { user[0] += 1; }

/* Every load sets user value 1 back to 0 (a project's stored values win over it). */
EXPORT void CInitValues(double outputs[NX_VALUES], double user[NX_VALUES]) {
    (void)outputs;
    user[1] = 0;
}
