/* A user library for the component tests, written against the authors' header. Which exports it
   has is chosen at compile time: UL_PLAIN (the plain family and the count/name exports without
   family), UL_CFAMILY (the C family), UL_UNDERSCORE_ONLY (nothing but "_CCalculate"). Its
   constructor writes the file named by NEMRIX_USERLIB_MARKER, so a test sees whether it ran. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "NemrixUserLibrary.h"
#include "UserLibControl.h"

/* Keeps the function visible to a lookup by name even when the library is built with hidden
   symbols as the default. */
#define EXPORT __attribute__((visibility("default")))
/* Which helpers are called depends on the UL_ macro chosen; the attribute keeps the compiler quiet
   about the others. */
#define HELPER static __attribute__((unused))

/* The two families get different values, so a test can tell from a result which export was used: 3
   inputs from NumInputs, 4 from NumInputsEx, 5 from CNumInputsEx. Fields not named here, such as
   the counters and the fill switches, start at zero. */
static UserLibControl control = {
    .numInputs = 3, .numOutputs = 2, .numInputsEx = 4, .numOutputsEx = 2, .cNumInputsEx = 5, .cNumOutputsEx = 2,
    .plainNamePrefix = "P", .cNamePrefix = "C", .plainOutput = 1.5L, .cOutput = 7.0, .initUser = 1000.0L,
    .cInitUser = 2000.0, .configureValue = 11.0L, .cConfigureValue = 22.0};

/* Hands out the library's own struct, not a copy: a test changes the behaviour and reads the log
   through it. The pointer is good only while the library stays loaded. */
EXPORT UserLibControl* userlib_control(void) { return &control; }

/* Runs while the library is being loaded, before an export can be called. With the variable unset
   or empty no file is written, and a file that cannot be opened is passed over. */
__attribute__((constructor)) static void Loaded(void) {
    const char* marker = getenv("NEMRIX_USERLIB_MARKER");
    if (marker == NULL || *marker == 0) return;
    FILE* f = fopen(marker, "w");
    if (f) {
        fputs("loaded\n", f);
        fclose(f);
    }
}

/* The count per call goes on when the log is full; order and instance then keep just the first
   UL_LOG_SIZE entries. */
HELPER void Log(int call, double instance) {
    control.calls[call]++;
    if (control.logged < UL_LOG_SIZE) {
        control.order[control.logged] = call;
        control.instance[control.logged] = instance;
        control.logged++;
    }
}
/* User value 100 serves as the mark of the calling instance. It can, because the init exports
   write only values 0 to 99. A null array is logged as -1, as are the exports that get no user
   array. */
HELPER void LogExt(int call, const nx_extended* user) { Log(call, user ? (double)nx_to_long_double(&user[100]) : -1); }
HELPER void LogDbl(int call, const double* user) { Log(call, user ? user[100] : -1); }

HELPER void SeeExt(const nx_extended* user) {
    for (int i = 0; i < NX_VALUES; ++i) control.userSeen[i] = (double)nx_to_long_double(&user[i]);
}
HELPER void SeeDbl(const double* user) { memcpy(control.userSeen, user, sizeof control.userSeen); }

/* With fillNames set the whole buffer is filled and no terminating zero is written, so the caller
   has to bound the name itself. Otherwise prefix "C" and index 2 give "C2", cut to fit if too
   long. */
HELPER void CName(const char* prefix, int32_t index, char* name) {
    if (control.fillNames) {
        memset(name, 'N', NX_NAME_SIZE);
        return;
    }
    snprintf(name, NX_NAME_SIZE, "%s%d", prefix, (int)index);
}

/* Must run before WriteText, so that the lengths and the first text are those the caller passed
   in. Each text needs its terminating zero for strlen. */
HELPER void SeeTexts(char* texts[]) {
    for (int i = 0; i < NX_VALUES; ++i) control.textLength[i] = strlen(texts[i]);
    memcpy(control.text0, texts[0], sizeof control.text0);
}

/* fillText wins over exText and fills the first text to its last byte without a terminating zero.
   With neither set, the text stays as it came. */
HELPER void WriteText(char* texts[]) {
    if (control.fillText) {
        memset(texts[0], 'x', NX_TEXT_SIZE);
    } else if (control.exText[0]) {
        strcpy(texts[0], control.exText);
    }
}

#ifdef UL_PLAIN
/* The cast keeps the low eight bits, so a control value of 300 would be returned as 44. */
EXPORT unsigned char NumInputs(void) { Log(UL_NumInputs, -1); return (unsigned char)control.numInputs; }
EXPORT unsigned char NumOutputs(void) { Log(UL_NumOutputs, -1); return (unsigned char)control.numOutputs; }
EXPORT unsigned char NumInputsEx(nx_extended user[NX_VALUES]) {
    LogExt(UL_NumInputsEx, user);
    return (unsigned char)control.numInputsEx;
}
EXPORT unsigned char NumOutputsEx(nx_extended user[NX_VALUES]) {
    LogExt(UL_NumOutputsEx, user);
    return (unsigned char)control.numOutputsEx;
}
/* The plain family's names carry their length in the first byte and have no terminating zero:
   prefix "P" and index 2 give the bytes 2, 'P', '2'. snprintf leaves at most NX_NAME_SIZE - 1
   characters, so with the length byte the name still fits the buffer. */
