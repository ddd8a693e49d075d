#pragma once
// TELV_CSI8: the ELV CSI 8 (8 switched outputs OUT1..OUT8, 8 inputs IN1..IN8), an FTDI USB-serial
// chip chosen among the FTDI devices described "ELV CSI 8" (TFTDIDevice). The line runs at
// 38400 baud, 8 data bits, odd parity, 2 stop bits; the frames are those of ElvFrames with the
// CSI 7002's escapes, written one byte per FT_Write:
//   set outputs   01 'A' E(b) E(b xor 40) 04     acknowledged by any bytes ending with 04
//   read inputs   01 'D' 'E' 04                  answered by E(inputs), any bytes, 04
// One action at most every 10 ms, alternating between the outputs (sent only when the byte
// differs from the last byte sent, which survives runs) and the inputs (requested in every
// cycle, inputs first after a run start). Replies are read one byte per action, each read waiting
// at most the device's 100 ms read time-out. There is no reply time-out: a device that never ends
// its reply keeps the driver reading in the same phase, and the inputs keep their values.
//
// Record: the driver record (the device number in the base address). Settings: "Name",
// "Basisadresse". GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/modules/io_FTDI_D2XX.h"

namespace nemrix {

class TELV_CSI8_DOUT_Port : public TFTDIPort {
    NEMRIX_CLASS(TELV_CSI8_DOUT_Port, TFTDIPort)
public:
    TELV_CSI8_DOUT_Port();

    uint8_t LastSent = 0;
    bool AwaitingAcknowledge = false;
};

class TELV_CSI8_DIN_Port : public TFTDIPort {
    NEMRIX_CLASS(TELV_CSI8_DIN_Port, TFTDIPort)
public:
    TELV_CSI8_DIN_Port();

    bool AwaitingReply = false;
};

class TELV_CSI8 : public TFTDIDevice {
    NEMRIX_CLASS(TELV_CSI8, TFTDIDevice)
public:
    static constexpr uint32_t kActionIntervalMs = 10;
    static constexpr uint32_t kTimeoutMs = 100;
    static constexpr uint32_t kBaudRate = 38400;
    // Only the first two bytes of a reply matter (an escaped input byte); the rest up to the 04
    // is not kept.
    static constexpr std::size_t kReplyKept = 2;

    TELV_CSI8();

    TELV_CSI8_DOUT_Port& Outputs() const { return static_cast<TELV_CSI8_DOUT_Port&>(*SubPorts[0]); }
    TELV_CSI8_DIN_Port& Inputs() const { return static_cast<TELV_CSI8_DIN_Port&>(*SubPorts[1]); }

    // 0: outputs, 1: inputs.
    uint8_t Phase = 1;
    std::string ReceiveBuffer;

    // One byte to the device (only while running with an open device).
    void SendByte(uint8_t byte);
    // A data byte in its escaped form.
    void SendEscaped(uint8_t byte);
    void SendOutputs(uint8_t byte);
    void RequestInputs();
    // One byte from the device, taken as the current phase's reply.
    void ReadReply();

    void MachEsJetzt() override;
    void SimStart() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    bool Open() const;
};

void RegisterElvCsi8();

}  // namespace nemrix
