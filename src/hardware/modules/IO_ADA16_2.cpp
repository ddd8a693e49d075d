/*
 * Drives an eight-channel converter card through its port registers, spread over many circuit
 * steps. The output and input ports hold their own channel counters, which SimStart sets back to
 * 0. The input port also remembers whether a conversion is running, so one step can start it and a
 * later one collect the result. The resolution chosen in the driver's settings sets both the start
 * command and the pins' raw range.
 */
#include "hardware/modules/IO_ADA16_2.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace {

constexpr uint8_t kReady = 0x01;
constexpr uint8_t kOverRange = 0x02;
constexpr uint8_t kPositive = 0x04;

}  // namespace

TADA162AOutPort::TADA162AOutPort() { AddAdaChannelPins(*this, "DA", -2.0L, 2.0L, false, 4095); }

void TADA162AOutPort::SimStart() {
    TAOutPort::SimStart();
    Channel = 0;
}

void TADA162AOutPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    const int32_t raw = IsPinIndex(Channel) ? Pins[static_cast<std::size_t>(Channel)]->GetRawValue() : 0;
    // The mask keeps a raw value above 4095 out of the channel bits. Channel 3 with raw 0xABC
    // sends 0x3A here and 0xBC to the next register down.
    PortOutByte(static_cast<uint16_t>(BaseAddress + 2), static_cast<uint8_t>(Channel * 16 + ((raw >> 8) & 0x0F)));
    PortOutByte(static_cast<uint16_t>(BaseAddress + 1), static_cast<uint8_t>(raw & 0xFF));
    Channel = (Channel + 1) % 8;
}

uint16_t TADA162AInPort::RawMaximum(int resolution) {
    static constexpr uint16_t kMaxima[kResolutionCount] = {0xFFFF, 0x7FFF, 0x3FFF, 8191, 4095, 2047, 1023, 511};
    // An index outside the table gets the 16-bit maximum.
    return resolution >= 0 && resolution < kResolutionCount ? kMaxima[resolution] : kMaxima[0];
}

const std::vector<std::string>& TADA162AInPort::ResolutionList() {
    static const std::vector<std::string> list = {"16 Bit", "15 Bit", "14 Bit", "13 Bit",
                                                  "12 Bit", "11 Bit", "10 Bit", "  9 Bit"};
    return list;
}

TADA162AInPort::TADA162AInPort() { AddAdaChannelPins(*this, "AD", 0.0L, 2.0L, false, RawMaximum(0)); }

void TADA162AInPort::SetResolution(int resolution) {
    Resolution = resolution >= 0 && resolution < kResolutionCount ? resolution : 0;
    // The pins scale by RawMax, so it has to follow the resolution that StartConversion sends to
    // the card.
    for (auto& pin : Pins) pin->RawMax = RawMaximum(Resolution);
}

void TADA162AInPort::SimStart() {
    TAInPort::SimStart();
    Channel = 0;
    // Makes the first step of a run start a fresh conversion instead of collecting one left from
    // the run before.
    Started = false;
}

void TADA162AInPort::StartConversion() {
    // Resolution index 4 (12 bits) and channel 5 give 4 * 16 + 5 = 0x45.
    PortOutByte(BaseAddress, static_cast<uint8_t>(Resolution * 16 + Channel));
}

void TADA162AInPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    if (!Started) {
        StartConversion();
        Started = true;
        Delay(2);
        return;
    }
    const uint8_t status = PortInByte(static_cast<uint16_t>(BaseAddress + 2));
    // Started stays true here, so the next step asks for the status again without restarting the
    // conversion.
    if (!(status & kReady)) return;
    if (IsPinIndex(Channel)) {
        TPin& pin = *Pins[static_cast<std::size_t>(Channel)];
        // Over range yields the pin's full scale, and the result registers are then not read.
        uint16_t raw = pin.RawMax;
        if (!(status & kOverRange)) {
            const uint8_t high = PortInByte(static_cast<uint16_t>(BaseAddress + 1));
            const uint8_t low = PortInByte(BaseAddress);
            raw = static_cast<uint16_t>(high * 256 + low);
            if (raw == 0xFFFF) raw = 0;
        }
        pin.SetRawValue(raw);
        // The raw count carries no sign, so the sign goes onto Value after the count is set.
        if (!(status & kPositive)) pin.Value = -pin.Value;
    }
    // StartConversion sends Channel, so the counter must move on first.
    Channel = (Channel + 1) % 8;
    Started = false;
    StartConversion();
    Started = true;
    Delay(1);
}

void TADA162AInPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TAInPort::writeToStream(stream, writer);
    writer.WriteInteger(Resolution);
}

void TADA162AInPort::readFromStream(QIODevice* stream, TReader& reader) {
    TAInPort::readFromStream(stream, reader);
    const int32_t resolution = reader.ReadInteger();
    // Checked before SetResolution, which would quietly turn a bad index into 0.
    if (resolution < 0 || resolution >= kResolutionCount) throw InvalidPropertyValue();
    SetResolution(resolution);
}

TADA162::TADA162() {
    IsLegacy = true;
    Name = ByLanguage("ELV ADA16-2 Karte", "ELV ADA16-2 card", "Carte ELV ADA16-2");
    // OutPort() and InPort() cast SubPorts[0] and SubPorts[1], so this order must stay.
    SubPorts.push_back(std::make_unique<TADA162AOutPort>());
    SubPorts.push_back(std::make_unique<TADA162AInPort>());
    BuildPinTable();
    InputCount = 8;
    BaseAddress = kDefaultBaseAddress;
    UpdatePorts();
}

std::string TADA162::Praefix() const { return "ADA16-"; }
std::string TADA162::BiboName() const { return "ELV ADA 16-2"; }
std::string TADA162::Beschriftung() const { return "ELV ADA 16-2"; }

void TADA162::getKonfigData() {
    TAdaCardInterface::getKonfigData();
    ConfigPage().AddComboRow(Translate("Aufl\xF6sung"), InPort().Resolution, TADA162AInPort::ResolutionList(), 90);
}

void TADA162::ApplyConfig() {
    TAdaCardInterface::ApplyConfig();
    // The settings row is bound to the bare field; this call checks the value and passes the new
    // range to the pins.
    InPort().SetResolution(InPort().Resolution);
    BuildPinTable();
}

void RegisterAda162() { RegisterClass<TADA162>(); }

}  // namespace nemrix
