/* The project's own CH341 library: the C interface of the CH341 bridge's vendor library, as far as
   the program's CH341 drivers call it, carried out over libusb-1.0 with the chip's public USB
   protocol. The build puts it into the program's library folder under the names the drivers load
   (lib/libCH341DLL.so, and lib/libUVEXO7DLL.so for the USB-VEXO7, which offers open, close and
   SetOutput of the same chip).

   Devices: every USB device 1a86:5512 (the CH341 in its I2C/SPI/GPIO mode), in the order the USB
   system lists them; device index n is the n-th. A device is opened by CH341OpenDevice and stays
   open until CH341CloseDevice (or the library is unloaded); every other call works on an open
   device only. The kernel driver of the interface, if any, is detached while it is open.

   Protocol (bulk endpoint 2 out and in, at most 32 bytes a packet):
     - A0: status, answered by 3 bytes: D7..D0, then the status lines, then the rest (GetInput,
       GetStatus: byte 0 | byte 1 << 8 | byte 2 << 16).
     - A1 6A: the outputs: enable bits, data 15..8, direction 15..8, data 7..0, direction 7..0,
       data 23..16 (SetOutput).
     - AB: the GPIO stream: 40|direction D5..D0, 80|data D5..D0, 00 reads D7..D0, 20 ends
       (Set_D5_D0, BitStreamSPI, the chip select of StreamSPI4).
     - AA: the I2C stream: 60|speed, 74 start, 75 stop, 80|n n bytes out, C0|n n bytes in with
       acknowledge (C0 alone: one byte without), 00 ends (SetStream, StreamI2C, ReadI2C, WriteI2C,
       ReadEEPROM, WriteEEPROM).
     - A8: the SPI stream: the bytes to shift out (the chip shifts the lowest bit first), answered by
       as many bytes shifted in (StreamSPI4).
   The parallel modes (EPP, MEM) and the three-wire SPI stream are not carried out: their entries
   are not exported, so the drivers that call them report the library as incomplete.

   Every entry answers a Boolean in an int32_t (non-zero: success). Not yet tried on a real chip. */
#include <libusb-1.0/libusb.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

#define CH341_VENDOR 0x1A86
#define CH341_PRODUCT 0x5512
#define ENDPOINT_OUT 0x02
#define ENDPOINT_IN 0x82
#define PACKET 32
#define TIMEOUT_MS 500
#define MAX_DEVICES 16

#define CMD_STATUS 0xA0
#define CMD_SET_OUTPUT 0xA1
#define CMD_SPI_STREAM 0xA8
#define CMD_I2C_STREAM 0xAA
#define CMD_UIO_STREAM 0xAB

#define I2C_SET 0x60
#define I2C_START 0x74
#define I2C_STOP 0x75
#define I2C_OUT 0x80
#define I2C_IN 0xC0
#define I2C_END 0x00

#define UIO_IN 0x00
#define UIO_DIR 0x40
#define UIO_OUT 0x80
#define UIO_END 0x20

/* The longest I2C write or read one call takes. */
#define I2C_LIMIT 4096

typedef struct {
    libusb_device_handle* handle;
    int detached;
    uint32_t streamMode; /* SetStream: bits 1..0 I2C speed, bit 7 SPI with the highest bit first */
} Device;

static libusb_context* g_context = NULL;
static Device g_devices[MAX_DEVICES];

static Device* OpenOne(uint32_t index) {
    if (index >= MAX_DEVICES || g_devices[index].handle == NULL) return NULL;
    return &g_devices[index];
}

static int SendBytes(Device* device, const uint8_t* bytes, int length) {
    int done = 0;
    while (done < length) {
        int chunk = length - done > PACKET ? PACKET : length - done;
        int sent = 0;
        if (libusb_bulk_transfer(device->handle, ENDPOINT_OUT, (unsigned char*)bytes + done, chunk, &sent, TIMEOUT_MS) !=
                0 ||
            sent != chunk) {
            return 0;
        }
        done += chunk;
    }
    return 1;
}

/* Reads exactly `length` bytes (in packets of at most 32). */
static int ReceiveBytes(Device* device, uint8_t* bytes, int length) {
    int done = 0;
    while (done < length) {
        uint8_t packet[PACKET];
        int got = 0;
        if (libusb_bulk_transfer(device->handle, ENDPOINT_IN, packet, PACKET, &got, TIMEOUT_MS) != 0 || got <= 0) {
            return 0;
        }
        if (got > length - done) got = length - done;
        memcpy(bytes + done, packet, (size_t)got);
        done += got;
    }
    return 1;
}

