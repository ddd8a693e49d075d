/* The project's own D2XX library: FTDI's D2XX C interface, as far as the program's drivers call it,
   carried out with libftdi1 over libusb. The build puts it into the program's library folder under
   the names the drivers load (lib/libFTD2XX.so, lib/libUIO88.so); FTDI's own Linux library may
   replace those files.

   Devices: every USB device with FTDI's vendor id 0403, in the order the USB system lists them,
   with its product string as description, its serial number string and a location made of the bus
   number and the port path (one hexadecimal digit per level). Reading the strings needs access to
   the device (see the udev rule in README.md); a device without access lists with empty strings.
   Opening a device takes it from the kernel's serial driver (ftdi_sio) until it is closed.

   A read waits at most the read time-out for the bytes asked (a time-out of 0: up to 5 s); what has
   arrived is kept in the handle, so the queue status tells how many bytes wait. Event and error
   characters are kept in the handle. Every call answers a D2XX status code. */
#include <libftdi1/ftdi.h>
#include <libusb-1.0/libusb.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define EXPORT __attribute__((visibility("default")))

typedef void* FT_HANDLE;
typedef uint32_t FT_STATUS;
typedef uint32_t DWORD;

enum {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18
};

#define FT_OPEN_BY_SERIAL_NUMBER 1u
#define FT_OPEN_BY_DESCRIPTION 2u
#define FT_OPEN_BY_LOCATION 4u
#define FT_LIST_NUMBER_ONLY 0x80000000u
#define FT_LIST_BY_INDEX 0x40000000u
#define FT_PURGE_RX 1u
#define FT_PURGE_TX 2u
#define FT_FLOW_XON_XOFF 0x0400u

#define FTDI_VENDOR 0x0403
#define STRING_SIZE 64
#define HELD_SIZE 65536
#define LONGEST_WAIT_MS 5000u

typedef struct {
    char description[STRING_SIZE];
    char serial[STRING_SIZE];
    DWORD location;
    uint8_t bus;
    uint8_t ports[8];
    int depth;
} DeviceInfo;

typedef struct {
    struct ftdi_context* ftdi;
    DWORD readTimeout;
    DWORD writeTimeout;
    unsigned char eventChar, eventCharEnabled, errorChar, errorCharEnabled;
    int held;
    unsigned char buffer[HELD_SIZE];
} Handle;

static libusb_context* g_usb = NULL;
static int g_usbFailed = 0;

static libusb_context* Usb(void) {
    if (g_usb == NULL && !g_usbFailed) {
        if (libusb_init(&g_usb) != 0) {
            g_usb = NULL;
            g_usbFailed = 1;
        }
    }
    return g_usb;
}

/* The USB context runs a thread of libusb's: it ends before the library goes, else an unloaded
   libusb would be left running under that thread. */
__attribute__((destructor)) static void EndUsb(void) {
    if (g_usb != NULL) libusb_exit(g_usb);
    g_usb = NULL;
}

static void ReadString(libusb_device_handle* usb, uint8_t index, char* text) {
    text[0] = 0;
    if (index == 0) return;
    int n = libusb_get_string_descriptor_ascii(usb, index, (unsigned char*)text, STRING_SIZE);
    if (n < 0) n = 0;
    if (n >= STRING_SIZE) n = STRING_SIZE - 1;
    text[n] = 0;
}

static void Describe(libusb_device* dev, const struct libusb_device_descriptor* desc, DeviceInfo* info) {
    memset(info, 0, sizeof *info);
    info->bus = libusb_get_bus_number(dev);
    info->depth = libusb_get_port_numbers(dev, info->ports, (int)sizeof info->ports);
    if (info->depth < 0) info->depth = 0;
    info->location = info->bus;
    for (int i = 0; i < info->depth; ++i) info->location = (info->location << 4) | (info->ports[i] & 15u);
    libusb_device_handle* usb = NULL;
    if (libusb_open(dev, &usb) == 0) {
        ReadString(usb, desc->iProduct, info->description);
        ReadString(usb, desc->iSerialNumber, info->serial);
        libusb_close(usb);
    }
}

/* The FTDI devices now attached; the count. With wanted >= 0 only that one is described (into
   *found) and the count is still that of all. */
static int ListFtdi(libusb_context* usb, int wanted, DeviceInfo* found, libusb_device** device) {
    if (usb == NULL) return 0;
    libusb_device** list = NULL;
    const ssize_t n = libusb_get_device_list(usb, &list);
    if (n < 0) return 0;
    int count = 0;
    for (ssize_t i = 0; i < n; ++i) {
        struct libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0 || desc.idVendor != FTDI_VENDOR) continue;
        if (count == wanted) {
            if (found != NULL) Describe(list[i], &desc, found);
            if (device != NULL) *device = libusb_ref_device(list[i]);
        }
        ++count;
    }
    libusb_free_device_list(list, 1);
    return count;
}

