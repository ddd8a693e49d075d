#pragma once
// What the boards share that reach their hardware through a vendor's device control (a registered
// control called by dispatch id, platform/ActiveXHost.h): the board creates its control when it is
// constructed (and, for controls that have it, switches the control's own error boxes off), hands
// the reference to each of its ports and frees the control with itself. A board whose control
// could not be created stays inert: its dialog reports the missing driver and its ports do nothing.
// On Linux the platform's host creates no control, so every such board is inert there.
//
// The device number is the driver's base address; the hardware settings store it as
// "Basisadresse".
//
// GUI thread only.
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hardware/framework/Io_ports.h"
#include "platform/ActiveXHost.h"

namespace nemrix {

// A 16-bit integer argument of a control member.
inline QVariant Int16Arg(int value) { return QVariant::fromValue(static_cast<qint16>(value)); }

// A port that calls its board's control.
class TControlPort : public TIOPort {
    NEMRIX_CLASS(TControlPort, TIOPort)

public:
    // The board's control (null: none).
    platform::ActiveXControl* Control = nullptr;

protected:
    TControlPort() = default;

    // The device number of every call.
    int32_t Device() const { return static_cast<int32_t>(BaseAddress); }
    QVariant Get(int dispId, const QVariantList& args = {}) const { return Control->Get(dispId, args); }
    void Put(int dispId, const QVariantList& args) const { Control->Put(dispId, args); }
    QVariant Call(int dispId, const QVariantList& args = {}) const { return Control->Call(dispId, args); }
    // Appends `count` pins description + n / label + n (n from `first`) over min .. max.
    void AddNumberedPins(const std::string& description, const std::string& label, int count, int first,
                         long double min, long double max);
};

// What a board's control is: its class, and the dispatch id of its "DisableErrors" property
// (0: the control has none).
struct TControlClass {
    const char* ClassId;
    int DisableErrorsId;
};

class TControlBoard : public TIOInterface {
    NEMRIX_CLASS(TControlBoard, TIOInterface)

public:
    ~TControlBoard() override;

    platform::ActiveXControl* Control() const { return control_.get(); }

    // Without a control: the driver-required warning with the device name first; then, unless the
    // board opens its dialog without a control, the result 2 without the dialog.
    int RunConfigDialog() override;

    std::string Praefix() const override { return praefix_; }
    std::string BiboName() const override { return biboName_; }
    std::string Beschriftung() const override { return beschriftung_; }

protected:
    // Creates the control (and switches its error boxes off); any failure leaves no control.
    TControlBoard(const TControlClass& control, bool dialogWithoutControl, std::string praefix,
                  std::string biboName, std::string beschriftung);

    // Every port gets the control.
    void HandControlToPorts();
    // The ports as the board's port class.
    template <class Port>
    Port& PortAt(std::size_t index) const {
        return static_cast<Port&>(*SubPorts.at(index));
    }
    // Sets a property of the control when there is one.
    void PutIfControl(int dispId, const QVariantList& args);
    // The tick count, and whether more than `intervalMs` have passed since `last` (which then
    // becomes now; a tick count that went back restarts the interval).
    static bool PollDue(uint32_t& last, uint32_t intervalMs);
    // Device number rows: "Gerät [hex]" (4 hex digits) and its decimal form "Gerät".
    void AddHexDeviceRow();
    void AddDecimalDeviceRow();
    // The rows' text into the device number (hex; decimal, where text that is no number raises
    // the conversion error before anything changed).
    void TakeHexDevice();
    void TakeDecimalDevice();

private:
    std::unique_ptr<platform::ActiveXControl> control_;
    bool dialogWithoutControl_;
    std::string praefix_;
    std::string biboName_;
    std::string beschriftung_;
};

}  // namespace nemrix
