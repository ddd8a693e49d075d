/*
 * Builds the four ports of one USB board and converts between converter bytes and pin values. The
 * input mode ties the code together: the same index 0 to 3 selects the pin layout, the dialog text
 * and the control byte. RebuildInputs replaces the pins when the mode changes, and pinsMode_
 * records which mode they belong to. SimStart hands the control byte to both analogue ports before
 * the run; after that each makes its own I2C exchange whenever ExchangeDue allows.
 */
#include "hardware/modules/IO_HygroSens_USB_OUT8_IN8_AD4_DA.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr uint8_t kConverterAddress = 0x90;

struct TInputPin {
    const char* description;
    const char* label;
    bool differential;
};

// The analogue input pins of each mode.
const std::vector<TInputPin>& InputPinsOf(int mode) {
    // The row order must match kHygroSensAdControl and ModeNames, which use the same index. Mode
    // 2, for example, gives the three pins AD0, AD1 and AD23.
    static const std::array<std::vector<TInputPin>, kHygroSensAdModes> pins = {{
        {{"AD0", "AD0", false}, {"AD1", "AD1", false}, {"AD2", "AD2", false}, {"AD3", "AD3", false}},
        {{"AD0-AD3", "AD03", true}, {"AD1-AD3", "AD13", true}, {"AD2-AD3", "AD23", true}},
        {{"AD0", "AD0", false}, {"AD1", "AD1", false}, {"AD2-AD3", "AD23", true}},
        {{"AD0-AD1", "AD01", true}, {"AD2-AD3", "AD23", true}},
    }};
    return pins[static_cast<std::size_t>(std::clamp(mode, 0, kHygroSensAdModes - 1))];
}

}  // namespace

// ===================================================================================== ports

THT_USB_8841_AInPort::THT_USB_8841_AInPort() : THygroSensUsbPort(USB8IOADD()) {
    // The literal is split after \xE9 because the following "e" is a hex digit and would be read
    // as part of the escape.
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    BuildPins(0);
}

// Drops the old pins first, so a caller must rebuild the flat pin table afterwards, as
// RebuildInputs does.
void THT_USB_8841_AInPort::BuildPins(int mode) {
    ClearPinList();
    for (const TInputPin& spec : InputPinsOf(mode)) {
        TPin& pin = spec.differential ? AddPin(spec.description, spec.label, -128.0L, 127.0L, true)
                                      : AddPin(spec.description, spec.label, 0.0L, 255.0L, true);
        pin.RawMax = 255;
        // MachEsJetzt reads this option to decide whether a byte needs the signed conversion.
        pin.Option1 = spec.differential ? 1 : 0;
    }
    SetIsInput(true);
}

void THT_USB_8841_AInPort::MachEsJetzt() {
    if (!ExchangeDue()) return;
    // The limit keeps the request of inputs + 1 bytes inside the five-byte buffer.
    const int inputs = std::min(PinCount(), kMaxInputs);
    std::array<uint8_t, kMaxInputs + 1> buffer{};
    Entries().I2C_ReadBlock(BoardIndex, kConverterAddress, buffer.data(), inputs + 1);
    for (int k = 0; k < inputs; ++k) {
        TPin& pin = PinAt(k);
        uint8_t raw = buffer[static_cast<std::size_t>(k) + 1];
        // Shifts a signed byte onto the 0..255 raw scale: 0x80 (-128) becomes 0, 0x00 becomes 128
        // and 0x7F (127) becomes 255.
        if (pin.Option1 != 0) raw = static_cast<uint8_t>((raw - 128) & 0xFF);
        pin.SetRawValue(raw);
    }
}

THT_USB_8841_AOutPort::THT_USB_8841_AOutPort() : THygroSensUsbPort(USB8IOADD()) {
    Name = ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
    AddPin("DA", "DA", 0.0L, 2.5L, true).RawMax = 255;
    SetIsInput(false);
}

void THT_USB_8841_AOutPort::MachEsJetzt() {
    if (!ExchangeDue() || PinCount() == 0) return;
    // Clamping comes before the narrowing cast, since a raw value of 300 would otherwise wrap to
    // 44.
    std::array<uint8_t, 2> buffer{ControlByte, static_cast<uint8_t>(std::clamp(PinAt(0).GetRawValue(), 0, 255))};
    Entries().I2C_WriteBlock(BoardIndex, kConverterAddress, buffer.data(), static_cast<int32_t>(buffer.size()));
}