static int SamePlace(libusb_device* dev, const DeviceInfo* info) {
    uint8_t ports[8];
    const int depth = libusb_get_port_numbers(dev, ports, (int)sizeof ports);
    return libusb_get_bus_number(dev) == info->bus && depth == info->depth &&
           memcmp(ports, info->ports, (size_t)(depth > 0 ? depth : 0)) == 0;
}

static FT_STATUS OpenInfo(const DeviceInfo* info, FT_HANDLE* result) {
    if (result == NULL) return FT_INVALID_PARAMETER;
    *result = NULL;
    Handle* h = calloc(1, sizeof(Handle));
    if (h == NULL) return FT_INSUFFICIENT_RESOURCES;
    h->ftdi = ftdi_new();
    if (h->ftdi == NULL) {
        free(h);
        return FT_INSUFFICIENT_RESOURCES;
    }
    /* The device as the ftdi context's own USB system lists it. */
    libusb_device** list = NULL;
    const ssize_t n = libusb_get_device_list(h->ftdi->usb_ctx, &list);
    int opened = 0;
    for (ssize_t i = 0; i < n && !opened; ++i) {
        struct libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0 || desc.idVendor != FTDI_VENDOR) continue;
        if (SamePlace(list[i], info)) opened = ftdi_usb_open_dev(h->ftdi, list[i]) == 0;
    }
    if (n >= 0) libusb_free_device_list(list, 1);
    if (!opened) {
        ftdi_free(h->ftdi);
        free(h);
        return FT_DEVICE_NOT_OPENED;
    }
    *result = h;
    return FT_OK;
}

static Handle* Valid(FT_HANDLE handle) {
    Handle* h = handle;
    return h != NULL && h->ftdi != NULL ? h : NULL;
}

static uint64_t NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u;
}

/* Takes what the chip has sent into the held bytes; false on a transfer error. */
static int Gather(Handle* h) {
    if (h->held >= HELD_SIZE) return 1;
    const int got = ftdi_read_data(h->ftdi, h->buffer + h->held, HELD_SIZE - h->held);
    if (got < 0) return 0;
    h->held += got;
    return 1;
}

EXPORT FT_STATUS FT_ListDevices(void* arg1, void* arg2, DWORD flags) {
    if (flags & FT_LIST_NUMBER_ONLY) {
        if (arg1 == NULL) return FT_INVALID_PARAMETER;
        *(DWORD*)arg1 = (DWORD)ListFtdi(Usb(), -1, NULL, NULL);
        return FT_OK;
    }
    if (flags & FT_LIST_BY_INDEX) {
        if (arg2 == NULL) return FT_INVALID_PARAMETER;
        DeviceInfo info;
        const int index = (int)(uintptr_t)arg1;
        if (index < 0 || index >= ListFtdi(Usb(), index, &info, NULL)) return FT_DEVICE_NOT_FOUND;
        switch (flags & 7u) {
            case FT_OPEN_BY_SERIAL_NUMBER: memcpy(arg2, info.serial, STRING_SIZE); return FT_OK;
            case FT_OPEN_BY_DESCRIPTION: memcpy(arg2, info.description, STRING_SIZE); return FT_OK;
            case FT_OPEN_BY_LOCATION: *(DWORD*)arg2 = info.location; return FT_OK;
            default: return FT_INVALID_PARAMETER;
        }
    }
    return FT_NOT_SUPPORTED;
}

EXPORT FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle) {
    DeviceInfo info;
    if (deviceNumber < 0 || deviceNumber >= ListFtdi(Usb(), deviceNumber, &info, NULL)) return FT_DEVICE_NOT_FOUND;
    return OpenInfo(&info, handle);
}

EXPORT FT_STATUS FT_OpenEx(void* arg1, DWORD flags, FT_HANDLE* handle) {
    if (handle == NULL) return FT_INVALID_PARAMETER;
    *handle = NULL;
    if (arg1 == NULL && flags != FT_OPEN_BY_LOCATION) return FT_INVALID_PARAMETER;
    const int count = ListFtdi(Usb(), -1, NULL, NULL);
    for (int index = 0; index < count; ++index) {
        DeviceInfo info;
        if (ListFtdi(Usb(), index, &info, NULL) <= index) break;
        int match = 0;
        switch (flags) {
            case FT_OPEN_BY_SERIAL_NUMBER: match = strncmp(info.serial, (const char*)arg1, STRING_SIZE) == 0; break;
            case FT_OPEN_BY_DESCRIPTION: match = strncmp(info.description, (const char*)arg1, STRING_SIZE) == 0; break;
            case FT_OPEN_BY_LOCATION: match = info.location == (DWORD)(uintptr_t)arg1; break;
            default: return FT_INVALID_PARAMETER;
        }
        if (match) return OpenInfo(&info, handle);
    }
    return FT_DEVICE_NOT_FOUND;
}

EXPORT FT_STATUS FT_Close(FT_HANDLE handle) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    ftdi_usb_close(h->ftdi);
    ftdi_free(h->ftdi);
    h->ftdi = NULL;
    free(h);
    return FT_OK;
}

