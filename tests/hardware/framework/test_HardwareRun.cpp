// A hardware component through a whole project life: built on a board, saved to a project file,
// opened into a fresh project and run step by step through the board's own step. Values must
// flow both ways in every step (circuit -> driver -> circuit), and a driver waiting inside its
// step must keep the circuit stepping without its own step being entered again.
#include <gtest/gtest.h>

#include <QDir>
#include <QMetaObject>
#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "common/CircuitHarness.h"
#include "core/board/BT_Makro.h"
#include "core/board/Bt_pin.h"
#include "core/stream/Codepage.h"
#include "core/run/Netze.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/text/formats.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using test::TTestProbe;
using test::TTestSource;

constexpr int kWiredInputs = 6;  // component inputs 0..5 are wired to sources; 6 and 7 stay open
constexpr int kOpenInput = 6;
constexpr int kOpenInvertedInput = 7;
constexpr int kInvertedInput = 5;   // wired, inverted
constexpr int kInvertedOutput = 3;  // wired, inverted

// What the circuit drives on wired input k in step s (values around the 2.5 threshold, negative
// and fractional ones included).
long double SourceValue(int s, int k) {
    switch (k) {
        case 0: return 0.25L * s;
        case 1: return s % 2 != 0 ? 5.0L : 0.0L;
        case 2: return s % 3 == 0 ? 5.0L : 0.0L;
        case 3: return -1.5L + s;
        case 4: return 1.25L * (s % 4);  // 0, 1.25, 2.5 (low for the device), 3.75
        default: return 1.5L * (s % 3);  // 0, 1.5, 3.0 on the inverted input
    }
}

// What the device reports on the input port's pin i in step s.
long double DeviceValue(int s, int i) {
    switch (i) {
        case 0: {
            static constexpr std::array<long double, 3> kCycle{5.0L, 0.0L, 1.5L};
            return kCycle[static_cast<std::size_t>(s % 3)];
        }
        case 1: return 0.1L * s;
        case 2: return 7.0L - s;
        default: return 2.5L + 0.001L * s;
    }
}

// The value the driver receives on component input k in step s.
long double ExpectedDriverInput(int s, int k) {
    if (k == kOpenInput) return 5.0L;
    if (k == kOpenInvertedInput) return 0.0L;
    const long double v = SourceValue(s, k);
    if (k == kInvertedInput) return v > 2.5L ? 0.0L : 5.0L;
    return v;
}

// The value on component output j in step s: output j carries the driver's output (3 - j), which
// is the input port's pin (3 - j); the inverted output swaps 5 and 0 and negates other values.
long double ExpectedOutput(int s, int j) {
    const long double v = DeviceValue(s, 3 - j);
    if (j != kInvertedOutput) return v;
    if (v == 5.0L) return 0.0L;
    if (v == 0.0L) return 5.0L;
    return -v;
}

class HardwareRunTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterClass<TSegment>();
        RegisterClass<TMakro>();
        RegisterClass<TBTPin>();
        RegisterClass<TTestSource>();
        RegisterClass<TTestProbe>();
        SetFastMode(false);
        ASSERT_TRUE(dir_.isValid());
        savedCwd_ = QDir::currentPath();
        savedProjectFolder_ = ProjectFolder;
        path_ = ToCp1252(dir_.path()) + "/run.prj";
    }
    void TearDown() override {
        if (running_) SimStopAll(Board());
        opened_.reset();
        QDir::setCurrent(savedCwd_);
        ProjectFolder = savedProjectFolder_;
        HardwareTest::TearDown();
    }

    // Builds the circuit on a project's main board and saves the project:
    //   six sources -> component inputs 0..5 (input 5 inverted), inputs 6 (open) and 7 (open,
    //   inverted), the component hosting the test driver (Mode 42), each of its four outputs ->
    //   a probe (output 3 inverted); apart from these, a seventh source -> a probe.
    // Every wire is a horizontal line between two stub ends at a height of its own, so the wire
    // clean-up of opening joins no two nets.
    void BuildAndSave() {
        TProjectFiles saver;
        TPlatine& board = saver.MainBoard();
        test::CircuitHarness placer;  // places on the project's board; its own board stays empty

        std::unique_ptr<TBauteil> object = CreateComponentByName(TTestDriver::ClassInfo().Name());
        auto* created = dynamic_cast<TBTHardware*>(object.get());
        ASSERT_NE(created, nullptr);
        object.release();
        std::unique_ptr<TBTHardware> owned(created);
        owned->X = 0;
        owned->Y = 0;
        owned->MoveBy(2000, 1000);
        ASSERT_EQ(owned->Inputs.size(), 8u);
        ASSERT_EQ(owned->Outputs.size(), 4u);
        static_cast<TTestDriver&>(*owned->Driver).Mode = 42;
        owned->Inputs[kInvertedInput]->Inverted = true;
        owned->Inputs[kOpenInvertedInput]->Inverted = true;
        owned->Outputs[kInvertedOutput]->Inverted = true;

        // In list order: the sources, the component, the probes (a later component reads an
        // earlier one's output in the same step).
        std::array<TTestSource*, kWiredInputs> sources{};
        for (int k = 0; k < kWiredInputs; ++k) {
            const TBauteilPin& in = *owned->Inputs[static_cast<std::size_t>(k)];
            sources[static_cast<std::size_t>(k)] =
                &PlaceWithPinAt(placer, board, NewObject<TTestSource>(), true, QPoint(in.StubX - 400, in.StubY));
        }
        TTestSource& apartSource = PlaceWithPinAt(placer, board, NewObject<TTestSource>(), true, QPoint(600, 3000));
        TBTHardware& hardware = placer.Place(board, std::move(owned), true);
        for (int j = 0; j < 4; ++j) {
            const TBauteilPin& out = *hardware.Outputs[static_cast<std::size_t>(j)];
            TTestProbe& probe =
                PlaceWithPinAt(placer, board, NewObject<TTestProbe>(1), false, QPoint(out.StubX + 400, out.StubY));
            placer.Connect(hardware, j, probe, 0);
        }
        TTestProbe& apartProbe = PlaceWithPinAt(placer, board, NewObject<TTestProbe>(1), false, QPoint(1000, 3000));
        for (int k = 0; k < kWiredInputs; ++k) placer.Connect(*sources[static_cast<std::size_t>(k)], 0, hardware, k);
        placer.Connect(apartSource, 0, apartProbe, 0);
        board.CleanUpAll();
        savedObjects_ = board.Objects.size();

        const TFileResult saved = saver.SaveProject(path_);
        ASSERT_TRUE(saved.Ok) << saved.Error;
    }

    // Puts a new component on the board so that the stub end of one of its pins lies at target.
    template <class T>
    static T& PlaceWithPinAt(test::CircuitHarness& placer, TPlatine& board, std::unique_ptr<T> component,
                             bool output, int index, QPoint target) {
        component->X = 0;
        component->Y = 0;
        component->MoveBy(0, 0);
        const TBauteilPin& pin = output ? *component->Outputs.at(static_cast<std::size_t>(index))
                                        : *component->Inputs.at(static_cast<std::size_t>(index));
        component->MoveBy(target.x() - pin.StubX, target.y() - pin.StubY);
        return placer.Place(board, std::move(component), true);
    }
    template <class T>
    static T& PlaceWithPinAt(test::CircuitHarness& placer, TPlatine& board, std::unique_ptr<T> component,
                             bool output, QPoint target) {
        return PlaceWithPinAt(placer, board, std::move(component), output, 0, target);
    }

    // Opens the saved project into a fresh project, prepares the run and finds the parts by their
    // resolved nets (so the wiring itself is checked too).
    void OpenAndPrepare() {
        opened_ = std::make_unique<TProjectFiles>();
        const TFileResult result = opened_->OpenProject(path_, true);
        ASSERT_TRUE(result.Ok) << result.Error;
        TPlatine& board = Board();
        ASSERT_EQ(board.Objects.size(), savedObjects_);

        std::vector<TTestSource*> sources;
        std::vector<TTestProbe*> probes;
        for (const auto& object : board.Objects) {
            if (auto* h = dynamic_cast<TBTHardware*>(object.get())) hardware_ = h;
            if (auto* s = dynamic_cast<TTestSource*>(object.get())) sources.push_back(s);
            if (auto* p = dynamic_cast<TTestProbe*>(object.get())) probes.push_back(p);
        }
        ASSERT_NE(hardware_, nullptr);
        ASSERT_TRUE(hardware_->Driver);
        ASSERT_EQ(hardware_->Driver->ClassName(), "TTestDriver");
        ASSERT_EQ(sources.size(), static_cast<std::size_t>(kWiredInputs + 1));
        ASSERT_EQ(probes.size(), 5u);
        EXPECT_EQ(Driver().Mode, 42);
        EXPECT_TRUE(hardware_->Inputs[kInvertedInput]->Inverted);
        EXPECT_TRUE(hardware_->Inputs[kOpenInvertedInput]->Inverted);
        EXPECT_TRUE(hardware_->Outputs[kInvertedOutput]->Inverted);

        PrepareSimulation(board);
        running_ = true;
        // The run preparation handed the driver and its ports the board's step.
        EXPECT_TRUE(Driver().WaitCallback);
        for (const auto& port : Driver().SubPorts) EXPECT_TRUE(port->WaitCallback);

        // Every part found through the nets the run resolved.
        for (int k = 0; k < kWiredInputs; ++k) {
            const TBauteilPin* net = hardware_->Inputs[static_cast<std::size_t>(k)]->Source;
            for (TTestSource* s : sources) {
                if (s->Outputs[0].get() == net) sources_[static_cast<std::size_t>(k)] = s;
            }
            ASSERT_NE(sources_[static_cast<std::size_t>(k)], nullptr) << "input " << k << " lost its source";
        }
        EXPECT_EQ(hardware_->Inputs[kOpenInput]->Source, nullptr);
        EXPECT_EQ(hardware_->Inputs[kOpenInvertedInput]->Source, nullptr);
        for (TTestSource* s : sources) {
            if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) apartSource_ = s;
        }
        ASSERT_NE(apartSource_, nullptr);
        for (TTestProbe* p : probes) {
            const TBauteilPin* net = p->Inputs[0]->Source;
            for (int j = 0; j < 4; ++j) {
                if (net == hardware_->Outputs[static_cast<std::size_t>(j)].get()) probes_[static_cast<std::size_t>(j)] = p;
            }
            if (net == apartSource_->Outputs[0].get()) apartProbe_ = p;
        }
        for (int j = 0; j < 4; ++j) ASSERT_NE(probes_[static_cast<std::size_t>(j)], nullptr) << "output " << j;
        ASSERT_NE(apartProbe_, nullptr);
    }

    TPlatine& Board() { return opened_->MainBoard(); }
    TTestDriver& Driver() { return static_cast<TTestDriver&>(*hardware_->Driver); }

    // Sets what the circuit and the device drive in step s.
    void Feed(int s) {
        for (int k = 0; k < kWiredInputs; ++k) sources_[static_cast<std::size_t>(k)]->Set(0, SourceValue(s, k));
        for (int i = 0; i < 4; ++i) Driver().In().deviceValues[static_cast<std::size_t>(i)] = DeviceValue(s, i);
    }

    // The bits the output port writes to the device for step s (high strictly above 2.5).
    static uint16_t ExpectedWrittenBits(int s) {
        uint16_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            if (ExpectedDriverInput(s, k) > 2.5L) bits = static_cast<uint16_t>(bits | (1u << k));
        }
        return bits;
    }

    QTemporaryDir dir_;
    std::string path_;
    std::size_t savedObjects_ = 0;
    std::unique_ptr<TProjectFiles> opened_;
    TBTHardware* hardware_ = nullptr;
    std::array<TTestSource*, kWiredInputs> sources_{};
    TTestSource* apartSource_ = nullptr;
    std::array<TTestProbe*, 4> probes_{};  // probe j reads output j
    TTestProbe* apartProbe_ = nullptr;
    bool running_ = false;
    QObject events_;  // receives the calls a test queues (dropped with the test)

