/*
 * Common base of the Velleman drivers: ports with numbered pins and texts in three languages, a
 * digital output port that sends its pins as one mask, and a board that keeps the card address.
 * The address is edited in SelectedBoard, moves to BaseAddress when the dialog is applied, and is
 * saved from there. An output port forgets its last mask at run start and then writes only on
 * change.
 */
#include "hardware/boards/VellemanCommon.h"

#include "core/stream/IniFile.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

std::string VellemanPortCaption(TVellemanChannel kind) {
    switch (kind) {
        // The French literal is split after \xE9 because a hex escape takes in every hex digit
        // that follows, and the next letter, "e", is one.
        case TVellemanChannel::AnalogIn: return ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
        case TVellemanChannel::DigitalIn: return ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
        case TVellemanChannel::AnalogOut: return ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
        case TVellemanChannel::DigitalOut: return ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
        case TVellemanChannel::Counter: return ByLanguage("Z\xE4hler", "Counter", "Compteur");
        case TVellemanChannel::CounterReset: return ByLanguage("Z\xE4hler Reset", "Counter control", "Compteur reset");
    }
    // Reached only by a value outside the enumeration; the caption is then empty.
    return {};
}

// The number is appended directly, so the separating blank belongs to the text: "Digital input "
// and 3 give "Digital input 3".
std::string VellemanPinDescription(TVellemanChannel kind, int n) {
    const char* text = "";
    switch (kind) {
        case TVellemanChannel::AnalogIn: text = ByLanguage("Analogeingang ", "Analogue input ", "Entr\xE9" "e analogique "); break;
        case TVellemanChannel::DigitalIn: text = ByLanguage("Digitaleingang ", "Digital input ", "Entr\xE9" "e digitale "); break;
        case TVellemanChannel::AnalogOut: text = ByLanguage("Analogausgang ", "Analogue output ", "Sortie analogique "); break;
        case TVellemanChannel::DigitalOut: text = ByLanguage("Digitalausgang ", "Digital output ", "Sortie digitale "); break;
        case TVellemanChannel::Counter: text = ByLanguage("Z\xE4hler ", "Counter ", "Compteur "); break;
        case TVellemanChannel::CounterReset: text = ByLanguage("Reset Z\xE4hler", "Reset counter ", "Compteur reset "); break;
    }
    return text + std::to_string(n);
}

// ===================================================================================== ports

TVellemanPort::TVellemanPort(const TVellemanLink& link, TVellemanChannel kind, const char* label, int count,
                             long double max, bool editable, bool input, uint16_t rawMax)
    : link_(link) {
    Name = VellemanPortCaption(kind);
    // Labels count from 1 while pin indexes count from 0, so "DO1" is pin 0 and "DO8" is pin 7.
    for (int n = 1; n <= count; ++n) {
        TPin& pin = AddPin(VellemanPinDescription(kind, n), label + std::to_string(n), 0.0L, max, editable);
        // A rawMax of 0 means no own raw range: the pin keeps the RawMax it got from AddPin.
        if (rawMax != 0) pin.RawMax = rawMax;
    }
    SetIsInput(input);
}

TPin* TVellemanPort::PinOrNull(int index) const {
    return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)].get() : nullptr;
}

TVellemanDOutPort::TVellemanDOutPort(const TVellemanLink& link, uint16_t rawMax)
    : TVellemanPort(link, TVellemanChannel::DigitalOut, "DO", 8, 5.0L, false, false, rawMax) {}

void TVellemanDOutPort::SimStart() {
    TIOPort::SimStart();
    // Eight lines do not fill 16 bits, so this value matches no mask and the first serving step
    // writes even when all outputs are low.
    LastWritten = 0xFFFF;
}

// The memory changes only after a write, so a change made while the port is not serving goes out
// at the next serving step. An unchanged mask costs neither a library call nor a wait.
void TVellemanDOutPort::MachEsJetzt() {
    if (!Serving()) return;
    const uint16_t mask = GetPinsAsWord();
    if (mask == LastWritten) return;
    WriteMask(mask);
    LastWritten = mask;
    Wait();
}

// ===================================================================================== board

TVellemanBoard::TVellemanBoard(const char* model, int maxAddress) : model_(model), maxAddress_(maxAddress) {
    Name = model;
}

// To be called once the ports have been added, since the pin table is built here. The address is
// reset before UpdatePorts so that the ports are updated with card 0.
void TVellemanBoard::FinishPorts() {
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TVellemanBoard::BiboName() const { return std::string(model_) + "\rUSB-Interface"; }
std::string TVellemanBoard::Beschriftung() const { return model_; }

void TVellemanBoard::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    // The caption shows the same limits the row enforces, for example "[0..3]" for a maxAddress_
    // of 3.
    ConfigPage().AddSpinRow(Translate("Adresse") + " [0.." + std::to_string(maxAddress_) + "]", SelectedBoard, 0,
                            maxAddress_, 50);
}

void TVellemanBoard::ApplyConfig() {
    TIOInterface::ApplyConfig();
    // Only now does the edited number become the card address; until then the dialog works on
    // SelectedBoard alone.
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
}

void TVellemanBoard::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Written as four hex digits, so card 3 is stored as "0003".
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TVellemanBoard::ReadSettings(TIniFile& ini, const std::string& section) {
    // A section without the key falls back to card 0.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
}

}  // namespace nemrix
