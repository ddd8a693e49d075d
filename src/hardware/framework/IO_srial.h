#pragma once
// TSerialInterface: the base of every driver that talks to its device over a COM port.
//
// One shared port object (TCate) per COM number: the program-wide table of 101 entries
// (SerialPortTable(), index = COM number, 0 = no port) lets several drivers on one COM number use
// one open port. A driver keeps only its COM number and asks the table through Comm() whenever it
// needs the port; its sub-ports (TSerialPort) hold the object between UpdatePorts calls.
//
// Run: SimStart re-applies the device's fixed settings (InitComPort) unless the port is already
// open, and opens the port; a port already opened by another driver on the same number is used
// as it is, and the first driver to stop closes it for all. A port that does not exist or is busy
// stays closed and the run goes on without it; an error while opening is swallowed and the port
// closed. Errors of reads and writes during the run reach the driver's step.
//
// Inside a run the port object is shared by the drivers that started on it: a driver stopped and
// started again there (RunRestarting) leaves the port open and its queues as they are while other
// drivers still use it; the last one on it leaves it open too, and its start gives the open port
// the device's settings and what its dialog changed (rate, framing, time-outs) without closing it,
// so that DTR and RTS stay where the run put them unless the line mode itself changed; and a driver moved to another number leaves the old number's object, open,
// to the drivers still on it: the object is released (closed, its entry emptied) by the last of
// them to stop, and the drivers on that number get a fresh object at their next run. A driver
// whose dialog reaches its device itself (DialogUsesDevice) lets the shared port go for that
// dialog; its start, or its move to another number, opens the port again for the others.
//
// Record: the base adds nothing. Each serial driver writes its COM number after the driver record
// (one raw byte or an Integer, as its device says; some add the four line settings) and, reading,
// calls SetComPort with it, sets the stored line settings on Comm() and then UpdatePorts.
//
// Settings file: key "COM" with the COM number.
//
// Property page: one row "COM" (width 90) over "Kein"/"None"/"Aucun", "COM 1" ... "COM 99". Drivers
// whose user may change the line settings add combo rows "Baud", "Data", "Parity" and "Stop" (width
// 90) bound to the shared dialog values over the shared lists (SerialLineChoice, SerialBaudRates
// ...); ApplyConfig writes the four values back for every serial driver.
//
// GUI thread only: the table slots, the shared dialog values and lists have no lock of their own.
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {

class TComboPropEditor;

// The sub-port base of serial drivers: holds the driver's port object from the driver's last
// UpdatePorts on. The table owns the object; a released object stays valid here, closed.
class TSerialPort : public TIOPort {
    NEMRIX_CLASS(TSerialPort, TIOPort)

public:
    std::shared_ptr<TCate> Comm;
};

// "8-Bit Digital Ausgang": pins "Bit 0" ... "Bit 7" labelled DO0 ... DO7, range 0..5.0, output port.
class TSerialDOutPort : public TSerialPort {
    NEMRIX_CLASS(TSerialDOutPort, TSerialPort)

public:
    TSerialDOutPort();
};

// "8-Bit Digitaleingang": pins "Bit 0" ... "Bit 7" labelled DI0 ... DI7, range 0..5.0, input port.
class TSerialDInPort : public TSerialPort {
    NEMRIX_CLASS(TSerialDInPort, TSerialPort)

public:
    TSerialDInPort();
};

class TSerialInterface : public TIOInterface {
    NEMRIX_CLASS(TSerialInterface, TIOInterface)

public:
    static constexpr int kMaxComNumber = 100;
    // Read buffer of a port object made by SetComPort.
    static constexpr int32_t kChosenPortReadBuffer = 16000;
    static constexpr int kComRowWidth = 90;

    TSerialInterface();
    ~TSerialInterface() override;

    // 0 .. 100; 0 = none. Also kept in the base address.
    int16_t ComNumber() const { return comNumber_; }
    // The COM list of the property page ("Kein", "COM 1" ... "COM 99"), made by the first property
    // edit of this driver.
    std::vector<std::string> ComList;
    // The page's COM choice (an index into ComList).
    int ChosenCom = 0;
    // The page's COM row while the property dialog is open (cleared when the edit ends).
    TComboPropEditor* ComRow = nullptr;

    // The table entry of the driver's COM number; an empty entry gets a new object, which then
    // receives the device's fixed settings (InitComPort). Never empty.
    std::shared_ptr<TCate> Comm();
    // Moves the driver to COM number k. Nothing for k outside 0..100 or k equal to the current
    // number. Otherwise: entry k made when empty (read buffer 16000, the device's settings); the
    // line settings of the current number's object (baud rate, parity, data bits, stop bits)
    // copied to it, and the current number's entry released (closed and emptied: other drivers
    // still on that number get a fresh object at their next Comm()); COM number and base
    // address := k. While other running drivers use the current number's object, it stays theirs
    // and is released by the last of them to stop.
    void SetComPort(int k);
    // The running drivers that use the port object (started on it and not stopped since).
    static int RunUsers(const TCate& comm);

    // TIOPort / TIOInterface operations.
    void ClearPins() override;
    void ApplyConfig() override;
    void getKonfigData() override;
    void RestoreConfig() override;
    void SimStart() override;
    void SimStop() override;
    void BuildInfoLines() override;
    void UpdatePorts() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    // Gives the port object the device's fixed serial settings (rate, data bits, parity, stop
    // bits, line modes, flow control). The base closes the port when it has a number.
    virtual void InitComPort(TCate& comm);

protected:
    // A stop or start inside the run (RunRestarting) while other running drivers use the port
    // object this driver runs on: the port's opening, closing and queues are theirs as well and
    // stay as they are.
    bool PortSharedInRestart() const;
    // A start inside the run (RunRestarting) on the port object this driver runs on, open: its
    // stop kept it open (or other drivers did), and it is not opened again.
    bool PortKeptInRestart() const;
    // The device's fixed settings (InitComPort) given to the port object: a closed one takes them
    // as InitComPort sets them; an open one takes what they change in one write, DTR and RTS
    // where they stand unless the line mode changes.
    void GiveDeviceSettings(TCate& comm);

    int16_t comNumber_ = 0;

private:
    // The port object this driver started on; empty while it does not run.
    std::shared_ptr<TCate> runComm_;
};

// The four shared dialog values of the line settings (indexes into the shared lists).
struct TSerialLineChoice {
    int BaudRate = 0;
    int Parity = 0;
    int DataBits = 0;
    int StopBits = 0;
};
TSerialLineChoice& SerialLineChoice();

// The shared lists, made by the first property edit of any serial driver (empty before):
// baud rates (index = TBaudRate), parities "None" ... "Space", data bits "4" ... "8", stop bits
// "1", "1,5", "2".
// The COM choice of property pages: "Kein" in the current language, then "COM 1" ... "COM 99";
// entry n is COM number n.
std::vector<std::string> ComPortChoices();
const std::vector<std::string>& SerialBaudRates();
const std::vector<std::string>& SerialParities();
const std::vector<std::string>& SerialDataBits();
const std::vector<std::string>& SerialStopBits();

class TPropScrollbox;
class TWriter;
class TReader;

// The combo rows "Baud", "Data", "Parity" and "Stop" (width 90) over the shared lists, bound to the
// shared dialog values.
void AddLineSettingRows(TPropScrollbox& page);
// The four line settings of a driver record: Integers baud rate, parity, data bits, stop bits.
void WriteLineSettings(TWriter& writer, const TCate& comm);
struct TLineSettings {
    TBaudRate BaudRate = TBaudRate::___9600;
    TParity Parity = TParity::None;
    TDataBits DataBits = TDataBits::_8;
    TStopBits StopBits = TStopBits::_1;
};
// Reads them; a value outside its list is a read error.
TLineSettings ReadLineSettings(TReader& reader);
void ApplyLineSettings(TCate& comm, const TLineSettings& settings);

}  // namespace nemrix
