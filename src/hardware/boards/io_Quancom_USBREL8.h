#pragma once
// TQuancom_USBREL8: the Quancom USB relay and opto-input boxes through the card library (QLIB):
// USBREL8 and USBREL8LC with 8 relays R1 .. R8, USBOPTO8 and USBOPTO8LC with 8 opto inputs
// IN1 .. IN8. The card number 0..3 is the base address; the run start opens the box with the card
// type of its model (64, 67, 65, 68) and the run stop switches every relay off and closes it.
//
// Relays are written as one mask when it changed since the last write (the memory is 0 when the
// driver is made and is carried from run to run); opto inputs are read in every step. After each
// library call the port waits 10 ms inside TIOPort::Delay, which keeps the circuit stepping. A box
// that does not open (handle 0) leaves the port silent for the run, without a message.
//
// Stream: the driver record carries the board type in the high byte of its base address and the
// card in the low byte; no fields of its own.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TQuancom_USBREL8_DOutPort : public TDOutPort {
    NEMRIX_CLASS(TQuancom_USBREL8_DOutPort, TDOutPort)
public:
    TQuancom_USBREL8_DOutPort();
    void MachEsJetzt() override;
    // Every pin to 0 and, while the box is open, one step without the wait: all relays off.
    void ClearPins() override;
    // Rebuilds the pins for the board type (0, 1: relays; 2, 3: opto inputs).
    void SetBoardType(uint8_t type);

    uint32_t Handle = 0;
    uint8_t BoardType = 0;
    // The last relay mask written (0 when made, not reset at run start).
    uint16_t LastWritten = 0;

private:
    void Exchange(bool wait);
};

class TQuancom_USBREL8 : public TIOInterface {
    NEMRIX_CLASS(TQuancom_USBREL8, TIOInterface)
public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    static constexpr int32_t kHelpContext = 37000;
    static constexpr double kWaitMs = 10.0;

    TQuancom_USBREL8();
    TQuancom_USBREL8_DOutPort& Port() const { return static_cast<TQuancom_USBREL8_DOutPort&>(*SubPorts[0]); }

    // The QLIB card type of a board type: 64, 67, 65, 68 (0 for no model).
    static uint32_t CardTypeCode(uint8_t type);

    // Stores the type, rebuilds the port's pins and the pin table.
    void SetBoardType(uint8_t type);
    uint8_t BoardType() const { return boardType_; }
    // Loads the library; missing: the driver-required warning captioned "Quancom", false.
    bool LoadDriver();

    void SimStart() override;
    void SimStop() override;
    int RunConfigDialog() override;
    // "Karte" and "Typ" drop-downs.
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    // A board type beyond USBOPTO8LC is a damaged record (EReadError).
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // "Name" and "Device" (the card, 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

    uint32_t Handle = 0;
    int TypeChoice = 0;

private:
    uint8_t boardType_ = 0;
};

// The caption "Relais" / "Relay" / "Relais".
std::string QuancomRelayCaption();

// Registers the Quancom drivers (the USB boxes and the four QLIB functions).
void RegisterQuancomDrivers();

}  // namespace nemrix