private:
    QString savedCwd_;
    std::string savedProjectFolder_;
};

TEST_F(HardwareRunTest, ValuesFlowBothWaysInEveryStepOfAReopenedProject) {
    BuildAndSave();
    if (HasFatalFailure()) return;
    OpenAndPrepare();
    if (HasFatalFailure()) return;

    constexpr int kSteps = 24;
    for (int s = 0; s < kSteps; ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        Feed(s);
        Step(Board());

        // Circuit -> driver: the port's pins hold this step's input values, and the port's own
        // step already wrote them to the device (not the previous step's).
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(Driver().Out().Pins[static_cast<std::size_t>(k)]->Value, ExpectedDriverInput(s, k)) << "input " << k;
        }
        EXPECT_EQ(Driver().Out().lastWritten, ExpectedWrittenBits(s));
        EXPECT_EQ(Driver().Out().steps, s + 1);
        EXPECT_EQ(Driver().In().steps, s + 1);

        // Driver -> circuit: output 0 carries the driver's last output, and a component later in
        // the list reads every output in the same step.
        EXPECT_EQ(test::CircuitHarness::Out(*hardware_, 0), DeviceValue(s, 3));
        for (int j = 0; j < 4; ++j) {
            const TTestProbe& probe = *probes_[static_cast<std::size_t>(j)];
            EXPECT_EQ(probe.Values.at(0), ExpectedOutput(s, j)) << "output " << j;
            EXPECT_EQ(probe.Steps, s + 1);
        }
    }
    EXPECT_EQ(Board().StepCounter, kSteps);

    running_ = false;
    SimStopAll(Board());
    // The end of the run takes the board's step away from the driver and its ports.
    EXPECT_FALSE(Driver().WaitCallback);
    for (const auto& port : Driver().SubPorts) EXPECT_FALSE(port->WaitCallback);
    EXPECT_FALSE(Driver().Running);
}

