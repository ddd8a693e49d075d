#pragma once
// The Teracom SNMP I/O boxes: TCW120 (class TCW100), TCW110, TCW180 and TCW121.
//
// TTeracomSNMP  the base of the four: the box's objects live below one of two enterprise prefixes
//               (the two firmware generations); the prefix index is kept in the driver's base
//               address, stored with the project, and flips after every failed exchange, so a box
//               of either generation is found without configuration.
// TTeracomBox   what the four share, driven by each model's table: the ports "Status (Write)"
//               (wanted relay states), "Status (Read)" (what the box reports) and "Control" (edge
//               inputs that set or pulse relays, then the output BSY); Get requests that read the
//               status, Set requests on falling control edges.
//
// A pulse or "ALL" edge goes out in exactly one Set: its pending flag is cleared when that Set is
// built, and the next request reads the states back. The flags of the relay-set inputs stay until
// the cycle next asks for changed outputs, so an unanswered relay write may go out again (writing a
// relay state twice changes nothing).
#include <cstdint>
#include <string>
#include <vector>

#include "hardware/protocols/IO_SNMP.h"

namespace nemrix {

class TTeracomSNMP : public TSNMPC {
    NEMRIX_CLASS(TTeracomSNMP, TSNMPC)

public:
    static constexpr uint16_t kPrefix17095 = 0;
    static constexpr uint16_t kPrefix38783 = 1;

    TTeracomSNMP();

    // The two enterprise prefixes, index 0 and 1.
    static const std::vector<std::string>& Prefixes();
    // The current prefix with a trailing point.
    std::string EnterpiseID() const;
    // The current prefix followed by the suffix (".3.1.1.0").
    std::string MapID(const std::string& suffix) const;
    virtual void BuildOIDLists();

    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    void OnNoReply() override;
};

// One status pin of a model: description, label, OID suffix, digital or value.
struct TTeracomPin {
    std::string Description;
    std::string Label;
    std::string Oid;
    bool Digital = true;
};

// One control input: it writes a relay (Relay >= 0; -1 with WritesAll: every relay) or sets an
// object to 1 (Oid: pulse and "ALL" inputs).
struct TTeracomControl {
    std::string Description;
    std::string Label;
    int Relay = -1;
    bool WritesAll = false;
    std::string Oid;
};

struct TTeracomModel {
    std::string Name;          // default name and palette name
    std::string Praefix;
    std::string Beschriftung;
    std::string Host;
    std::vector<TTeracomPin> Writes;   // "Status (Write)"
    std::vector<TTeracomPin> Reads;    // "Status (Read)"
    std::vector<TTeracomControl> Controls;
    bool BusyFallsOnNoReply = false;
    long double ValueDivisor = 1.0L;
};

class TTeracomBox : public TTeracomSNMP {
    NEMRIX_CLASS(TTeracomBox, TTeracomSNMP)

public:
    enum : int { kWritePort = 0, kReadPort = 1, kControlPort = 2 };
    static constexpr const char* kNoReplyText = "no reply";

    uint32_t PendingFlags = 0;  // bit i: control input i fell

    TIOPort& StatusRead() const { return *SubPorts[kReadPort]; }
    TIOPort& StatusWrite() const { return *SubPorts[kWritePort]; }
    TIOPort& Control() const { return *SubPorts[kControlPort]; }
    TPin& Busy() const { return *Control().Pins.back(); }
    const TTeracomModel& Model() const { return *model_; }

    void BuildOIDLists() override;
    void BuildRequest() override;
    void ParseReply() override;
    void OnNoReply() override;
    bool OutputsChanged() override;
    void getKonfigData() override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string Praefix() const override { return model_ != nullptr ? model_->Praefix : TTeracomSNMP::Praefix(); }
    std::string BiboName() const override { return model_ != nullptr ? model_->Name : TTeracomSNMP::BiboName(); }
    std::string Beschriftung() const override {
        return model_ != nullptr ? model_->Beschriftung : TTeracomSNMP::Beschriftung();
    }

protected:
    TTeracomBox() = default;
    // Name, host, the three ports with their pins, the OID lists and the pin table.
    void Build(const TTeracomModel& model);

private:
    const TTeracomModel* model_ = nullptr;
    bool readBack_ = false;  // a Set went out: the next request reads the states back
};

class TCW100 : public TTeracomBox {
    NEMRIX_CLASS(TCW100, TTeracomBox)
public:
    TCW100();
};

class TCW110 : public TTeracomBox {
    NEMRIX_CLASS(TCW110, TTeracomBox)
public:
    TCW110();
};

class TCW180 : public TTeracomBox {
    NEMRIX_CLASS(TCW180, TTeracomBox)
public:
    TCW180();
};

class TCW121 : public TTeracomBox {
    NEMRIX_CLASS(TCW121, TTeracomBox)
public:
    TCW121();
};

// Registers the four box drivers for streaming and the palette.
void RegisterTeracomDrivers();

}  // namespace nemrix
