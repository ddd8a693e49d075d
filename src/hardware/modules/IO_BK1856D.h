#pragma once
// TBK1856D: the BK Precision 1856D frequency counter on a COM port (9600 8N1, the port object in
// meter mode without the GDM handshake).
//
// "CONTROL" port (inputs of the component): GATE, MODE, /HOLD and REMOTE. REMOTE switches the
// counter's remote mode ("R1"/"R0"); while it is high, MODE and GATE go out whenever their value
// changed (rounded halves to even, clamped to 0..4 and 0..3 and written back to the pin; the
// rounded values are compared, so a steady input of 2.5 goes out once) and /HOLD
// whenever its level changed (active low: high sends "H0", low "H1"). After REMOTE turns high MODE
// and GATE go out once more although unchanged. Every control step ends with "D0" (the display
// request). Each command is three bytes ending with CR, followed by a 100 ms wait in which the
// circuit keeps stepping. MODE 0..4 send F0, F2, F3, F4, F5: the counter has no F1.
//
// "DATA" port (outputs): the counter's CR-ended lines; characters 1..10 are the reading ($DATA),
// 11..14 the unit ($UNIT), VALUE the reading times the unit's prefix factor.
//
// The last levels and values sent live in the pins' scratch fields and survive runs. A serial
// error ends the port's step quietly. Record: the driver record, then the COM number (Integer).
#include <string>

#include "hardware/framework/IO_srial.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

// The F command of a MODE value 0..4 ("F0", "F2" .. "F5").
std::string BK1856DModeCommand(int mode);
// The value of a reading line: the number of characters 1..10 times the factor of the unit in
// characters 11..14; the two texts are returned through data and unit.
long double BK1856DReading(const std::string& line, std::string& data, std::string& unit);

class TBK1856DControlPort : public TSerialPort {
    NEMRIX_CLASS(TBK1856DControlPort, TSerialPort)
public:
    static constexpr double kCommandWaitMs = 100.0;
    enum : int { kGate = 0, kMode = 1, kHold = 2, kRemote = 3 };

    TBK1856DControlPort();
    void MachEsJetzt() override;

private:
    void Send(const std::string& command);
    // The pin rounded (halves to even) and clamped to 0..maximum.
    static int Settle(const TPin& pin, int maximum);
    // MODE (empty prefix) or GATE ("G"): when `again` or when its settled value differs from the
    // last one sent, writes the settled value back to the pin and sends it. Comparing the settled
    // value keeps a steady input of 2.5 or 7 from sending its command again in every step.
    bool SendSetting(TPin& pin, int maximum, bool again, const std::string& prefix);
};

class TBK1856DDataPort : public TSerialPort {
    NEMRIX_CLASS(TBK1856DDataPort, TSerialPort)
public:
    enum : int { kValue = 0, kData = 1, kUnit = 2 };

    TBK1856DDataPort();
    TTextLine Line;
    void MachEsJetzt() override;
};

class TBK1856D : public TSerialInterface {
    NEMRIX_CLASS(TBK1856D, TSerialInterface)
public:
    TBK1856D();

    TBK1856DControlPort& Control() const { return static_cast<TBK1856DControlPort&>(*SubPorts[0]); }
    TBK1856DDataPort& Data() const { return static_cast<TBK1856DDataPort&>(*SubPorts[1]); }

    void InitComPort(TCate& comm) override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "BKP-"; }
    std::string BiboName() const override { return "BK PRECISION\r1856D"; }
    std::string Beschriftung() const override { return "BKP 1856D"; }
};

void RegisterBK1856D();

}  // namespace nemrix
