#pragma once
// TRavar_USB_IO24: the Ravar/Elexol USB I/O 24 II, three 8-bit ports A, B, C reached as a virtual
// COM port (9600 8N1), each an input or an output port by the user's choice.
//
// Run start: every port forgets what it sent, then sends its direction ("!", letter, $FF input /
// $00 output). A step writes each output port that changed (upper-case letter,
// byte) and serves one input port at a time: the lower-case letter as request, then the last of
// the bytes that have come as its value; the next input port's turn comes after that reply. A
// reply that never comes keeps the turn (no time-out).
//
// Record: the driver record (each port's input flag in its own record), the COM number as one
// raw byte. The component has 8 inputs per output port.
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/framework/IO_srial.h"

namespace nemrix {

class TRavar_USB_IO24_Port : public TSerialPort {
    NEMRIX_CLASS(TRavar_USB_IO24_Port, TSerialPort)

public:
    explicit TRavar_USB_IO24_Port(char letter = 'A');

    char Letter = 'A';
    uint16_t LastSent = 0xFFFF;  // $FFFF: nothing sent yet
    bool AwaitingReply = false;

    // The direction command and the line settings.
    void SimStart() override;
    // Forgets the last byte sent and the awaited reply; the pin values stay.
    void ClearPins() override;
    // Output ports: the byte of the pins when it changed.
    void MachEsJetzt() override;
    // Input ports: the lower-case letter.
    void SendReadRequest();
    // Input ports: true when a reply was taken (the last waiting byte).
    bool TakeReply();
};

class TRavar_USB_IO24 : public TSerialInterface {
    NEMRIX_CLASS(TRavar_USB_IO24, TSerialInterface)

public:
    static constexpr int kPortCount = 3;

    TRavar_USB_IO24();

    TRavar_USB_IO24_Port& Port(int index) const { return static_cast<TRavar_USB_IO24_Port&>(*SubPorts.at(index)); }

    // The dialog's direction choices (0 input, 1 output), one per port.
    int Direction[kPortCount] = {0, 0, 0};
    // The items of the direction rows ("Eingang", "Ausgang" by language), made by the page.
    std::vector<std::string> DirectionTexts;
    // The port served next for input.
    int PollIndex = 0;

    // Pin table rebuilt; 8 component inputs per output port.
    void RecountInputs();

    std::string Praefix() const override { return "USB-IO"; }
    std::string BiboName() const override { return "Ravar/Elexol\rUSB I/O 24 II"; }
    std::string Beschriftung() const override { return "USB I/O 24 II"; }
    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

void RegisterRavarDriver();

}  // namespace nemrix
