/* A stand-in for the EasyBus library "B32E.drv", built as libB32E.so: it logs every call with its
   arguments; EBTransmit answers the next of the results the test scripted (FakeEasyBus_Script;
   without one it leaves the three variables as they came) and, while the test holds the bus
   (FakeEasyBus_Hold), waits until the test releases it (FakeEasyBus_Release) or ten seconds
   passed. It counts the transfers inside it at once, the most of them (FakeEasyBus_MostAtOnce).
   Built once more without EBTransmit (FAKE_NO_TRANSMIT). */
#include <pthread.h>
#include <string.h>
#include <time.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

#define MAX_RESULTS 16

typedef struct {
    int32_t priority;
    double value;
    int32_t integer;
} Result;

static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static Result results[MAX_RESULTS];
static int scripted = 0;
static int held = 0;
static int entered = 0;
static int inside = 0;
static int mostInside = 0;

EXPORT void FakeEasyBus_Reset(void) {
    (void)EnvValue;
    pthread_mutex_lock(&mutex);
    scripted = 0;
    held = 0;
    entered = 0;
    mostInside = inside;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}

/* The results of a later transfer, in the order they are scripted. */
EXPORT void FakeEasyBus_Script(double value, int32_t integer, int32_t priority) {
    pthread_mutex_lock(&mutex);
    if (scripted < MAX_RESULTS) {
        results[scripted].value = value;
        results[scripted].integer = integer;
        results[scripted].priority = priority;
        ++scripted;
    }
    pthread_mutex_unlock(&mutex);
}

/* Transfers wait from now on until FakeEasyBus_Release. */
EXPORT void FakeEasyBus_Hold(void) {
    pthread_mutex_lock(&mutex);
    held = 1;
    pthread_mutex_unlock(&mutex);
}

EXPORT void FakeEasyBus_Release(void) {
    pthread_mutex_lock(&mutex);
    held = 0;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}

/* The count of transfers that have begun. */
EXPORT int FakeEasyBus_Entered(void) {
    pthread_mutex_lock(&mutex);
    const int count = entered;
    pthread_mutex_unlock(&mutex);
    return count;
}

/* The most transfers that were inside the library at once. */
EXPORT int FakeEasyBus_MostAtOnce(void) {
    pthread_mutex_lock(&mutex);
    const int most = mostInside;
    pthread_mutex_unlock(&mutex);
    return most;
}

EXPORT int32_t EBOpenCom(int32_t com, int32_t baud, int32_t converter) {
    LogCall("EBOpenCom(%d,%d,%d)", com, baud, converter);
    return 0;
}

EXPORT int32_t EBCloseCom(void) {
    LogCall("EBCloseCom()");
    return 0;
}

#ifndef FAKE_NO_TRANSMIT
EXPORT int32_t EBTransmit(int32_t address, int32_t function, int32_t* priority, double* value, int32_t* integer) {
    LogCall("EBTransmit(%d,%d,%d,%g,%d)", address, function, *priority, *value, *integer);
    pthread_mutex_lock(&mutex);
    ++entered;
    ++inside;
    if (inside > mostInside) mostInside = inside;
    pthread_cond_broadcast(&changed);
    /* A test that forgets to release it ends the hold after ten seconds. */
    struct timespec limit;
    clock_gettime(CLOCK_REALTIME, &limit);
    limit.tv_sec += 10;
    while (held && pthread_cond_timedwait(&changed, &mutex, &limit) == 0) {
    }
    if (scripted > 0) {
        *priority = results[0].priority;
        *value = results[0].value;
        *integer = results[0].integer;
        memmove(results, results + 1, sizeof(Result) * (size_t)(scripted - 1));
        --scripted;
    }
    --inside;
    pthread_mutex_unlock(&mutex);
    LogCall("EBTransmit=%d,%g,%d", *priority, *value, *integer);
    return 0;
}
#endif

EXPORT int32_t GetType(void) { return 0; }
EXPORT int32_t GetUnit(void) { return 0; }
