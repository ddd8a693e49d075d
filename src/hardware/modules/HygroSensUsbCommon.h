#pragma once
// What the three HYGROSENS USB boards share: the port base (the board's library and device index,
// an exchange with the board at most every 100 ms), the digital byte ports of the relay board and
// the OUT8-IN8-AD4-DA board (one PB_ReadByte writes the outputs and answers the inputs), and the
// board base with the card number (0 .. 31) in the base-address word, the row "Karte # [0..31]",
// the "Name"/"Device" settings, the search for the board at run preparation and the opening and
// enabling of the board at run start, its closing at run stop.
//
// GUI thread only.
#include <cstdint>
#include <string>

#include "hardware/framework/Io_ports.h"
#include "hardware/modules/DLL_HygroSens_USB.h"

namespace nemrix {

class THygroSensUsbPort : public TIOPort {
    NEMRIX_CLASS(THygroSensUsbPort, TIOPort)

public:
    static constexpr uint32_t kExchangeIntervalMs = 100;

    uint8_t BoardIndex = kNoHygroSensBoard;
    uint32_t Tick = 0;  // millisecond tick of the last exchange

    // The port may talk to the board: it runs, the board was found and its library is loaded.
    bool Serving() const;
    // Serving, and 100 ms have passed since the last exchange (which then starts now). A tick
    // earlier than the stored one is taken as the new start.
    bool ExchangeDue();

protected:
    explicit THygroSensUsbPort(const THygroSensLibrary& library) : library_(library) {}
    const THygroSensEntries& Entries() const { return library_.Entries; }

private:
    const THygroSensLibrary& library_;
};

// The outputs as one byte (bit n = pin n high) through PB_ReadByte, whose answer is the board's
// input byte, kept for the input port.
class THygroSensByteOutPort : public THygroSensUsbPort {
    NEMRIX_CLASS(THygroSensByteOutPort, THygroSensUsbPort)

public:
    // description + n and label + n for n = first .. first + 7.
    THygroSensByteOutPort(const THygroSensLibrary& library, uint8_t& inputByte, const std::string& name,
                          const std::string& description, const std::string& label, int first);
    void MachEsJetzt() override;

private:
    uint8_t& inputByte_;
};

// The input pins from the byte the output port last read, in every step.
class THygroSensByteInPort : public THygroSensUsbPort {
    NEMRIX_CLASS(THygroSensByteInPort, THygroSensUsbPort)

public:
    THygroSensByteInPort(const THygroSensLibrary& library, const uint8_t& inputByte, const std::string& description);
    void MachEsJetzt() override;

private:
    const uint8_t& inputByte_;
};

class THygroSensUsbBoard : public TIOInterface {
    NEMRIX_CLASS(THygroSensUsbBoard, TIOInterface)

public:
    static constexpr int kMaxCard = 31;

    uint8_t BoardIndex = kNoHygroSensBoard;  // found at run preparation
    uint8_t InputByte = 0;                   // the byte ports' shared input byte

    void getKonfigData() override;
    void ApplyConfig() override;
    // "Name" and "Device" (the card number as 4 hex digits).
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;
    // Loads the library and looks for the board with the card number.
    void SimPrepare() override;
    // Every port gets the board index; a found board is opened and enabled.
    void SimStart() override;
    // A found board is closed. Several drivers on one board share it: stopped and started again
    // inside the run while others still use it, a driver leaves it open for them and opens it
    // not again.
    void SimStop() override;
    ~THygroSensUsbBoard() override;
    // The board's own library ("USB8IO.DLL", "USB32IO.DLL" or "USB8IOADD.DLL").
    std::vector<std::string> PackageLibraries() const override;

protected:
    THygroSensUsbBoard(THygroSensLibrary& library, bool (*load)());
    // After the ports are added: the pin table, card 0.
    void FinishPorts();
    const THygroSensLibrary& Library() const { return library_; }

private:
    THygroSensLibrary& library_;
    bool (*load_)();
    uint8_t openedIndex_ = kNoHygroSensBoard;  // the board this driver opened or joined
    uint16_t foundId_ = 0;                      // the id of the board the preparation looked for
};

// The digital port captions in the current language.
std::string HygroSensDigitalInputsName();
std::string HygroSensDigitalOutputsName();

}  // namespace nemrix
