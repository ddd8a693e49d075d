/*
 * NEMRIX user libraries: the interface between the "DLL import" component and a shared library of
 * your own (C, or any language that can export C functions).
 *
 * Build your library as a shared object that exports any subset of the 22 functions declared below
 * (none is required), for example:
 *
 *     gcc -shared -fPIC -O2 -I<nemrix>/sdk -o libMine.so mine.c
 *
 * then place "DLL import" on a board and pick libMine.so in its dialog. Each name is looked up as
 * declared and, when the library lacks it, with a leading "_" ("_Calculate").
 *
 * Two families of the same operations exist, both with the platform's C calling convention:
 *  - the plain family works on Extended arrays: 101 packed 10-byte x87 extended values with no gaps
 *    (1010 bytes per array; see nx_to_long_double / nx_from_long_double), and names are short
 *    strings (byte 0 the length, then up to 255 characters);
 *  - the C family (names beginning with "C", and GetInputName / GetOutputName) works on arrays of
 *    101 doubles, and names are zero-terminated texts of at most 255 characters.
 * Every array is the component's own: read and write it in place, never beyond index 100.
 * Counts are taken from the low byte of the result; more than 101 pins count as 101.
 *
 * User value 100 holds the component's instance number (1 for "DLL1") before every call of
 * SimStart, SimStop, Calculate and Configure and their C twins; user values 0..100 are saved with
 * the project.
 *
 * The text table of CalculateEx / CCalculateEx holds 101 pointers to buffers of 1001 bytes: on entry
 * buffer i holds the text of input i (at most 1000 characters and a zero); write the text of
 * output k into buffer k, at most 1000 characters and a terminating zero. A buffer you leave alone
 * keeps what it held.
 *
 * Order of calls, when several members of one operation are exported (later calls win):
 *  pin counts   NumInputs, NumInputsEx, CNumInputsEx (outputs likewise), when the library is loaded
 *  pin names    InputName, GetInputName (outputs likewise); the first 10 characters are used;
 *               a name beginning with "$" makes a text pin; output index 0 is the upper pin
 *  load         InitValues, CInitValues (after every load: project read, dialog closed with OK
 *               naming another file or one changed since its load)
 *  run start    SimStart, CSimStart;  run stop  SimStop, CSimStop
 *  every step   Calculate, CCalculate, CalculateEx, CCalculateEx, each followed by the component
 *               driving its outputs from the output array (and texts for the Ex members)
 *  dialog       Configure, CConfigure ("Configure..." button of the component's dialog)
 * All calls come from the program's GUI thread, one at a time. Faults inside the library are not
 * caught: a crashing library ends the program.
 */
#ifndef NEMRIX_USER_LIBRARY_H
#define NEMRIX_USER_LIBRARY_H

#include <stdint.h>
#include <math.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NX_VALUES 101       /* entries of every value array and of the text table */
#define NX_TEXT_SIZE 1001   /* bytes of one text buffer: 1000 characters and a zero */
#define NX_NAME_SIZE 256    /* bytes of a name buffer */

/* One packed extended value: 64-bit significand with explicit integer bit (bytes 0-7, least
   significant first), then the 15-bit exponent (bias 16383) with the sign in the top bit. */
typedef struct nx_extended {
    unsigned char bytes[10];
} nx_extended;

/* The packed value as a long double. On x86 a long double is this very format and the bytes are
   copied; elsewhere (or with NX_PORTABLE_EXTENDED defined) the value is taken apart and put
   together bit by bit. */
static inline long double nx_to_long_double(const nx_extended* value) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER) && !defined(NX_PORTABLE_EXTENDED)
    long double result = 0;
    memcpy(&result, value->bytes, 10);
    return result;
#else
    uint64_t mantissa = 0;
    int i;
    for (i = 7; i >= 0; --i) mantissa = (mantissa << 8) | value->bytes[i];
    unsigned exponent = (unsigned)(value->bytes[8] | ((value->bytes[9] & 0x7F) << 8));
    long double magnitude;
    if (exponent == 0x7FFF) {
        magnitude = (mantissa << 1) != 0 ? (long double)NAN : (long double)INFINITY;
    } else {
        magnitude = (long double)mantissa;
        int e = (exponent == 0 ? 1 : (int)exponent) - 16383 - 63;
        while (e > 0) { magnitude *= 2.0L; --e; }
        while (e < 0) { magnitude *= 0.5L; ++e; }
    }
    return (value->bytes[9] & 0x80) ? -magnitude : magnitude;
