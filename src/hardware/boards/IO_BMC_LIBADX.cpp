/*
 * Serves one selectable LIBADX function on a single pin. SetFunction picks the pin's label and
 * direction from a table, and both the dialog and the stream go through it. SimStart takes the
 * control, hands it to the port and primes the pin's scratch copies before the base start. In a
 * step that is due, Serve moves the value and MachEsJetzt then records what the pin holds for the
 * next comparison.
 */
#include "hardware/boards/IO_BMC_LIBADX.h"

#include <cmath>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/TextUtils.h"

namespace nemrix {

namespace {

struct TFunctionPin {
    const char* name;  // in the dialog
    const char* word;  // the pin's description and label
    bool input;        // the circuit reads it
};

// The rows must stay in the order of the port's enum, because the function number is the index
// here, the row in the dialog's combo box and the value in the stream. Number 5, for example, is
// DigitalOutLine with the word "DOUT".
constexpr TFunctionPin kFunctions[TBMC_LIBADXPort::FunctionCount] = {
    {"AnalogIn [index, range]", "AIN", true},        {"AnalogOut [index, range]", "AOUT", false},
    {"DigitalIn [index]", "DIN", true},              {"DigitalOut [index]", "DOUT", false},
    {"DigitalInLine [index, line]", "DIN", true},    {"DigitalOutLine [index, line]", "DOUT", false},
    {"DigitalDirection [index]", "DIR", false},
};

}  // namespace

const std::vector<std::string>& LibadxFunctionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& function : kFunctions) list.emplace_back(function.name);
        return list;
    }();
    return names;
}

// ===================================================================================== port

TBMC_LIBADXPort::TBMC_LIBADXPort() {
    Name = "LibadX";
    SetFunction(DigitalOut);
}

void TBMC_LIBADXPort::SetFunction(uint8_t function) {
    // An unknown number falls back to DigitalOut, which keeps the table index below in range.
    Function = function < FunctionCount ? function : static_cast<uint8_t>(DigitalOut);
    const TFunctionPin& pin = kFunctions[Function];
    // The pin a function of the same pin had stays as the pin dialog left it, with its value.
    if (PinCount() != 1 || Pins.front()->Label != pin.word) {
        // Going from DigitalIn to DigitalInLine keeps the pin, as both carry "DIN"; going on to
        // DigitalOut needs "DOUT" and replaces it.
        ClearPinList();
        AddPin(pin.word, pin.word, 0.0L, 5.0L, false);
    }
    SetIsInput(pin.input);
}

void TBMC_LIBADXPort::PrepareFirstStep() {
    for (auto& pin : Pins) {
        // A high pin at 5 remembers 4 and state 0, so the comparisons by value and by level in
        // Serve both see a change.
        pin->ScratchValue = pin->GetValue() - 1.0L;
        pin->ScratchState = pin->IsHigh() ? 0 : 1;
    }
}

void TBMC_LIBADXPort::MachEsJetzt() {
    if (!Running || Control == nullptr || Pins.empty()) return;
    // Due is asked last, so a step without a running port, a control or a pin never reaches it.
    if (!Due()) return;
    TPin& pin = *Pins.front();
    try {
        Serve(pin);
    } catch (const platform::ActiveXError&) {
        pin.SetValue(0.0L);
    }
    pin.ScratchValue = pin.GetValue();
    pin.ScratchState = pin.IsHigh() ? 1 : 0;
    Delay(kWaitMs);
}

