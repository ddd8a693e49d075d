#pragma once
// TBMCMEMADDA: the BMC meM-ADDA module through its device control (and TBMC_USB_AD12, the same as
// USB-AD12): 16 analog inputs, one analog output (±5 V) and 4 digital inputs and outputs. The
// meM-ADfo (io_BMC_memADfo) shares the board base, the analog ports and the control's members.
//
// Every step reads the analog and digital inputs; the analog output is limited to ±5 V (the pin
// keeps its value) and, like the digital outputs, written only when it changed. The device polls
// its module at most once per 50 ms.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/DeviceControlCommon.h"

namespace nemrix {

inline constexpr const char* kMemAddaClassId = "{5653F80C-009B-11D4-831F-00105A3831C1}";

// The members of the meM-ADDA and meM-ADfo controls.
namespace MemAnalogDispId {
inline constexpr int CardId = 1;
inline constexpr int DisableErrors = 5;
inline constexpr int PollDevice = 8;
inline constexpr int AnalogIn = 9;    // get (channel: Integer) → Single
inline constexpr int AnalogOut = 10;  // put (channel: Integer, value: Single)
inline constexpr int PortOut = 14;    // put (port index: 16-bit, value: Integer)
inline constexpr int PortIn = 16;     // get (port index: 16-bit) → Integer
}  // namespace MemAnalogDispId

class TBMCMEMADDA_AIN : public TControlPort {
    NEMRIX_CLASS(TBMCMEMADDA_AIN, TControlPort)
public:
    TBMCMEMADDA_AIN();
    void MachEsJetzt() override;
};

class TBMCMEMADDA_AOUT : public TControlPort {
    NEMRIX_CLASS(TBMCMEMADDA_AOUT, TControlPort)
public:
    static constexpr long double kLimit = 5.0L;
    TBMCMEMADDA_AOUT();
    void SimStart() override;
    void MachEsJetzt() override;
    // The last value written (-99 from the run start on).
    long double LastValue = -99.0L;
};

// Digital outputs written as one word through PortOut(port) when it changed.
class TBMCMemWordOutPort : public TControlPort {
    NEMRIX_CLASS(TBMCMemWordOutPort, TControlPort)
public:
    void SimStart() override;
    void MachEsJetzt() override;
    int32_t LastWord = -1;  // -1 from the run start on

protected:
    explicit TBMCMemWordOutPort(int16_t port) : port_(port) {}

private:
    int16_t port_;
};

class TBMCMEMADDA_DIN : public TControlPort {
    NEMRIX_CLASS(TBMCMEMADDA_DIN, TControlPort)
public:
    TBMCMEMADDA_DIN();
    void MachEsJetzt() override;
};

class TBMCMEMADDA_DOUT : public TBMCMemWordOutPort {
    NEMRIX_CLASS(TBMCMEMADDA_DOUT, TBMCMemWordOutPort)
public:
    TBMCMEMADDA_DOUT();
};

// The board base of the meM-ADDA and meM-ADfo.
class TBMCMemBoard : public TControlBoard {
    NEMRIX_CLASS(TBMCMemBoard, TControlBoard)

public:
    static constexpr uint32_t kPollIntervalMs = 50;

    // The ports keep the control they got at construction and need no device number.
    void UpdatePorts() override {}
    void getKonfigData() override;
    void ApplyConfig() override;
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    TBMCMemBoard(const char* classId, std::string praefix, std::string biboName, std::string beschriftung);
    // After the ports are added.
    void FinishPorts();

private:
    uint32_t lastPoll_ = 0;
};

class TBMCMEMADDA : public TBMCMemBoard {
    NEMRIX_CLASS(TBMCMEMADDA, TBMCMemBoard)
public:
    TBMCMEMADDA();
    TBMCMEMADDA_AIN& AIn() const { return PortAt<TBMCMEMADDA_AIN>(0); }
    TBMCMEMADDA_AOUT& AOut() const { return PortAt<TBMCMEMADDA_AOUT>(1); }
    TBMCMEMADDA_DIN& DIn() const { return PortAt<TBMCMEMADDA_DIN>(2); }
    TBMCMEMADDA_DOUT& DOut() const { return PortAt<TBMCMEMADDA_DOUT>(3); }

protected:
    TBMCMEMADDA(std::string praefix, std::string biboName, std::string beschriftung);
};

class TBMC_USB_AD12 : public TBMCMEMADDA {
    NEMRIX_CLASS(TBMC_USB_AD12, TBMCMEMADDA)
public:
    TBMC_USB_AD12();
};

void RegisterMemADDADrivers();

}  // namespace nemrix
