#pragma once
// What the Meilhaus boards share: the board and direction choices of their dialogs, a port base
// that knows whether its board's library is loaded and passes the board number, and the board
// base with the library check, the run start, the dialog guard and an all-or-nothing record read.
// A board adds its ports' library calls, its dialog rows and its names.
//
// The board number (0 .. 31) is the driver's base address: the dialog's board row sets it, every
// port receives it through UpdatePorts and passes it to every library call, and the hardware
// settings store it as "Basisadresse".
//
// A board's library is loaded silently when the board is constructed. At every run start and
// before the property dialog the board checks it: a missing library is reported with the board's
// report caption (the driver-required warning), the dialog is then not shown (result 2) and the
// ports stay silent for the run.
//
// GUI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"

namespace nemrix {

namespace platform {
class VendorLibrary;
}

class TComboPropEditor;

// "Karte #1" .. "Karte #32" in the current language (index = board number).
std::vector<std::string> MeilhausBoardChoices();
// "Eingang", "Ausgang" in the current language (index = direction, 0 input).
std::vector<std::string> MeilhausDirectionChoices();

// Whether the library a port calls is loaded now.
using TMeilhausLoaded = bool (*)();

// True, and last := value, when the value differs from the last one written.
template <class T, class U>
bool TakeChange(T& last, U value) {
    if (last == static_cast<T>(value)) return false;
    last = static_cast<T>(value);
    return true;
}

class TMeilhausPort : public TIOPort {
    NEMRIX_CLASS(TMeilhausPort, TIOPort)

protected:
    explicit TMeilhausPort(TMeilhausLoaded loaded) : loaded_(loaded) {}

    // The port may call its library.
    bool LibraryLoaded() const { return loaded_ != nullptr && loaded_(); }
    // The board number of every call.
    int32_t Board() const { return static_cast<int32_t>(BaseAddress); }
    // Appends `count` digital pins description + n / label + n (n from `first`), range 0 .. 5.
    void AddBitPins(const std::string& description, const std::string& label, int count, int first = 0);
    // A pin a damaged record left out is no pin.
    TPin* PinOrNull(int index) const { return IsPinIndex(index) ? Pins[static_cast<std::size_t>(index)].get() : nullptr; }

private:
    TMeilhausLoaded loaded_;
};

// A port of a board with lettered ports (ME-1400, ME-1000, ME-8100): caption prefix + letter, one
// pin per bit "Port " + letter + " Bit " + n labelled letter + n (range 0 .. 5). Its record is the
// port record followed by the letter (one character); the pins come with the record.
class TMeilhausLetterPort : public TMeilhausPort {
    NEMRIX_CLASS(TMeilhausLetterPort, TMeilhausPort)
public:
    char Letter() const { return letter_; }
    // Caption and pins for that letter; the port's direction applies to the new pins.
    void SetLetter(char letter);
    // The letter's place: 0 for "A".
    int LetterIndex() const { return letter_ - 'A'; }
    // Letter and direction; the pins are built again only when they change with it, so that
    // unchanged pins keep the names the user gave them.
    void Configure(char letter, bool input);

    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    // The port starts at "A" with `bits` pins, an input.
    TMeilhausLetterPort(TMeilhausLoaded loaded, std::string captionPrefix, char lastLetter, int bits);
    // The pins of the current letter.
    virtual void AddLetterPins();
    // Whether the pins differ between input and output.
    virtual bool PinsFollowDirection() const { return false; }

private:
    std::string captionPrefix_;
    char lastLetter_;
    int bits_;
    char letter_ = 'A';
};

// The port choices "Port A" .. "Port <last>".
std::vector<std::string> MeilhausPortChoices(char lastLetter);

class TMeilhausBoard : public TIOInterface {
    NEMRIX_CLASS(TMeilhausBoard, TIOInterface)

public:
    // The vendor library the driver loads, which a packaged project carries.
    std::vector<std::string> PackageLibraries() const override;
    // Hands the board number to the ports, checks the library, then the base start (which starts
    // the ports) and, with the library there, the board's own start.
    void SimStart() override;
    // Checks the library first: missing, the dialog is not shown and the result is 2.
    int RunConfigDialog() override;
    // A record that fails part-way leaves the board as it was, and the error goes on.
    void readFromStream(QIODevice* stream, TReader& reader) override;

    // Loads the library; still missing, the driver-required warning with the report caption.
    virtual bool CheckLibrary();
    // The caption of that warning (the device name unless the board says otherwise).
    virtual std::string ReportCaption() const { return Name; }

    std::string Praefix() const override { return praefix_; }
    std::string BiboName() const override { return biboName_; }
    std::string Beschriftung() const override { return beschriftung_; }

protected:
    // library: the board's loader (nullptr: the board checks its own, see CheckLibrary).
    TMeilhausBoard(platform::VendorLibrary* library, std::string praefix, std::string biboName,
                   std::string beschriftung);

    // After the ports are added: the pin table, board 0, the ports told.
    void FinishPorts();
    // The row "Karte" (32 boards, width w) bound to the board chosen in the dialog.
    TComboPropEditor* AddBoardRow(int width = 130);
    // The rows "Karte", "Port" (A .. lastLetter) and "Richtung" of a board with one lettered port,
    // bound to the dialog copies. Choosing a port changes the port's letter at once; with
    // `applyAtOnce` set, a change of either row calls it instead.
    struct TLetterRows {
        TComboPropEditor* port;
        TComboPropEditor* direction;
    };
    TLetterRows AddLetterRows(TMeilhausLetterPort& port, char lastLetter, int& portIndex, int& direction,
                              std::function<void()> applyAtOnce = nullptr);
    // Letter and direction from the dialog copies.
    static void TakeLetter(TMeilhausLetterPort& port, char lastLetter, int portIndex, int direction);
    // Accepting the dialog of a board with one lettered port: board, letter and direction, the
    // pin table, the ports told.
    void ApplyLetterConfig(TMeilhausLetterPort& port, char lastLetter, int portIndex, int direction);
    // The board chosen in the dialog into the base address, the ports told.
    void TakeBoard();
    // Run start with the library there, after the ports started.
    virtual void StartBoard() {}
    // The record as the base writes it; the all-or-nothing read calls it.
    virtual void ReadRecord(QIODevice* stream, TReader& reader) { TIOInterface::readFromStream(stream, reader); }
    // Refresh of the pin editor and the pin table while the dialog is open.
    void RefreshPinEditor();

private:
    platform::VendorLibrary* library_;
    std::string praefix_;
    std::string biboName_;
    std::string beschriftung_;
};

// A record field that must lie within first .. last (the read error otherwise).
int32_t ReadChecked(TReader& reader, int32_t first, int32_t last);
// One stored letter that must lie within first .. last.
char ReadLetter(TReader& reader, char first, char last);

}  // namespace nemrix
