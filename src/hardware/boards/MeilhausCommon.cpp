/*
 * Carries a board choice and a port letter from the dialog or a stored record to the ports, and
 * gates the run start and the dialog on the vendor library. The dialog works on plain index
 * copies; accepting it turns them into a base address, a letter and a direction, after which the
 * pin table is rebuilt and UpdatePorts passes the board on. Steps that replace pins are followed
 * by a new pin table, since the old one describes the former pins.
 */
#include "hardware/boards/MeilhausCommon.h"

#include <algorithm>

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DriverRecord.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

std::vector<std::string> MeilhausBoardChoices() {
    std::vector<std::string> boards;
    const std::string card = Translate("Karte");
    for (int n = 1; n <= 32; ++n) boards.push_back(card + " #" + std::to_string(n));
    return boards;
}

std::vector<std::string> MeilhausDirectionChoices() { return {Translate("Eingang"), Translate("Ausgang")}; }

// The value is consumed before it is tested, and one outside the inclusive range throws. Called
// within ReadRecord, that exception makes the board's record read restore the former state.
int32_t ReadChecked(TReader& reader, int32_t first, int32_t last) {
    const int32_t value = reader.ReadInteger();
    if (value < first || value > last) throw InvalidPropertyValue();
    return value;
}

char ReadLetter(TReader& reader, char first, char last) {
    const char letter = reader.ReadChar();
    if (letter < first || letter > last) throw InvalidPropertyValue();
    return letter;
}

// ===================================================================================== ports

