/* A stand-in for the part of libusb-1.0 that the program's own CH341 library calls, linked into a
   test build of that library in place of the real one: a bus of FAKE_CH341_DEVICES (default 1)
   CH341 chips 1a86:5512 behind one other device; every bulk write is logged as "USB out" with its
   bytes in hexadecimal, opening, claiming and closing as one line each; bulk reads answer the bytes
   the test queued (FakeUsb_Answer), at most 32 a read, and fail when none are queued. */
#include <libusb-1.0/libusb.h>
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

#define QUEUE 4096

struct libusb_context {
    int unused;
};
struct libusb_device {
    uint16_t vendor;
    uint16_t product;
};
struct libusb_device_handle {
    int index;
};

static struct libusb_context g_context;
static struct libusb_device g_bus[9];
static struct libusb_device* g_list[10];
static struct libusb_device_handle g_handles[9];
static unsigned char g_queue[QUEUE];
static int g_queued = 0;
static int g_kernelDriver = 1;

/* Bytes the next bulk reads answer, in order. */
EXPORT void FakeUsb_Answer(const unsigned char* bytes, int count) {
    if (count < 0 || g_queued + count > QUEUE) return;
    memcpy(g_queue + g_queued, bytes, (size_t)count);
    g_queued += count;
}

EXPORT void FakeUsb_Reset(void) {
    g_queued = 0;
    g_kernelDriver = 1;
}

int libusb_init(libusb_context** context) {
    LogCall("USB init");
    *context = &g_context;
    return 0;
}

void libusb_exit(libusb_context* context) {
    (void)context;
    LogCall("USB exit");
}

ssize_t libusb_get_device_list(libusb_context* context, libusb_device*** list) {
    (void)context;
    int chips = EnvValue("FAKE_CH341_DEVICES", 0);
    if (getenv("FAKE_CH341_DEVICES") == NULL) chips = 1;
    if (chips < 0) chips = 0;
    if (chips > 8) chips = 8;
    int count = 0;
    g_bus[count].vendor = 0x0403; /* another maker's device first */
    g_bus[count].product = 0x6001;
    g_list[count] = &g_bus[count];
    ++count;
    for (int i = 0; i < chips; ++i, ++count) {
        g_bus[count].vendor = 0x1A86;
        g_bus[count].product = 0x5512;
        g_list[count] = &g_bus[count];
    }
    g_list[count] = NULL;
    *list = g_list;
    return count;
}

void libusb_free_device_list(libusb_device** list, int unref) {
    (void)list;
    (void)unref;
}

int libusb_get_device_descriptor(libusb_device* device, struct libusb_device_descriptor* descriptor) {
    memset(descriptor, 0, sizeof *descriptor);
    descriptor->idVendor = device->vendor;
    descriptor->idProduct = device->product;
    return 0;
}

int libusb_open(libusb_device* device, libusb_device_handle** handle) {
    const int index = (int)(device - g_bus);
    LogCall("USB open %d", index);
    g_handles[index].index = index;
    *handle = &g_handles[index];
    return 0;
}

void libusb_close(libusb_device_handle* handle) { LogCall("USB close %d", handle->index); }

int libusb_kernel_driver_active(libusb_device_handle* handle, int interface) {
    (void)handle;
    (void)interface;
    return g_kernelDriver;
}

int libusb_detach_kernel_driver(libusb_device_handle* handle, int interface) {
    LogCall("USB detach %d,%d", handle->index, interface);
    g_kernelDriver = 0;
    return 0;
}

int libusb_attach_kernel_driver(libusb_device_handle* handle, int interface) {
    LogCall("USB attach %d,%d", handle->index, interface);
    g_kernelDriver = 1;
    return 0;
}

int libusb_claim_interface(libusb_device_handle* handle, int interface) {
    LogCall("USB claim %d,%d", handle->index, interface);
    return 0;
}

int libusb_release_interface(libusb_device_handle* handle, int interface) {
    LogCall("USB release %d,%d", handle->index, interface);
    return 0;
}

int libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                         int* transferred, unsigned int timeout) {
    (void)handle;
    (void)timeout;
    if ((endpoint & 0x80) == 0) {
        char line[3 * 64 + 16] = "USB out";
        size_t used = strlen(line);
        for (int i = 0; i < length && used + 4 < sizeof line; ++i) {
            used += (size_t)snprintf(line + used, sizeof line - used, " %02X", data[i]);
        }
        LogCall("%s", line);
        *transferred = length;
        return 0;
    }
    if (g_queued == 0) {
        *transferred = 0;
        return LIBUSB_ERROR_TIMEOUT;
    }
    int count = g_queued < length ? g_queued : length;
    if (count > 32) count = 32;
    memcpy(data, g_queue, (size_t)count);
    memmove(g_queue, g_queue + count, (size_t)(g_queued - count));
    g_queued -= count;
    *transferred = count;
    return 0;
}
