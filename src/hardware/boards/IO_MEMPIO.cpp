/*
 * Runs a digital I/O module through a device control, with the direction byte as the source for
 * all four ports. UpdatePorts turns that byte into SetAsInput and SetAsOutput calls on
 * construction, loading, dialog confirmation and run start, which keeps pins, captions and control
 * in agreement. In a step the board polls the module when due, then lets the ports read or write.
 * Both halves of port C share one port number: as an output the low half only gathers its bits,
 * and the high half merges and writes them.
 */
#include "hardware/boards/IO_MEMPIO.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr TControlClass kMemPioControl{kMemPioClassId, MemPioDispId::DisableErrors};

// The input bit of each port in the direction byte: A, B, C low, C high.
constexpr int32_t kInputBits[4] = {0x10, 0x02, 0x01, 0x08};

}  // namespace

// ===================================================================================== ports

TMEMPIOPort::TMEMPIOPort(int16_t index, int directionId, const char* letter, const char* bits)
    : index_(index), directionId_(directionId), letter_(letter), bits_(bits) {}

void TMEMPIOPort::SetAsInput() { SetDirection(true); }

void TMEMPIOPort::SetAsOutput() { SetDirection(false); }

void TMEMPIOPort::SetDirection(bool input) {
    SetIsInput(input);
    // The control's value is the inverse of the flag. Without a control or a device number nothing
    // is sent, only pins and caption change; SimStart calls UpdatePorts again, which sends the
    // direction once both are there.
    if (Serving()) Put(directionId_, {input ? 0 : 1});
    const std::string port = "Port " + letter_;
    const std::string suffix = bits_.empty() ? std::string() : " " + bits_;
    // The literal is split after \xE9 because a hex escape takes in all hex digits that follow,
    // and the letter e is one of them.
    Name = input ? ByLanguage(port + " als Eingang", port + " as input", port + " en entr\xE9" "e") + suffix
                 : ByLanguage(port + " als Ausgang", port + " as output", port + " en sortie") + suffix;
}

void TMEMPIOPort::SimStart() {
    TControlPort::SimStart();
    // -1 cannot equal a 16-bit word, so the first step of a run writes the outputs even when all
    // of them are low.
    LastWord = -1;
}

TMEMPIOBytePort::TMEMPIOBytePort(int16_t index, int directionId, const char* letter)
    : TMEMPIOPort(index, directionId, letter, "") {
    AddNumberedPins(std::string("Port ") + letter + " - Bit ", letter, 8, 0, 0.0L, 5.0L);
}

void TMEMPIOBytePort::MachEsJetzt() {
    if (!Serving()) return;
    if (IsInputPort) {
        SetPinsFromWord(static_cast<uint16_t>(Get(MemPioDispId::PortIn, {Int16Arg(PortIndex())}).toInt()));
        return;
    }
    const uint16_t word = GetPinsAsWord();
    if (word == LastWord) return;
    Put(MemPioDispId::PortOut, {Int16Arg(PortIndex()), static_cast<int>(word)});
    LastWord = word;
}

TMEMPIOPortA::TMEMPIOPortA() : TMEMPIOBytePort(1, MemPioDispId::DirPort1, "A") { SetAsOutput(); }

TMEMPIOPortB::TMEMPIOPortB() : TMEMPIOBytePort(2, MemPioDispId::DirPort2, "B") { SetAsInput(); }

TMEMPIOPortCL::TMEMPIOPortCL() : TMEMPIOPort(3, MemPioDispId::DirPort3L, "C", "(Bit 0..3)") {
    AddNumberedPins("Port C - Bit ", "C", 4, 0, 0.0L, 5.0L);
    SetAsOutput();
}

void TMEMPIOPortCL::MachEsJetzt() {
    if (!Serving()) return;
    if (IsInputPort) {
        SetPinsFromWord(static_cast<uint16_t>(Get(MemPioDispId::PortIn, {Int16Arg(PortIndex())}).toInt()));
    } else {
        // Only kept here, not written: a write goes to the whole of port C, so TMEMPIOPortCH sends
        // this pattern together with its own bits.
        Pattern = GetPinsAsWord();
    }
}

TMEMPIOPortCH::TMEMPIOPortCH(const TMEMPIOPortCL& low)
    : TMEMPIOPort(3, MemPioDispId::DirPort3H, "C", "(Bit 4..7)"), low_(low) {
    AddNumberedPins("Port C - Bit ", "C", 4, 4, 0.0L, 5.0L);
    SetAsInput();
}

void TMEMPIOPortCH::MachEsJetzt() {
    if (!Serving()) return;
    if (IsInputPort) {
        const int value = Get(MemPioDispId::PortIn, {Int16Arg(PortIndex())}).toInt();
        // A read returns the whole of port C, with this half in bits 4 to 7. From 0xA5 the four
        // pins get 0, 1, 0 and 1.
        for (int k = 0; k < PinCount(); ++k) Pins[static_cast<std::size_t>(k)]->SetDigital((value >> (4 + k)) & 1);
        // As an input this half adds no bits, but the method still runs on to the write below,
        // because the low half may be an output.
        Pattern = 0;
    } else {
        Pattern = 0;
        for (int k = 0; k < PinCount(); ++k) {
            if (Pins[static_cast<std::size_t>(k)]->IsHigh()) Pattern |= static_cast<uint16_t>(1u << (4 + k));
        }
    }
    // The low half must have run earlier in the same step, or its bits go out a step late. Pins
    // for bits 4 and 6 high give 0x50, and with a low pattern of 0x03 the word is 0x53.
    Pattern |= low_.Pattern;
    if (Pattern == LastWord) return;
    Put(MemPioDispId::PortOut, {Int16Arg(PortIndex()), static_cast<int>(Pattern)});
    LastWord = Pattern;
}