EXPORT FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baudRate) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    if (baudRate == 0 || baudRate > 12000000u) return FT_INVALID_BAUD_RATE;
    return ftdi_set_baudrate(h->ftdi, (int)baudRate) == 0 ? FT_OK : FT_INVALID_BAUD_RATE;
}

EXPORT FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, unsigned char wordLength, unsigned char stopBits,
                                           unsigned char parity) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    /* D2XX and libftdi number stop bits (0 one, 2 two) and parities (none, odd, even, mark, space)
       alike. */
    if ((wordLength != 7 && wordLength != 8) || (stopBits != 0 && stopBits != 2) || parity > 4) {
        return FT_INVALID_PARAMETER;
    }
    return ftdi_set_line_property(h->ftdi, (enum ftdi_bits_type)wordLength, (enum ftdi_stopbits_type)stopBits,
                                  (enum ftdi_parity_type)parity) == 0
               ? FT_OK
               : FT_IO_ERROR;
}

EXPORT FT_STATUS FT_SetFlowControl(FT_HANDLE handle, unsigned short flowControl, unsigned char xon, unsigned char xoff) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    int result;
    /* The D2XX flow-control values are the chip's own, as libftdi names them. */
    if (flowControl == FT_FLOW_XON_XOFF) {
        result = ftdi_setflowctrl_xonxoff(h->ftdi, xon, xoff);
    } else if (flowControl == SIO_DISABLE_FLOW_CTRL || flowControl == SIO_RTS_CTS_HS || flowControl == SIO_DTR_DSR_HS) {
        result = ftdi_setflowctrl(h->ftdi, flowControl);
    } else {
        return FT_INVALID_PARAMETER;
    }
    return result == 0 ? FT_OK : FT_IO_ERROR;
}

EXPORT FT_STATUS FT_SetChars(FT_HANDLE handle, unsigned char eventChar, unsigned char eventCharEnabled,
                             unsigned char errorChar, unsigned char errorCharEnabled) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    h->eventChar = eventChar;
    h->eventCharEnabled = eventCharEnabled;
    h->errorChar = errorChar;
    h->errorCharEnabled = errorCharEnabled;
    return FT_OK;
}

EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readTimeout, uint32_t writeTimeout) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    h->readTimeout = readTimeout;
    h->writeTimeout = writeTimeout;
    h->ftdi->usb_write_timeout = (int)(writeTimeout == 0 || writeTimeout > LONGEST_WAIT_MS ? LONGEST_WAIT_MS : writeTimeout);
    return FT_OK;
}

EXPORT FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    if (mask & FT_PURGE_RX) {
        h->held = 0;
        if (ftdi_tciflush(h->ftdi) != 0) return FT_IO_ERROR;
    }
    if ((mask & FT_PURGE_TX) && ftdi_tcoflush(h->ftdi) != 0) return FT_IO_ERROR;
    return FT_OK;
}

EXPORT FT_STATUS FT_ResetDevice(FT_HANDLE handle) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    h->held = 0;
    return ftdi_usb_reset(h->ftdi) == 0 ? FT_OK : FT_IO_ERROR;
}

EXPORT FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, DWORD count, DWORD* written) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    if (written != NULL) *written = 0;
    if (count == 0) return FT_OK;
    if (buffer == NULL || count > 0x7FFFFFFFu) return FT_INVALID_PARAMETER;
    const int sent = ftdi_write_data(h->ftdi, (const unsigned char*)buffer, (int)count);
    if (sent < 0) return FT_IO_ERROR;
    if (written != NULL) *written = (DWORD)sent;
    return FT_OK;
}

EXPORT FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD count, DWORD* returned) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    if (returned != NULL) *returned = 0;
    if (count == 0) return FT_OK;
    if (buffer == NULL) return FT_INVALID_PARAMETER;
    const uint64_t wait = h->readTimeout == 0 || h->readTimeout > LONGEST_WAIT_MS ? LONGEST_WAIT_MS : h->readTimeout;
    const uint64_t until = NowMs() + wait;
    for (;;) {
        if (!Gather(h)) return FT_IO_ERROR;
        if ((DWORD)h->held >= count || NowMs() >= until) break;
    }
    const DWORD take = (DWORD)h->held < count ? (DWORD)h->held : count;
    memcpy(buffer, h->buffer, take);
    memmove(h->buffer, h->buffer + take, (size_t)h->held - take);
    h->held -= (int)take;
    if (returned != NULL) *returned = take;
    return FT_OK;
}

EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* received) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    if (received == NULL) return FT_INVALID_PARAMETER;
    if (!Gather(h)) return FT_IO_ERROR;
    *received = (DWORD)h->held;
    return FT_OK;
}

/* The D2XX bit modes are the chip's own values, as libftdi names them (0 reset, 1 asynchronous
   bit-bang, ...). */
EXPORT FT_STATUS FT_SetBitMode(FT_HANDLE handle, unsigned char mask, unsigned char mode) {
    Handle* h = Valid(handle);
    if (h == NULL) return FT_INVALID_HANDLE;
    return ftdi_set_bitmode(h->ftdi, mask, mode) == 0 ? FT_OK : FT_IO_ERROR;
}
