/*
 * Runs a timed exchange over a serial line: a step passes one time gate, lets the motor port send
 * its command and pin byte, then splits a three-byte reply between the input port and the analog
 * port. SubPorts owns the three ports, and the driver reaches them through raw pointers. The motor
 * port's Command is the shared state: it is toggled at a send and then decides which analog pin
 * takes the value.
 */
#include "hardware/boards/io_Fischertechnik_Intelligent_Interface.h"

#include "core/text/Translator.h"
#include "hardware/boards/SerialByteDevices.h"
#include "hardware/modules/ModuleSerial.h"
#include "platform/Clock.h"

namespace nemrix {

// ===================================================================================== ports

TFT_IntelligentDOutPort::TFT_IntelligentDOutPort() {
    NameMotors(1, ByLanguage("Motorausg\xE4nge", "Motor outputs", "Sorties moteurs"), "Motor ");
}

// Left is added before right for each motor because the pin order fixes the bits of the motor
// byte: with first = 1, M3R is pin 5 and sets bit 5 (0x20).
void TFT_IntelligentDOutPort::NameMotors(int first, const std::string& caption, const std::string& frenchMotor) {
    Name = caption;
    ClearPinList();
    const std::string motor = ByLanguage(std::string("Motor "), std::string("Motor "), frenchMotor);
    const std::string left = ByLanguage(" links", " left", " gauche");
    const std::string right = ByLanguage(" rechts", " right", " droite");
    for (int n = first; n < first + 4; ++n) {
        const std::string number = std::to_string(n);
        AddDigitalPin(*this, motor + number + left, "M" + number + "L");
        AddDigitalPin(*this, motor + number + right, "M" + number + "R");
    }
    SetIsInput(false);
}

void TFT_IntelligentDOutPort::MachEsJetzt() {
    Command = Command == 0xC5 ? 0xC9 : 0xC5;
    if (Comm) SendBytes(*Comm, {Command, MotorByte()});
}

TFT_IntelligentDInPort::TFT_IntelligentDInPort() {
    // The French literal is split after \xE9 because a hex escape takes in all hex digits that
    // follow, so the next e would become part of it.
    NameInputs(1, ByLanguage("Digital-Eing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales"));
}

void TFT_IntelligentDInPort::NameInputs(int first, const std::string& caption) {
    Name = caption;
    ClearPinList();
    const std::string input = ByLanguage("Digitaleingang E", "Digital input E", "Entr\xE9" "e digitale E");
    for (int n = first; n < first + 8; ++n) AddDigitalPin(*this, input + std::to_string(n), "E" + std::to_string(n));
    SetIsInput(true);
}

TFT_IntelligentAInPort::TFT_IntelligentAInPort() {
    Name = ByLanguage("Analog-Eing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    const std::string analog = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (const char* axis : {"EX", "EY"}) {
        TPin& pin = AddPin(analog + axis + " [%]", axis, 0.0L, 100.0L, true);
        pin.RawMax = 1024;
    }
    SetIsInput(true);
}

void TFT_IntelligentAInPort::MachEsJetzt() {
    // 0xCA selects EY as well, although the motor port switches only between 0xC5 and 0xC9. The
    // pin not selected keeps its value and time stamp.
    const int channel = Command == 0xC5 || Command == 0xCA ? 1 : 0;
    if (!IsPinIndex(channel)) return;
    TPin& pin = PinAt(channel);
    pin.SetRawValue(Raw);
    pin.TimeStamp = platform::GetClock().PerformanceCounter();
}

// ===================================================================================== driver

TFT_Intelligent::TFT_Intelligent() {
    Name = "ft-Intelligent Interface";
    IsLegacy = true;
    auto motors = std::make_unique<TFT_IntelligentDOutPort>();
    auto inputs = std::make_unique<TFT_IntelligentDInPort>();
    auto analog = std::make_unique<TFT_IntelligentAInPort>();
    // The raw pointers are taken before the moves empty the unique_ptrs. They stay valid because a
    // move hands over ownership without relocating the port.
    motors_ = motors.get();
    inputs_ = inputs.get();
    analog_ = analog.get();
    SubPorts.push_back(std::move(motors));
    SubPorts.push_back(std::move(inputs));
    SubPorts.push_back(std::move(analog));
    BuildPinTable();
    UpdatePorts();
}

void TFT_Intelligent::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    SetByteLine(comm, TBaudRate::___9600);
}

void TFT_Intelligent::SimStart() {
    TSerialInterface::ClearPins();
    TSerialInterface::SimStart();
}

bool TFT_Intelligent::ExchangeDue() {
    if (!HasComPort(motors_->Comm)) return false;
    const uint32_t now = TickNow();
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 5 it is 21, so
    // the exchange is due. Exactly 20 is still too early.
    if (Exchanged && static_cast<uint32_t>(now - LastExchange) <= kExchangeMs) return false;
    LastExchange = now;
    Exchanged = true;
    return true;
}

void TFT_Intelligent::TakeAnalog(uint16_t raw, uint8_t command) {
    analog_->Raw = raw;
    analog_->Command = command;
    analog_->MachEsJetzt();
}

void TFT_Intelligent::MachEsJetzt() {
    if (!ExchangeDue()) return;
    TCate& comm = *motors_->Comm;
    // While bytes are still queued the toggle is held back together with the send, so Command
    // keeps naming the byte sent last.
    if (comm.OutQueCount() == 0) motors_->MachEsJetzt();
    // An incomplete reply stays in the queue for a later step, and the pins keep their values
    // until then.
    if (comm.InQueCount() < 3) return;
    uint8_t reply[3] = {};
    if (comm.Read(reply, 3) != 3) return;
    inputs_->SetPinsFromWord(reply[0]);
    // High byte first: 0x02 and 0x58 give 2 * 256 + 88 = 600.
    inputs_->RawAnalog = static_cast<uint16_t>(reply[1] * 256 + reply[2]);
    TakeAnalog(inputs_->RawAnalog, motors_->Command);
}

void TFT_Intelligent::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithComByte(*this, stream, writer); }

void TFT_Intelligent::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithComByte(*this, stream, reader); }

}  // namespace nemrix