// ===================================================================================== board

TBMCMEMPIO::TBMCMEMPIO() : TBMCMEMPIO("BMC meM-PIO", "meM-PIO-", "BMC\rmeM-PIO") {}

TBMCMEMPIO::TBMCMEMPIO(const char* name, const char* praefix, const char* biboName)
    : TControlBoard(kMemPioControl, false, praefix, biboName, name) {
    IsLegacy = true;
    Name = name;
    SubPorts.push_back(std::make_unique<TMEMPIOPortA>());
    SubPorts.push_back(std::make_unique<TMEMPIOPortB>());
    // The high half keeps a reference to the low one. Moving the pointers into SubPorts hands over
    // ownership but leaves the objects where they are, so the reference stays valid while the low
    // port exists.
    auto low = std::make_unique<TMEMPIOPortCL>();
    auto high = std::make_unique<TMEMPIOPortCH>(*low);
    SubPorts.push_back(std::move(low));
    SubPorts.push_back(std::move(high));
    HandControlToPorts();
    BaseAddress = 0;
    PutIfControl(MemPioDispId::CardId, {0});
    UpdatePorts();
    BuildPinTable();
}

void TBMCMEMPIO::UpdatePorts() {
    TIOInterface::UpdatePorts();
    // The index pairs SubPorts with kInputBits, so both must keep the order A, B, C low, C high. A
    // byte of 0x9B makes all four inputs, 0x80 makes all four outputs.
    for (std::size_t i = 0; i < 4; ++i) {
        auto& port = PortAt<TMEMPIOPort>(i);
        if (Directions & kInputBits[i]) {
            port.SetAsInput();
        } else {
            port.SetAsOutput();
        }
    }
}

void TBMCMEMPIO::getKonfigData() {
    TIOInterface::getKonfigData();
    AddHexDeviceRow();
    // Remembers whether the rows were shown and DialogDirections filled. Without them ApplyConfig
    // must leave Directions alone, as the copies would be stale.
    directionRowsShown_ = !EditedWhileRunning && !EditedInRuntimeMode;
    if (directionRowsShown_) {
        TPropScrollbox& page = ConfigPage();
        page.AddCaptionRow(Translate("Richtung"));
        const std::vector<std::string> choices{Translate("Eingang"), Translate("Ausgang")};
        const char* captions[4] = {"Port A", "Port B", "Port CL", "Port CH"};
        for (int i = 0; i < 4; ++i) {
            DialogDirections[i] = (Directions & kInputBits[i]) ? 0 : 1;
            TComboPropEditor* row = page.AddComboRow(captions[i], DialogDirections[i], choices, 100);
            // Switches the port at once so that the pin editor shows the choice, while Directions
            // changes only in ApplyConfig. The index is captured by value because the handler runs
            // after the loop has ended.
            row->OnChange = [this, i](TComboPropEditor& changed) {
                auto& port = PortAt<TMEMPIOPort>(static_cast<std::size_t>(i));
                if (changed.ItemIndex() == 1) {
                    port.SetAsOutput();
                } else {
                    port.SetAsInput();
                }
                BuildPinTable();
                ShowPortsInPinEditor();
            };
        }
    }
    ShowPortsInPinEditor();
}

void TBMCMEMPIO::DirectionsFromDialog() {
    // Starts from bit 7 alone and adds the input bits: A and C high as inputs give 0x80 | 0x10 |
    // 0x08 = 0x98.
    int32_t directions = 0x80;
    for (int i = 0; i < 4; ++i) {
        if (DialogDirections[i] == 0) directions |= kInputBits[i];
    }
    Directions = directions;
}

void TBMCMEMPIO::ApplyConfig() {
    TIOInterface::ApplyConfig();
    BaseAddress = HexToWord(BaseAddressText);
    if (directionRowsShown_) DirectionsFromDialog();
    directionRowsShown_ = false;
    UpdatePorts();
    BuildPinTable();
}

void TBMCMEMPIO::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(Directions);
}

void TBMCMEMPIO::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // Follows the inherited record, in the order writeToStream uses. The loaded byte reaches the
    // ports only through UpdatePorts, and the pin table is rebuilt after that.
    Directions = reader.ReadInteger();
    UpdatePorts();
    BuildPinTable();
}

void TBMCMEMPIO::SimStart() {
    TIOInterface::SimStart();
    // The device number goes to the control before UpdatePorts sends the directions, the same
    // order as in the constructor.
    PutIfControl(MemPioDispId::CardId, {static_cast<int>(BaseAddress)});
    UpdatePorts();
    ClearPins();
    lastPoll_ = platform::GetClock().TickCount();
}

void TBMCMEMPIO::MachEsJetzt() {
    // A device number of 0 stands for no device, as in the ports' Serving test, so neither the
    // poll nor the ports run.
    if (Control() == nullptr || BaseAddress == 0) return;
    // Comes ahead of the ports, so that a due poll precedes this step's reads.
    if (PollDue(lastPoll_, kPollIntervalMs)) Control()->Call(MemPioDispId::PollDevice);
    TIOInterface::MachEsJetzt();
}

TBMCUSBPIO::TBMCUSBPIO() : TBMCMEMPIO("BMC USB-PIO", "USB-PIO-", "BMC\rUSB-PIO") {}

void RegisterMEMPIODrivers() {
    RegisterClass<TBMCMEMPIO>();
    RegisterClass<TBMCUSBPIO>();
}

}  // namespace nemrix
