#pragma once
// The module side of the Kolter modules on modem lines, played by a serial device that the COM
// port opens. The model watches RTS, DTR, break and written 00 bytes: a rising break edge or a
// written 00 byte is a clock. While RTS is on, each clock samples DTR, and RTS falling latches the
// sampled bits (first bit = bit 0) as one word. With RTS off, DTR falling ends the load pulse: the
// input word is loaded and its bits go out on CTS one per clock (inverted when asked).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ModelledSerialDevice.h"
#include "common/PtyPeer.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/modules/PortCardFixture.h"
#include "platform/SerialDevice.h"

namespace nemrix::hwtest {

struct TVModulModelState {
    bool rts = false;
    bool dtr = false;
    bool brk = false;
    bool invertCts = false;
    // Line events in order: "R+", "R-", "D+", "D-", "B+", "B-", "W" (a written 00 byte).
    std::vector<std::string> events;
    // The value of `steps` at each event (the board's step count, when the test gives one).
    std::vector<int> stepsAt;
    std::function<int()> steps;
    std::vector<bool> sampled;      // DTR at each clock of the running output frame
    std::vector<uint32_t> frames;   // every frame latched at RTS falling
    std::vector<int> frameLengths;  // the bits of each frame
    uint32_t inputs = 0;            // the word loaded at each load pulse
    // When set: the word loaded, from the last frame received (the A/D's command byte).
    std::function<uint32_t(uint32_t frame)> inputsFor;
    int index = 0;                  // the input bit on CTS
    int loads = 0;
    int opens = 0;
    int writes = 0;                 // bytes written, all of them
    int nonZeroWrites = 0;
    platform::SerialState state;
    int setStates = 0;

    bool Cts() const {
        const bool bit = index >= 0 && index < 32 && ((inputs >> index) & 1u) != 0;
        return invertCts ? !bit : bit;
    }
    void Event(const std::string& e) {
        events.push_back(e);
        stepsAt.push_back(steps ? steps() : 0);
    }
    void Clock() {
        if (rts) {
            sampled.push_back(dtr);
        } else {
            ++index;
        }
    }
    // The events from the first occurrence of `from` on (empty when none).
    std::vector<std::string> EventsFrom(const std::string& from, std::size_t count) const {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i] == from) {
                const std::size_t end = std::min(events.size(), i + count);
                return {events.begin() + static_cast<std::ptrdiff_t>(i), events.begin() + static_cast<std::ptrdiff_t>(end)};
            }
        }
        return {};
    }
    int Count(const std::string& e) const {
        int n = 0;
        for (const std::string& x : events) n += x == e ? 1 : 0;
        return n;
    }
};

class TVModulModelDevice final : public test::TModelledSerialDevice {
public:
    TVModulModelDevice(const std::string& path, TVModulModelState& m) : TModelledSerialDevice(path), m_(m) {
        ++m_.opens;
    }

    int GetState(platform::SerialState& state) override {
        state = m_.state;
        return 0;
    }
    int SetState(const platform::SerialState& state) override {
        m_.state = state;
        ++m_.setStates;
        return 0;
    }
    int EscapeFunction(uint32_t function) override {
        switch (function) {
            case platform::kSetRts:
                m_.Event("R+");
                m_.rts = true;
                m_.sampled.clear();
                break;
            case platform::kClrRts:
                m_.Event("R-");
                if (m_.rts && !m_.sampled.empty()) {
                    uint32_t word = 0;
                    for (std::size_t i = 0; i < m_.sampled.size() && i < 32; ++i) word |= (m_.sampled[i] ? 1u : 0u) << i;
                    m_.frames.push_back(word);
                    m_.frameLengths.push_back(static_cast<int>(m_.sampled.size()));
                    m_.sampled.clear();
                }
                m_.rts = false;
                break;
            case platform::kSetDtr:
                m_.Event("D+");
                m_.dtr = true;
                break;
            case platform::kClrDtr:
                m_.Event("D-");
                // The end of the load pulse (DTR may still be on from the last bit of a frame).
                if (m_.dtr && !m_.rts) {
                    if (m_.inputsFor) m_.inputs = m_.inputsFor(m_.frames.empty() ? 0u : m_.frames.back());
                    m_.index = 0;
                    ++m_.loads;
                }
                m_.dtr = false;
                break;
            case platform::kSetBreak:
                m_.Event("B+");
                if (!m_.brk) m_.Clock();
                m_.brk = true;
                break;
            case platform::kClrBreak:
                m_.Event("B-");
                m_.brk = false;
                break;
            default: break;
        }
        return 0;
    }
    int GetModemStatus(uint32_t& bits) override {
        bits = m_.Cts() ? platform::kMsCtsOn : 0u;
        return 0;
    }
    platform::SerialWriteResult Write(const void* buffer, uint32_t count, uint32_t) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            ++m_.writes;
            if (bytes[i] != 0) {
                ++m_.nonZeroWrites;
                continue;
            }
            m_.Event("W");
            m_.Clock();
        }
        return {count, true, 0};
    }

private:
    TVModulModelState& m_;
};

// The open hook that hands out the model for one path.
inline void InstallVModulModel(const std::string& path, TVModulModelState& model) {
    platform::SerialDevice::SetOpenHook(
        [path, &model](const std::string& asked, int& error) -> std::unique_ptr<platform::SerialDevice> {
            if (asked != path) {
                error = ENOENT;
                return nullptr;
            }
            return std::make_unique<TVModulModelDevice>(asked, model);
        });
}

// The modules' tests: the model behind COM 12 (above 9: every number goes through the same table).
class VModulTest : public PortCardTest {
protected:
    static constexpr int kCom = 12;
    static constexpr const char* kModulePath = "/test/vmodul";

    void SetUp() override {
        PortCardTest::SetUp();
        test::MapComPort(kCom, kModulePath);
        InstallVModulModel(kModulePath, model);
    }
    void TearDown() override {
        platform::SerialDevice::SetOpenHook(nullptr);
        ResetComDevices();
        PortCardTest::TearDown();
    }

    // The bench's driver on the COM number; the model counts the bench's steps.
    template <class Driver>
    void OnCom(Bench<Driver>& bench, int com = kCom) {
        bench.driver().BaseAddress = static_cast<uint16_t>(com);
        bench.driver().UpdatePorts();
        model.steps = [&bench] { return bench.probe->Steps; };
    }

    TVModulModelState model;
};

}  // namespace nemrix::hwtest