// Input functions overwrite the pin, while output functions send on a difference from the scratch
// copies. DigitalOutLine compares levels, so a voltage change that leaves the level alone sends
// nothing.
void TBMC_LIBADXPort::Serve(TPin& pin) {
    const long double value = pin.GetValue();
    const bool high = pin.IsHigh();
    switch (Function) {
        case AnalogIn:
            pin.SetValue(Get(LibadxDispId::AnalogIn, {Index, RangeOrLine}).toFloat());
            break;
        case AnalogOut:
            if (value != pin.ScratchValue) {
                Put(LibadxDispId::AnalogOut, {Index, RangeOrLine, static_cast<float>(value)});
            }
            break;
        case DigitalIn:
            pin.SetValue(Get(LibadxDispId::DigitalIn, {Index}).toInt());
            break;
        case DigitalOut:
            // The exact values are compared but the rounded one is sent, so a small change can
            // send the same whole number again.
            if (value != pin.ScratchValue) Put(LibadxDispId::DigitalOut, {Index, pin.GetRoundedValue()});
            break;
        case DigitalInLine:
            pin.SetDigital(Get(LibadxDispId::DigitalInLine, {Index, RangeOrLine}).toBool());
            break;
        case DigitalOutLine:
            if (high != (pin.ScratchState != 0)) Put(LibadxDispId::DigitalOutLine, {Index, RangeOrLine, high});
            break;
        case DigitalDirection:
            if (value != pin.ScratchValue) Put(LibadxDispId::DigitalDirection, {Index, pin.GetRoundedValue()});
            break;
        default:
            break;
    }
}

// ===================================================================================== board

TBMC_LIBADX::TBMC_LIBADX() : TLibadxBoard("LibadX-", "BMC\rLibadX") {
    Name = "BMC-LIBADX V4";
    SubPorts.push_back(std::make_unique<TBMC_LIBADXPort>());
    BuildPinTable();
}

void TBMC_LIBADX::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    TPropScrollbox& page = ConfigPage();
    DialogOpen = OpenName;
    DialogFunction = Port().Function;
    DialogIndex = std::to_string(Port().Index);
    DialogRange = std::to_string(Port().RangeOrLine);
    page.AddEditRow("Open", DialogOpen, 255, 120);
    page.AddComboRow("Function", DialogFunction, LibadxFunctionNames(), 200);
    page.AddEditRow("Index", DialogIndex, 15, 120);
    page.AddEditRow("Range/Line", DialogRange, 15, 120);
}

void TBMC_LIBADX::ApplyConfig() {
    // Both texts are converted before the base class applies its part, so an error here leaves the
    // board and its port untouched.
    const int32_t index = StrToInt(DialogIndex);
    const int32_t range = StrToInt(DialogRange);
    TIOInterface::ApplyConfig();
    OpenName = DialogOpen;
    // A combo box without a valid selection leaves the function as it was.
    if (DialogFunction >= 0 && DialogFunction < TBMC_LIBADXPort::FunctionCount) {
        Port().SetFunction(static_cast<uint8_t>(DialogFunction));
    }
    Port().Index = index;
    Port().RangeOrLine = range;
    UpdatePorts();
    BuildPinTable();
}

void TBMC_LIBADX::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    // The order of name, function, index and range is the stream format; readFromStream must match
    // it.
    writer.WriteString(OpenName);
    writer.WriteInteger(static_cast<int32_t>(Port().Function));
    writer.WriteInteger(Port().Index);
    writer.WriteInteger(Port().RangeOrLine);
}

void TBMC_LIBADX::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    std::string open = reader.ReadString();
    const int32_t function = reader.ReadInteger();
    // The check has to come before the cast to 8 bits: 256 would turn into 0 and pass as AnalogIn.
    if (function < 0 || function >= TBMC_LIBADXPort::FunctionCount) throw InvalidPropertyValue();
    const int32_t index = reader.ReadInteger();
    const int32_t range = reader.ReadInteger();
    // Everything is read into locals first, so a failed read does not leave the port with half of
    // the new settings.
    OpenName = std::move(open);
    Port().SetFunction(static_cast<uint8_t>(function));
    Port().Index = index;
    Port().RangeOrLine = range;
    UpdatePorts();
    BuildPinTable();
}

void TBMC_LIBADX::SimStart() {
    platform::ActiveXControl* control = AcquireControl(true);
    if (control == nullptr) return;
    HandToPorts(control);
    // Must run before the base start, so that the first served step finds the primed copies.
    Port().PrepareFirstStep();
    UpdatePorts();
    TIOInterface::SimStart();
}

void RegisterLibadxDriver() { RegisterClass<TBMC_LIBADX>(); }

}  // namespace nemrix
