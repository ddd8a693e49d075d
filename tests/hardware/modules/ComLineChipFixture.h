#pragma once
// The converter tests' peers: chip models that see the DTR, RTS and break levels and answer CTS and
// DSR, reached by either road. On the line road a model is the serial device that the COM port
// opens (handed out through the open hook); on the register road the same model sits behind the
// UART registers of the fake port device (modem control, line control, modem status). Every line
// change is logged with the fake time at which it happened.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/ModelledSerialDevice.h"
#include "common/PtyPeer.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/modules/ComLineCommon.h"
#include "hardware/modules/PortCardFixture.h"
#include "platform/SerialDevice.h"

namespace nemrix::hwtest {

struct TLineLevels {
    bool dtr = false;
    bool rts = false;
    bool brk = false;
};

// A chip on the lines. Derived models answer edges in OnChange and give their outputs.
class TChipModel {
public:
    virtual ~TChipModel() = default;

    void Change(TLineLevels now) {
        const TLineLevels before = levels;
        levels = now;
        OnChange(before);
    }
    virtual bool Cts() const { return cts; }
    virtual bool Dsr() const { return dsr; }

    TLineLevels levels;
    bool cts = false;
    bool dsr = false;

protected:
    virtual void OnChange(const TLineLevels& /*before*/) {}
};

// A synchronous serial chip: a clock line and a data line in, a data line out. At each rising
// edge of the clock it takes the data-in level; the output of clock k (counted from 0 over the
// model's life) is set at the rising or at the falling edge of that clock, as the chip does it.
// A chip with a select takes clocks only while the break state is off.
class TClockedChip : public TChipModel {
public:
    enum class Line { Dtr, Rts };
    Line clock = Line::Dtr;
    Line dataIn = Line::Rts;
    bool outputOnRise = false;
    bool selectByBreak = false;
    // CTS level of clock k.
    std::function<bool(int k)> out = [](int) { return false; };

    std::vector<bool> received;  // data-in at each rising edge
    int clocks = 0;

    // The byte formed by received bits first .. first + 7.
    unsigned ReceivedByte(int first) const {
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i) byte = byte * 2 + (received.at(static_cast<std::size_t>(first + i)) ? 1 : 0);
        return byte;
    }

protected:
    static bool Level(const TLineLevels& l, Line line) { return line == Line::Dtr ? l.dtr : l.rts; }
    void OnChange(const TLineLevels& before) override {
        if (selectByBreak && levels.brk) return;
        const bool was = Level(before, clock);
        const bool is = Level(levels, clock);
        if (!was && is) {
            received.push_back(Level(levels, dataIn));
            if (outputOnRise) cts = out(clocks++);
        } else if (was && !is && !outputOnRise) {
            cts = out(clocks++);
        }
    }
};

// One entry of a line road's log: an escape function and the fake time (ns).
struct TEscape {
    uint32_t function = 0;
    int64_t ns = 0;
};

// The serial device of the line road: escape functions move the model's lines, the modem status
// answers its CTS and DSR.
class TModelSerialDevice final : public test::TModelledSerialDevice {
public:
    TModelSerialDevice(const std::string& path, TChipModel& model, std::vector<TEscape>& log, bool canDriveLines)
        : TModelledSerialDevice(path), model_(model), log_(log), canDriveLines_(canDriveLines) {}

    int EscapeFunction(uint32_t function) override {
        // A port without modem lines (a pseudo-terminal) refuses them.
        if (!canDriveLines_) return 22;
        log_.push_back({function, platform::GetClock().PerformanceCounter()});
        TLineLevels l = model_.levels;
        switch (function) {
            case platform::kSetDtr: l.dtr = true; break;
            case platform::kClrDtr: l.dtr = false; break;
            case platform::kSetRts: l.rts = true; break;
            case platform::kClrRts: l.rts = false; break;
            case platform::kSetBreak: l.brk = true; break;
            case platform::kClrBreak: l.brk = false; break;
            default: return 0;
        }
        model_.Change(l);
        return 0;
    }
    int GetModemStatus(uint32_t& bits) override {
        bits = (model_.Cts() ? platform::kMsCtsOn : 0u) | (model_.Dsr() ? platform::kMsDsrOn : 0u);
        return 0;
    }

private:
    TChipModel& model_;
    std::vector<TEscape>& log_;
    bool canDriveLines_;
};

