#pragma once
// The MIDI drivers and the sharing of MIDI devices between them.
//
// TMIDIInterface ("MIDI OUT") sends one kind of message, TMIDIReceiveInterface ("MIDI IN")
// receives one kind, TMIDIThruInterface ("MIDI THRU") joins an input device to an output device.
// OUT and IN own one port object (MidiPorts) chosen by the message kind; THRU has no port and no
// pins. The chosen device is kept in the base address: 0 none, n the MIDI device n - 1.
//
// TMidiAdministrator (one for the program's life) opens each device once, shares it between the
// drivers that use it and closes it when its last client leaves; every received message goes to
// the ports of that device's input clients in list order. Threads: the input client list is
// changed (GUI thread) and walked (MIDI input threads) under the administrator's lock, so no
// message reaches a driver's port once its CloseInput has returned; devices are opened and closed
// outside that lock.
//
// A device that does not open (another computer's project, an unplugged device, no sequencer)
// shows no message: the run goes on and that driver does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "hardware/protocols/MidiPorts.h"
#include "platform/MidiDevices.h"

namespace nemrix {

class TCaptionProp;
class TCheckProp;
class TComboPropEditor;

class TMIDIInterface : public TIOInterface {
    NEMRIX_CLASS(TMIDIInterface, TIOInterface)

public:
    static constexpr int kHelpContext = 35991;
    static constexpr int kRowWidth = 200;
    enum class TRole { Out, In, Thru };

    TMIDIInterface();

    // Fields in declared order.
    uint8_t MessageKind = 1;
    std::vector<std::string> KindNames;  // built at the first dialog
    int32_t DialogKind = 0;
    platform::MidiHandle DeviceHandle = 0;  // the input of IN and THRU, the output of OUT
    platform::MidiHandle ThruHandle = 0;
    int32_t ThruOutput = 0;  // 0 none, n output device n - 1 (set by the THRU dialog)
    bool DialogChannelFilter = false;
    bool DialogDataFilter = false;
    TCaptionProp* FilterHeading = nullptr;
    TCheckProp* ChannelRow = nullptr;
    TCheckProp* DataRow = nullptr;
    TComboPropEditor* KindList = nullptr;
    TMidiPort* Port = nullptr;

    // A new port of the kind (nothing when it is the current one) and the pin table again.
    virtual void SetMessageKind(int kind);

    TRole Role() const { return role_; }
    void OpenDevices();
    void CloseDevices();
    // The IN dialog's kind list changed: the port, the pin editor and the filter rows follow.
    void MessageKindChanged();

    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

protected:
    explicit TMIDIInterface(TRole role);

private:
    void ForgetDialog();

    TRole role_;
    // The port and kind before the dialog switched the kind: Cancel puts them back.
    std::unique_ptr<TIOPort> dialogOriginalPort_;
    uint8_t dialogOriginalKind_ = 0;
    int32_t dialogThru_ = -1;  // the THRU dialog's output choice
};

class TMIDIReceiveInterface : public TMIDIInterface {
    NEMRIX_CLASS(TMIDIReceiveInterface, TMIDIInterface)
public:
    TMIDIReceiveInterface();
};

class TMIDIThruInterface : public TMIDIInterface {
    NEMRIX_CLASS(TMIDIThruInterface, TMIDIInterface)
public:
    TMIDIThruInterface();
};

// One user of an opened device.
struct TMidiClient {
    TMIDIInterface* Driver = nullptr;
    int32_t Device = 0;
    platform::MidiHandle Handle = 0;
};

class TMidiAdministrator {
public:
    using TClientList = std::vector<TMidiClient>;

    TMidiAdministrator() = default;
    ~TMidiAdministrator();
    TMidiAdministrator(const TMidiAdministrator&) = delete;
    TMidiAdministrator& operator=(const TMidiAdministrator&) = delete;

    // The driver's client of input device n, sharing an open handle of that device or opening
    // it; the handle (0 when it does not open).
    platform::MidiHandle OpenInput(TMIDIInterface& driver, int device);
    void CloseInput(TMIDIInterface& driver);
    // None (and no client) for n < 0.
    platform::MidiHandle OpenOutput(TMIDIInterface& driver, int device);
    void CloseOutput(TMIDIInterface& driver);
    // A message of input device n to the ports of its clients (any thread).
    void DispatchInput(int device, uint32_t message);

    // The handle of the first client of device n; 0 when none.
    static platform::MidiHandle FindHandle(const TClientList& list, int device);
    // -1 when absent.
    static int IndexOfClient(const TClientList& list, const TMIDIInterface* driver);

    TClientList InputClients() const;
    TClientList OutputClients() const;
    // Held while a driver's port is replaced, so that no dispatch reaches a freed port.
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(lock_); }

private:
    // Adds the driver's client of the device, sharing the device's open handle or opening it.
    platform::MidiHandle Join(TClientList& list, TMIDIInterface& driver, int device,
                              const std::function<platform::MidiHandle()>& open);
    // Removes the driver's client; the handle to close when it was the device's last client.
    platform::MidiHandle Leave(TClientList& list, const TMIDIInterface& driver);

    mutable std::mutex lock_;
    TClientList inputs_;
    TClientList outputs_;
};

// The program's administrator (created at start-up; made on first use where it was not).
TMidiAdministrator& MidiAdministrator();
void CreateMidiAdministrator();
void FreeMidiAdministrator();

// The device-name lists: entry 0 "Kein" in the current language, entry n device n - 1.
void ListMidiDevices();
const std::vector<std::string>& MidiOutputList();
const std::vector<std::string>& MidiInputList();

// Registers the three drivers and installs the MIDI lists of the hardware overview.
void RegisterMidiInterfaces();

}  // namespace nemrix
