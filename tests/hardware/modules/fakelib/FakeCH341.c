/* A stand-in for the CH341 bridge libraries: "CH341DLL" with all 24 entries, or, with FAKE_VEXO7,
   the USB-VEXO7's "UVEXO7DLL" with open, close and SetOutput only. FAKE_NO_SPI3_I2C leaves out
   CH341StreamSPI3 and CH341StreamI2C, FAKE_NO_SETOUTPUT leaves out CH341SetOutput.
   Every call is logged with its arguments (bytes in hex). The answers:
     FAKE_CH341_FAIL     non-zero: every call but open and close reports failure;
     FAKE_CH341_STATE    the state GetStatus and GetInput answer;
     FAKE_CH341_READ     the bytes a read fills in (block reads, EEPROM, SPI, ReadI2C's byte);
     FAKE_CH341_READLEN  when set, the length the block reads answer;
     FAKE_CH341_I2C      the bytes StreamI2C reads, taken in turn: call n reads the list's bytes
                         from n * read length on (the list repeats; a new list starts afresh). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* Each exported entry writes one line with its arguments to the call log and then reads its answer
   from the environment at the moment of the call, so a test can change the behaviour between two
   calls without reloading the library. Calls that carry bytes out turn them into text with Hex
   before logging, calls that bring bytes in are served by Fill, and Answer supplies the final
   result of all but open and close. The one thing remembered between calls is the position in the
   I2C byte list. */
typedef int32_t Result;

/* Turns the switch round: a non-zero FAKE_CH341_FAIL gives 0, the bridge's failure result,
   otherwise 1. The attribute keeps the compiler quiet in builds whose guards leave out the
   callers. */
__attribute__((unused)) static Result Answer(void) { return EnvValue("FAKE_CH341_FAIL", 0) != 0 ? 0 : 1; }

/* Counts commas plus one, so "0x3E,0x80" gives 2. Unset and empty both give 0, which callers must
   check before using the count as a divisor. */
__attribute__((unused)) static int EnvCount(const char* name) {
    const char* text = getenv(name);
    if (text == NULL || *text == 0) return 0;
    int count = 1;
    for (; *text != 0; ++text) count += *text == ',';
    return count;
}

/* Three characters a byte, each with a leading space. The loop stops while a whole item and its
   terminator still fit, so a 4200 byte text holds at most 1399 bytes and longer data is cut in the
   log. With count 0 the text is empty. */
__attribute__((unused)) static void Hex(char* text, size_t size, const uint8_t* bytes, uint32_t count) {
    size_t at = 0;
    text[0] = 0;
    for (uint32_t i = 0; i < count && at + 4 < size; ++i) at += (size_t)snprintf(text + at, size - at, " %02X", bytes[i]);
}

/* The position in the buffer is also the position in the variable's list. The buffer must have
   room for count bytes, and values keep only their low eight bits. */
__attribute__((unused)) static void Fill(uint8_t* buffer, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) buffer[i] = (uint8_t)EnvValue("FAKE_CH341_READ", (int)i);
}

EXPORT Result CH341OpenDevice(uint32_t index) {
    LogCall("CH341OpenDevice(%u)", index);
    return 1;
}

EXPORT Result CH341CloseDevice(uint32_t index) {
    LogCall("CH341CloseDevice(%u)", index);
    return 1;
}

#ifndef FAKE_NO_SETOUTPUT
EXPORT Result CH341SetOutput(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data) {
    LogCall("CH341SetOutput(%u,%X,%X,%X)", index, enable, direction, data);
    return Answer();
}
#endif

#ifndef FAKE_VEXO7

/* Shared by the block writes, which differ only in the logged name. The length comes in through a
   pointer but is left as it was. */
static Result Write(const char* name, uint32_t index, uint8_t* buffer, uint32_t* length) {
    char text[4200];
    Hex(text, sizeof(text), buffer, *length);
    LogCall("%s(%u,%u):%s", name, index, *length, text);
    return Answer();
}

static Result Read(const char* name, uint32_t index, uint8_t* buffer, uint32_t* length) {
    LogCall("%s(%u,%u)", name, index, *length);
    Fill(buffer, *length);
    /* Replaced only after Fill has used the requested length, so an answer of 5000 to a request
       for 3 bytes still writes just 3. Testing for presence lets a set value of 0 count as an
       answer. */
    if (getenv("FAKE_CH341_READLEN") != NULL) *length = (uint32_t)EnvValue("FAKE_CH341_READLEN", 0);
    return Answer();
}

EXPORT Result CH341MemWriteAddr0(uint32_t i, uint8_t* b, uint32_t* n) { return Write("CH341MemWriteAddr0", i, b, n); }
EXPORT Result CH341MemWriteAddr1(uint32_t i, uint8_t* b, uint32_t* n) { return Write("CH341MemWriteAddr1", i, b, n); }
EXPORT Result CH341MemReadAddr0(uint32_t i, uint8_t* b, uint32_t* n) { return Read("CH341MemReadAddr0", i, b, n); }
EXPORT Result CH341MemReadAddr1(uint32_t i, uint8_t* b, uint32_t* n) { return Read("CH341MemReadAddr1", i, b, n); }
EXPORT Result CH341EppReadData(uint32_t i, uint8_t* b, uint32_t* n) { return Read("CH341EppReadData", i, b, n); }
EXPORT Result CH341EppWriteData(uint32_t i, uint8_t* b, uint32_t* n) { return Write("CH341EppWriteData", i, b, n); }
EXPORT Result CH341EppReadAddr(uint32_t i, uint8_t* b, uint32_t* n) { return Read("CH341EppReadAddr", i, b, n); }
EXPORT Result CH341EppWriteAddr(uint32_t i, uint8_t* b, uint32_t* n) { return Write("CH341EppWriteAddr", i, b, n); }

