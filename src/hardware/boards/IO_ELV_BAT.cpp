/*
 * Translates between circuit pins and the box's HID reports. A board step first ages the wheel
 * pulses, then applies the waiting input reports to the button and wheel pins, and last runs the
 * base step for the ports. The beeper, display and wheel ports compare their pins with the scratch
 * memory in each pin and send a report when something has changed. Each report is followed by a
 * pause in which the circuit may step again, so the board step returns at once while a port is
 * busy.
 */
#include "hardware/boards/IO_ELV_BAT.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/HidDevice.h"

namespace nemrix {

namespace {

constexpr std::size_t kReportSize = 64;
constexpr int kInputReportSize = 8;
constexpr std::size_t kLineLength = 20;
constexpr int kLines = 4;

// The level of a pin as its last level memory holds it.
uint8_t Level(const TPin& pin) { return pin.IsHigh() ? 1 : 0; }

}  // namespace

std::vector<uint8_t> ElvBatReport(std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> report(kReportSize, 0);
    report[0] = 1;
    std::size_t i = 1;
    for (uint8_t b : bytes) {
        // Byte 0 is taken, so at most 63 bytes fit; further ones are dropped instead of written
        // past the end.
        if (i >= kReportSize) break;
        report[i++] = b;
    }
    return report;
}

std::vector<uint8_t> ElvBatLineReport(int line, const std::string& text) {
    std::vector<uint8_t> report = ElvBatReport({24, 0xD8, static_cast<uint8_t>(line * 16), 0});
    std::string shown = text.substr(0, kLineLength);
    // A short or empty text is filled up with blanks, which overwrites what the line showed
    // before.
    shown.resize(kLineLength, ' ');
    std::copy(shown.begin(), shown.end(), report.begin() + 5);
    // The byte after the text stays 0.
    return report;
}

// ===================================================================================== ports

TELV_BAT_Port::TELV_BAT_Port() {
    Name = Translate("Kan\xE4le");
    SetIsInput(false);
}

void TELV_BAT_Port::Send(const std::vector<uint8_t>& report, bool stepping) {
    // Without a device there is neither a write nor a pause.
    if (Handle == platform::kNoHidHandle) return;
    platform::Hid().Write(Handle, report.data(), report.size());
    // The sign carries the choice: +50 lets the circuit step during the wait, -50 waits without
    // stepping it.
    Delay(stepping ? kPauseMs : -kPauseMs);
}

TELV_BAT_BEEP_Port::TELV_BAT_BEEP_Port() {
    Name = "BEEPER";
    AddPin("Beep", "BP", 0.0L, 5.0L, false);
    AddPin("Beep Duration [0...255]", "BPD", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TELV_BAT_BEEP_Port::MachEsJetzt() {
    // Returning before the comparison leaves the stored level alone, so a change made without a
    // device is still noticed once there is a handle.
    if (Handle == platform::kNoHidHandle) return;
    TPin& beep = PinAt(0);
    const uint8_t level = Level(beep);
    if (level != beep.ScratchState) {
        // Stored before the send: if the pin changes during the pause, it differs from this level
        // and the next step reacts.
        beep.ScratchState = level;
        if (level != 0) {
            // The duration is read only at the rising edge. Changing it while the beep pin stays
            // high sends nothing.
            Send(ElvBatReport({2, 0xF3, static_cast<uint8_t>(PinAt(1).GetRoundedValue() & 0xFF)}));
        } else {
            Send(ElvBatReport({1, 0xF4}));
        }
    }
    const uint32_t now = platform::GetClock().TickCount();
    // A tick count below the stored one (it wrapped) starts the interval again.
    if (now < LastStatusTick) LastStatusTick = now;
    if (now - LastStatusTick >= kStatusIntervalMs) {
        // Set before the send, so its 50 ms pause counts toward the interval: a request at tick
        // 1100 makes the next one due at 1200, not 1250.
        LastStatusTick = now;
        Send(ElvBatReport({1, 0xF5}));
    }
}

TELV_BAT_LCD_Port::TELV_BAT_LCD_Port() {
    Name = "LCD";
    AddPin("Backlight", "BL", 0.0L, 5.0L, false);
    for (int n = 1; n <= kLines; ++n) AddPin("Line " + std::to_string(n), "$L" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TELV_BAT_LCD_Port::SimStart() {
    TELV_BAT_Port::SimStart();
    // The scratch memories may still match the pins from an earlier run. The flag makes the first
    // step send backlight and lines regardless.
    FirstStep = true;
}

void TELV_BAT_LCD_Port::MachEsJetzt() {
    if (Handle == platform::kNoHidHandle) return;
    TPin& backlight = PinAt(0);
    const uint8_t level = Level(backlight);
    if (level != backlight.ScratchState || FirstStep) {
        backlight.ScratchState = level;
        Send(ElvBatReport({2, static_cast<uint8_t>(level != 0 ? 0xF1 : 0xF2), 0}));
    }
    // A line that is sent costs 50 ms for the select, 50 ms for the text and 100 ms of extra wait,
    // so four changed lines hold this port for about 800 ms. Unchanged lines cost nothing.
    for (int line = 0; line < kLines; ++line) {
        TPin& pin = PinAt(line + 1);
        if (pin.TextValue == pin.ScratchText && !FirstStep) continue;
        pin.ScratchText = pin.TextValue;
        Send(ElvBatReport({0, 0xDB, static_cast<uint8_t>(line)}));
        Send(ElvBatLineReport(line, pin.TextValue));
        Delay(kLineWaitMs);
        // The circuit may have stepped during the waits, so the run can be over or the device gone
        // by now. FirstStep then stays set.
        if (!Running || Handle == platform::kNoHidHandle) return;
    }
    FirstStep = false;
}

TELV_BAT_BTN_Port::TELV_BAT_BTN_Port() {
    Name = "BUTTONS";
    AddPin("Button A", "A", 0.0L, 5.0L, false);
    AddPin("Button B", "B", 0.0L, 5.0L, false);
    SetIsInput(true);
}

TELV_BAT_WHEEL_Port::TELV_BAT_WHEEL_Port() {
    Name = "WHEEL";
    AddPin("Wheel OK", "OK", 0.0L, 5.0L, false);
    AddPin("Wheel Count", "CNT", 0.0L, 5.0L, false);
    AddPin("Wheel Up", "UP", 0.0L, 5.0L, false);
    AddPin("Wheel Down", "DN", 0.0L, 5.0L, false);
    AddPin("Wheel Reset ", "|RC", 0.0L, 5.0L, false);
    SetIsInput(true);
    // The port is an input port, but this pin works the other way: the step reads its level and
    // sends a command to the box.
    PinAt(Reset).Direction = 1;
}

void TELV_BAT_WHEEL_Port::MachEsJetzt() {
    if (Handle == platform::kNoHidHandle) return;
    TPin& reset = PinAt(Reset);
    const uint8_t level = Level(reset);
    if (level == reset.ScratchState) return;
    reset.ScratchState = level;
    // The counter is reset on the falling edge; the rising edge is only remembered.
    if (level == 0) Send(ElvBatReport({1, 0xF6}));
}

// ===================================================================================== driver

TELV_BAT::TELV_BAT() {
    Name = "ELV USB-BAT";
    ChosenDevice.VendorId = kVendorId;
    ChosenDevice.ProductId = kProductId;
    EnumerateDevices(kVendorId, kProductId);
    // Beeper(), Display(), Buttons() and Wheel() cast these entries by fixed index, so the order
    // here must match them.
    SubPorts.push_back(std::make_unique<TELV_BAT_BEEP_Port>());
    SubPorts.push_back(std::make_unique<TELV_BAT_LCD_Port>());
    SubPorts.push_back(std::make_unique<TELV_BAT_BTN_Port>());
    SubPorts.push_back(std::make_unique<TELV_BAT_WHEEL_Port>());
    Overlapped = true;
    IsLegacy = false;
    InputCount = 0;
    BuildPinTable();
    UpdatePorts();
}

std::string TELV_BAT::Praefix() const { return "BAT"; }
std::string TELV_BAT::BiboName() const { return Name; }
std::string TELV_BAT::Beschriftung() const { return "USB-BAT"; }

// Returns a reference into the pin's options, so a write through it changes the stored setting
// directly.
int32_t& TELV_BAT::StopAction() const { return Buttons().PinAt(0).Options[0]; }

void TELV_BAT::ClearPins() {}

void TELV_BAT::TakeReport(const uint8_t* report, int size) {
    if (size != kInputReportSize || report[1] != 5) return;
    TPin& a = Buttons().PinAt(0);
    TPin& b = Buttons().PinAt(1);
    TELV_BAT_WHEEL_Port& wheel = Wheel();
    TPin& ok = wheel.PinAt(TELV_BAT_WHEEL_Port::Ok);
    const uint8_t events = report[3];
    const uint8_t states = report[6];
    // With a nonzero state byte the three pins follow it both ways: 6 (binary 110) sets the wheel
    // button high and A and B low. With zero only the event bits count, and they can only raise a
    // pin: events 2 raises A and leaves the others as they were.
    if (states != 0) {
        ok.SetDigital((states & 1) == 0);
        a.SetDigital((states & 2) == 0);
        b.SetDigital((states & 4) == 0);
    } else {
        if (events & 1) ok.SetDigital(true);
        if (events & 2) a.SetDigital(true);
        if (events & 4) b.SetDigital(true);
    }
    wheel.PinAt(TELV_BAT_WHEEL_Port::Count).SetValue(report[4]);
    // A turn byte of 0 touches neither pin. Nothing here lowers them; the countdown in the board
    // step does.
    if (report[5] >= 1 && report[5] <= 127) wheel.PinAt(TELV_BAT_WHEEL_Port::Up).SetDigital(true);
    if (report[5] >= 128) wheel.PinAt(TELV_BAT_WHEEL_Port::Down).SetDigital(true);
}

void TELV_BAT::MachEsJetzt() {
    // A port waiting in its pause: the nested step through the wait callback leaves the box alone.
    for (const auto& port : SubPorts) {
        if (port->Busy) return;
    }
    // The wheel pulses first, then the reports: a turn reported now shows in this step and the
    // nine after it.
    TELV_BAT_WHEEL_Port& wheel = Wheel();
    struct {
        TPin& pin;
        uint8_t& countdown;
    } pulses[] = {{wheel.PinAt(TELV_BAT_WHEEL_Port::Up), UpCountdown},
                  {wheel.PinAt(TELV_BAT_WHEEL_Port::Down), DownCountdown}};
    // Trace of a turn taken in step N: the pin goes high after this loop, step N+1 loads 10 and
    // counts to 9, and step N+10 reaches 0 and lowers it before the ports run. Another turn during
    // the countdown does not lengthen the pulse.
    for (auto& pulse : pulses) {
        if (pulse.pin.IsHigh() && pulse.countdown == 0) pulse.countdown = kPulseSteps;
        if (pulse.countdown != 0 && --pulse.countdown == 0) pulse.pin.SetDigital(false);
    }
    if (DeviceHandle() != platform::kNoHidHandle) {
        uint8_t report[kReportSize];
        // Bounded by the HID layer's ring of reports.
        for (std::size_t n = 0; n < platform::HidService::kInputRing; ++n) {
            const int size = platform::Hid().Read(DeviceHandle(), report, sizeof report);
            if (size <= 0) break;
            TakeReport(report, size);
        }
    }
    TIOInterface::MachEsJetzt();
}

void TELV_BAT::SimStart() {
    // A countdown left from an earlier run would cut the first pulse of this one short.
    UpCountdown = 0;
    DownCountdown = 0;
    THIDInterface::SimStart();
    if (DeviceHandle() == platform::kNoHidHandle) return;
    // Drops reports that queued up before the run, so old button presses do not reach the circuit.
    platform::Hid().FlushInput(DeviceHandle());
    Beeper().Send(ElvBatReport({1, 0xDC}), false);
}

void TELV_BAT::SimStop() {
    TELV_BAT_Port& port = Display();
    switch (StopAction()) {
        // The stop reports pause without stepping the circuit and go out before the base class
        // stops. Without a device Send returns at once.
        case StopClear: port.Send(ElvBatReport({1, 0xD9}), false); break;
        case StopBacklightOff: port.Send(ElvBatReport({2, 0xF2, 1}), false); break;
        case StopClearAndBacklightOff:
            port.Send(ElvBatReport({1, 0xD9}), false);
            port.Send(ElvBatReport({2, 0xF2, 1}), false);
            break;
        case StopReset: port.Send(ElvBatReport({1, 0xF8}), false); break;
        default: break;
    }
    THIDInterface::SimStop();
}

void TELV_BAT::getKonfigData() {
    TIOInterface::getKonfigData();
    EnumerateDevices(kVendorId, kProductId);
    DeviceNames.clear();
    for (const TDeviceInfo& device : Devices) DeviceNames.push_back(device.DisplayName);
    if (StopActions.empty()) {
        // The position in this list is the stored number, so the order must match TStopAction.
        StopActions = {"---", "Clear Display", "Backlight Off", "Clear Display & Backlight Off", "Reset Device"};
    }
    ShowPortsInPinEditor();
    // A stop action the list does not offer (which does nothing at the stop) shows as an entry of
    // its own and stays as stored.
    AddDeviceRow(Translate("Ger\xE4t"), ChosenIndex, DeviceNames, kRowWidth);
    ConfigPage().AddComboRow("@Stop", StopAction(), StopActions, kRowWidth);
}

void TELV_BAT::ApplyConfig() {
    TakeDeviceRow(ChosenIndex);
    BuildPinTable();
    TIOInterface::ApplyConfig();
}

void TELV_BAT::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithIds(stream, writer); }

void TELV_BAT::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithIds(stream, reader); }

void RegisterElvBatDriver() { RegisterClass<TELV_BAT>(); }

}  // namespace nemrix
