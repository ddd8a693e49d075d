#pragma once
// TBMCMEMPIO: the BMC meM-PIO digital I/O module through its device control (and TBMCUSBPIO, the
// same module as USB-PIO): 24 lines laid out like a three-port parallel interface, port A and B of
// 8 bits and port C in two halves of 4, each port or half an input or an output.
//
// The directions are kept in one byte like the mode byte of such a chip: bit 7 always set, and the
// input bits A $10, B $02, C low $01, C high $08 (default $8A: A output, B input, C low output,
// C high input). Port C is written once per step, by its high half, with both halves together;
// outputs go out only when they change. The device polls its module at most once per 50 ms.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/DeviceControlCommon.h"

namespace nemrix {

inline constexpr const char* kMemPioClassId = "{EF954698-F5A8-11D3-8314-00105A3831C1}";

namespace MemPioDispId {
inline constexpr int CardId = 3;
inline constexpr int DirPort1 = 5;
inline constexpr int DirPort2 = 6;
inline constexpr int DirPort3L = 7;
inline constexpr int DirPort3H = 8;
inline constexpr int DisableErrors = 9;
inline constexpr int PortOut = 14;   // put (port index: 16-bit, value: Integer)
inline constexpr int PollDevice = 15;
inline constexpr int PortIn = 17;    // get (port index: 16-bit) → Integer
}  // namespace MemPioDispId

class TMEMPIOPort : public TControlPort {
    NEMRIX_CLASS(TMEMPIOPort, TControlPort)

public:
    // Direction of the port and of its pins; with a control and a device the control's direction
    // property follows (0 input, 1 output); the caption names the direction.
    virtual void SetAsInput();
    virtual void SetAsOutput();

    void SimStart() override;
    // The last word written (-1 from the run start on, a word no output takes).
    int32_t LastWord = -1;

protected:
    // index: the control's port number; letter: "A", "B", "C"; bits "(Bit 0..3)" or empty.
    TMEMPIOPort(int16_t index, int directionId, const char* letter, const char* bits);
    bool Serving() const { return Control != nullptr && BaseAddress != 0; }
    int16_t PortIndex() const { return index_; }

private:
    void SetDirection(bool input);
    int16_t index_;
    int directionId_;
    std::string letter_;
    std::string bits_;
};

// Port A or B: 8 lines.
class TMEMPIOBytePort : public TMEMPIOPort {
    NEMRIX_CLASS(TMEMPIOBytePort, TMEMPIOPort)
public:
    void MachEsJetzt() override;

protected:
    TMEMPIOBytePort(int16_t index, int directionId, const char* letter);
};

class TMEMPIOPortA : public TMEMPIOBytePort {
    NEMRIX_CLASS(TMEMPIOPortA, TMEMPIOBytePort)
public:
    TMEMPIOPortA();
};

class TMEMPIOPortB : public TMEMPIOBytePort {
    NEMRIX_CLASS(TMEMPIOPortB, TMEMPIOBytePort)
public:
    TMEMPIOPortB();
};

class TMEMPIOPortCL : public TMEMPIOPort {
    NEMRIX_CLASS(TMEMPIOPortCL, TMEMPIOPort)
public:
    TMEMPIOPortCL();
    void MachEsJetzt() override;
    // The low half's output pattern (bits 0 .. 3), written by the high half.
    uint16_t Pattern = 0;
};

class TMEMPIOPortCH : public TMEMPIOPort {
    NEMRIX_CLASS(TMEMPIOPortCH, TMEMPIOPort)
public:
    explicit TMEMPIOPortCH(const TMEMPIOPortCL& low);
    void MachEsJetzt() override;
    uint16_t Pattern = 0;

private:
    const TMEMPIOPortCL& low_;
};

class TBMCMEMPIO : public TControlBoard {
    NEMRIX_CLASS(TBMCMEMPIO, TControlBoard)

public:
    static constexpr int32_t kDefaultDirections = 0x8A;
    static constexpr uint32_t kPollIntervalMs = 50;

    TBMCMEMPIO();

    TMEMPIOPortA& PortA() const { return PortAt<TMEMPIOPortA>(0); }
    TMEMPIOPortB& PortB() const { return PortAt<TMEMPIOPortB>(1); }
    TMEMPIOPortCL& PortCL() const { return PortAt<TMEMPIOPortCL>(2); }
    TMEMPIOPortCH& PortCH() const { return PortAt<TMEMPIOPortCH>(3); }

    // The direction byte.
    int32_t Directions = kDefaultDirections;

    // Every port gets the device number and its direction from the direction byte.
    void UpdatePorts() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void SimStart() override;
    void MachEsJetzt() override;

    // The dialog's copies (0 input, 1 output) of A, B, C low, C high.
    int DialogDirections[4] = {};

protected:
    TBMCMEMPIO(const char* name, const char* praefix, const char* biboName);

private:
    void DirectionsFromDialog();
    uint32_t lastPoll_ = 0;
    bool directionRowsShown_ = false;
};

class TBMCUSBPIO : public TBMCMEMPIO {
    NEMRIX_CLASS(TBMCUSBPIO, TBMCMEMPIO)
public:
    TBMCUSBPIO();
};

void RegisterMEMPIODrivers();

}  // namespace nemrix
