#pragma once
// What the Voltcraft AD-USB 3 and AD-USB 4 drivers share. Both modules (eight analogue inputs, two
// analogue outputs, eight digital inputs, eight digital outputs) are reached only through the
// vendor's device control, one control class per module type, created once per driver through the
// program's control host (platform/ActiveXHost.h) and called by dispatch identifier:
//   open(device: 16-bit) -> Boolean          method
//   close()                                  method (AD-USB 3 only)
//   analogue input (device, channel) -> double    property read
//   analogue output (device, channel, value)      property write
//   digital inputs (device) -> 16-bit             property read
//   digital outputs (device, value: 16-bit)       property write
// The device number 0 .. 126 lives in the base-address word. Run start opens the module; each
// board step serves one port in turn (analogue inputs, analogue outputs, digital inputs, digital
// outputs), every call followed by a 3 ms wait in which the circuit keeps stepping. A module that
// does not open leaves the driver out of that run; errors the control raises during a call go to
// the run control.
//
// On Linux the host creates no controls: the drivers stay inert and their property dialog reports
// the vendor's driver as required. GUI thread only.
#include <memory>
#include <string>

#include "hardware/framework/Io_ports.h"
#include "platform/ActiveXHost.h"

namespace nemrix {

// The control class and the dispatch identifiers of one module type.
struct TAdUsbControlInfo {
    const char* ClassId;
    int Open;
    int Close;  // 0: the control has no close
    int AnalogIO;
    int DigitalIO;
};

class TVoltcraftAdUsbPort : public TIOPort {
    NEMRIX_CLASS(TVoltcraftAdUsbPort, TIOPort)

public:
    static constexpr double kWaitMs = 3.0;

    platform::ActiveXControl* Control = nullptr;  // the driver's

protected:
    explicit TVoltcraftAdUsbPort(const TAdUsbControlInfo& info) : info_(info) {}
    const TAdUsbControlInfo& Info() const { return info_; }
    // The device number as the control takes it: a 16-bit integer.
    QVariant Device() const { return QVariant::fromValue(static_cast<qint16>(BaseAddress)); }

private:
    const TAdUsbControlInfo& info_;
};

// AI0 .. AI7, -10 .. 10.
class TVoltcraftAdUsbAInPort : public TVoltcraftAdUsbPort {
    NEMRIX_CLASS(TVoltcraftAdUsbAInPort, TVoltcraftAdUsbPort)
public:
    void MachEsJetzt() override;
protected:
    explicit TVoltcraftAdUsbAInPort(const TAdUsbControlInfo& info);
};

// AO0, AO1, -10 .. 10.
class TVoltcraftAdUsbAOutPort : public TVoltcraftAdUsbPort {
    NEMRIX_CLASS(TVoltcraftAdUsbAOutPort, TVoltcraftAdUsbPort)
public:
    void MachEsJetzt() override;
protected:
    explicit TVoltcraftAdUsbAOutPort(const TAdUsbControlInfo& info);
};

// DI0 .. DI7 from the low 8 bits of the digital inputs.
class TVoltcraftAdUsbDInPort : public TVoltcraftAdUsbPort {
    NEMRIX_CLASS(TVoltcraftAdUsbDInPort, TVoltcraftAdUsbPort)
public:
    void MachEsJetzt() override;
protected:
    explicit TVoltcraftAdUsbDInPort(const TAdUsbControlInfo& info);
};

// DO0 .. DO7 as one word.
class TVoltcraftAdUsbDOutPort : public TVoltcraftAdUsbPort {
    NEMRIX_CLASS(TVoltcraftAdUsbDOutPort, TVoltcraftAdUsbPort)
public:
    void MachEsJetzt() override;
protected:
    explicit TVoltcraftAdUsbDOutPort(const TAdUsbControlInfo& info);
};

class TVoltcraftAdUsb : public TIOInterface {
    NEMRIX_CLASS(TVoltcraftAdUsb, TIOInterface)

public:
    static constexpr int kMaxDevice = 126;

    std::unique_ptr<platform::ActiveXControl> Control;  // none when it could not be created
    uint8_t Rotation = 0;                               // the port the next step serves
    bool IsOpen = false;                                // the control reported the module open

    // One port per step in turn; nothing unless open, nothing while a port waits.
    void MachEsJetzt() override;
    // Without a control: the driver-required message and Cancel.
    int RunConfigDialog() override;
    // The row "Gerät #".
    void getKonfigData() override;
    void ApplyConfig() override;
    // Every port gets the control and the device number.
    void UpdatePorts() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    // "Name" and "Device" (the device number as 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    // Opens the module by its number; the driver runs only when it opened.
    void SimStart() override;
    void SimStop() override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    // model: "AD-USB 3"; after the ports are added, FinishPorts.
    TVoltcraftAdUsb(const TAdUsbControlInfo& info, const char* model);
    void FinishPorts();

private:
    const TAdUsbControlInfo& info_;
    const char* model_;
};

}  // namespace nemrix
