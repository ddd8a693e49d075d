#pragma once
// TELV_BAT: the ELV USB-BAT operating box on the HID layer (vendor 18EF, product E01A): a display
// of four lines of 20 characters with backlight, a beeper, two buttons and a wheel with a push
// button and a revolution counter.
//
// Output reports are 64 bytes, byte 0 = 1, and each is followed by a 50 ms pause:
//   start of run 01 DC            beep on 02 F3 duration     beep off 01 F4
//   status request 01 F5          wheel counter reset 01 F6  backlight on 02 F1 00 / off 02 F2 00
//   select line 00 DB line        line text 18 D8 line*16 00, 20 characters (cut or padded), 00
//   clear display 01 D9           backlight off at stop 02 F2 01                reset 01 F8
// The status request goes out every 100 ms; a changed display line costs a further 100 ms.
//
// Input reports are 8 bytes; only those whose byte 1 is 5 count: byte 3 button events, byte 4 the
// wheel count, byte 5 the wheel turn (1 .. 127 up, 128 .. 255 down), byte 6 the button states
// (active low). In both state bytes bit 0 is the wheel's push button, bit 1 button A, bit 2
// button B. The HID layer's reader collects them; the device step takes every waiting report
// before its ports run, in order, so the circuit sees them in the same step. A wheel turn shows
// as a high pulse of "UP" or "DN" for 10 board steps, from the step that takes its report on.
//
// The stop action ("---", "Clear Display", "Backlight Off", "Clear Display & Backlight Off",
// "Reset Device") is kept in the first option Integer of pin "A" and travels with the pins.
//
// Record: the driver record, then the vendor and the product id as 2 raw bytes each. Settings:
// "Name", "DeviceIndex". GUI thread only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "hardware/framework/IO_HID.h"

namespace nemrix {

// A 64-byte output report: byte 0 = 1, then the bytes, zeros after.
std::vector<uint8_t> ElvBatReport(std::initializer_list<uint8_t> bytes);
// The line-text report of a display line (0 .. 3): the text cut or padded with blanks to 20.
std::vector<uint8_t> ElvBatLineReport(int line, const std::string& text);

class TELV_BAT_Port : public THIDPort {
    NEMRIX_CLASS(TELV_BAT_Port, THIDPort)
public:
    static constexpr int kPauseMs = 50;
    TELV_BAT_Port();
    // Writes the report and pauses 50 ms (the circuit keeps stepping while stepping is true).
    void Send(const std::vector<uint8_t>& report, bool stepping = true);
};

class TELV_BAT_BEEP_Port : public TELV_BAT_Port {
    NEMRIX_CLASS(TELV_BAT_BEEP_Port, TELV_BAT_Port)
public:
    static constexpr uint32_t kStatusIntervalMs = 100;
    TELV_BAT_BEEP_Port();
    uint32_t LastStatusTick = 0;
    void MachEsJetzt() override;
};

class TELV_BAT_LCD_Port : public TELV_BAT_Port {
    NEMRIX_CLASS(TELV_BAT_LCD_Port, TELV_BAT_Port)
public:
    static constexpr int kLineWaitMs = 100;
    TELV_BAT_LCD_Port();
    bool FirstStep = true;
    void MachEsJetzt() override;
    void SimStart() override;
};

class TELV_BAT_BTN_Port : public TELV_BAT_Port {
    NEMRIX_CLASS(TELV_BAT_BTN_Port, TELV_BAT_Port)
public:
    TELV_BAT_BTN_Port();
};

class TELV_BAT_WHEEL_Port : public TELV_BAT_Port {
    NEMRIX_CLASS(TELV_BAT_WHEEL_Port, TELV_BAT_Port)
public:
    enum { Ok, Count, Up, Down, Reset };
    TELV_BAT_WHEEL_Port();
    void MachEsJetzt() override;
};

class TELV_BAT : public THIDInterface {
    NEMRIX_CLASS(TELV_BAT, THIDInterface)
public:
    static constexpr uint16_t kVendorId = 0x18EF;
    static constexpr uint16_t kProductId = 0xE01A;
    static constexpr int kRowWidth = 250;
    static constexpr uint8_t kPulseSteps = 10;
    enum TStopAction { StopNothing, StopClear, StopBacklightOff, StopClearAndBacklightOff, StopReset };

    TELV_BAT();

    TELV_BAT_BEEP_Port& Beeper() const { return static_cast<TELV_BAT_BEEP_Port&>(*SubPorts[0]); }
    TELV_BAT_LCD_Port& Display() const { return static_cast<TELV_BAT_LCD_Port&>(*SubPorts[1]); }
    TELV_BAT_BTN_Port& Buttons() const { return static_cast<TELV_BAT_BTN_Port&>(*SubPorts[2]); }
    TELV_BAT_WHEEL_Port& Wheel() const { return static_cast<TELV_BAT_WHEEL_Port&>(*SubPorts[3]); }
    // The stop action, in the first option Integer of pin "A".
    int32_t& StopAction() const;

    std::vector<std::string> DeviceNames;
    std::vector<std::string> StopActions;
    int ChosenIndex = 0;
    uint8_t UpCountdown = 0;
    uint8_t DownCountdown = 0;

    // Applies one input report (8 bytes) to the six input pins.
    void TakeReport(const uint8_t* report, int size);

    void MachEsJetzt() override;
    void ClearPins() override;
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterElvBatDriver();

}  // namespace nemrix
