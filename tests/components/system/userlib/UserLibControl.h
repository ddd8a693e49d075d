/* The switches and the call log of the test user libraries (UserLib.c); the tests reach them
   through userlib_control() of the loaded library. */
#ifndef NEMRIX_TEST_USERLIB_CONTROL_H
#define NEMRIX_TEST_USERLIB_CONTROL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum UserLibCall {
    UL_NumInputs, UL_NumOutputs, UL_NumInputsEx, UL_NumOutputsEx, UL_CNumInputsEx, UL_CNumOutputsEx,
    UL_InputName, UL_OutputName, UL_GetInputName, UL_GetOutputName, UL_InitValues, UL_CInitValues,
    UL_SimStart, UL_CSimStart, UL_SimStop, UL_CSimStop, UL_Calculate, UL_CCalculate, UL_CalculateEx,
    UL_CCalculateEx, UL_Configure, UL_CConfigure, UL_CallKinds
};

#define UL_LOG_SIZE 512

typedef struct UserLibControl {
    /* what the count exports return */
    unsigned numInputs, numOutputs, numInputsEx, numOutputsEx, cNumInputsEx, cNumOutputsEx;
    /* names: the plain exports answer "<prefix><index>" (a short string), the C ones likewise;
       fillNames makes the C name exports fill all 256 bytes without a zero */
    char plainNamePrefix[64];
    char cNamePrefix[64];
    int fillNames;
    /* Calculate writes outputs[k] = plainOutput + k, CCalculate outputs[k] = cOutput + k */
    long double plainOutput;
    double cOutput;
    /* CalculateEx writes exText into buffer 0 (when not empty); fillText fills all 1001 bytes of
       buffer 0 with 'x' and no zero */
    char exText[64];
    int fillText;
    /* InitValues writes user[i] = initUser + i for i < 100, CInitValues cInitUser + i */
    long double initUser;
    double cInitUser;
    /* Configure writes user[0] = configureValue, CConfigure user[1] = cConfigureValue */
    long double configureValue;
    double cConfigureValue;

    /* the log: every call in order, with user value 100 as the call saw it (-1 when the call
       gets no user array) */
    int calls[UL_CallKinds];
    int order[UL_LOG_SIZE];
    double instance[UL_LOG_SIZE];
    int logged;
    /* what the last Calculate / CalculateEx saw */
    unsigned char extInputs[1010];
    double cInputs[101];
    size_t textLength[101];
    char text0[1001];
    /* the user arrays as the last Configure / CConfigure / CInitValues saw them on entry */
    double userSeen[101];
} UserLibControl;

UserLibControl* userlib_control(void);

#ifdef __cplusplus
}
#endif

#endif
