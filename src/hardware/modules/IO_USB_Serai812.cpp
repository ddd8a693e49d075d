/*
 * Runs a USB converter whose controller receives its program from a shipped Intel HEX file at run
 * start. SetPortCOutput fixes the direction of port C and with it the program file; SimStart loads
 * and checks that file, opens the device and sends the image with LoadController, and SimStop
 * holds the processor and closes the device. In between, MachEsJetzt reads results and port levels
 * from controller memory and writes port C when it is an output. A new program reaches the
 * controller only through SimStart.
 */
#include "hardware/modules/IO_USB_Serai812.h"

#include <QCryptographicHash>
#include <QFile>

#include "core/files/Startup.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr uint8_t kHoldProcessor = 1;
constexpr uint8_t kRunProcessor = 0;

void AddDigitalPin(TIOPort& port, const std::string& description, const std::string& label) {
    port.AddPin(description, label, 0.0L, 5.0L, false);
}

}  // namespace

const char* SeraiProgramFile(bool portCOutput) { return portCOutput ? kSeraiProgramOut : kSeraiProgramIn; }

TSeraiProgram LoadSeraiProgram(bool portCOutput) {
    // Present stays false when the file cannot be opened or read; a file that was read but holds
    // no acceptable image has Present true and Hex.Valid false.
    TSeraiProgram program;
    const std::string relative = SeraiProgramFile(portCOutput);
    program.File = relative;
    QFile file(PathToQ(SettingsLocation().ShippedPath(relative)));
    if (!file.open(QIODevice::ReadOnly)) return program;
    // One byte past the limit is enough to refuse a larger file.
    const QByteArray data = file.read(static_cast<qint64>(kSeraiProgramMaxFile) + 1);
    if (file.error() != QFileDevice::NoError) return program;
    program.Present = true;
    program.Hex = ReadIntelHex(data.toStdString(), kSeraiImageSize, kSeraiProgramMaxFile);
    // A larger file was read only in part, so a hash would not be that of the file and Sha256
    // stays empty.
    if (data.size() <= static_cast<qsizetype>(kSeraiProgramMaxFile)) {
        program.Sha256 = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
    }
    return program;
}

std::string SeraiProgramCaption(const TSeraiProgram& program) {
    if (!program.Present) {
        return ByLanguage("Firmware-Datei fehlt: ", "Firmware file missing: ", "Fichier firmware manquant : ") +
               program.File;
    }
    if (!program.Hex.Valid) {
        return ByLanguage("Firmware-Datei ung\xFCltig: ", "Firmware file not valid: ",
                          "Fichier firmware non valide : ") +
               program.File;
    }
    return "SHA-256 " + program.Sha256;
}

// ===================================================================================== ports

TSerai812USBAnalogInPort::TSerai812USBAnalogInPort() {
    const std::string analog = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (int n = 0; n < 8; ++n) {
        // Pin n shows result n, while the S1 number counts from 1; with RawMax 4095 over 4.095 V
        // one count is 1 mV.
        TPin& pin = AddPin(analog + std::to_string(n) + " (S1-" + std::to_string(n + 1) + ")", "An" + std::to_string(n),
                           0.0L, 4.095L, false);
        pin.RawMax = 4095;
    }
    SetIsInput(true);
}

TSerai812USBPortA::TSerai812USBPortA() {
    Name = "Port A";
    // Only bits 4 and 5 have pins, so pin 0 is bit 4; MachEsJetzt relies on that shift.
    AddDigitalPin(*this, "Port A-Bit 4 (S2-11)", "PA4");
    AddDigitalPin(*this, "Port A-Bit 5 (S2-12)", "PA5");
    SetIsInput(true);
}

TSerai812USBPortB::TSerai812USBPortB() {
    Name = "Port B";
    AddDigitalPin(*this, "Port B-Bit 5 (S2-6)", "PB5");
    AddDigitalPin(*this, "Port B-Bit 6 (S2-7)", "PB6");
    AddDigitalPin(*this, "Port B-Bit 7 (S2-8)", "PB7");
    SetIsInput(true);
}

