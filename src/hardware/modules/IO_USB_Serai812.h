#pragma once
// TSerai812_USB: the USB version of the SERAI 8-12 converter: eight 12-bit analogue inputs and
// three small digital ports (PA4, PA5 and PB5 .. PB7 inputs; port C eight inputs or outputs), on
// an EZ-USB controller without a program of its own (platform/EzUsbController.h).
//
// The controller's program is the user's: two Intel HEX files in the program folder's "Firmware"
// folder, SERAI812USB_IN.HEX (port C as inputs) and SERAI812USB_OUT.HEX (port C as outputs). The
// program keeps the 16 converter result bytes at 0x0200 and, with port C as outputs, takes the
// port C byte from 0x0210. The file of the current direction fills the record list and is checked
// whole (IntelHex.h, a 401-byte image) before anything is sent; its SHA-256 shows on the
// property page.
//
// Run start (device 1 .. 9; 0 keeps the driver inert): the program checked, controller n - 1
// opened, its processor held (1 to 0x7F92), the program downloaded from address 0, the processor
// released (0 to 0x7F92). A refused program, or a hold, download or release the controller
// refuses, leaves the driver idle for the run with the driver-required message once (and the
// processor held); a controller that is not there leaves it idle without one. Each step, at most
// once per tick of the millisecond clock: the result bytes (channel i = 16 * byte 2i + byte 2i+1,
// raw 0 .. 4095 for 0 .. 4.095 V), the port levels from 0x7F99 .. 0x7F9B, port C written to
// 0x0210 when it changed (the first step of a run writes it) or read. A read that fails leaves
// the pins as they were. Run stop holds the processor again.
//
// Record: the driver record, then the port C output flag (Boolean).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/modules/IntelHex.h"
#include "hardware/modules/UsbDeviceCommon.h"
#include "platform/EzUsbController.h"

namespace nemrix {

inline constexpr std::size_t kSeraiImageSize = 401;          // controller addresses 0 .. 400
inline constexpr std::size_t kSeraiProgramMaxFile = 16384;   // bytes of a HEX file
inline constexpr char kSeraiProgramIn[] = "Firmware/SERAI812USB_IN.HEX";
inline constexpr char kSeraiProgramOut[] = "Firmware/SERAI812USB_OUT.HEX";

// The device program of one port C direction as its file holds it.
struct TSeraiProgram {
    std::string File;      // its place in the program folder: kSeraiProgramIn or kSeraiProgramOut
    bool Present = false;  // the file exists and could be read
    TIntelHexImage Hex;
    std::string Sha256;    // 64 lower-case hexadecimal digits of the file (when present)
};
// The program file of the direction, by its place in the program folder.
const char* SeraiProgramFile(bool portCOutput);
// Reads and checks the file of the direction from the program folder.
TSeraiProgram LoadSeraiProgram(bool portCOutput);
// The page's line for it: "SHA-256 " and the digits; a file that is missing or refused, by what
// is wrong with it and its place ("Firmware-Datei fehlt: Firmware/SERAI812USB_IN.HEX").
std::string SeraiProgramCaption(const TSeraiProgram& program);

class TSerai812USBAnalogInPort : public TAInPort {
    NEMRIX_CLASS(TSerai812USBAnalogInPort, TAInPort)

public:
    TSerai812USBAnalogInPort();
};

class TSerai812USBPortA : public TIOPort {
    NEMRIX_CLASS(TSerai812USBPortA, TIOPort)

public:
    TSerai812USBPortA();
};

class TSerai812USBPortB : public TIOPort {
    NEMRIX_CLASS(TSerai812USBPortB, TIOPort)

public:
    TSerai812USBPortB();
};

class TSerai812USBPortC : public TIOPort {
    NEMRIX_CLASS(TSerai812USBPortC, TIOPort)

public:
    TSerai812USBPortC();
};

class TSerai812_USB : public TUsbNumberedDriver {
    NEMRIX_CLASS(TSerai812_USB, TUsbNumberedDriver)

public:
    static constexpr uint16_t kResults = 0x0200;
    static constexpr int kResultBytes = 16;
    static constexpr uint16_t kPortLevels = 0x7F99;  // A, B, C
    static constexpr uint16_t kPortCOutput = 0x0210;

    TSerai812_USB();
    ~TSerai812_USB() override;

    std::vector<std::string> DirectionList;  // "Eingang", "Ausgang"
    int PortCChoice = 0;                     // bound to the page: 0 input, 1 output

    TSerai812USBAnalogInPort& Analog() const { return static_cast<TSerai812USBAnalogInPort&>(*SubPorts[0]); }
    TSerai812USBPortA& PortA() const { return static_cast<TSerai812USBPortA&>(*SubPorts[1]); }
    TSerai812USBPortB& PortB() const { return static_cast<TSerai812USBPortB&>(*SubPorts[2]); }
    TSerai812USBPortC& PortC() const { return static_cast<TSerai812USBPortC&>(*SubPorts[3]); }

    bool PortCOutput() const { return portCOutput_; }
    // Port C's direction, the pin table, the record list from the direction's program file and
    // the input count (8 with port C as outputs, else 0).
    void SetPortCOutput(bool output);
    // The records of the current direction's program (empty without a valid one).
    const std::vector<std::string>& Records() const { return records_; }
    bool DeviceOpen() const { return handle_ != platform::kNoEzUsbHandle; }
    // The program file of the current direction, which the run start downloads.
    std::vector<std::string> ProgramFiles() const override;

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

private:
    // Holds the processor, downloads the image and releases it; false when a request failed.
    bool LoadController(const TIntelHexImage& program);
    void CloseDevice();

    bool portCOutput_ = false;
    std::vector<std::string> records_;
    std::array<uint8_t, 41> readBuffer_{};
    int32_t lastPortC_ = -1;  // the port C byte last written; -1 none this run
    uint32_t lastTick_ = 0;
    platform::EzUsbHandle handle_ = platform::kNoEzUsbHandle;
};

void RegisterSerai812Usb();

}  // namespace nemrix