// ===================================================================================== driver

THT_USB_8841::THT_USB_8841() : THygroSensUsbBoard(USB8IOADD(), LoadUSB8IOADDLibrary) {
    Name = "OUT8-IN8-AD4-DA";
    // The accessors in the class cast SubPorts by position, so this order is fixed. Both digital
    // ports take the same InputByte, which carries the answer of the output exchange to the input
    // port.
    SubPorts.push_back(std::make_unique<THygroSensByteOutPort>(USB8IOADD(), InputByte, HygroSensDigitalOutputsName(),
                                                               "DO ", "DO", 1));
    SubPorts.push_back(std::make_unique<THygroSensByteInPort>(USB8IOADD(), InputByte, "DI "));
    SubPorts.push_back(std::make_unique<THT_USB_8841_AInPort>());
    SubPorts.push_back(std::make_unique<THT_USB_8841_AOutPort>());
    FinishPorts();
}

std::string THT_USB_8841::Praefix() const { return "HSADDA-"; }
std::string THT_USB_8841::BiboName() const { return "HYGROSENS\rOUT8-IN8-AD4-DA"; }
std::string THT_USB_8841::Beschriftung() const { return "HYGROSENS OUT8-IN8-AD4-DA"; }

const std::vector<std::string>& THT_USB_8841::ModeNames() {
    static const std::vector<std::string> names = {"4 SINGLE ENDED", "3 DIFFERENTIAL", "2 SE / 1 DIFF",
                                                   "2 DIFFERENTIAL"};
    return names;
}

// The table comes last because it must list the new pins, not the ones BuildPins has just removed.
void THT_USB_8841::RebuildInputs(int mode) {
    AnalogInputs().BuildPins(mode);
    pinsMode_ = mode;
    BuildPinTable();
}

void THT_USB_8841::getKonfigData() {
    THygroSensUsbBoard::getKonfigData();
    TComboPropEditor* row = ConfigPage().AddComboRow(Translate("Modus"), Mode, ModeNames(), 180);
    row->OnChange = [this](TComboPropEditor& sender) {
        const int mode = sender.ItemIndex();
        // An index outside the list, such as -1 for no selection, leaves the pins as they are.
        if (mode < 0 || mode >= kHygroSensAdModes) return;
        RebuildInputs(mode);
        ShowPortsInPinEditor();
    };
}

void THT_USB_8841::ApplyConfig() {
    THygroSensUsbBoard::ApplyConfig();
    // Clamped before the comparison, so pinsMode_ is checked against a mode that exists.
    Mode = std::clamp(Mode, 0, kHygroSensAdModes - 1);
    // The choice rebuilt the pins already (and the pin dialog may have edited them since).
    if (pinsMode_ != Mode) RebuildInputs(Mode);
    BuildPinTable();
}

void THT_USB_8841::writeToStream(QIODevice* stream, TWriter& writer) {
    THygroSensUsbBoard::writeToStream(stream, writer);
    writer.WriteInteger(Mode);
}

void THT_USB_8841::readFromStream(QIODevice* stream, TReader& reader) {
    THygroSensUsbBoard::readFromStream(stream, reader);
    const int32_t mode = reader.ReadInteger();
    // Checked before either member is assigned, so a bad record leaves the previous mode in place.
    if (mode < 0 || mode >= kHygroSensAdModes) throw InvalidPropertyValue();
    Mode = mode;
    // Marks the pins as matching without a rebuild, so the next ApplyConfig keeps them as the
    // driver record left them.
    pinsMode_ = mode;
}

void THT_USB_8841::SimStart() {
    // Mode 2 gives 0x64, that is 0x40 + 0x04 + 0x20. The block read passes no control byte, so the
    // input mode reaches the converter through the D/A port's write.
    const uint8_t control = kHygroSensAdControl[static_cast<std::size_t>(std::clamp(Mode, 0, kHygroSensAdModes - 1))];
    AnalogInputs().ControlByte = control;
    AnalogOutput().ControlByte = control;
    THygroSensUsbBoard::SimStart();
}

void RegisterHygroSensUsb8841() { RegisterClass<THT_USB_8841>(); }

}  // namespace nemrix
