#pragma once
// TVOLQUR_CALVIR: the Kivra Calvir module, twelve configurable lines (CalvirConfig.h) read as
// "Read B" / "Read C" and driven through "Digital Out B" / "Digital Out C" (family conventions in
// VolqurCommon.h).
//
// Run start: with Auto-Upload the configuration goes to the module's RAM, otherwise the line is
// settled (300 ms, purge, 300 ms). The step alternates: when no reply is awaited and a request is
// due it sends "B" with twelve "1"/"0" for the output pins (the receive queue emptied first), then,
// once at least 192 bytes wait, reads the reply line and puts the channel values on the Read pins.
// It never waits for the reply to come; a reply that stops short of its line feed within 2000 ms
// sets the configuration's error flag, and no request follows until the next upload.
//
// Record (after the driver record): the COM number as one raw byte, Integer request delay, the
// configuration's records, Boolean Auto-Upload.
#include "hardware/modules/CalvirConfig.h"
#include <functional>

#include "core/model/Props.h"
#include "hardware/modules/VolqurCommon.h"

namespace nemrix {

// The configuration dialog as the driver's page sees it: its configuration and COM number are
// copied in before it shows and out after OK.
class TCalvirForm : public TPropForm {
public:
    virtual TCalvirConfig& Config() = 0;
    virtual int ComNumber() const = 0;
    virtual void SetComNumber(int com) = 0;
};

// The widget layer installs the dialog's maker; CalvirForm() gives the one dialog (made on first
// use), or nullptr without a widget layer (as in engine tests).
void SetCalvirFormMaker(std::function<TCalvirForm*()> maker);
TCalvirForm* CalvirForm();

class TVOLQUR_CALVIRDigitalPort : public TSerialPort {
    NEMRIX_CLASS(TVOLQUR_CALVIRDigitalPort, TSerialPort)

public:
    TVOLQUR_CALVIRDigitalPort() = default;
    // "Read B"/"Read C" (input) or "Digital Out B"/"Digital Out C" (output).
    TVOLQUR_CALVIRDigitalPort(char letter, bool input);
};

class TVOLQUR_CALVIR : public TVolqurInterface {
    NEMRIX_CLASS(TVOLQUR_CALVIR, TVolqurInterface)

public:
    static constexpr int kReplyBytes = 192;
    static constexpr int kSettleMs = 300;
    static constexpr int kDelayRowWidth = 120;

    TVOLQUR_CALVIR();

    // Read B, Read C, Digital Out B, Digital Out C for index 0..3.
    TVOLQUR_CALVIRDigitalPort& Port(int index) const {
        return static_cast<TVOLQUR_CALVIRDigitalPort&>(*SubPorts[static_cast<std::size_t>(index)]);
    }

    TCalvirConfig Config;
    bool AutoUpload = true;
    int32_t ConfigResult = 0;  // the page's dialog row

    // The 21-byte poll frame for the output pins.
    TCalvirFrame PollFrame() const;
    // Puts the value texts of lines 0..11 on the Read pins.
    void SetReadPins();

    void SimStart() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;

private:
    void ReadRecord(QIODevice* stream, TReader& reader);
};

void RegisterVolqurCalvir();

}  // namespace nemrix
