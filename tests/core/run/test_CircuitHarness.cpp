// The test circuit's own parts must survive a project file like every component: a source with
// several outputs, saved and opened into a fresh project, still drives each of its outputs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/files/ProjectFileTestSupport.h"
#include "common/CircuitHarness.h"
#include "core/run/Netze.h"

namespace nemrix::test {
namespace {

class CircuitHarnessFileTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        RegisterClass<TTestSource>();
        RegisterClass<TTestProbe>();
    }
};

TEST_F(CircuitHarnessFileTest, ASourceWithTwoOutputsDrivesBothAfterReopening) {
    const std::string name = Path("harness.prj");
    {
        TPlatine& board = Files().MainBoard();
        CircuitHarness placer;  // places on the project's board
        auto source = NewObject<TTestSource>(2);
        source->X = 0;
        source->Y = 0;
        source->MoveBy(400, 400);
        TTestSource& s = placer.Place(board, std::move(source), true);
        // One probe per output, its input stub 400 units right of the output's: each wire is a
        // horizontal line at a height of its own, so the clean-up of opening joins nothing.
        for (int j = 0; j < 2; ++j) {
            const TBauteilPin& out = *s.Outputs[static_cast<std::size_t>(j)];
            auto probe = NewObject<TTestProbe>(1);
            probe->X = 0;
            probe->Y = 0;
            probe->MoveBy(0, 0);  // lays out the pin stubs
            probe->MoveBy(out.StubX + 400 - probe->Inputs[0]->StubX, out.StubY - probe->Inputs[0]->StubY);
            TTestProbe& p = placer.Place(board, std::move(probe), true);
            placer.Connect(s, j, p, 0);
        }
        ASSERT_TRUE(Files().SaveProject(name).Ok);
    }

    TProjectFiles opened(&hooks, settings.get());
    ASSERT_TRUE(opened.OpenProject(name, true).Ok) << (hooks.errors.empty() ? "" : hooks.errors[0]);
    TPlatine& board = opened.MainBoard();
    TTestSource* source = nullptr;
    std::vector<TTestProbe*> probes;
    for (const auto& object : board.Objects) {
        if (auto* s = dynamic_cast<TTestSource*>(object.get())) source = s;
        if (auto* p = dynamic_cast<TTestProbe*>(object.get())) probes.push_back(p);
    }
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Outputs.size(), 2u);
    ASSERT_EQ(probes.size(), 2u);

    PrepareSimulation(board);
    // Probe j by its net: a source output that lost its wire, or two joined nets, fail here.
    std::vector<TTestProbe*> byOutput(2, nullptr);
    for (TTestProbe* p : probes) {
        for (int j = 0; j < 2; ++j) {
            if (p->Inputs[0]->Source == source->Outputs[static_cast<std::size_t>(j)].get()) {
                byOutput[static_cast<std::size_t>(j)] = p;
            }
        }
    }
    ASSERT_NE(byOutput[0], nullptr);
    ASSERT_NE(byOutput[1], nullptr);

    for (const auto& [a, b] : {std::pair{1.25L, -3.5L}, std::pair{5.0L, 0.0L}, std::pair{0.0L, 2.5L}}) {
        ASSERT_NO_THROW(source->Set(1, b));
        source->Set(0, a);
        Step(board);
        EXPECT_EQ(CircuitHarness::Out(*source, 0), a);
        EXPECT_EQ(CircuitHarness::Out(*source, 1), b);
        EXPECT_EQ(byOutput[0]->Values.at(0), a);
        EXPECT_EQ(byOutput[1]->Values.at(0), b);
    }
    EXPECT_THROW(source->Set(2, 1.0L), std::out_of_range);
    SimStopAll(board);
}

}  // namespace
}  // namespace nemrix::test
