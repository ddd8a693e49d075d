// The window-message component against a receiver of the "TSonivelta" window class: which values
// it sends, its record, dialog and hint, and a receiver that is missing or never answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/LocalSocketPeers.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/system/Bt_sendmessage.h"
#include "core/model/Props.h"
#include "platform/LocalEndpoint.h"
#include "platform/WindowMessages.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TMessageReceiver;
using test::TScriptedPresenter;
using test::TTestSource;

// Endpoints in a folder of the test's own, so that parallel runs do not meet.
class WindowMessageTest : public ::testing::Test {
protected:
    // The root member is already built when this body runs, so the folder exists before a test
    // works out an endpoint in it.
    WindowMessageTest() { platform::SetEndpointRoot(root.path()); }
    ~WindowMessageTest() override {
        // Both settings outlive the fixture. Without this reset the answer time of 50 set in one
        // test would carry over into the next.
        platform::SetEndpointRoot(QString());
        platform::SetMessageAnswerTime(1000);
    }
    QString Endpoint() const { return platform::WindowClassEndpoint("TSonivelta"); }

    // As a member, the folder is removed after the destructor body, so the endpoint root no longer
    // points to it by then.
    QTemporaryDir root;
};

// The harness must stay the first member: the initialisers of source and sender call h.Add, and
// both are references to what it returns.
struct Rig {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>();
    TBtSendMessage& sender = h.Add<TBtSendMessage>();
    Rig() { h.Connect(source, 0, sender, 0); }
    // One step follows each value. Setting several values before a step would let the sender see
    // just the last of them.
    void Feed(const std::vector<long double>& values) {
        for (long double v : values) {
            source.Set(0, v);
            h.Step();
        }
    }
};

TEST_F(WindowMessageTest, SendsEveryChangedValueInRangeRoundedHalvesToEven) {
    struct Case {
        const char* name;
        std::vector<long double> inputs;
        std::vector<int32_t> sent;
    };
    // In "changes" the second 2 goes out although 2 was the last value sent: the 70000 between
    // them is not sent but still counts as a change. Halves go to the even neighbour, so 2.5 gives
    // 2 and -3.5 gives -4. A first input of -30000 equals the start value and sends nothing.
    const Case cases[] = {
        {"changes", {1.0L, 1.0L, 2.0L, 70000.0L, 2.0L}, {1, 2, 2}},
        {"constant", {3.0L, 3.0L, 3.0L, 3.0L}, {3}},
        {"halves", {2.5L, -3.5L, 1000.4L}, {2, -4, 1000}},
        {"bounds", {65535.0L, -65535.0L, 65534.6L, -65534.6L}, {65535, -65535}},
        {"start value", {-30000.0L, -30000.0L}, {}},
    };
    // One receiver serves all the cases, so its record keeps growing, and seen marks where the
    // current case begins. After "changes" it is 3, so "constant" is compared from index 3 on.
    TMessageReceiver receiver(Endpoint());
    ASSERT_TRUE(receiver.Listening());
    std::size_t seen = 0;
    for (const Case& c : cases) {
        Rig rig;
        rig.h.Start();
        rig.Feed(c.inputs);
        const std::vector<int32_t> all = receiver.LParams();
        EXPECT_EQ(std::vector<int32_t>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), c.sent) << c.name;
        seen = all.size();
        rig.h.Stop();
    }
    // Each run starts again from its start value: a constant input is sent once per run.
    Rig rig;
    // The same rig runs twice here, unlike the fresh one per case above. If the last value
    // survived a stop and start, the second run would send nothing and the result would be one 4.
    for (int run = 0; run < 2; ++run) {
        rig.h.Start();
        rig.Feed({4.0L, 4.0L});
        rig.h.Stop();
    }
    const std::vector<int32_t> all = receiver.LParams();
    EXPECT_EQ(std::vector<int32_t>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()),
              (std::vector<int32_t>{4, 4}));
}

TEST_F(WindowMessageTest, CarriesTheFunctionNumberAsWParam) {
    TMessageReceiver receiver(Endpoint());
    Rig rig;
    rig.sender.FunctionNumber = 40;
    rig.h.Start();
    rig.Feed({1000.4L});
    // The three numbers are the message, wParam and lParam: 1024 is WM_USER, 40 the function
    // number, and 1000 the rounded 1000.4.
    EXPECT_EQ(receiver.Messages(), (std::vector<test::TReceivedMessage>{{1024, 40, 1000}}));
    // A direct send returns the receiver's own answer. It comes after the check of the record, to
    // which it would add a second message.
    EXPECT_EQ(platform::SendMessage(platform::FindWindow("TSonivelta"), platform::WM_USER, 1, 2),
              TMessageReceiver::Result);
    rig.h.Stop();
}

