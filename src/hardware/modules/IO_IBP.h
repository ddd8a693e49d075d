#pragma once
// TIBP: a device on a COM port (9600 8N1) that answers "hdm" CR with one line of "/"-separated
// values, one per channel pin (1..40 channels, "Kanal k" labelled CHk).
//
// Run start switches the device's dialogue on: 500 ms to settle, then "HDMCMO" CR; run stop
// switches it off with "HDMCMF" CR. In the run each step asks once ("hdm" CR) and then takes
// the bytes that have come, up to the line's LF; the line sets the pins (TextToValue of each
// trimmed field, 0 for a pin without one) and the port waits 500 ms (the circuit keeps stepping)
// before it asks again. A watchdog ticking every second in the GUI thread counts the seconds
// without a complete line; at five it restarts the dialogue (off, 500 ms, on). A line that grows
// past 64 KiB without its LF is dropped.
//
// Record: the driver record, then the COM number as one raw byte; the channel pins travel in the
// port record.
#include <memory>
#include <string>

#include "hardware/framework/IO_srial.h"
#include "hardware/framework/WindowTimer.h"
#include "hardware/modules/ModuleSerial.h"

namespace nemrix {

class TSpinPropEditor;

class TIBPAInPort : public TSerialPort {
    NEMRIX_CLASS(TIBPAInPort, TSerialPort)
public:
    static constexpr uint32_t kWatchdogMs = 1000;
    static constexpr int kWatchdogLimit = 5;
    static constexpr int kSettleMs = 500;
    static constexpr double kAfterLineMs = 500.0;
    static constexpr int32_t kReadChunk = 1000;
    static constexpr uint32_t kDrainMs = 50;

    TIBPAInPort();
    TWindowTimer Watchdog;
    int WatchdogCount = 0;
    TTextLine Line;
    bool Awaiting = false;

    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    // One watchdog tick.
    void WatchdogTick();

private:
    void Send(const char* text);
};

class TIBP : public TSerialInterface {
    NEMRIX_CLASS(TIBP, TSerialInterface)
public:
    static constexpr int kDefaultChannels = 2;
    static constexpr int kMaxChannels = 40;
    static constexpr int kRowWidth = 90;

    TIBP();
    TIBPAInPort& Channels() const { return static_cast<TIBPAInPort&>(*SubPorts[0]); }
    // Clamps n to 1..40; pins are appended or removed at the end.
    void SetChannelCount(int n);

    int ChannelsChoice = kDefaultChannels;
    TSpinPropEditor* ChannelsRow = nullptr;  // while the property dialog is open

    void InitComPort(TCate& comm) override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void RestoreConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return "IBP-"; }
    std::string BiboName() const override { return "IBP"; }
    std::string Beschriftung() const override { return "IBP"; }
};

void RegisterIBP();

}  // namespace nemrix
