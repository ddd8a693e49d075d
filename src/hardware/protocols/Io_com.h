#pragma once
// The COM send, receive and control components: direct access to a COM port without a device
// protocol. One driver class, TComInterface, in eight modes; eight small classes fix the mode:
//
//   mode  class                 does                                        inputs   outputs
//   0     TComByteSenden        DO0..DO7 as one byte on a falling |SND      9        -
//   1     TComBytefolgeSenden   sequence DS0..DS7 of 256 on a falling |SND  9        -
//   2     TComZahlSenden        Z formatted (30 characters at most)         2        -
//   3     TComByteEmpfangen     one byte after a falling |CK                1 (|CK)  BSY, DI7..DI0
//   4     TComZahlEmpfangen     a number up to the sync bytes               1 (|CK)  BSY, Z
//   5     TComControl           RTS and DTR in every step                   2        -
//   6     TComStringSenden      the text of $                               2        -
//   7     TComStringEmpfangen   a text up to the sync bytes                 1 (|CK)  BSY, $
//
// Senders wrap their payload in the prefix and suffix bytes (byte-string notation). Receivers are
// armed by a falling clock edge (BSY 5.0); the arming step reads nothing, the following steps
// read what was waiting when each began, until the byte or the text up to the sync bytes is in;
// then BSY 0.0. The clock is no pin of the driver: outputs start at flat pin 0.
#include <array>
#include <string>
#include <vector>

#include "core/text/formats.h"
#include "hardware/framework/IO_srial.h"

namespace nemrix {

// ===================================================================================== ports

class TComByteOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TComByteOutPort, TSerialDOutPort)
public:
    TComByteOutPort();
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

class TComBytefolgeOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TComBytefolgeOutPort, TSerialDOutPort)
public:
    static constexpr int kSequences = 256;
    TComBytefolgeOutPort();
    // Text 0 is the grid heading " Definition"; texts 1..256 the sequences 0..255.
    std::vector<std::string> Texts;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

class TComZahlOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TComZahlOutPort, TSerialDOutPort)
public:
    static constexpr std::size_t kMaxText = 30;
    TComZahlOutPort();
    TFormat Format;
    // Older format fields, kept for the record.
    uint8_t OldFlags = 1;
    int32_t OldDigits1 = 5;
    int32_t OldDigits2 = 5;
    int32_t OldDecimals = 3;
    void MachEsJetzt() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

class TComStringOutPort : public TSerialDOutPort {
    NEMRIX_CLASS(TComStringOutPort, TSerialDOutPort)
public:
    TComStringOutPort();
    void MachEsJetzt() override;
};

class TComControlPort : public TSerialDOutPort {
    NEMRIX_CLASS(TComControlPort, TSerialDOutPort)
public:
    TComControlPort();
    void MachEsJetzt() override;
};

class TComInPort : public TSerialPort {
    NEMRIX_CLASS(TComInPort, TSerialPort)
public:
    bool Armed = false;
    TPin& Busy() const { return *Pins.back(); }
};

class TComByteInPort : public TComInPort {
    NEMRIX_CLASS(TComByteInPort, TComInPort)
public:
    TComByteInPort();
    void MachEsJetzt() override;
    void StartReceive() override;
    void SimStart() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

// Receives a text up to the sync bytes (mode 4 shows it as a number, mode 7 as a text).
class TComTextInPort : public TComInPort {
    NEMRIX_CLASS(TComTextInPort, TComInPort)
public:
    static constexpr std::size_t kKeep = 250;
    const std::string& SyncString() const { return syncString_; }
    // Stores the text and parses it into the sync bytes.
    void SetSyncString(const std::string& text);
    std::string SyncText;  // the page's value, bound to the sync row
    std::string Accumulator;
    void MachEsJetzt() override;
    void StartReceive() override;
    void SimStart() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

protected:
    TComTextInPort();
    virtual void Deliver(const std::string& text) = 0;
    virtual void ClearValue() = 0;

private:
    std::string syncString_;
    std::vector<uint8_t> syncBytes_;
};

class TComZahlInPort : public TComTextInPort {
    NEMRIX_CLASS(TComZahlInPort, TComTextInPort)
public:
    TComZahlInPort();
protected:
    void Deliver(const std::string& text) override;
    void ClearValue() override;
};

class TComStringInPort : public TComTextInPort {
    NEMRIX_CLASS(TComStringInPort, TComTextInPort)
public:
    TComStringInPort();
protected:
    void Deliver(const std::string& text) override;
    void ClearValue() override;
};

// ===================================================================================== driver

class TComInterface : public TSerialInterface {
    NEMRIX_CLASS(TComInterface, TSerialInterface)

public:
    static constexpr int kHelpContext = 41000;
    static constexpr int kModes = 8;

    TComInterface();

    // Fields in declared order.
    uint8_t Mode = 3;
    std::vector<uint8_t> PrefixBytes;
    std::vector<uint8_t> SuffixBytes;
    bool LastLevel = false;
    bool ArmedThisStep = false;
    int32_t SequencesEdited = 0;
    std::string PrefixText;
    std::string SuffixText;

    static bool IsReceiverMode(int mode) { return mode == 3 || mode == 4 || mode == 7; }
    static bool IsSenderMode(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 6; }
    bool IsReceiver() const { return IsReceiverMode(Mode); }

    // Replaces the port by the mode's port (names and pins in the current language).
    void SetMode(int mode);
    TIOPort& Port() const { return *SubPorts.front(); }

    std::string InputPinLabel(int index) override;
    void SetPinValue(int index, long double value) override;
    void SetPinWired(int index, bool wired) override;
    int FirstOutputPin() const override { return IsReceiver() ? 0 : InputCount; }
    void SimStart() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplyConfig() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;

    // The prefix and suffix texts into their bytes (after the texts changed).
    void ParseFrame();

private:
    void WriteBytes(const std::vector<uint8_t>& bytes);
};

#define NEMRIX_COM_CLASS(Name)                                                   \
    class Name : public TComInterface {                                          \
        NEMRIX_CLASS(Name, TComInterface)                                        \
    public:                                                                      \
        Name();                                                                  \
        std::string Praefix() const override;                                    \
        std::string BiboName() const override;                                   \
        std::string Beschriftung() const override;                               \
    };

NEMRIX_COM_CLASS(TComByteSenden)
NEMRIX_COM_CLASS(TComBytefolgeSenden)
NEMRIX_COM_CLASS(TComZahlSenden)
NEMRIX_COM_CLASS(TComByteEmpfangen)
NEMRIX_COM_CLASS(TComZahlEmpfangen)
NEMRIX_COM_CLASS(TComStringSenden)
NEMRIX_COM_CLASS(TComStringEmpfangen)

#undef NEMRIX_COM_CLASS

// Drives RTS and DTR; its port keeps the settings it has (no device settings before a run).
class TComControl : public TComInterface {
    NEMRIX_CLASS(TComControl, TComInterface)
public:
    TComControl();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
    void InitComPort(TCate& comm) override;
};

void RegisterComInterfaces();

}  // namespace nemrix
