/*
 * Writes the pins of one digital port of an Open Layers board as a single word. Each step compares
 * the word with LastWritten and calls the library only on a difference; CurrentWord carries the
 * latest pin word over to the next configuration of the subsystem. PortChoice is stored behind the
 * base class's record.
 */
#include "hardware/boards/Io_DT_OpenLayer_DOUT_Subsystem.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "hardware/boards/DLL_Oldaapi32.h"

namespace nemrix {

TOpenLayer_DOUT_Port::TOpenLayer_DOUT_Port() {
    Name = "Digital OUT Subsystem";
    UseTemplate("DO", "Digital OUT ", 0.0L, 5.0L, false, 1, 1, 8);
}

TOpenLayer_DOUT::TOpenLayer_DOUT()
    : TOpenLayerDevice(std::make_unique<TOpenLayer_DOUT_Port>(), "DTDO-", "Open Layers\rDigital OUT", "DOUT") {}

void TOpenLayer_DOUT::getKonfigData() {
    PortRow = nullptr;
    TOpenLayerDevice::getKonfigData();
    PortRow = AddDigitalRows(PortChoice);
}

void TOpenLayer_DOUT::ApplyConfig() {
    PortRow = nullptr;
    TOpenLayerDevice::ApplyConfig();
}

void TOpenLayer_DOUT::writeToStream(QIODevice* stream, TWriter& writer) {
    TOpenLayerDevice::writeToStream(stream, writer);
    writer.WriteInteger(PortChoice);
}

void TOpenLayer_DOUT::ReadRecord(QIODevice* stream, TReader& reader) {
    TOpenLayerDevice::ReadRecord(stream, reader);
    // Read after the base record because writeToStream writes it there; both must change together.
    PortChoice = reader.ReadInteger();
}

void TOpenLayer_DOUT::ConfigureSubsystem() {
    olda::olDaGetDASS(DeviceHandle, olda::kDigitalOut, static_cast<uint32_t>(ElementNumber), &SubsystemHandle);
    olda::olDaSetDataFlow(SubsystemHandle, olda::kSingleValues);
    olda::olDaConfig(SubsystemHandle);
    // Unequal to the current word: the first step writes.
    LastWritten = static_cast<uint16_t>(~CurrentWord);
}

std::vector<std::string> TOpenLayer_DOUT::SubsystemEntries() const {
    return {"olDaGetDASS", "olDaSetDataFlow", "olDaConfig", "olDaPutSingleValue"};
}

void TOpenLayer_DOUT::StepSubsystem() {
    const uint16_t word = Port().GetPinsAsWord();
    // Noted even when nothing is sent, because ConfigureSubsystem derives LastWritten from it.
    CurrentWord = word;
    // An unchanged word ends the step before the library call and before Wait.
    if (word == LastWritten) return;
    LastWritten = word;
    olda::olDaPutSingleValue(SubsystemHandle, word, static_cast<uint32_t>(PortChoice), 1.0);
    Wait();
}

void RegisterOpenLayerDOUTDriver() { RegisterClass<TOpenLayer_DOUT>(); }

}  // namespace nemrix
