#pragma once
// What the boards on the LIBADX device control share: the control comes from the process-wide pool
// (DLL_LibadX) by device name at the start of a run and goes back at its stop, so boards that name
// the same device share one control and one open device. The ports get the control at the start.
// Settings: "Name" and "ADDRESS" (the name or address the board opens).
//
// GUI thread only.
#include <string>

#include "hardware/boards/DeviceControlCommon.h"
#include "hardware/boards/DLL_LibadX.h"

namespace nemrix {

// A port served on the first board step of a run and then on every 101st.
class TLibadxCountdownPort : public TControlPort {
    NEMRIX_CLASS(TLibadxCountdownPort, TControlPort)

public:
    static constexpr int kSkippedSteps = 100;
    int Countdown = 0;
    // The run's first step serves the device.
    void SimStart() override;

protected:
    // True when this step serves the device (the countdown starts again).
    bool Due();
};

class TLibadxBoard : public TIOInterface {
    NEMRIX_CLASS(TLibadxBoard, TIOInterface)

public:
    ~TLibadxBoard() override;

    // What the board opens: a device name, or an address.
    std::string OpenName;

    // Gives the control back when one was obtained.
    void SimStop() override;
    void WriteSettings(TIniFile& ini, const std::string& section) override;
    void ReadSettings(TIniFile& ini, const std::string& section) override;

    std::string Praefix() const override { return praefix_; }
    std::string BiboName() const override { return biboName_; }
    std::string Beschriftung() const override { return Name; }

    // The control of the running board (null otherwise).
    platform::ActiveXControl* Control() const { return control_; }

protected:
    // The first board of the family makes the pool.
    TLibadxBoard(std::string praefix, std::string biboName, std::string defaultOpenName = {});

    // The name the pool knows the device by.
    virtual std::string PoolName() const { return OpenName; }
    // Takes a control from the pool (null on any failure); with `open`, a control whose device
    // does not open counts as none for the start (it still goes back at the stop).
    platform::ActiveXControl* AcquireControl(bool open);
    // Every port gets the control (null: none).
    void HandToPorts(platform::ActiveXControl* control);
    void SetPraefix(std::string praefix) { praefix_ = std::move(praefix); }

private:
    platform::ActiveXControl* control_ = nullptr;
    std::string acquiredName_;
    bool acquired_ = false;
    std::string praefix_;
    std::string biboName_;
    std::string defaultOpenName_;
};

}  // namespace nemrix