EXPORT Result CH341EppSetAddr(uint32_t index, uint32_t address) {
    LogCall("CH341EppSetAddr(%u,%u)", index, address);
    return Answer();
}

EXPORT Result CH341GetStatus(uint32_t index, uint32_t* state) {
    LogCall("CH341GetStatus(%u)", index);
    *state = (uint32_t)EnvValue("FAKE_CH341_STATE", 0);
    return Answer();
}

EXPORT Result CH341GetInput(uint32_t index, uint32_t* state) {
    LogCall("CH341GetInput(%u)", index);
    *state = (uint32_t)EnvValue("FAKE_CH341_STATE", 0);
    return Answer();
}

EXPORT Result CH341Set_D5_D0(uint32_t index, uint32_t direction, uint32_t data) {
    LogCall("CH341Set_D5_D0(%u,%X,%X)", index, direction, data);
    return Answer();
}

#ifndef FAKE_NO_SPI3_I2C
static int i2cCalls = 0;
static char i2cList[1024];

EXPORT Result CH341StreamI2C(uint32_t index, uint32_t writeLength, uint8_t* writeBuffer, uint32_t readLength,
                             uint8_t* readBuffer) {
    char text[4200];
    Hex(text, sizeof(text), writeBuffer, writeLength);
    LogCall("CH341StreamI2C(%u,%u,%u):%s", index, writeLength, readLength, text);
    const char* list = getenv("FAKE_CH341_I2C");
    if (list == NULL) list = "";
    /* Only a changed text restarts the count; setting the same list again continues where the last
       call stopped. Comparison and copy both end at 1023 characters, which leaves the array's last
       byte as the terminating zero. */
    if (strncmp(list, i2cList, sizeof(i2cList) - 1) != 0) {
        strncpy(i2cList, list, sizeof(i2cList) - 1);
        i2cCalls = 0;
    }
    const int count = EnvCount("FAKE_CH341_I2C");
    for (uint32_t i = 0; i < readLength; ++i) {
        /* With the list "1,2,3" and a read length of 2, successive calls give 1 2, then 3 1, then
           2 3. The test for count 0 avoids a division by zero and yields zero bytes. */
        readBuffer[i] = count == 0 ? 0 : (uint8_t)EnvValue("FAKE_CH341_I2C", (int)((i2cCalls * readLength + i) % (uint32_t)count));
    }
    ++i2cCalls;
    return Answer();
}

EXPORT Result CH341StreamSPI3(uint32_t index, uint32_t chipSelect, uint32_t length, uint8_t* buffer) {
    LogCall("CH341StreamSPI3(%u,%u,%u)", index, chipSelect, length);
    Fill(buffer, length);
    return Answer();
}
#endif

EXPORT Result CH341ReadI2C(uint32_t index, uint8_t device, uint32_t address, uint8_t* byte) {
    LogCall("CH341ReadI2C(%u,%X,%u)", index, device, address);
    *byte = (uint8_t)EnvValue("FAKE_CH341_READ", 0);
    return Answer();
}

EXPORT Result CH341WriteI2C(uint32_t index, uint8_t device, uint32_t address, uint8_t byte) {
    LogCall("CH341WriteI2C(%u,%X,%u,%X)", index, device, address, byte);
    return Answer();
}

EXPORT Result CH341ReadEEPROM(uint32_t index, uint8_t type, uint32_t address, uint32_t length, uint8_t* buffer) {
    LogCall("CH341ReadEEPROM(%u,%u,%u,%u)", index, type, address, length);
    Fill(buffer, length);
    return Answer();
}

EXPORT Result CH341WriteEEPROM(uint32_t index, uint8_t type, uint32_t address, uint32_t length, uint8_t* buffer) {
    char text[4200];
    Hex(text, sizeof(text), buffer, length);
    LogCall("CH341WriteEEPROM(%u,%u,%u,%u):%s", index, type, address, length, text);
    return Answer();
}

EXPORT Result CH341SetStream(uint32_t index, uint32_t mode) {
    LogCall("CH341SetStream(%u,%u)", index, mode);
    return Answer();
}

EXPORT Result CH341BitStreamSPI(uint32_t index, uint32_t length, uint8_t* buffer) {
    char text[4200];
    /* The same buffer carries the bytes out and the answer back, so it has to be turned into text
       before Fill overwrites it. */
    Hex(text, sizeof(text), buffer, length);
    LogCall("CH341BitStreamSPI(%u,%u):%s", index, length, text);
    Fill(buffer, length);
    return Answer();
}

EXPORT Result CH341StreamSPI4(uint32_t index, uint32_t chipSelect, uint32_t length, uint8_t* buffer) {
    LogCall("CH341StreamSPI4(%u,%u,%u)", index, chipSelect, length);
    Fill(buffer, length);
    return Answer();
}

#endif