TEST_F(WindowMessageTest, WithoutReceiverNothingGoesOutAndASilentOneHoldsAStepOnlyAWhile) {
    Rig rig;
    rig.h.Start();
    EXPECT_EQ(platform::FindWindow("TSonivelta"), 0);
    // No receiver exists yet, so both values are lost, but the steps still run. The later 3 and 4
    // differ from them and so count as changes.
    rig.Feed({1.0L, 2.0L});
    // A socket file nobody listens on: the message goes nowhere and the file is cleared away.
    ASSERT_TRUE(test::MakeStaleSocket(Endpoint()));
    // Finding the window does not prove that somebody listens: the stale file gives a window other
    // than 0. The send then returns 0 and clears the file, so the second search finds nothing. The
    // order of these checks matters.
    const platform::THwnd window = platform::FindWindow("TSonivelta");
    EXPECT_NE(window, 0);
    EXPECT_EQ(platform::SendMessage(window, platform::WM_USER, 33, 1), 0);
    EXPECT_EQ(platform::FindWindow("TSonivelta"), 0);

    platform::SetMessageAnswerTime(50);
    {
        TMessageReceiver silent(Endpoint(), true);
        rig.Feed({3.0L, 4.0L});  // each step gives up on its answer and goes on
        // A step that gives up on its answer may end before the receiver has noted the message, so
        // the record is polled. After five seconds the loop ends and the comparison below fails
        // instead of the test hanging.
        QDeadlineTimer deadline(5000);
        while (silent.Messages().size() < 2 && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(silent.LParams(), (std::vector<int32_t>{3, 4}));
    }
    rig.h.Stop();
    // A class name that would lead out of the endpoint folder gets no endpoint.
    EXPECT_EQ(platform::WindowClassEndpoint("../x"), QString());
    EXPECT_EQ(platform::WindowClassEndpoint(""), QString());
}

TEST(WindowMessageComponent, RecordDialogAndHint) {
    test::ScopedLanguage english(1);
    TBtSendMessage sender;
    sender.FunctionNumber = 40;
    const QByteArray record = test::RecordOf(sender);
    // The shorter record's size is used as the offset, which leaves the function number: 40 as two
    // bytes, low byte first.
    EXPECT_EQ(record.mid(test::RecordOf(sender, true).size()), test::Bytes({0x28, 0x00}));
    TBtSendMessage read;
    test::ReadRecord(read, record);
    EXPECT_EQ(read.FunctionNumber, 40);
    // The last carriage return starts the hint's final line, so the text before it does not matter
    // here.
    EXPECT_EQ(read.GetHintText().substr(read.GetHintText().rfind('\r')), "\rMSG = 40");
    EXPECT_EQ(sender.GetTypeName(), "Sonivelta 2.0\rmessage");
    EXPECT_EQ(sender.TypeTag, "SNVT");

    const std::vector<std::string> labels = SendMessageFunctionLabels();
    // An assert, because the indexes up to 53 below need all 54 labels.
    ASSERT_EQ(labels.size(), 54u);
    EXPECT_EQ(labels[0], "0 - Freq. Left +");
    EXPECT_EQ(labels[8], "8 - Freq. Left=Right");
    EXPECT_EQ(labels[18], "18 - Left  0dB");
    EXPECT_EQ(labels[33], "33 - Power On/Off");
    EXPECT_EQ(labels[53], "53 - Wave Right");

    TScriptedPresenter presenter;
    // This stands in for the user and has to be set before EditProperties opens the dialog.
    presenter.Edit = [](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Function [wparam]");
        // A failed assert leaves just this lambda; the test body goes on after EditProperties.
        ASSERT_NE(row, nullptr);
        // The edited component is new, so 33 is the function number it starts with. List index and
        // function number are the same, so choosing entry 52 must store 52.
        EXPECT_EQ(row->ComboEditor().ItemIndex(), 33);
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 160);
        EXPECT_EQ(TScriptedPresenter::Row<TEditProp>(dialog, "Name")->EditEditor().EditWidth(), 160);
        row->ComboEditor().UserSelect(52);
    };
    TBtSendMessage edited;
    edited.EditProperties();
    EXPECT_EQ(presenter.HelpContext, TBtSendMessage::kHelpContext);
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Function [wparam]", "Options", "Name", "Configurable at run-time"}));
    EXPECT_EQ(edited.FunctionNumber, 52);
}

}  // namespace
}  // namespace nemrix