TSerai812USBPortC::TSerai812USBPortC() {
    Name = "Port C";
    for (int n = 0; n < 8; ++n) {
        AddDigitalPin(*this, "Port C-Bit " + std::to_string(n) + " (S3-" + std::to_string(n + 1) + ")",
                      "PC" + std::to_string(n));
    }
    SetIsInput(true);
}

// ===================================================================================== driver

TSerai812_USB::TSerai812_USB() : TUsbNumberedDriver("SERAI USB") {
    Name = "SERAI 8/12 USB";
    SubPorts.push_back(std::make_unique<TSerai812USBAnalogInPort>());
    SubPorts.push_back(std::make_unique<TSerai812USBPortA>());
    SubPorts.push_back(std::make_unique<TSerai812USBPortB>());
    SubPorts.push_back(std::make_unique<TSerai812USBPortC>());
    BaseAddress = 0;
    UpdatePorts();
    // This comes last because it needs port C to exist. It also reads the program file, so
    // constructing the driver touches the disk.
    SetPortCOutput(false);
}

TSerai812_USB::~TSerai812_USB() { CloseDevice(); }

std::string TSerai812_USB::Praefix() const { return "SER"; }
std::string TSerai812_USB::BiboName() const { return "SERAI 8/12 USB"; }
std::string TSerai812_USB::Beschriftung() const { return "SERAI 8/12 USB"; }
std::vector<std::string> TSerai812_USB::ProgramFiles() const { return {SeraiProgramFile(portCOutput_)}; }

void TSerai812_USB::SetPortCOutput(bool output) {
    portCOutput_ = output;
    PortC().SetIsInput(!output);
    BuildPinTable();
    TSeraiProgram program = LoadSeraiProgram(output);
    records_ = program.Hex.Valid ? std::move(program.Hex.Records) : std::vector<std::string>{};
    InputCount = output ? 8 : 0;
}

void TSerai812_USB::getKonfigData() {
    TUsbNumberedDriver::getKonfigData();
    if (DirectionList.empty()) DirectionList = {Translate("Eingang"), Translate("Ausgang")};
    TPropScrollbox& page = ConfigPage();
    PortCChoice = portCOutput_ ? 1 : 0;
    TComboPropEditor* direction = page.AddComboRow("Port C", PortCChoice, DirectionList, kRowWidth);
    TCaptionProp* program = page.AddCaptionRow(SeraiProgramCaption(LoadSeraiProgram(portCOutput_)));
    // The line follows the direction chosen on the page.
    direction->OnChange = [program](TComboPropEditor& sender) {
        // The file is read again for the direction picked on the page, while portCOutput_ keeps
        // its value until ApplyConfig.
        program->SetCaption(SeraiProgramCaption(LoadSeraiProgram(sender.ItemIndex() == 1)));
    };
}

void TSerai812_USB::ApplyConfig() {
    TUsbNumberedDriver::ApplyConfig();
    if (PortCChoice >= 0) SetPortCOutput(PortCChoice == 1);
    BuildPinTable();
}

void TSerai812_USB::CloseDevice() {
    if (handle_ == platform::kNoEzUsbHandle) return;
    platform::EzUsb().Close(handle_);
    handle_ = platform::kNoEzUsbHandle;
}

// The processor is held while its memory is overwritten and released only after the whole image
// has gone over. The && chain stops at the first failure, so a broken download never reaches the
// release.
bool TSerai812_USB::LoadController(const TIntelHexImage& program) {
    platform::EzUsbService& usb = platform::EzUsb();
    return usb.WriteMemory(handle_, platform::kEzUsbCpuControl, kHoldProcessor) &&
           usb.Download(handle_, 0, program.Image.data(), program.Length) &&
           usb.WriteMemory(handle_, platform::kEzUsbCpuControl, kRunProcessor);
}

