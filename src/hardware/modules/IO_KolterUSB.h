#pragma once
// Six small Kolter USB modules behind a virtual COM port: a 32-bit counter, a 16-bit D/A output,
// two relays with two opto inputs, 16 TTL outputs with 16 TTL inputs, four opto outputs and four
// opto inputs. They move bit frames over the modem lines of the shared serial port object (TCate):
// RTS frames an output transfer, DTR carries the data bits and the load pulse, the break state is
// the clock (6 ms), CTS returns the input bits, least significant first. One transfer takes tens of
// milliseconds, so the driver serves one port per board step, in turn (the first step after a run
// start serves port 1 when there are two); every wait is TIOPort::Delay.
//
//   module         ports (in order)                      transfer
//   TMini_Counter  Z (count), RST (reset)                frames 0x0000 / read 16 / 0x8000 / read 16;
//                                                        RST falling: frames 0x6000, 0x0000
//   TMini_DAC      DAC (-10 .. 10 V)                     word 65535 - raw value, when it changed
//   TMini_IO       R1, R2 / O1, O2                       two bits out / two bits in
//   TMini_Proto    O0 .. O15 / I0 .. I15                 sixteen bits out / sixteen in
//   TOpto4Out      O1 .. O4                              four bits out
//   TOpto4In       O1 .. O4                              four bits in
//
// Output ports send only a changed value; I/O, Proto and OPTO-4 outputs start every run from
// 0xFFFF, the D/A's last word lives as long as the object (0 at creation). A port whose COM port
// is not open does nothing and its pins keep their values. The record is the driver record
// followed by the COM number as one raw byte.
#include <cstdint>
#include <string>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

class TKolterUSBPort : public TSerialPort {
    NEMRIX_CLASS(TKolterUSBPort, TSerialPort)

public:
    TKolterUSBPort();
    // Sends bits 0 .. lastBit of value, least significant first, framed by RTS.
    virtual void SendBits(uint16_t value, uint8_t lastBit);
    // The load pulse, then lastBit + 1 bits read from CTS (least significant first).
    virtual int32_t ReceiveBits(uint8_t lastBit);
    virtual void SetDataHigh();
    virtual void SetDataLow();
    // Break off, break on, wait 6, break off.
    virtual void ClockPulse();

protected:
    // The open port object; nullptr when it is not open (the step then does nothing).
    TCate* Line() const { return OpenComm(*this); }
};

class TMini_CounterInPort : public TKolterUSBPort {
    NEMRIX_CLASS(TMini_CounterInPort, TKolterUSBPort)

public:
    TMini_CounterInPort();
    void MachEsJetzt() override;
    // The count: low half, then high half (the count may move between them).
    uint32_t ReadCounter();
};

class TMini_CounterOutPort : public TKolterUSBPort {
    NEMRIX_CLASS(TMini_CounterOutPort, TKolterUSBPort)

public:
    TMini_CounterOutPort();
    void MachEsJetzt() override;
    void SimStart() override;
    bool LastLevel = false;
};

class TMini_DACOutPort : public TKolterUSBPort {
    NEMRIX_CLASS(TMini_DACOutPort, TKolterUSBPort)

public:
    TMini_DACOutPort();
    void MachEsJetzt() override;
    uint16_t LastWord = 0;  // for the object's life
};

// The output ports that send a changed bit mask; the last mask is 0xFFFF at every run start.
class TKolterUSBMaskOutPort : public TKolterUSBPort {
    NEMRIX_CLASS(TKolterUSBMaskOutPort, TKolterUSBPort)

public:
    void MachEsJetzt() override;
    void SimStart() override;
    uint16_t LastValue = 0xFFFF;
};

class TMini_IOOutPort : public TKolterUSBMaskOutPort {
    NEMRIX_CLASS(TMini_IOOutPort, TKolterUSBMaskOutPort)

public:
    TMini_IOOutPort();
};

class TMini_IOInPort : public TKolterUSBPort {
    NEMRIX_CLASS(TMini_IOInPort, TKolterUSBPort)

public:
    TMini_IOInPort();
    void MachEsJetzt() override;
};

class TMini_ProtoOutPort : public TKolterUSBMaskOutPort {
    NEMRIX_CLASS(TMini_ProtoOutPort, TKolterUSBMaskOutPort)

public:
    TMini_ProtoOutPort();
};

class TMini_ProtoInPort : public TMini_IOInPort {
    NEMRIX_CLASS(TMini_ProtoInPort, TMini_IOInPort)

public:
    TMini_ProtoInPort();
    void MachEsJetzt() override;
};

class TOpto4OutOutPort : public TKolterUSBMaskOutPort {
    NEMRIX_CLASS(TOpto4OutOutPort, TKolterUSBMaskOutPort)

public:
    TOpto4OutOutPort();
};

class TOpto4InInPort : public TMini_IOInPort {
    NEMRIX_CLASS(TOpto4InInPort, TMini_IOInPort)

public:
    TOpto4InInPort();
};

class TKolterUSBInterface : public TComLineInterface {
    NEMRIX_CLASS(TKolterUSBInterface, TComLineInterface)

public:
    static constexpr int kHelpContext = 38000;

    TKolterUSBInterface();
    // Serves the next port (nothing while one of them waits).
    void MachEsJetzt() override;
    void SimStart() override;
    void InitComPort(TCate& comm) override;
    // Break off, DTR off, RTS off, sleep 5 ms, eight RTS pulses of 3 ms (plain sleeps).
    virtual void ResetModule();

    int32_t LastServed = 0;  // the port served last

protected:
    void SetUpPorts(int outputPins);
};

class TMini_Counter : public TKolterUSBInterface {
    NEMRIX_CLASS(TMini_Counter, TKolterUSBInterface)
public:
    TMini_Counter();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

class TMini_DAC : public TKolterUSBInterface {
    NEMRIX_CLASS(TMini_DAC, TKolterUSBInterface)
public:
    TMini_DAC();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

class TMini_IO : public TKolterUSBInterface {
    NEMRIX_CLASS(TMini_IO, TKolterUSBInterface)
public:
    TMini_IO();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

class TMini_Proto : public TKolterUSBInterface {
    NEMRIX_CLASS(TMini_Proto, TKolterUSBInterface)
public:
    TMini_Proto();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

class TOpto4Out : public TKolterUSBInterface {
    NEMRIX_CLASS(TOpto4Out, TKolterUSBInterface)
public:
    TOpto4Out();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

class TOpto4In : public TKolterUSBInterface {
    NEMRIX_CLASS(TOpto4In, TKolterUSBInterface)
public:
    TOpto4In();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterKolterUsbModules();

}  // namespace nemrix