static uint8_t Reversed(uint8_t byte) {
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (byte & (1u << bit)) result |= (uint8_t)(0x80u >> bit);
    }
    return result;
}

static void CloseOne(Device* device) {
    if (device->handle == NULL) return;
    libusb_release_interface(device->handle, 0);
    if (device->detached) libusb_attach_kernel_driver(device->handle, 0);
    libusb_close(device->handle);
    device->handle = NULL;
    device->detached = 0;
}

__attribute__((destructor)) static void Unloaded(void) {
    for (int i = 0; i < MAX_DEVICES; ++i) CloseOne(&g_devices[i]);
    if (g_context != NULL) libusb_exit(g_context);
    g_context = NULL;
}

EXPORT int32_t CH341OpenDevice(uint32_t index) {
    if (index >= MAX_DEVICES) return 0;
    if (g_devices[index].handle != NULL) return 1;
    if (g_context == NULL && libusb_init(&g_context) != 0) {
        g_context = NULL;
        return 0;
    }
    libusb_device** list = NULL;
    const ssize_t count = libusb_get_device_list(g_context, &list);
    if (count < 0) return 0;
    uint32_t seen = 0;
    libusb_device_handle* handle = NULL;
    for (ssize_t i = 0; i < count && handle == NULL; ++i) {
        struct libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0) continue;
        if (descriptor.idVendor != CH341_VENDOR || descriptor.idProduct != CH341_PRODUCT) continue;
        if (seen++ != index) continue;
        if (libusb_open(list[i], &handle) != 0) handle = NULL;
    }
    libusb_free_device_list(list, 1);
    if (handle == NULL) return 0;
    Device* device = &g_devices[index];
    device->detached = 0;
    if (libusb_kernel_driver_active(handle, 0) == 1) {
        if (libusb_detach_kernel_driver(handle, 0) != 0) {
            libusb_close(handle);
            return 0;
        }
        device->detached = 1;
    }
    if (libusb_claim_interface(handle, 0) != 0) {
        if (device->detached) libusb_attach_kernel_driver(handle, 0);
        libusb_close(handle);
        device->detached = 0;
        return 0;
    }
    device->handle = handle;
    device->streamMode = 0x81; /* 100 kHz I2C, SPI with the highest bit first */
    return 1;
}

EXPORT int32_t CH341CloseDevice(uint32_t index) {
    if (index < MAX_DEVICES) CloseOne(&g_devices[index]);
    return 1;
}

EXPORT int32_t CH341GetInput(uint32_t index, uint32_t* state) {
    Device* device = OpenOne(index);
    if (device == NULL || state == NULL) return 0;
    const uint8_t command = CMD_STATUS;
    uint8_t answer[3] = {0, 0, 0};
    if (!SendBytes(device, &command, 1) || !ReceiveBytes(device, answer, 3)) return 0;
    *state = (uint32_t)answer[0] | ((uint32_t)answer[1] << 8) | ((uint32_t)answer[2] << 16);
    return 1;
}

EXPORT int32_t CH341GetStatus(uint32_t index, uint32_t* state) { return CH341GetInput(index, state); }

EXPORT int32_t CH341SetOutput(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data) {
    Device* device = OpenOne(index);
    if (device == NULL) return 0;
    const uint8_t command[11] = {CMD_SET_OUTPUT,
                                 0x6A,
                                 (uint8_t)(enable & 0x1F),
                                 (uint8_t)((data >> 8) & 0xEF),
                                 (uint8_t)(((direction >> 8) & 0xEF) | 0x10),
                                 (uint8_t)(data & 0xFF),
                                 (uint8_t)(direction & 0xFF),
                                 (uint8_t)((data >> 16) & 0x0F),
                                 0,
                                 0,
                                 0};
    return SendBytes(device, command, (int)sizeof command);
}

EXPORT int32_t CH341Set_D5_D0(uint32_t index, uint32_t direction, uint32_t data) {
    Device* device = OpenOne(index);
    if (device == NULL) return 0;
    const uint8_t command[4] = {CMD_UIO_STREAM, (uint8_t)(UIO_DIR | (direction & 0x3F)),
                                (uint8_t)(UIO_OUT | (data & 0x3F)), UIO_END};
    return SendBytes(device, command, 4);
}

EXPORT int32_t CH341SetStream(uint32_t index, uint32_t mode) {
    Device* device = OpenOne(index);
    if (device == NULL) return 0;
    device->streamMode = mode;
    const uint8_t command[3] = {CMD_I2C_STREAM, (uint8_t)(I2C_SET | (mode & 0x03)), I2C_END};
    return SendBytes(device, command, 3);
}

