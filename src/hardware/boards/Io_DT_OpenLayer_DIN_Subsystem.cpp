/*
 * Reads one digital port of an Open Layers board as a single value in each step and spreads it
 * over the pins. PortChoice, picked on the dialog page, selects the port in the step and is stored
 * behind the base class's record.
 */
#include "hardware/boards/Io_DT_OpenLayer_DIN_Subsystem.h"

#include "core/stream/ObjectStream.h"
#include "hardware/boards/DLL_Oldaapi32.h"

namespace nemrix {

TOpenLayer_DIN_Port::TOpenLayer_DIN_Port() {
    Name = "Digital IN Subsystem";
    UseTemplate("DI", "Digital IN ", 0.0L, 5.0L, false, 0, 1, 8);
}

TOpenLayer_DIN::TOpenLayer_DIN()
    : TOpenLayerDevice(std::make_unique<TOpenLayer_DIN_Port>(), "DTDI-", "Open Layers\rDigital IN", "DIN") {}

void TOpenLayer_DIN::getKonfigData() {
    // PortRow stays null while the base class builds the page and gets the new row only
    // afterwards.
    PortRow = nullptr;
    TOpenLayerDevice::getKonfigData();
    PortRow = AddDigitalRows(PortChoice);
}

void TOpenLayer_DIN::ApplyConfig() {
    PortRow = nullptr;
    TOpenLayerDevice::ApplyConfig();
}

void TOpenLayer_DIN::writeToStream(QIODevice* stream, TWriter& writer) {
    TOpenLayerDevice::writeToStream(stream, writer);
    writer.WriteInteger(PortChoice);
}

void TOpenLayer_DIN::ReadRecord(QIODevice* stream, TReader& reader) {
    TOpenLayerDevice::ReadRecord(stream, reader);
    // Must stay behind the base record, in the order writeToStream uses, or everything read after
    // it shifts.
    PortChoice = reader.ReadInteger();
}

void TOpenLayer_DIN::ConfigureSubsystem() {
    olda::olDaGetDASS(DeviceHandle, olda::kDigitalIn, static_cast<uint32_t>(ElementNumber), &SubsystemHandle);
    olda::olDaSetDataFlow(SubsystemHandle, olda::kSingleValues);
    olda::olDaConfig(SubsystemHandle);
}

std::vector<std::string> TOpenLayer_DIN::SubsystemEntries() const {
    return {"olDaGetDASS", "olDaSetDataFlow", "olDaConfig", "olDaGetSingleValue"};
}

void TOpenLayer_DIN::StepSubsystem() {
    int32_t value = 0;
    olda::olDaGetSingleValue(SubsystemHandle, &value, static_cast<uint32_t>(PortChoice), 1.0);
    // Only the low 16 bits reach the pins: 0x12345 arrives as 0x2345.
    Port().SetPinsFromWord(static_cast<uint16_t>(value & 0xFFFF));
    Wait();
}

void RegisterOpenLayerDINDriver() { RegisterClass<TOpenLayer_DIN>(); }

}  // namespace nemrix
