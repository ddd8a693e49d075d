/*
 * Ties a board's pooled control to one run: AcquireControl takes it by name, HandToPorts shares it
 * with the ports, and SimStop or the destructor returns it. acquired_ records what is owed to the
 * pool, apart from whether the device opened, so a control whose device failed to open is still
 * returned. The countdown port thins out the steps on which a device is served.
 */
#include "hardware/boards/LibadxCommon.h"

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"

namespace nemrix {

// Serving reloads the counter with 100 and the next 100 calls count it down to 0, so from 0 the
// calls 1, 102 and 203 return true.
bool TLibadxCountdownPort::Due() {
    if (Countdown > 0) {
        --Countdown;
        return false;
    }
    Countdown = kSkippedSteps;
    return true;
}

void TLibadxCountdownPort::SimStart() {
    TControlPort::SimStart();
    Countdown = 0;
}

TLibadxBoard::TLibadxBoard(std::string praefix, std::string biboName, std::string defaultOpenName)
    : OpenName(defaultOpenName),
      praefix_(std::move(praefix)),
      biboName_(std::move(biboName)),
      defaultOpenName_(std::move(defaultOpenName)) {
    TLibadxManager::Instance();
}

TLibadxBoard::~TLibadxBoard() {
    // A board freed during a run gives its control back.
    if (acquired_) TLibadxManager::Instance().Release(acquiredName_);
}

platform::ActiveXControl* TLibadxBoard::AcquireControl(bool open) {
    // Kept for Release, because PoolName can give another name once OpenName changes.
    acquiredName_ = PoolName();
    try {
        control_ = TLibadxManager::Instance().Acquire(acquiredName_);
    } catch (...) {
        control_ = nullptr;
    }
    acquired_ = control_ != nullptr;
    if (control_ == nullptr || !open) return control_;
    bool opened = false;
    try {
        opened = control_->Call(LibadxDispId::OpenDevice, {FromCp1252(acquiredName_)}).toBool();
    } catch (const platform::ActiveXError&) {
        opened = false;
    }
    return opened ? control_ : nullptr;
}

void TLibadxBoard::HandToPorts(platform::ActiveXControl* control) {
    for (auto& port : SubPorts) {
        if (auto* controlPort = dynamic_cast<TControlPort*>(port.get())) controlPort->Control = control;
    }
}

void TLibadxBoard::SimStop() {
    TIOInterface::SimStop();
    HandToPorts(nullptr);
    control_ = nullptr;
    if (acquired_) {
        // Cleared before the release, so that a second stop or the destructor does not give the
        // same control back twice.
        acquired_ = false;
        TLibadxManager::Instance().Release(acquiredName_);
    }
}

void TLibadxBoard::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "ADDRESS", OpenName);
}

void TLibadxBoard::ReadSettings(TIniFile& ini, const std::string& section) {
    OpenName = ini.ReadString(section, "ADDRESS", defaultOpenName_);
}

}  // namespace nemrix
