/* Shared by the stand-in vendor libraries the driver tests build: every call is appended as one line
   to the file named by NEMRIX_FAKE_LIBRARY_LOG (when set), so the log outlives an unloaded library;
   values the library answers come from environment variables the test sets between steps. The
   test side reads the log through hwtest::FakeLibraryLog (test_HardwareFixture.h). */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

static void LogCall(const char* format, ...) {
    const char* path = getenv("NEMRIX_FAKE_LIBRARY_LOG");
    if (path == NULL || *path == 0) return;
    FILE* file = fopen(path, "a");
    if (file == NULL) return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

/* Element `index` of a comma-separated list of integers in the variable; 0 when absent. */
static inline int32_t EnvValue(const char* name, int index) {
    const char* text = getenv(name);
    if (text == NULL) return 0;
    for (int i = 0; i < index; ++i) {
        while (*text != 0 && *text != ',') ++text;
        if (*text == 0) return 0;
        ++text;
    }
    return (int32_t)strtol(text, NULL, 0);
}
