/* A stand-in for the Schmidt ETDL library. Answers: FAKE_ETDL_STATUS ("ETDL_Status"),
   FAKE_ETDL_CONNECT ("ETDL_Connect"), FAKE_ETDL_DI (the result of every "ReadDigital") with
   FAKE_ETDL_DI_STATUS (the status of the first and second of each pair of reads), FAKE_ETDL_AI
   (the analog reading, divided by 4, as a float in the first 4 bytes) with FAKE_ETDL_AI_STATUS.
   Built complete and without ReadAnalog (FAKE_NO_ANALOG). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

EXPORT uint32_t ETDL_Status(void) {
    LogCall("ETDL_Status()");
    return (uint32_t)EnvValue("FAKE_ETDL_STATUS", 0);
}

EXPORT uint32_t ETDL_Connect(uint32_t ip) {
    LogCall("ETDL_Connect(0x%08X)", ip);
    return (uint32_t)EnvValue("FAKE_ETDL_CONNECT", 0);
}

EXPORT uint32_t ETDL_Disconnect(void) {
    LogCall("ETDL_Disconnect()");
    return 0;
}

static int reads = 0;

EXPORT uint32_t ReadDigital(uint32_t ip, int32_t zero, uint8_t module, uint32_t* result) {
    LogCall("ReadDigital(0x%08X,%d,%u)", ip, zero, module);
    *result = (uint32_t)EnvValue("FAKE_ETDL_DI", 0);
    return (uint32_t)EnvValue("FAKE_ETDL_DI_STATUS", reads++ % 2);
}

EXPORT uint32_t WriteDigital(uint32_t ip, int32_t zero, uint8_t module, uint8_t outputs) {
    LogCall("WriteDigital(0x%08X,%d,%u,%u)", ip, zero, module, outputs);
    return 0;
}

#ifndef FAKE_NO_ANALOG
EXPORT uint32_t ReadAnalog(uint32_t ip, int32_t zero, uint8_t type, uint8_t module, uint8_t channel, uint8_t* result) {
    LogCall("ReadAnalog(0x%08X,%d,%u,%u,%u)", ip, zero, type, module, channel);
    float value = EnvValue("FAKE_ETDL_AI", 0) / 4.0f;
    memcpy(result, &value, sizeof value);
    memset(result + 4, 0xEE, 4);
    return (uint32_t)EnvValue("FAKE_ETDL_AI_STATUS", 0);
}
#endif
