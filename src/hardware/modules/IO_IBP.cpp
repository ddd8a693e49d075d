/*
 * Polls a serial device for a line of values and spreads the fields over the channel pins. The
 * port alternates between asking and collecting, with Awaiting as the switch, so a step does not
 * block until the answer arrives. The watchdog runs only between SimStart and SimStop and restarts
 * that dialogue when lines stay away. The driver class sets the line parameters, the channel count
 * and the record.
 */
#include "hardware/modules/IO_IBP.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

TIBPAInPort::TIBPAInPort() {
    Name = Translate("Kan\xE4le");
    SetIsInput(true);
    SetChannelCount(*this, TIBP::kDefaultChannels);
    Watchdog.SetEnabled(false);
    Watchdog.SetInterval(kWatchdogMs);
    Watchdog.SetOnTimer([this] { WatchdogTick(); });
}

void TIBPAInPort::Send(const char* text) {
    Comm->Write(text, static_cast<int32_t>(std::strlen(text)));
}

// The base start comes before the settle time and the switch-on command. Clearing Awaiting at the
// end makes the first step ask instead of read.
void TIBPAInPort::SimStart() {
    Watchdog.SetEnabled(true);
    WatchdogCount = 0;
    Line.Clear();
    TSerialPort::SimStart();
    platform::GetClock().SleepMs(kSettleMs);
    try {
        if (Comm && Comm->IsOpen()) {
            Comm->PurgeIn();
            Send("HDMCMO\r");
        }
    } catch (const std::exception&) {
        for (auto& pin : Pins) pin->SetValue(0.0L);
    }
    Awaiting = false;
}

void TIBPAInPort::SimStop() {
    // Stopped first, so no tick can restart the dialogue while it is being shut down.
    Watchdog.SetEnabled(false);
    try {
        if (Comm && Comm->IsOpen()) {
            Send("HDMCMF\r");
            // The serial base purges the output when the run ends: let the command reach the line.
            platform::Clock& clock = platform::GetClock();
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x00000010 it gives 32 ms.
            const uint32_t start = clock.TickCount();
            while (Comm->OutQueCount() > 0 && clock.TickCount() - start < kDrainMs) clock.SleepMs(1);
        }
    } catch (const std::exception&) {
        // Switching off is a courtesy to the device: the run ends anyway.
    }
    TSerialPort::SimStop();
}

void TIBPAInPort::MachEsJetzt() {
    if (!Comm || !Comm->IsOpen()) return;
    try {
        if (!Awaiting) {
            // Late bytes of an earlier answer are dropped, so they cannot be taken for the reply
            // to this request.
            Comm->PurgeIn();
            Send("hdm\r");
            Awaiting = true;
            return;
        }
        bool complete = false;
        ReadTextLines(
            *Comm, Line, kReadChunk, [](uint8_t byte) { return byte == '\n'; },
            [&](const std::string& text, uint8_t) {
                WatchdogCount = 0;
                SetPinsFromFields(*this, text, '/');
                complete = true;
                return false;
            });
        if (complete) {
            // Awaiting stays true during the wait, so a step that comes in meanwhile cannot send
            // the next request early.
            Delay(kAfterLineMs);
            Awaiting = false;
        }
    } catch (const std::exception&) {
        Awaiting = false;
    }
}

void TIBPAInPort::WatchdogTick() {
    // Ticks one to four only count; the fifth restarts, and SimStart sets the count back to 0.
    if (++WatchdogCount < kWatchdogLimit) return;
    // About five seconds without a complete line: the dialogue starts over.
    SimStop();
    platform::GetClock().SleepMs(kSettleMs);
    SimStart();
}

TIBP::TIBP() {
    Name = "IBP";
    SubPorts.push_back(std::make_unique<TIBPAInPort>());
    BuildPinTable();
    InputCount = 0;
    UpdatePorts();
}

// The qualified call reaches the free function, which this member's name would otherwise hide. The
// pin table and ports are renewed because pins may have come or gone.
void TIBP::SetChannelCount(int n) {
    ::nemrix::SetChannelCount(Channels(), std::clamp(n, 1, kMaxChannels));
    BuildPinTable();
    UpdatePorts();
}

void TIBP::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetLine8N1(comm, TBaudRate::___9600);
}

void TIBP::getKonfigData() {
    TSerialInterface::getKonfigData();
    ChannelsRow = nullptr;
    // Without the row the channel count cannot change during a run, and the null ChannelsRow tells
    // ApplyConfig so.
    if (EditedInRuntimeMode || EditedWhileRunning) return;
    ChannelsChoice = static_cast<int>(Channels().Pins.size());
    ChannelsRow = ConfigPage().AddSpinRow(Translate("Kan\xE4le"), ChannelsChoice, 1, kMaxChannels, kRowWidth);
}

void TIBP::ApplyConfig() {
    const bool shown = ChannelsRow != nullptr;
    ChannelsRow = nullptr;  // the dialog has closed
    // Applied only if the row was shown; otherwise ChannelsChoice may be stale and would resize
    // the pins.
    if (shown) SetChannelCount(ChannelsChoice);
    TSerialInterface::ApplyConfig();
}

void TIBP::RestoreConfig() {
    ChannelsRow = nullptr;
    TSerialInterface::RestoreConfig();
}

void TIBP::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TIBP::readFromStream(QIODevice* stream, TReader& reader) {
    ReadRecordWithComByte(*this, stream, reader);
    // The record may bring a different number of pins, so the table is built again.
    BuildPinTable();
}

void RegisterIBP() { RegisterClass<TIBP>(); }

}  // namespace nemrix