TEST_F(HardwareRunTest, AWaitingDriverKeepsTheCircuitSteppingWithoutReenteringItsStep) {
    BuildAndSave();
    if (HasFatalFailure()) return;
    OpenAndPrepare();
    if (HasFatalFailure()) return;

    for (int s = 0; s < 2; ++s) {
        Feed(s);
        Step(Board());
    }
    ASSERT_EQ(Driver().Out().lastWritten & 1u, 0u);  // source 0 drove 0.25: low

    // Step 2: the input port waits 5 ms (virtual time: one board step per millisecond). Source 0
    // turns high while the driver waits.
    Feed(2);
    Driver().In().waitMs = 5.0;
    const int64_t stepsBefore = Board().StepCounter;
    const int probeBefore = apartProbe_->Steps;
    bool changed = false;
    QMetaObject::invokeMethod(
        &events_,
        [this, &changed] {
            sources_[0]->Set(0, 4.0L);
            apartSource_->Set(0, 9.0L);
            changed = true;
        },
        Qt::QueuedConnection);
    Step(Board());

    ASSERT_TRUE(changed);  // the wait processed the application's events
    // The outer step and the five steps of the wait, all through the board's step.
    EXPECT_EQ(Board().StepCounter - stepsBefore, 6);
    EXPECT_EQ(apartProbe_->Steps - probeBefore, 6);
    EXPECT_EQ(apartProbe_->Values.at(0), 9.0L);  // the rest of the circuit went on
    // The driver served its device once: neither port's step ran inside the wait.
    EXPECT_EQ(Driver().Out().steps, 3);
    EXPECT_EQ(Driver().In().steps, 3);
    EXPECT_EQ(Driver().Out().lastWritten & 1u, 0u);  // written before the wait, with 0.5
    EXPECT_FALSE(Driver().In().Busy);
    // The hosting component still passed values both ways during the wait.
    EXPECT_EQ(Driver().Out().Pins[0]->Value, 4.0L);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(probes_[static_cast<std::size_t>(j)]->Values.at(0), ExpectedOutput(2, j));

    // The next step serves the device again, with the value the circuit drives now.
    Driver().In().waitMs = 0.0;
    Step(Board());
    EXPECT_EQ(Board().StepCounter - stepsBefore, 7);
    EXPECT_EQ(Driver().Out().steps, 4);
    EXPECT_EQ(Driver().In().steps, 4);
    EXPECT_EQ(Driver().Out().lastWritten & 1u, 1u);
}

}  // namespace
}  // namespace nemrix::hwtest