void TMeilhausPort::AddBitPins(const std::string& description, const std::string& label, int count, int first) {
    // With count 8 and first 0 the pins are numbered 0 to 7; with first 8 they are numbered 8 to
    // 15.
    for (int n = first; n < first + count; ++n) {
        AddPin(description + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    }
}

std::vector<std::string> MeilhausPortChoices(char lastLetter) {
    std::vector<std::string> ports;
    for (char letter = 'A'; letter <= lastLetter; ++letter) ports.push_back(std::string("Port ") + letter);
    return ports;
}

// Makes no pins: they come from SetLetter, which calls the virtual AddLetterPins, and an override
// in a derived class is not reachable from a base constructor. Configure with 'A' and input finds
// nothing changed on a new port, so it does not make them either.
TMeilhausLetterPort::TMeilhausLetterPort(TMeilhausLoaded loaded, std::string captionPrefix, char lastLetter, int bits)
    : TMeilhausPort(loaded), captionPrefix_(std::move(captionPrefix)), lastLetter_(lastLetter), bits_(bits) {
    IsInputPort = true;
}

void TMeilhausLetterPort::SetLetter(char letter) {
    letter_ = letter;
    Name = captionPrefix_ + letter;
    // The pins of the same letter keep what the user gave them.
    RebuildPins(1, [this](int) { AddLetterPins(); });
    // Repeated after the rebuild because pins just added have not yet received the port's
    // direction.
    SetIsInput(IsInputPort);
}

void TMeilhausLetterPort::Configure(char letter, bool input) {
    // Decided before SetIsInput, while IsInputPort still holds the former direction. From A input
    // to A output the pins stay unless PinsFollowDirection says otherwise; from A to B they are
    // rebuilt.
    const bool rebuild = letter != letter_ || (input != IsInputPort && PinsFollowDirection());
    SetIsInput(input);
    if (rebuild) SetLetter(letter);
}

void TMeilhausLetterPort::AddLetterPins() {
    AddBitPins(std::string("Port ") + letter_ + " Bit ", std::string(1, letter_), bits_);
}

void TMeilhausLetterPort::writeToStream(QIODevice* stream, TWriter& writer) {
    TIOPort::writeToStream(stream, writer);
    writer.WriteChar(letter_);
}

void TMeilhausLetterPort::readFromStream(QIODevice* stream, TReader& reader) {
    TIOPort::readFromStream(stream, reader);
    // The letter follows the base record, in the order writeToStream uses. With lastLetter_ 'C' a
    // stored 'D' throws before letter_ changes. The pins are not rebuilt here, as that would
    // discard those just read; the caption is derived again from the letter.
    letter_ = ReadLetter(reader, 'A', lastLetter_);
    Name = captionPrefix_ + letter_;
}

// ===================================================================================== board

TMeilhausBoard::TMeilhausBoard(platform::VendorLibrary* library, std::string praefix, std::string biboName,
                               std::string beschriftung)
    : library_(library),
      praefix_(std::move(praefix)),
      biboName_(std::move(biboName)),
      beschriftung_(std::move(beschriftung)) {
    IsLegacy = true;
    if (library_ != nullptr) library_->Load();
}

// Call it once the ports exist: UpdatePorts can pass board 0 only to ports already added.
void TMeilhausBoard::FinishPorts() {
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

// A board without a loader of its own counts as having its library, unless it overrides this
// check.
bool TMeilhausBoard::CheckLibrary() { return library_ == nullptr || library_->LoadOrReport(ReportCaption()); }

void TMeilhausBoard::SimStart() {
    // The ports learn the board and find the library before they start: a library installed
    // since the last run is loaded in time for their start calls.
    UpdatePorts();
    // The result is kept because the base start runs even without the library; StartBoard is the
    // part that depends on it.
    const bool loaded = CheckLibrary();
    TIOInterface::SimStart();
    if (loaded) StartBoard();
}

int TMeilhausBoard::RunConfigDialog() {
    if (!CheckLibrary()) return 2;
    return TIOInterface::RunConfigDialog();
}

void TMeilhausBoard::readFromStream(QIODevice* stream, TReader& reader) {
    // A record that breaks off leaves the driver as it was.
    ReadDriverRecordOrRestore(*this, stream, reader,
                              [this](QIODevice* s, TReader& r) { ReadRecord(s, r); });
}

TComboPropEditor* TMeilhausBoard::AddBoardRow(int width) {
    return ConfigPage().AddComboRow(Translate("Karte"), SelectedBoard, MeilhausBoardChoices(), width);
}

// portIndex and direction are the variables behind the rows, and the handlers keep port by
// reference, so the three must outlive the rows. Both are set from the port first, so the dialog
// opens on its current state.
TMeilhausBoard::TLetterRows TMeilhausBoard::AddLetterRows(TMeilhausLetterPort& port, char lastLetter, int& portIndex,
                                                          int& direction, std::function<void()> applyAtOnce) {
    portIndex = port.LetterIndex();
    direction = port.IsInputPort ? 0 : 1;
    AddBoardRow();
    TLetterRows rows{};
    rows.port = ConfigPage().AddComboRow("Port", portIndex, MeilhausPortChoices(lastLetter), 130);
    rows.direction = ConfigPage().AddComboRow(Translate("Richtung"), direction, MeilhausDirectionChoices(), 130);
    if (applyAtOnce) {
        rows.port->OnChange = [applyAtOnce](TComboPropEditor&) { applyAtOnce(); };
        rows.direction->OnChange = [applyAtOnce](TComboPropEditor&) { applyAtOnce(); };
    } else {
        rows.port->OnChange = [this, &port, lastLetter](TComboPropEditor& row) {
            // The clamp turns a row without a selection (-1) into 'A', and with lastLetter 'C' an
            // index of 5 into 'C'. The present direction is passed on unchanged, so a new
            // direction waits until the dialog is accepted.
            port.Configure(static_cast<char>('A' + std::clamp(row.ItemIndex(), 0, lastLetter - 'A')), port.IsInputPort);
            RefreshPinEditor();
        };
    }
    ShowPortsInPinEditor();
    return rows;
}

void TMeilhausBoard::TakeLetter(TMeilhausLetterPort& port, char lastLetter, int portIndex, int direction) {
    // Direction 0 means input and other values mean output.
    port.Configure(static_cast<char>('A' + std::clamp(portIndex, 0, lastLetter - 'A')), direction == 0);
}

// The pin table comes after TakeLetter, which may have replaced the pins; the closing UpdatePorts
// tells the ports again once their configuration is settled.
void TMeilhausBoard::ApplyLetterConfig(TMeilhausLetterPort& port, char lastLetter, int portIndex, int direction) {
    TakeBoard();
    TakeLetter(port, lastLetter, portIndex, direction);
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TMeilhausBoard::TakeBoard() {
    // A negative selection becomes board 0, because the cast to an unsigned word would turn -1
    // into 65535.
    BaseAddress = static_cast<uint16_t>(SelectedBoard < 0 ? 0 : SelectedBoard);
    UpdatePorts();
}

void TMeilhausBoard::RefreshPinEditor() {
    BuildPinTable();
    ShowPortsInPinEditor();
}

std::vector<std::string> TMeilhausBoard::PackageLibraries() const {
    if (library_ == nullptr) return {};
    return {library_->WindowsName()};
}

}  // namespace nemrix