/* One I2C transfer: start, the bytes written (the first is the device address with the write
   bit), and when bytes are to be read a repeated start with the read address and the reads (the
   last without acknowledge), then stop. */
EXPORT int32_t CH341StreamI2C(uint32_t index, uint32_t writeLength, uint8_t* writeBuffer, uint32_t readLength,
                              uint8_t* readBuffer) {
    Device* device = OpenOne(index);
    if (device == NULL || writeLength > I2C_LIMIT || readLength > I2C_LIMIT) return 0;
    if ((writeLength > 0 && writeBuffer == NULL) || (readLength > 0 && (readBuffer == NULL || writeLength == 0))) {
        return 0;
    }
    /* Each packet: AA, its commands, 00; room for the longest one at the end. */
    uint8_t packet[PACKET];
    int used = 0;
#define FLUSH()                                                  \
    do {                                                         \
        packet[used++] = I2C_END;                                \
        if (!SendBytes(device, packet, used)) return 0;          \
        used = 0;                                                \
    } while (0)
#define BEGIN()                                                  \
    do {                                                         \
        if (used == 0) packet[used++] = CMD_I2C_STREAM;          \
    } while (0)
    BEGIN();
    packet[used++] = I2C_START;
    uint32_t done = 0;
    while (done < writeLength) {
        if (used > PACKET - 3) FLUSH();
        BEGIN();
        uint32_t chunk = (uint32_t)(PACKET - 2 - used);
        if (chunk > writeLength - done) chunk = writeLength - done;
        if (chunk > 0x1F) chunk = 0x1F;
        packet[used++] = (uint8_t)(I2C_OUT | chunk);
        memcpy(packet + used, writeBuffer + done, chunk);
        used += (int)chunk;
        done += chunk;
    }
    if (readLength > 0) {
        if (used > PACKET - 5) FLUSH();
        BEGIN();
        packet[used++] = I2C_START;
        packet[used++] = (uint8_t)(I2C_OUT | 1);
        packet[used++] = (uint8_t)(writeBuffer[0] | 0x01);
        uint32_t asked = 0;
        while (asked + 1 < readLength) {
            if (used > PACKET - 2) FLUSH();
            BEGIN();
            uint32_t chunk = readLength - 1 - asked;
            if (chunk > 0x1F) chunk = 0x1F;
            packet[used++] = (uint8_t)(I2C_IN | chunk);
            asked += chunk;
        }
        if (used > PACKET - 2) FLUSH();
        BEGIN();
        packet[used++] = I2C_IN; /* the last byte, not acknowledged */
    }
    if (used > PACKET - 2) FLUSH();
    BEGIN();
    packet[used++] = I2C_STOP;
    FLUSH();
#undef FLUSH
#undef BEGIN
    if (readLength > 0 && !ReceiveBytes(device, readBuffer, (int)readLength)) return 0;
    return 1;
}

EXPORT int32_t CH341ReadI2C(uint32_t index, uint8_t deviceAddress, uint32_t address, uint8_t* byte) {
    if (byte == NULL) return 0;
    uint8_t written[2] = {(uint8_t)((deviceAddress & 0x7F) << 1), (uint8_t)address};
    return CH341StreamI2C(index, 2, written, 1, byte);
}

EXPORT int32_t CH341WriteI2C(uint32_t index, uint8_t deviceAddress, uint32_t address, uint8_t byte) {
    uint8_t written[3] = {(uint8_t)((deviceAddress & 0x7F) << 1), (uint8_t)address, byte};
    return CH341StreamI2C(index, 3, written, 0, NULL);
}

/* EEPROM types as the vendor numbers them: 0 24C01 .. 12 24C4096; addresses of one byte up to
   24C16 (the higher address bits in the device address), of two bytes above. */
static int EepromAddress(uint8_t type, uint32_t address, uint8_t* out, uint32_t* length) {
    if (type > 12) return 0;
    const uint32_t size = 128u << type;
    if (address >= size) return 0;
    if (type <= 4) {
        out[0] = (uint8_t)(0xA0 | ((address >> 7) & 0x0E));
        out[1] = (uint8_t)address;
        *length = 2;
    } else {
        out[0] = (uint8_t)(0xA0 | ((address >> 15) & 0x0E));
        out[1] = (uint8_t)(address >> 8);
        out[2] = (uint8_t)address;
        *length = 3;
    }
    return 1;
}

