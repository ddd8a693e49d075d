#pragma once
// T8255Interface: one 8255 programmable peripheral interface in mode 0 on an I/O card at a base
// address the user types. Ports A (base) and B (base + 1) are served by byte; the two halves of
// port C are read from base + 2 and written bit by bit through the chip's set/reset command to the
// control register at base + 3, so that one half never disturbs the other. Each port or half is an
// input or an output as the control word says:
//
//   bit 7 (0x80) mode-set flag, always 1      bit 3 (0x08) port C bits 4..7 are input
//   bit 4 (0x10) port A is input              bit 1 (0x02) port B is input
//                                             bit 0 (0x01) port C bits 0..3 are input
//
// The control word goes to the chip at every run start and every clearing of the pins; a card below
// base address 255 is never touched. Directions change only through the property page (not while
// running or in runtime mode), at once as a row changes.
#include <array>
#include <string>
#include <vector>

#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

// A port of the chip that can be switched between input and output; its name says which it is.
class T8255Port : public TIOPort {
    NEMRIX_CLASS(T8255Port, TIOPort)

public:
    virtual void SetAsInput();
    virtual void SetAsOutput();

protected:
    // The port's name for the direction in the current language.
    virtual std::string DirectionName(bool input) const;
    // Base address of the card: the port's own address minus its offset on the card.
    virtual uint16_t CardOffset() const { return 0; }
    bool CardServed() const;
};

class T8255PortA : public T8255Port {
    NEMRIX_CLASS(T8255PortA, T8255Port)
public:
    T8255PortA();
    void MachEsJetzt() override;

protected:
    std::string DirectionName(bool input) const override;
};

class T8255PortB : public T8255Port {
    NEMRIX_CLASS(T8255PortB, T8255Port)
public:
    T8255PortB();
    void MachEsJetzt() override;

protected:
    std::string DirectionName(bool input) const override;
    uint16_t CardOffset() const override { return 1; }
};

// Port C bits 0..3; its address is the control register (base + 3).
class T8255PortCL : public T8255Port {
    NEMRIX_CLASS(T8255PortCL, T8255Port)
public:
    T8255PortCL();
    void MachEsJetzt() override;

protected:
    std::string DirectionName(bool input) const override;
    uint16_t CardOffset() const override { return 3; }
    virtual int FirstBit() const { return 0; }
};

// Port C bits 4..7.
class T8255PortCH : public T8255PortCL {
    NEMRIX_CLASS(T8255PortCH, T8255PortCL)
public:
    T8255PortCH();

protected:
    std::string DirectionName(bool input) const override;
    int FirstBit() const override { return 4; }
};

class T8255Interface : public TTVicInterface {
    NEMRIX_CLASS(T8255Interface, TTVicInterface)

public:
    static constexpr int kHelpContext = 18760;
    static constexpr uint8_t kDefaultControlWord = 0x8A;
    static constexpr uint8_t kModeSetFlag = 0x80;
    // The input bit of each port in the control word, in port order A, B, CL, CH.
    static constexpr std::array<uint8_t, 4> kInputBits = {0x10, 0x02, 0x01, 0x08};

    T8255Interface();

    T8255Port& Port(int index) const { return static_cast<T8255Port&>(*SubPorts.at(static_cast<std::size_t>(index))); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    uint32_t RequestPortAccess() override;
    void UpdatePorts() override;
    void ClearPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    uint8_t ControlWord = kDefaultControlWord;
    // 0 input, 1 output; bound to the direction rows.
    std::array<int, 4> Directions = {1, 0, 1, 0};

private:
    // Each port to the direction its control-word bit gives.
    void ApplyControlWordDirections();
    std::vector<std::string> directionList_;
};

void Register8255Interface();

}  // namespace nemrix