class ComLineTest : public PortCardTest {
protected:
    static constexpr int kCom = 7;
    static constexpr const char* kChipPath = "/test/com-line-chip";
    static constexpr uint16_t kBase = kDefaultComBase;

    void SetUp() override {
        PortCardTest::SetUp();
        SerialPortTable().FreeAll();
        test::MapComPort(kCom, kChipPath);
    }
    void TearDown() override {
        SerialPortTable().FreeAll();
        platform::SerialDevice::SetOpenHook(nullptr);
        ResetComDevices();
        PortCardTest::TearDown();
    }

    // The model behind the COM port of kCom; the driver moves to that port. The lines start low,
    // as the converters' run starts leave them.
    void OnLines(TSerialInterface& driver, TChipModel& model, bool canDriveLines = true) {
        model.levels = {};
        platform::SerialDevice::SetOpenHook(
            [this, &model, canDriveLines](const std::string& path, int& error) -> std::unique_ptr<platform::SerialDevice> {
                if (path != kChipPath) {
                    error = ENOENT;
                    return nullptr;
                }
                return std::make_unique<TModelSerialDevice>(path, model, escapes, canDriveLines);
            });
        driver.SetComPort(kCom);
        driver.UpdatePorts();
    }

    // The model behind the UART registers at the base.
    void OnRegisters(TChipModel& model, uint16_t base = kBase) {
        model.levels = {};
        auto modemControl = [this, &model](uint16_t, uint8_t value) {
            model.Change({(value & kMcrDtr) != 0, (value & kMcrRts) != 0, model.levels.brk});
        };
        auto lineControl = [&model](uint16_t, uint8_t value) {
            model.Change({model.levels.dtr, model.levels.rts, (value & kLcrBreak) != 0});
        };
        device.SetWriteHook(static_cast<uint16_t>(base + kUartModemControl), modemControl);
        device.SetWriteHook(static_cast<uint16_t>(base + kUartLineControl), lineControl);
        device.SetReadHook(static_cast<uint16_t>(base + kUartModemStatus), [&model](uint16_t) -> uint8_t {
            return static_cast<uint8_t>((model.Cts() ? kMsrCts : 0) | (model.Dsr() ? kMsrDsr : 0));
        });
    }

    // A driver of either road on the chip, started.
    template <class Driver>
    std::unique_ptr<Driver> StartedOn(TChipModel& chip) {
        auto driver = std::make_unique<Driver>();
        if constexpr (std::is_base_of_v<TSerialInterface, Driver>) {
            OnLines(*driver, chip);
        } else {
            OnRegisters(chip);
        }
        driver->SimStart();
        return driver;
    }

    // The escape functions logged so far, without times.
    std::vector<uint32_t> EscapeFunctions() const {
        std::vector<uint32_t> functions;
        for (const TEscape& e : escapes) functions.push_back(e.function);
        return functions;
    }
    // The reads of one port in the port device's log.
    int ReadsOf(uint16_t port) const {
        int reads = 0;
        for (const auto& access : device.log) reads += !access.write && access.port == port ? 1 : 0;
        return reads;
    }

    std::vector<TEscape> escapes;
};

inline void ExpectVolts(long double actual, long double expected) {
    EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(expected), 1e-9);
}

// The bits of a value, most significant first.
inline std::vector<bool> BitsOf(unsigned value, int count) {
    std::vector<bool> bits;
    for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
    return bits;
}

}  // namespace nemrix::hwtest