#endif
}

/* Stores a long double as a packed value. */
static inline void nx_from_long_double(nx_extended* target, long double value) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER) && !defined(NX_PORTABLE_EXTENDED)
    memcpy(target->bytes, &value, 10);
#else
    unsigned char* b = target->bytes;
    int sign = value < 0 || (value == 0 && 1.0L / value < 0);
    long double m = sign ? -value : value;
    uint64_t mantissa = 0;
    unsigned exponent = 0;
    int i;
    if (m != m) {
        exponent = 0x7FFF; mantissa = 0xC000000000000000ULL;
    } else if (m > 1.18973149535723176502e+4932L) {
        exponent = 0x7FFF; mantissa = 0x8000000000000000ULL;
    } else if (m != 0) {
        int e = 0;
        while (m >= 2.0L) { m *= 0.5L; ++e; }
        while (m < 1.0L && e > -16382) { m *= 2.0L; --e; }
        exponent = m >= 1.0L ? (unsigned)(e + 16383) : 0;
        for (i = 0; i < 64; ++i) { mantissa = (mantissa << 1) | (m >= 1.0L ? 1u : 0u); if (m >= 1.0L) m -= 1.0L; m *= 2.0L; }
    }
    for (i = 0; i < 8; ++i) b[i] = (unsigned char)(mantissa >> (8 * i));
    b[8] = (unsigned char)(exponent & 0xFF);
    b[9] = (unsigned char)(((exponent >> 8) & 0x7F) | (sign ? 0x80 : 0));
#endif
}

/* ---- pin counts */
unsigned char NumInputs(void);
unsigned char NumOutputs(void);
unsigned char NumInputsEx(nx_extended user[NX_VALUES]);
unsigned char NumOutputsEx(nx_extended user[NX_VALUES]);
unsigned char CNumInputsEx(double user[NX_VALUES]);
unsigned char CNumOutputsEx(double user[NX_VALUES]);

/* ---- pin names: fill the 256-byte buffer for the pin with that index */
void InputName(int32_t index, unsigned char shortString[NX_NAME_SIZE]);   /* length byte first */
void OutputName(int32_t index, unsigned char shortString[NX_NAME_SIZE]);
void GetInputName(int32_t index, char name[NX_NAME_SIZE]);                /* zero-terminated */
void GetOutputName(int32_t index, char name[NX_NAME_SIZE]);

/* ---- after every load */
void InitValues(nx_extended outputs[NX_VALUES], nx_extended user[NX_VALUES]);
void CInitValues(double outputs[NX_VALUES], double user[NX_VALUES]);

/* ---- run start and stop */
void SimStart(nx_extended inputs[NX_VALUES], nx_extended outputs[NX_VALUES], nx_extended user[NX_VALUES]);
void CSimStart(double inputs[NX_VALUES], double outputs[NX_VALUES], double user[NX_VALUES]);
void SimStop(nx_extended inputs[NX_VALUES], nx_extended outputs[NX_VALUES], nx_extended user[NX_VALUES]);
void CSimStop(double inputs[NX_VALUES], double outputs[NX_VALUES], double user[NX_VALUES]);

/* ---- every board step */
void Calculate(nx_extended inputs[NX_VALUES], nx_extended outputs[NX_VALUES], nx_extended user[NX_VALUES]);
void CCalculate(double inputs[NX_VALUES], double outputs[NX_VALUES], double user[NX_VALUES]);
void CalculateEx(nx_extended inputs[NX_VALUES], nx_extended outputs[NX_VALUES], nx_extended user[NX_VALUES],
                 char* texts[NX_VALUES]);
void CCalculateEx(double inputs[NX_VALUES], double outputs[NX_VALUES], double user[NX_VALUES],
                  char* texts[NX_VALUES]);

/* ---- the component dialog's "Configure..." button */
void Configure(nx_extended user[NX_VALUES]);
void CConfigure(double user[NX_VALUES]);

#ifdef __cplusplus
}
#endif

#endif /* NEMRIX_USER_LIBRARY_H */