void TSerai812_USB::SimStart() {
    if (DeviceNumber() == 0) return;
    // A port value lies in 0 .. 255, so -1 matches none of them and the first step tries a write.
    lastPortC_ = -1;
    readBuffer_.fill(0);
    lastTick_ = platform::GetClock().TickCount() - 1;  // the first step exchanges
    CloseDevice();

    // The file is read afresh, so a run uses what is on disk now, and it is checked before the
    // device is opened.
    TSeraiProgram program = LoadSeraiProgram(portCOutput_);
    records_ = program.Hex.Valid ? program.Hex.Records : std::vector<std::string>{};
    if (!program.Hex.Valid) {
        if (program.Present) {
            qWarning("%s refused: %s", program.File.c_str(), program.Hex.Error.c_str());
        }
        ShowDriverRequiredMessage(Name);
        return;
    }
    handle_ = platform::EzUsb().Open(DeviceNumber() - 1);
    if (handle_ == platform::kNoEzUsbHandle) return;
    if (!LoadController(program.Hex)) {
        // The processor stays held: nothing runs a program that may have arrived in part.
        CloseDevice();
        ShowDriverRequiredMessage(Name);
        return;
    }
    TIOInterface::SimStart();
}

void TSerai812_USB::SimStop() {
    if (DeviceNumber() == 0 && !DeviceOpen()) return;
    TIOInterface::SimStop();
    // The processor is held before the handle goes, because nothing can be written to it
    // afterwards.
    if (DeviceOpen()) platform::EzUsb().WriteMemory(handle_, platform::kEzUsbCpuControl, kHoldProcessor);
    CloseDevice();
}

void TSerai812_USB::MachEsJetzt() {
    if (DeviceNumber() == 0 || !Running || !DeviceOpen()) return;
    const uint32_t tick = platform::GetClock().TickCount();
    // At most one exchange per clock tick, however often the circuit steps.
    if (tick == lastTick_) return;
    lastTick_ = tick;
    platform::EzUsbService& usb = platform::EzUsb();

    if (usb.ReadMemory(handle_, kResults, readBuffer_.data(), kResultBytes)) {
        for (int i = 0; i < 8; ++i) {
            const auto high = readBuffer_[static_cast<std::size_t>(2 * i)];
            const auto low = readBuffer_[static_cast<std::size_t>(2 * i + 1)];
            // A high byte of 156 and a low byte of 4 give 16 * 156 + 4 = 2500, which is 2.5 V.
            Analog().PinAt(i).SetRawValue(static_cast<uint16_t>(16 * high + low));
        }
    }

    // The levels overwrite the first three bytes of the buffer, whose results have been used by
    // now. A failed read is only noted here, so that port C is still written.
    const bool levelsRead = usb.ReadMemory(handle_, kPortLevels, readBuffer_.data(), 3);
    if (portCOutput_) {
        const int32_t value = PortC().GetPinsAsWord() & 0xFF;
        // lastPortC_ moves only after a successful write, so a failed one is tried again on a
        // later tick.
        if (value != lastPortC_ && usb.WriteMemory(handle_, kPortCOutput, static_cast<uint8_t>(value))) {
            lastPortC_ = value;
        }
    }
    if (!levelsRead) return;
    const uint8_t a = readBuffer_[0];
    const uint8_t b = readBuffer_[1];
    const uint8_t c = readBuffer_[2];
    if (!portCOutput_) PortC().SetPinsFromWord(c);
    PortA().PinAt(0).SetDigital((a & 0x10) != 0);
    PortA().PinAt(1).SetDigital((a & 0x20) != 0);
    // Pin n is bit 5 + n: b = 0xA0 sets pins 0 and 2 and clears pin 1.
    for (int n = 0; n < 3; ++n) PortB().PinAt(n).SetDigital(((b >> (5 + n)) & 1) != 0);
}

void TSerai812_USB::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOInterface::writeToStream(stream, writer);
    writer.WriteBoolean(portCOutput_);
}

void TSerai812_USB::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // Going through SetPortCOutput keeps pin direction, records and InputCount in step with the
    // restored flag.
    SetPortCOutput(reader.ReadBoolean());
    BuildPinTable();
}

void RegisterSerai812Usb() { RegisterClass<TSerai812_USB>(); }

}  // namespace nemrix
