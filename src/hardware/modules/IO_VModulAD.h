#pragma once
// The Kolter VModul A/D (16 analog inputs on an RS232 port), its USB version and the mini A/D
// module with one input, on the COM port's modem lines as the VModul-I/O is (IO_VModul.h): RTS
// frames a command, DTR carries the command bits and the load pulse, the transmit line is the
// clock (break on RS232, a written 00 byte followed by a 2 ms wait on USB), CTS returns the 16 bits
// of a conversion (inverted on USB).
//
// Each step of the port does one action at least 9 ms after the previous one: it requests the
// current channel (command byte channel + 1, least significant bit first) or, when a request is
// due, reads the conversion into that channel's pin and moves to the next channel. The mini module
// has one pin: its command byte is always 1.
//
// The jumper range of the module (index 0 .. 5) gives every pin raw 0 .. 65535 over its range. The
// record holds the index before the driver record; reading applies it to all pins, whatever
// ranges the stored pins carry. A port that does not open reads raw 0 on RS232, 65535 on USB.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hardware/modules/IO_VModul.h"

namespace nemrix {

class TVModulADAInPort : public TAInPort {
    NEMRIX_CLASS(TVModulADAInPort, TAInPort)

public:
    TVModulADAInPort();
    void MachEsJetzt() override;
    // Every pin: raw 0 .. 65535 over the range of the jumper index (any other index: -10 .. 10).
    virtual void SetRange(int index);
    // Sends the command of the current channel; the reply is then due.
    virtual void KanalAnfordern();
    // Reads the conversion into the current channel's pin and moves to the next channel.
    virtual void Receive();

    TVModulLines Lines;
    bool Requested = false;
    uint8_t Channel = 0;
    uint32_t LastTime = 0;  // tick count of the last action

protected:
    // The load pulse (DTR on, wait 1, DTR off).
    void Load();
    // The raw value into the current channel's pin.
    void Store(uint16_t raw);
};

class TVModulADUSBAInPort : public TVModulADAInPort {
    NEMRIX_CLASS(TVModulADUSBAInPort, TVModulADAInPort)

public:
    void KanalAnfordern() override;
    void Receive() override;

private:
    void Clock();
};

class TMini_ADAInPort : public TVModulADUSBAInPort {
    NEMRIX_CLASS(TMini_ADAInPort, TVModulADUSBAInPort)

public:
    TMini_ADAInPort();
};

class TVModulAD : public TIOInterface {
    NEMRIX_CLASS(TVModulAD, TIOInterface)

public:
    TVModulAD();
    ~TVModulAD() override;

    TVModulADAInPort& InPort() const { return static_cast<TVModulADAInPort&>(*SubPorts[0]); }
    platform::SerialDevice* Device() const { return device_.get(); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    int32_t JumperRange = 0;
    int RangeChoice = 0;  // the range row's index during an edit
    std::vector<std::string> ComList;
    std::vector<std::string> RangeList;

protected:
    void SetPort(std::unique_ptr<TVModulADAInPort> port);
    void CloseDevice();

    std::unique_ptr<platform::SerialDevice> device_;
};

class TVModulADUSB : public TVModulAD {
    NEMRIX_CLASS(TVModulADUSB, TVModulAD)

public:
    TVModulADUSB();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    // Opens and resets as the RS232 module does, sets 256000 7N1 with flags 0, resets once more.
    void SimStart() override;
};

class TMini_AD : public TVModulADUSB {
    NEMRIX_CLASS(TMini_AD, TVModulADUSB)

public:
    TMini_AD();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

// The six jumper ranges' list texts.
const std::vector<std::string>& VModulADRangeTexts();

void RegisterVModulAD();

}  // namespace nemrix