EXPORT void InputName(int32_t index, unsigned char name[NX_NAME_SIZE]) {
    Log(UL_InputName, -1);
    char text[NX_NAME_SIZE];
    snprintf(text, sizeof text, "%s%d", control.plainNamePrefix, (int)index);
    name[0] = (unsigned char)strlen(text);
    memcpy(name + 1, text, name[0]);
}
EXPORT void OutputName(int32_t index, unsigned char name[NX_NAME_SIZE]) {
    Log(UL_OutputName, -1);
    char text[NX_NAME_SIZE];
    snprintf(text, sizeof text, "%sOut%d", control.plainNamePrefix, (int)index);
    name[0] = (unsigned char)strlen(text);
    memcpy(name + 1, text, name[0]);
}
EXPORT void InitValues(nx_extended outputs[NX_VALUES], nx_extended user[NX_VALUES]) {
    (void)outputs;
    LogExt(UL_InitValues, user);
    /* Gives 1000 to 1099 with the default start. Stopping at 99 leaves the instance mark in value
       100 intact. */
    for (int i = 0; i < 100; ++i) nx_from_long_double(&user[i], control.initUser + i);
}
EXPORT void SimStart(nx_extended in[NX_VALUES], nx_extended out[NX_VALUES], nx_extended user[NX_VALUES]) {
    (void)in; (void)out;
    LogExt(UL_SimStart, user);
}
EXPORT void SimStop(nx_extended in[NX_VALUES], nx_extended out[NX_VALUES], nx_extended user[NX_VALUES]) {
    (void)in; (void)out;
    LogExt(UL_SimStop, user);
}
EXPORT void Calculate(nx_extended in[NX_VALUES], nx_extended out[NX_VALUES], nx_extended user[NX_VALUES]) {
    LogExt(UL_Calculate, user);
    /* The inputs are kept in the raw extended form, so a test can compare them without a loss from
       conversion. */
    memcpy(control.extInputs, in, sizeof control.extInputs);
    /* Each output gets a value of its own, so a mix-up of indexes shows: output 3 is 1.5 + 3 =
       4.5. */
    for (int k = 0; k < NX_VALUES; ++k) nx_from_long_double(&out[k], control.plainOutput + k);
}
EXPORT void CalculateEx(nx_extended in[NX_VALUES], nx_extended out[NX_VALUES], nx_extended user[NX_VALUES],
                        char* texts[NX_VALUES]) {
    (void)in; (void)out;
    LogExt(UL_CalculateEx, user);
    SeeTexts(texts);
    WriteText(texts);
}
EXPORT void Configure(nx_extended user[NX_VALUES]) {
    LogExt(UL_Configure, user);
    /* The values are noted before the write below, so userSeen holds what the caller passed and
       not the new 11. */
    SeeExt(user);
    nx_from_long_double(&user[0], control.configureValue);
}
#endif

#ifdef UL_CFAMILY
EXPORT unsigned char CNumInputsEx(double user[NX_VALUES]) {
    LogDbl(UL_CNumInputsEx, user);
    return (unsigned char)control.cNumInputsEx;
}
EXPORT unsigned char CNumOutputsEx(double user[NX_VALUES]) {
    LogDbl(UL_CNumOutputsEx, user);
    return (unsigned char)control.cNumOutputsEx;
}
EXPORT void GetInputName(int32_t index, char name[NX_NAME_SIZE]) {
    Log(UL_GetInputName, -1);
    CName(control.cNamePrefix, index, name);
}
EXPORT void GetOutputName(int32_t index, char name[NX_NAME_SIZE]) {
    Log(UL_GetOutputName, -1);
    char prefix[80];
    /* The longer prefix is built first, so index 2 gives "COut2". With fillNames set, CName
       ignores it. */
    snprintf(prefix, sizeof prefix, "%sOut", control.cNamePrefix);
    CName(prefix, index, name);
}
EXPORT void CInitValues(double outputs[NX_VALUES], double user[NX_VALUES]) {
    (void)outputs;
    LogDbl(UL_CInitValues, user);
    /* Notes the user values as they arrive, before the loop replaces the first hundred with 2000
       to 2099. */
    SeeDbl(user);
    for (int i = 0; i < 100; ++i) user[i] = control.cInitUser + i;
}
EXPORT void CSimStart(double in[NX_VALUES], double out[NX_VALUES], double user[NX_VALUES]) {
    (void)in; (void)out;
    LogDbl(UL_CSimStart, user);
}
EXPORT void CSimStop(double in[NX_VALUES], double out[NX_VALUES], double user[NX_VALUES]) {
    (void)in; (void)out;
    LogDbl(UL_CSimStop, user);
}
EXPORT void CCalculate(double in[NX_VALUES], double out[NX_VALUES], double user[NX_VALUES]) {
    LogDbl(UL_CCalculate, user);
    memcpy(control.cInputs, in, sizeof control.cInputs);
    /* Starts from 7 where the plain family starts from 1.5, so output 2 is 9 here and 3.5 there. */
    for (int k = 0; k < NX_VALUES; ++k) out[k] = control.cOutput + k;
}
EXPORT void CCalculateEx(double in[NX_VALUES], double out[NX_VALUES], double user[NX_VALUES], char* texts[NX_VALUES]) {
    (void)in; (void)out;
    LogDbl(UL_CCalculateEx, user);
    SeeTexts(texts);
    WriteText(texts);
}
EXPORT void CConfigure(double user[NX_VALUES]) {
    LogDbl(UL_CConfigure, user);
    SeeDbl(user);
    /* Writes value 1, where the plain Configure writes value 0, so the changed slot also tells
       which family ran. */
    user[1] = control.cConfigureValue;
}
#endif

#ifdef UL_UNDERSCORE_ONLY
/* Logged under the same number as CCalculate, but it leaves the outputs untouched. */
EXPORT void _CCalculate(double in[NX_VALUES], double out[NX_VALUES], double user[NX_VALUES]) {
    (void)in; (void)out;
    LogDbl(UL_CCalculate, user);
}
#endif
