#pragma once
// The port read and write components: a circuit reads or writes an 8- or 16-bit I/O port at a
// hexadecimal base address, one transfer per falling edge of the clock input "|CK".
//
//   driver    data port          component inputs        clock input   ports requested
//   TwPort    8 output pins      9 (D0..D7, clock)       8             base
//   TrPort    8 input pins       1 (clock)               0             base
//   TwPort16  16 output pins     17 (D0..D15, clock)     16            base, base + 1
//   TrPort16  16 input pins      1 (clock)               0             base, base + 1
//
// The clock is no pin of the driver: its input sets the level, and a high-to-low change marks a
// transfer that the same step performs with the data as they are in that step. A base address of
// 254 or less never touches a port. The read drivers' flat pin table holds only the data pins, so
// their outputs are found at the same index whatever the input count says.
//
// This unit holds the shared base and the 8-bit write driver; Io_rport, Io_wwprt and Io_rwprt the
// others.
#include "hardware/framework/IO_TVicPort.h"

namespace nemrix {

class TPortRegisterInterface : public TTVicInterface {
    NEMRIX_CLASS(TPortRegisterInterface, TTVicInterface)

public:
    static constexpr int kHelpContext = 42000;

    // Fields added.
    bool ClockLevel = false;       // last level of the clock input
    bool TransferPending = false;  // a falling edge was seen and the transfer has not run yet

    int DataCount() const { return dataCount_; }
    bool IsWriter() const { return writer_; }
    int ClockIndex() const { return writer_ ? dataCount_ : 0; }
    // Data inputs + the clock.
    int ComponentInputCount() const { return (writer_ ? dataCount_ : 0) + 1; }

    void SetPinValue(int index, long double value) override;
    void SetPinWired(int index, bool wired) override;
    std::string InputPinLabel(int index) override;
    void MachEsJetzt() override;
    void SimStart() override;
    uint32_t RequestPortAccess() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // The read drivers' flat table holds only the data pins: outputs start at flat index 0.
    int FirstOutputPin() const override { return writer_ ? InputCount : 0; }

protected:
    TPortRegisterInterface() = default;
    // Names the driver, adds the data port and completes the pin table.
    void Build(std::unique_ptr<TIOPort> dataPort, int dataCount, bool writer, const std::string& name);

private:
    int dataCount_ = 8;
    bool writer_ = true;
};

// "Daten" / "Data" / "Données".
std::string PortRegisterDataPortName();
// The data pins: "Bit n" (or the given description) labelled "Dn", range 0..5.0.
void AddRegisterDataPins(TIOPort& port, int count, const std::string& description, bool input);
// Pin i := 5.0 when bit i is set, else 0.0, through SetValue.
void SetDataPinsFromBits(TIOPort& port, uint32_t bits);
// Ports below this address are never touched: the driver has no device.
constexpr uint16_t kFirstRegisterAddress = 255;

class TwPortDOutPort : public TDOutPort {
    NEMRIX_CLASS(TwPortDOutPort, TDOutPort)

public:
    TwPortDOutPort();
    // PortOutByte(base, D0..D7).
    void MachEsJetzt() override;
};

class TwPort : public TPortRegisterInterface {
    NEMRIX_CLASS(TwPort, TPortRegisterInterface)

public:
    TwPort();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterPortRegisterInterfaces();

}  // namespace nemrix