EXPORT int32_t CH341ReadEEPROM(uint32_t index, uint8_t type, uint32_t address, uint32_t length, uint8_t* buffer) {
    if (buffer == NULL || length > I2C_LIMIT) return 0;
    uint8_t head[3];
    uint32_t headLength = 0;
    if (length > 0 && !EepromAddress(type, address + length - 1, head, &headLength)) return 0;
    for (uint32_t done = 0; done < length;) {
        uint32_t chunk = length - done > 256 ? 256 : length - done;
        if (!EepromAddress(type, address + done, head, &headLength)) return 0;
        if (!CH341StreamI2C(index, headLength, head, chunk, buffer + done)) return 0;
        done += chunk;
    }
    return 1;
}

EXPORT int32_t CH341WriteEEPROM(uint32_t index, uint8_t type, uint32_t address, uint32_t length, uint8_t* buffer) {
    if (buffer == NULL || length > I2C_LIMIT) return 0;
    /* One byte a write: no page size to know, at the cost of speed. */
    for (uint32_t done = 0; done < length; ++done) {
        uint8_t message[4];
        uint32_t headLength = 0;
        if (!EepromAddress(type, address + done, message, &headLength)) return 0;
        message[headLength] = buffer[done];
        if (!CH341StreamI2C(index, headLength + 1, message, 0, NULL)) return 0;
    }
    return 1;
}

/* Bit stream over the GPIO lines: each byte sets D5..D0 from its bits 5..0, then D7 and D6 are read
   into its bits 7 and 6. */
EXPORT int32_t CH341BitStreamSPI(uint32_t index, uint32_t length, uint8_t* buffer) {
    Device* device = OpenOne(index);
    if (device == NULL || (length > 0 && buffer == NULL) || length > I2C_LIMIT) return 0;
    uint32_t done = 0;
    while (done < length) {
        /* AB, 40|3F once, then two bytes per bit, 20: at most 14 bits a packet. */
        uint8_t packet[PACKET];
        int used = 0;
        packet[used++] = CMD_UIO_STREAM;
        packet[used++] = (uint8_t)(UIO_DIR | 0x3F);
        uint32_t chunk = length - done > 14 ? 14 : length - done;
        for (uint32_t i = 0; i < chunk; ++i) {
            packet[used++] = (uint8_t)(UIO_OUT | (buffer[done + i] & 0x3F));
            packet[used++] = UIO_IN;
        }
        packet[used++] = UIO_END;
        uint8_t read[14];
        if (!SendBytes(device, packet, used) || !ReceiveBytes(device, read, (int)chunk)) return 0;
        for (uint32_t i = 0; i < chunk; ++i) {
            buffer[done + i] = (uint8_t)((buffer[done + i] & 0x3F) | (read[i] & 0xC0));
        }
        done += chunk;
    }
    return 1;
}

/* Four-wire SPI: chip select (bit 7 set: bits 1..0 choose D0, D1 or D2, held low during the
   transfer), the bytes out through A8, the bytes shifted in replacing them. */
EXPORT int32_t CH341StreamSPI4(uint32_t index, uint32_t chipSelect, uint32_t length, uint8_t* buffer) {
    Device* device = OpenOne(index);
    if (device == NULL || (length > 0 && buffer == NULL) || length > I2C_LIMIT) return 0;
    const int select = (chipSelect & 0x80) != 0;
    const uint8_t idle = 0x37; /* chip selects high, clock low, data out high */
    const uint8_t active = (uint8_t)(idle & ~(1u << (chipSelect & 0x03)));
    if (select) {
        const uint8_t on[4] = {CMD_UIO_STREAM, (uint8_t)(UIO_OUT | active), (uint8_t)(UIO_DIR | 0x3F), UIO_END};
        if (!SendBytes(device, on, 4)) return 0;
    }
    const int highFirst = (device->streamMode & 0x80) != 0;
    int ok = 1;
    for (uint32_t done = 0; done < length && ok;) {
        uint8_t packet[PACKET];
        uint32_t chunk = length - done > PACKET - 1 ? PACKET - 1 : length - done;
        packet[0] = CMD_SPI_STREAM;
        for (uint32_t i = 0; i < chunk; ++i) {
            packet[1 + i] = highFirst ? Reversed(buffer[done + i]) : buffer[done + i];
        }
        uint8_t read[PACKET];
        ok = SendBytes(device, packet, (int)chunk + 1) && ReceiveBytes(device, read, (int)chunk);
        for (uint32_t i = 0; i < chunk && ok; ++i) buffer[done + i] = highFirst ? Reversed(read[i]) : read[i];
        done += chunk;
    }
    if (select) {
        const uint8_t off[4] = {CMD_UIO_STREAM, (uint8_t)(UIO_OUT | idle), (uint8_t)(UIO_DIR | 0x3F), UIO_END};
        if (!SendBytes(device, off, 4)) return 0;
    }
    return ok;
}
