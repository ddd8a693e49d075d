// The OPC DA clients against a fake OPC DA backend: the read cadence and the tick wrap, the write
// rules around EN, the connection at run start and its release, the property form's logic and its
// OK, the records, and what a platform without OPC DA gives.
#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <functional>

#include "common/FakeOpcDa.h"
#include "common/TestSupport.h"
#include "components/digital/BT_Inverter.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/IO_OPC.h"
#include "hardware/protocols/OPCclientForm.h"
#include "platform/Locale.h"

namespace nemrix {
namespace {

using hwtest::Bench;
using hwtest::ReadRecord;
using hwtest::WriteRecord;
using platform::kVtBstr;
using platform::kVtR8;
using test::FakeOpcDa;

// The cast is unchecked, so the component must already carry one of the two OPC clients as its
// driver.
TOPC_DA2_Client& ClientOf(TBTHardware& hardware) { return static_cast<TOPC_DA2_Client&>(*hardware.Driver); }

// Sets a client up as its dialog's OK would (without connecting) and gives the component its pins.
void Configure(TBTHardware& hardware, const std::string& server, const std::vector<std::string>& items,
               const std::vector<bool>& textInputs = {}) {
    // The order matters: the item list decides how many pins the port gets, the pin table is built
    // from the finished labels, and only then does the component take its pin counts and names
    // from the client. Changing a label after BuildPinTable would leave the table built from the
    // old one.
    TOPC_DA2_Client& client = ClientOf(hardware);
    client.Server = server;
    client.Items.Clear();
    for (const std::string& id : items) client.Items.Add(id);
    client.Port().BuildItemPins(static_cast<int>(items.size()), client.IsReadClient());
    for (std::size_t i = 0; i < textInputs.size(); ++i) {
        // A leading "$" marks a text pin, so the third item of a write client becomes "$W2"
        // instead of "W2". The vector may be shorter than the item list, and items beyond its end
        // stay numeric. It must not be longer than the port's pin list, because the index is not
        // checked.
        if (textInputs[i]) client.Port().Pins[i]->Label = "$" + client.Port().Pins[i]->Label;
    }
    client.BuildPinTable();
    hardware.SetInputCount(client.InputCount);
    hardware.SetOutputCount(client.OutputCount());
    hardware.NameInputPins();
    hardware.NameOutputPins();
}

// Lets a test loop over both directions with a bool and hold either client through the common
// base.
std::unique_ptr<TOPC_DA2_Client> MakeClient(bool read) {
    if (read) return std::make_unique<TOPC_DA2_ReadClient>();
    return std::make_unique<TOPC_DA2_WriteClient>();
}

// Finds a pin by its label, so a test does not depend on where the component places it. A missing
// label is recorded as a non-fatal failure and index 0 is returned, so the test goes on with the
// first pin and its later results mean little.
int InputIndex(const TBTHardware& hardware, const std::string& label) {
    for (std::size_t i = 0; i < hardware.Inputs.size(); ++i) {
        if (hardware.Inputs[i]->PinLabel == label) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no input " << label;
    return 0;
}

int OutputIndex(const TBTHardware& hardware, const std::string& label) {
    for (std::size_t i = 0; i < hardware.Outputs.size(); ++i) {
        if (hardware.Outputs[i]->PinLabel == label) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no output " << label;
    return 0;
}

class OpcTest : public hwtest::HardwareTest {
protected:
    // Registering the clients makes them creatable by class name, which one of the tests below
    // relies on. Driver messages are collected as "caption: text" instead of being shown, and the
    // empty form maker removes any script that an earlier test may have set.
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterOpcClients();
        SetDriverMessageHook([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        });
        SetOPCclientFormMaker({});
    }
    void TearDown() override {
        SetOPCclientFormMaker({});
        // The hook holds this fixture's address, so it has to be removed before the fixture is
        // destroyed.
        SetDriverMessageHook(nullptr);
        HardwareTest::TearDown();
    }
    // Steps of 1 ms for the given time.
    template <class Driver>
    void Run(Bench<Driver>& bench, int milliseconds) {
        // The clock moves before the step, so the step numbered n sees n milliseconds of elapsed
        // time.
        for (int ms = 0; ms < milliseconds; ++ms) {
            clock.AdvanceMs(1);
            bench.h.Step();
        }
    }
    // One service: the update rate passes, then one step.
    template <class Driver>
    void Serve(Bench<Driver>& bench) {
        // The time passes in one jump, so this costs a single step whatever the rate is. Input
        // changes made just before it may not have reached the driver yet, which is why callers
        // make an extra Step first.
        clock.AdvanceMs(ClientOf(*bench.hardware).UpdateRate);
        bench.h.Step();
    }

    // Only created here, not installed: tests built directly on OpcTest run as on a platform
    // without OPC DA, while OpcFakeTest puts this object in place as the backend.
    FakeOpcDa fake;
    std::vector<std::string> messages;
};

class OpcFakeTest : public OpcTest {
protected:
    OpcFakeTest() : scope_(fake) {}

private:
    // As a member of the derived class it is built after the fake and destroyed before it, so the
    // installed backend never outlives the object it refers to.
    platform::ScopedOpcDa scope_;
};

// ===================================================================================== reading

TEST_F(OpcFakeTest, ReadsEveryItemOncePerUpdateRateFromTheCache) {
    fake.AddServer("", "Lab.Sim", "{1}");
    fake.AddItem("Lab.Sim", "Temp", kVtR8, "12,5");
    fake.AddItem("Lab.Sim", "Name", kVtBstr, "Kessel TRUE");
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "Lab.Sim", {"Temp", "Name"}); });
    bench.h.Start();
    // Empties the log of the calls made while connecting, so that only reads are seen from here
    // on.
    fake.TakeLog();
    std::vector<int> readAt;
    // Stepping each millisecond pins down the exact moment of every read. With the default rate of
    // 500 ms, 2000 steps must give four services, and a read one step early or late would change
    // the list.
    for (int ms = 1; ms <= 2000; ++ms) {
        clock.AdvanceMs(1);
        bench.h.Step();
        const std::vector<std::string> log = fake.TakeLog();
        if (!log.empty()) {
            // Both items are read in the same step and in the order of the item list.
            EXPECT_EQ(log, (std::vector<std::string>{"Read Temp", "Read Name"})) << ms;
            readAt.push_back(ms);
        }
    }
    EXPECT_EQ(readAt, (std::vector<int>{500, 1000, 1500, 2000}));
    // One read feeds the pin twice: the item's text "12,5" becomes the number 12.5, and the text
    // itself is passed on unchanged.
    EXPECT_EQ(bench.Read("$R0"), 12.5L);
    EXPECT_EQ(bench.h.OutText(*bench.hardware, OutputIndex(*bench.hardware, "$R0")), "12,5");
    // A text that is not a number still gives a pin value: "Kessel TRUE" is expected to read as
    // 5.0.
    EXPECT_EQ(bench.Read("$R1"), 5.0L);
    EXPECT_EQ(ClientOf(*bench.hardware).Items[0].Quality, 192);

    // A failing read keeps the value and the text.
    fake.ItemOf("Lab.Sim", "Temp").Value = "99";
    fake.ItemOf("Lab.Sim", "Temp").ReadResult = platform::kOpcFail;
    Serve(bench);
    bench.h.Step();
    EXPECT_EQ(bench.Read("$R0"), 12.5L);
    EXPECT_EQ(bench.h.OutText(*bench.hardware, OutputIndex(*bench.hardware, "$R0")), "12,5");
}

TEST_F(OpcFakeTest, ReadingGoesOnWhenTheTickCountWraps) {
    fake.AddServer("", "Lab.Sim", "{1}", {"Temp"});
    // The 32-bit tick count starts 700 below its maximum, so it reaches the maximum after 700 ms
    // and is 0 one millisecond later.
    clock.SetTickBase(0xFFFFFFFFull - 700);
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "Lab.Sim", {"Temp"}); });
    bench.h.Start();
    fake.TakeLog();
    // The number of reads tells the two behaviours apart: an interval that ran on across the wrap
    // would give six reads in 3000 ms, at 500, 1000 and so on up to 3000, while the restarted one
    // gives five.
    Run(bench, 3000);
    // 500 ms after the start; the wrap at 701 ms restarts the interval: 1201, 1701, 2201, 2701 ms.
    EXPECT_EQ(fake.Calls("Read").size(), 5u);
}

// ===================================================================================== writing

TEST_F(OpcFakeTest, WritesFollowTheEnableEdgeAndTheChangedValues) {
    fake.AddServer("", "Lab.Sim", "{1}");
    // The three items differ in type on purpose. The numeric inputs are nevertheless written as
    // text, and the integer item B receives the full "0,333333333333333" without rounding by the
    // client.
    fake.AddItem("Lab.Sim", "A", kVtR8);
    fake.AddItem("Lab.Sim", "B", platform::kVtI4);
    fake.AddItem("Lab.Sim", "S", kVtBstr);
    Bench<TOPC_DA2_WriteClient> bench([](TBTHardware& hw) { Configure(hw, "Lab.Sim", {"A", "B", "S"}, {false, false, true}); });
    // Stays in force until the end of the test, so the decimal commas expected below do not depend
    // on the machine's own settings.
    const platform::ScopedLocale locale(platform::LocaleSettings::German());
    const int textInput = InputIndex(*bench.hardware, "$W2");
    bench.Set("W0", 3.5L);
    bench.Set("W1", 1.0L / 3.0L);
    bench.source->SetText(textInput, "Ventil auf");
    bench.h.Start();
    fake.TakeLog();

    // The rows build on each other: each starts from the inputs and the last written values that
    // the row before left behind, so they cannot be reordered. A rising EN writes every item,
    // changed or not. While EN stays high only changed items are written, and while it is low
    // nothing is. W0 set to 7 during the low phase therefore appears only with the next rising
    // edge, as "Write A=7" beside the two unchanged items.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> written;
    } steps[] = {
        {"EN low", [] {}, {}},
        {"EN rising", [&] { bench.Set("EN", 5.0L); },
         {"Write A=3,5", "Write B=0,333333333333333", "Write S=Ventil auf"}},
        {"unchanged", [] {}, {}},
        {"W0 changed", [&] { bench.Set("W0", -2.0L); }, {"Write A=-2"}},
        {"text changed", [&] { bench.source->SetText(textInput, "Ventil zu"); }, {"Write S=Ventil zu"}},
        {"EN falling", [&] { bench.Set("EN", 0.0L); }, {}},
        {"changed while low", [&] { bench.Set("W0", 7.0L); }, {}},
        {"EN rising again", [&] { bench.Set("EN", 5.0L); },
         {"Write A=7", "Write B=0,333333333333333", "Write S=Ventil zu"}},
    };
    for (const auto& step : steps) {
        step.change();
        bench.h.Step();  // the inputs reach the driver
        Serve(bench);
        // The whole log is compared, so an extra write fails a row just as a missing one does.
        EXPECT_EQ(fake.TakeLog(), step.written) << step.what;
    }
    EXPECT_EQ(fake.ItemOf("Lab.Sim", "A").Value, "7");
}

TEST_F(OpcFakeTest, NumbersAreWrittenWithTheLocalesDecimalSeparator) {
    fake.AddServer("", "Lab.Sim", "{1}", {"A"});
    // The value 3.5 appears under both locales to show that only the separator differs. One third
    // shows the length limit of 15 decimals.
    const struct {
        platform::LocaleSettings locale;
        long double value;
        const char* text;
    } cases[] = {
        {platform::LocaleSettings::German(), 3.5L, "Write A=3,5"},
        {platform::LocaleSettings::EnglishUS(), 3.5L, "Write A=3.5"},
        {platform::LocaleSettings::German(), 1.0L / 3.0L, "Write A=0,333333333333333"},
    };
    for (const auto& c : cases) {
        // Declared before the bench, so the bench is built, run and destroyed under the locale of
        // its case.
        const platform::ScopedLocale locale(c.locale);
        Bench<TOPC_DA2_WriteClient> bench([](TBTHardware& hw) { Configure(hw, "Lab.Sim", {"A"}); });
        bench.Set("W0", c.value);
        // EN is already high when the run starts. For a new client this counts as a rising edge,
        // so the first service writes the value.
        bench.Set("EN", 5.0L);
        bench.h.Start();
        bench.h.Step();
        // No time has passed since the start, so the write is still to come; this removes the
        // connection calls and leaves the log to the service below.
        fake.TakeLog();
        Serve(bench);
        EXPECT_EQ(fake.TakeLog(), std::vector<std::string>{c.text});
    }
}

TEST_F(OpcFakeTest, LastWrittenValuesAndTheEnableLevelSurviveTheRun) {
    fake.AddServer("", "Lab.Sim", "{1}", {"A"});
    Bench<TOPC_DA2_WriteClient> bench([](TBTHardware& hw) { Configure(hw, "Lab.Sim", {"A"}); });
    bench.Set("W0", 2.0L);
    bench.Set("EN", 5.0L);
    bench.h.Start();
    bench.h.Step();
    // This service writes the 2 and lets the client remember both the value and the high EN level,
    // which the second run is compared with.
    Serve(bench);
    bench.h.Stop();
    // If the start cleared the remembered EN level, the high input would look like a new edge and
    // the 2 would be written again.
    bench.h.Start();
    bench.h.Step();
    fake.TakeLog();
    Serve(bench);
    // EN stayed high and the value stayed: nothing new to write.
    EXPECT_TRUE(fake.Calls("Write").empty());
    // Shows that the silence before was not a dead connection: a changed value is still written in
    // the second run.
    bench.Set("W0", 4.0L);
    bench.h.Step();
    Serve(bench);
    EXPECT_EQ(fake.Calls("Write"), std::vector<std::string>{"Write A=4"});
}

// ===================================================================================== connection

TEST_F(OpcFakeTest, RunStartConnectsAndRunStopReleases) {
    fake.AddServer("", "Lab.Sim", "{1}", {"A", "B"});
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) {
        // The third item is unknown to the server, to show that one bad item does not keep the
        // others from being added.
        Configure(hw, "Lab.Sim", {"A", "B", "Missing"});
        ClientOf(hw).UpdateRate = 250;
    });
    TOPC_DA2_Client& client = bench.driver();
    bench.h.Start();
    // The order is fixed by dependence: the group is created on the server and the items are added
    // to the group. The client's update rate of 250 goes into the AddGroup call, and the unknown
    // item is still attempted.
    EXPECT_EQ(fake.TakeLog(), (std::vector<std::string>{"Create |Lab.Sim", "AddGroup RealView 1 250", "AddItem A",
                                                        "AddItem B", "AddItem Missing"}));
    const uint32_t handleB = client.Items[1].ServerHandle;
    EXPECT_NE(handleB, 0u);
    // A handle of 0 marks an item that the server did not accept.
    EXPECT_EQ(client.Items[2].ServerHandle, 0u);
    bench.h.Stop();
    // The release runs in the reverse order: the group is removed from the server while both
    // interfaces are still held, then the group interface is let go and the server last.
    EXPECT_EQ(fake.TakeLog(), (std::vector<std::string>{"RemoveGroup 1 0", "ReleaseGroup", "ReleaseServer"}));
    EXPECT_FALSE(client.ServerInterface);
    EXPECT_FALSE(client.GroupInterface);

    // An item whose adding fails keeps the handle it had.
    fake.ItemOf("Lab.Sim", "B").AddResult = platform::kOpcFail;
    // Set by hand, so the check does not depend on what the stop left in the field.
    client.Items[1].ServerHandle = handleB;
    bench.h.Start();
    EXPECT_EQ(client.Items[1].ServerHandle, handleB);
    // A failed item does not fail the connection; the client runs with the rest.
    EXPECT_TRUE(client.Running);
}

TEST_F(OpcFakeTest, AnEmptyServerMakesNoCallAndLeavesThePins) {
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "", {"A"}); });
    // A value that no read could have produced, so any write to the pin during the run would show.
    bench.driver().Port().Pins[0]->SetValue(3.0L);
    bench.h.Start();
    // 1200 ms covers two intervals of the default 500 ms, enough for a read to appear if the
    // client tried one.
    Run(bench, 1200);
    EXPECT_TRUE(fake.Log.empty());
    EXPECT_FALSE(bench.driver().Running);
    EXPECT_EQ(bench.driver().Port().Pins[0]->Value, 3.0L);
    EXPECT_TRUE(messages.empty());
}

TEST_F(OpcFakeTest, AnUnknownServerRaisesItsErrorAtRunStart) {
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "No.Such.Server", {"A"}); });
    // Caught by hand rather than with EXPECT_THROW, because both the text and the code of the
    // error are checked. The error leaves Start itself, so whoever starts the run has to handle
    // it.
    try {
        bench.h.Start();
        ADD_FAILURE() << "no error";
    } catch (const platform::OpcError& error) {
        EXPECT_STREQ(error.what(), "Invalid class string");
        EXPECT_EQ(error.Code(), FakeOpcDa::kUnknownProgId);
    }
    EXPECT_FALSE(bench.driver().Running);
}

// ===================================================================================== form

TEST_F(OpcFakeTest, ServerListIsSortedAndNamesEachServerOnce) {
    // The names mix upper and lower case because the list sorts without regard to it: "alpha"
    // comes before "Mid", whereas a plain byte comparison would put all capitals first. Entries
    // count as the same server when they share the class ID or when their ProgIDs differ only in
    // case, and the one registered first is kept.
    fake.AddServer("", "Zeta.Server", "{Z}");
    fake.AddServer("", "alpha.Server", "{A}");
    fake.AddServer("", "Alpha.Server.1", "{A}");  // the same server under its versioned ProgID
    fake.AddServer("", "Mid.Server", "{M}");
    fake.AddServer("", "mid.server", "{M2}");  // a ProgID registered twice
    fake.AddServer("labpc", "Remote.Server", "{R}");
    TOPCServerList list;
    list.Refresh();
    EXPECT_EQ(list.ProgIDs(), (std::vector<std::string>{"alpha.Server", "Mid.Server", "Zeta.Server"}));
    EXPECT_EQ(list.Entry(0).CLSID, "{A}");
    EXPECT_EQ(list.Entry(0).Vendor, "Vendor of alpha.Server");
    EXPECT_EQ(list.Entry(0).Description, "Description of alpha.Server");
    // The host is read at the next Refresh; changing it alone does not alter the list. The new
    // scan replaces the old entries instead of adding to them.
    list.Host = "labpc";
    list.Refresh();
    EXPECT_EQ(list.ProgIDs(), std::vector<std::string>{"Remote.Server"});
    // A host whose registry cannot be reached lists nothing.
    fake.ScanResults["labpc"] = platform::kOpcFail;
    list.Refresh();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(OpcFakeTest, FormShowSelectsTheStoredServerAndKeepsTheItems) {
    // Registered in reverse alphabetical order, so the index 1 expected for B.Server holds only if
    // the form shows the sorted list.
    fake.AddServer("", "B.Server", "{B}", {"x", "y"});
    fake.AddServer("", "A.Server", "{A}", {"p", "q", "r"});
    TOPC_DA2_ReadClient client;
    client.Server = "B.Server";
    client.Items.Add("y");
    client.Items.Add("x");
    client.UpdateRate = 1000;
    TOPCclientForm form;
    // Fill copies the client's settings into the form, and FormShow then scans for servers and
    // looks up the stored name. Without Fill there would be no name to look up.
    form.Fill(client);
    form.FormShow();
    EXPECT_EQ(form.Servers, (std::vector<std::string>{"A.Server", "B.Server"}));
    EXPECT_EQ(form.ServerIndex, 1);
    // The two lists have different sources: Items comes from the server in its order, UsedItems
    // from the client in the order the user chose, which decides the pin numbers.
    EXPECT_EQ(form.Items, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(form.UsedItems, (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(form.UpdateRate, 1000);
    EXPECT_TRUE(form.Notice.empty());

    // The user's choice of another server empties the selected items.
    form.SelectServer(0, true);
    EXPECT_EQ(form.ServerText, "A.Server");
    EXPECT_EQ(form.Items, (std::vector<std::string>{"p", "q", "r"}));
    EXPECT_TRUE(form.UsedItems.empty());
    // A server that cannot be got raises its error; the item list is empty.
    fake.Servers["B.Server"].CreateResult = platform::kOpcFail;
    // The list still holds the items of A.Server before this call, so the empty list afterwards
    // shows that they are cleared even though the call throws.
    EXPECT_THROW(form.SelectServer(1, true), platform::OpcError);
    EXPECT_TRUE(form.Items.empty());
    // A stored server that is not listed: nothing selected, items kept.
    client.Server = "Gone.Server";
    form.Fill(client);
    form.FormShow();
    EXPECT_EQ(form.ServerIndex, -1);
    EXPECT_EQ(form.ServerText, "Gone.Server");
    // The two items come back from the client through Fill, after the choices above had emptied
    // the form's list.
    EXPECT_EQ(form.UsedItems.size(), 2u);
    // The spin's range.
    form.SetUpdateRate(5);
    // Values outside 10 to 100000 are moved to the nearer limit, not refused.
    EXPECT_EQ(form.UpdateRate, 10);
    form.SetUpdateRate(200000);
    EXPECT_EQ(form.UpdateRate, 100000);
}

TEST_F(OpcFakeTest, ItemButtonsAndTheirEnabling) {
    fake.AddServer("", "A.Server", "{A}", {"p", "q", "r"});
    TOPC_DA2_ReadClient client;
    client.Server = "A.Server";
    TOPCclientForm form;
    form.Fill(client);
    form.FormShow();
    using Used = std::vector<std::string>;
    // Each row: the action, then the used items, the selection and Add, Delete, Clear, Up, Down.
    const struct {
        const char* what;
        std::function<void()> act;
        Used used;
        int selected;
        // Add needs a chosen server item, Delete a selected used item and Clear a non-empty used
        // list. Up needs a selection that is not the first and Down one that is not the last, so
        // both are off when the selection is -1.
        bool add, del, clear, up, down;
    } rows[] = {
        {"shown", [] {}, {}, -1, false, false, false, false, false},
        {"item chosen", [&] { form.SelectItem(0); }, {}, -1, true, false, false, false, false},
        {"added", [&] { form.AddBtnClick(); }, {"p"}, -1, true, false, true, false, false},
        {"added twice", [&] { form.AddBtnClick(); }, {"p", "p"}, -1, true, false, true, false, false},
        {"third", [&] { form.SelectItem(2); form.AddBtnClick(); }, {"p", "p", "r"}, -1, true, false, true, false, false},
        {"first used", [&] { form.SelectUsedItem(0); }, {"p", "p", "r"}, 0, true, true, true, false, true},
        {"last used", [&] { form.SelectUsedItem(2); }, {"p", "p", "r"}, 2, true, true, true, true, false},
        {"up", [&] { form.UpBtnClick(); }, {"p", "r", "p"}, 1, true, true, true, true, true},
        {"up to the top", [&] { form.UpBtnClick(); }, {"r", "p", "p"}, 0, true, true, true, false, true},
        {"up at the top", [&] { form.UpBtnClick(); }, {"r", "p", "p"}, 0, true, true, true, false, true},
        {"down", [&] { form.DownBtnClick(); }, {"p", "r", "p"}, 1, true, true, true, true, true},
        {"delete", [&] { form.DelBtnClick(); }, {"p", "p"}, -1, true, false, true, false, false},
        {"no item", [&] { form.SelectItem(-1); }, {"p", "p"}, -1, false, false, true, false, false},
        {"delete without selection", [&] { form.DelBtnClick(); }, {"p", "p"}, -1, false, false, true, false, false},
        {"clear", [&] { form.SelectUsedItem(1); form.ClearBtnClick(); }, {}, -1, false, false, false, false, false},
    };
    // All rows act on the same form, so each continues from the state before it. For example "up"
    // starts from p, p, r with index 2, swaps it with its neighbour to p, r, p and lets the
    // selection follow to index 1. Adding and deleting leave no used item selected, and moving up
    // at the top changes nothing.
    for (const auto& row : rows) {
        row.act();
        EXPECT_EQ(form.UsedItems, row.used) << row.what;
        EXPECT_EQ(form.UsedIndex, row.selected) << row.what;
        EXPECT_EQ((std::vector<bool>{form.AddEnabled, form.DelEnabled, form.ClearEnabled, form.UpEnabled, form.DownEnabled}),
                  (std::vector<bool>{row.add, row.del, row.clear, row.up, row.down}))
            << row.what;
    }
}

// The form as the tests play it: ShowModal runs the script.
class TScriptedOpcForm : public TOPCclientForm {
public:
    explicit TScriptedOpcForm(std::function<int(TOPCclientForm&)> script) : script_(std::move(script)) {}
    // The script's return value stands in for the button that closed the dialog: the tests return
    // 1 for OK and 2 for Cancel.
    int ShowModal() override { return script_(*this); }

private:
    std::function<int(TOPCclientForm&)> script_;
};

class OpcEditTest : public OpcFakeTest {
protected:
    void Script(std::function<int(TOPCclientForm&)> script) {
        // The maker keeps its own copy of the script and builds a new form on each call, so a
        // script can serve several dialogs. It stays set until another replaces it or TearDown
        // clears it.
        SetOPCclientFormMaker([script] { return std::make_unique<TScriptedOpcForm>(script); });
    }
    QByteArray Record(TBTHardware& hardware) {
        // Gives the client's settings as bytes, so that one comparison covers all that is stored.
        return WriteRecord([&](QIODevice* s, TWriter& w) { ClientOf(hardware).writeToStream(s, w); });
    }
};

TEST_F(OpcEditTest, OkTakesTheDialogAndLearnsTheItemTypes) {
    fake.AddServer("labpc", "Plant.Server", "{P}");
    fake.AddItem("Plant.Server", "Valve", kVtR8);
    fake.AddItem("Plant.Server", "Label", kVtBstr);
    Bench<TOPC_DA2_WriteClient> bench;
    // The server exists only on labpc, so the host has to be set before the list is filled;
    // otherwise index 0 would not be this server.
    Script([](TOPCclientForm& form) {
        form.HostText = "labpc";
        form.FillServerList();
        form.SelectServer(0, true);
        form.SetUpdateRate(750);
        form.SelectItem(0);
        form.AddBtnClick();
        form.SelectItem(1);
        form.AddBtnClick();
        return 1;
    });
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    TOPC_DA2_Client& client = bench.driver();
    EXPECT_EQ(client.Name, "Plant.Server");
    EXPECT_EQ(client.Host, "labpc");
    EXPECT_EQ(client.Server, "Plant.Server");
    EXPECT_EQ(client.UpdateRate, 750);
    EXPECT_EQ(client.Items.ItemIDs(), (std::vector<std::string>{"Valve", "Label"}));
    // Two items and the enable input, which a write client keeps as its last pin.
    ASSERT_EQ(client.Port().Pins.size(), 3u);
    EXPECT_EQ(client.Port().Pins[0]->Description, "Valve");
    EXPECT_EQ(client.Port().Pins[0]->Label, "W0");
    EXPECT_EQ(client.Port().Pins[1]->Description, "Label");
    // The dialog never states a type. The "$" comes from the connection made at OK, which reports
    // the second item as a string; the numeric first item keeps the plain "W0".
    EXPECT_EQ(client.Port().Pins[1]->Label, "$W1");
    EXPECT_EQ(client.Port().Pins[2]->Label, "EN");
    std::vector<std::string> labels;
    for (const auto& pin : bench.hardware->Inputs) labels.push_back(pin->PinLabel);
    // The component's inputs must follow the rebuilt port, since the circuit connects to them and
    // not to the driver's pins.
    EXPECT_EQ(labels, (std::vector<std::string>{"W0", "$W1", "EN"}));
    // OK connected once and released again.
    EXPECT_EQ(fake.Calls("AddGroup"), std::vector<std::string>{"AddGroup RealView 1 750"});
    EXPECT_EQ(fake.Calls("RemoveGroup").size(), 1u);
    EXPECT_FALSE(client.Running);
    EXPECT_FALSE(client.ServerInterface);
    EXPECT_EQ(client.Form(), nullptr);
}

TEST_F(OpcEditTest, ReopeningShowsTheStoredServerAndCancelChangesNothing) {
    fake.AddServer("", "A.Server", "{A}", {"p", "q"});
    fake.AddServer("", "B.Server", "{B}", {"x"});
    // The item is listed twice on purpose: duplicates are allowed and each has its own output.
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "B.Server", {"x", "x"}); });
    const QByteArray before = Record(*bench.hardware);
    const std::string nameBefore = bench.driver().Name;
    Script([](TOPCclientForm& form) {
        form.FormShow();
        EXPECT_EQ(form.ServerIndex, 1);
        EXPECT_EQ(form.UsedItems, (std::vector<std::string>{"x", "x"}));
        // The script alters server, items and host before it cancels, so a form that worked
        // directly on the client would be caught by the byte comparison below.
        form.SelectServer(0, true);
        form.SelectItem(1);
        form.AddBtnClick();
        form.HostText = "elsewhere";
        return 2;
    });
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    EXPECT_EQ(Record(*bench.hardware), before);
    EXPECT_EQ(bench.driver().Name, nameBefore);
    EXPECT_EQ(bench.hardware->Outputs.size(), 2u);
}

TEST_F(OpcEditTest, AServerThatCannotBeCreatedAtOkRaisesAfterTakingTheDialog) {
    fake.AddServer("", "A.Server", "{A}", {"p", "q"});
    Bench<TOPC_DA2_ReadClient> bench;
    Script([this](TOPCclientForm& form) {
        form.FormShow();
        form.SelectServer(0, true);
        form.SelectItem(1);
        form.AddBtnClick();
        // Set as the script's last action, because SelectServer needs a working server to list its
        // items. The failure thus first strikes in the connection made at OK.
        fake.Servers["A.Server"].CreateResult = static_cast<platform::OpcResult>(0x800706BAu);
        return 1;
    });
    // The error passes through EditProperties to the caller, yet the new settings remain: server,
    // name, items, port pins and component outputs all match the dialog. A caller that catches it
    // must not assume that nothing changed.
    EXPECT_THROW(bench.hardware->EditProperties(), platform::OpcError);
    TOPC_DA2_Client& client = bench.driver();
    EXPECT_EQ(client.Server, "A.Server");
    EXPECT_EQ(client.Name, "A.Server");
    EXPECT_EQ(client.Items.ItemIDs(), std::vector<std::string>{"q"});
    EXPECT_EQ(client.Port().Pins.size(), 1u);
    EXPECT_EQ(bench.hardware->Outputs.size(), 1u);
    EXPECT_FALSE(client.Running);
}

TEST_F(OpcEditTest, AClientEditedDuringARunGoesOnWithItsNewItems) {
    fake.AddServer("", "A.Server", "{A}");
    fake.AddItem("A.Server", "p", kVtR8, "1");
    fake.AddItem("A.Server", "q", kVtR8, "2");
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "A.Server", {"p"}); });
    bench.h.Start();
    Script([](TOPCclientForm& form) {
        form.FormShow();
        form.SelectItem(1);
        form.AddBtnClick();
        return 1;
    });
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    // The connection that OK makes to learn the types must not leave a client stopped that was
    // running before the dialog.
    EXPECT_TRUE(bench.driver().Running);
    fake.TakeLog();
    Serve(bench);
    EXPECT_EQ(fake.TakeLog(), (std::vector<std::string>{"Read p", "Read q"}));
    // The new item's pin is served as well, with the value 2 that the backend holds for q.
    EXPECT_EQ(bench.driver().Port().Pins[1]->Value, 2.0L);
}

// ===================================================================================== records

TEST_F(OpcTest, RecordsRoundTripWithTheirItems) {
    for (bool read : {true, false}) {
        std::unique_ptr<TOPC_DA2_Client> client = MakeClient(read);
        client->Host = "10.0.0.7";
        client->Server = "Lab.Sim.2";
        client->UpdateRate = 1250;
        // One name holds a byte outside ASCII and one appears twice; both must survive, since
        // neither character conversion nor removal of duplicates is wanted in a record.
        for (const char* id : {"Channel1.Device1.Tag1", "Tag \xE4", "Channel1.Device1.Tag1"}) client->Items.Add(id);
        client->Port().BuildItemPins(3, read);
        client->BuildPinTable();
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { client->writeToStream(s, w); });

        std::unique_ptr<TOPC_DA2_Client> copy = MakeClient(read);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
        EXPECT_EQ(copy->Host, "10.0.0.7");
        EXPECT_EQ(copy->Server, "Lab.Sim.2");
        EXPECT_EQ(copy->UpdateRate, 1250);
        EXPECT_EQ(copy->Items.ItemIDs(), client->Items.ItemIDs());
        // Server handles belong to a live connection, so an item read from a record starts without
        // one.
        EXPECT_EQ(copy->Items[0].ServerHandle, 0u);
        // Writing the copy again and comparing bytes also covers fields that have no check of
        // their own here.
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), data);
        // A driver read from a record carries its default name, not the server's the record names.
        client->Name = "Lab.Sim.2";
        const QByteArray named = WriteRecord([&](QIODevice* s, TWriter& w) { client->writeToStream(s, w); });
        ReadRecord(named, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
        EXPECT_EQ(copy->Name, read ? "OPC Data Access V2 Client (Read)" : "OPC Data Access V2 Client (Write)");
    }
}

TEST_F(OpcTest, AComposedRecordGivesOnePinPerItem) {
    for (bool read : {true, false}) {
        // The driver record of a port with three item pins, then the client's fields by hand.
        std::unique_ptr<TOPC_DA2_Client> source = MakeClient(read);
        source->Port().BuildItemPins(3, read);
        source->BuildPinTable();
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) {
            // The qualified call writes only the base driver's part. The client's own fields
            // follow in the order the reader expects: host, server, update rate, item count and
            // then one string per item.
            source->TIOInterface::writeToStream(s, w);
            w.WriteString("");
            w.WriteString("Lab.Sim");
            w.WriteInteger(500);
            w.WriteInteger(3);
            for (const char* id : {"a", "b", "c"}) w.WriteString(id);
        });
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(MakeClient(read));
        TOPC_DA2_Client& client = ClientOf(*hardware);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { client.readFromStream(s, r); });
        EXPECT_EQ(client.Items.Count(), 3);
        // Reading a record restores the driver only; the component's pins have to be brought into
        // line with it afterwards.
        hardware->SetInputCount(client.InputCount);
        hardware->SetOutputCount(client.OutputCount());
        hardware->NameInputPins();
        hardware->NameOutputPins();
        std::vector<std::string> labels;
        // Inputs and outputs go into one list, so the same code serves both directions. Sorting it
        // makes the comparison independent of pin order, which is why EN comes first in the
        // expected list although it is the last pin.
        for (const auto* pins : {&hardware->Inputs, &hardware->Outputs}) {
            for (const auto& pin : *pins) labels.push_back(pin->PinLabel);
        }
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(labels, (read ? std::vector<std::string>{"$R0", "$R1", "$R2"}
                                : std::vector<std::string>{"EN", "W0", "W1", "W2"}));

        // A count beyond what the record holds is refused.
        const QByteArray bad = WriteRecord([&](QIODevice* s, TWriter& w) {
            source->TIOInterface::writeToStream(s, w);
            w.WriteString("");
            w.WriteString("Lab.Sim");
            w.WriteInteger(500);
            // The count promises a million items but no strings follow, so the reader has to stop
            // with an error instead of building the list.
            w.WriteInteger(1000000);
        });
        EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { client.readFromStream(s, r); }), EReadError);
    }
}

TEST_F(OpcTest, IdentityOfTheTwoClients) {
    TOPC_DA2_ReadClient reader;
    TOPC_DA2_WriteClient writer;
    EXPECT_EQ(reader.Name, "OPC Data Access V2 Client (Read)");
    EXPECT_EQ(writer.Name, "OPC Data Access V2 Client (Write)");
    EXPECT_EQ(reader.Port().Name, "Read items");
    EXPECT_EQ(writer.Port().Name, "Write items");
    EXPECT_EQ(reader.Praefix(), "OPCR-");
    EXPECT_EQ(writer.Praefix(), "OPCW-");
    EXPECT_EQ(reader.BiboName(), "OPC DA V2 Client\r(READ)");
    EXPECT_EQ(writer.BiboName(), "OPC DA V2 Client\r(WRITE)");
    EXPECT_EQ(reader.Beschriftung(), "OPC");
    EXPECT_EQ(reader.HelpContext, 36006);
    EXPECT_EQ(writer.HelpContext, 36006);
    EXPECT_EQ(reader.UpdateRate, 500);
    // The write client starts with its enable input alone.
    ASSERT_EQ(writer.Port().Pins.size(), 1u);
    EXPECT_EQ(writer.Port().Pins[0]->Description, "Write Enable");
    EXPECT_EQ(writer.InputCount, 1);
    EXPECT_TRUE(reader.Port().Pins.empty());
    reader.Port().BuildItemPins(2, true);
    // Item pins are numbered from 0, so the second pin carries the number 1 in its description and
    // label.
    EXPECT_EQ(reader.Port().Pins[1]->Description, "Read Item 1");
    EXPECT_EQ(reader.Port().Pins[1]->Label, "$R1");
    EXPECT_EQ(reader.Port().Pins[1]->RangeMax, 5.0L);
    // The direction is seen from the program: a read port takes data in, although its pins appear
    // as outputs of the component.
    EXPECT_TRUE(reader.Port().IsInputPort);
    writer.Port().BuildItemPins(2, false);
    EXPECT_EQ(writer.Port().Pins[1]->Description, "Write Item 1");
    EXPECT_EQ(writer.Port().Pins[1]->Label, "W1");
    EXPECT_FALSE(writer.Port().IsInputPort);
}

// ===================================================================================== no OPC DA

TEST_F(OpcTest, WithoutOpcDaTheFormShowsWhyAndOkKeepsTheSettings) {
    // Each row is one interface language, chosen by its number, with the notice the form must then
    // show.
    const struct {
        int language;
        const char* notice;
    } cases[] = {
        {0, "OPC DA ist unter Linux nicht verf\xFC" "gbar: es k\xF6nnen keine OPC-Server gefunden oder verbunden werden."},
        {1, "OPC DA is not available on Linux: no OPC servers can be found or connected."},
        {2, "OPC DA n'est pas disponible sous Linux : aucun serveur OPC ne peut \xEAtre trouv\xE9 ni connect\xE9."},
    };
    for (const auto& c : cases) {
        // Set before the form exists and ended with each pass, so one case's language does not
        // carry over into the next.
        test::ScopedLanguage language(c.language);
        TOPC_DA2_ReadClient client;
        client.Server = "Lab.Sim";
        TOPCclientForm form;
        form.Fill(client);
        form.FormShow();
        EXPECT_TRUE(form.Servers.empty());
        EXPECT_EQ(form.ServerIndex, -1);
        EXPECT_EQ(form.Notice, c.notice);
    }

    Bench<TOPC_DA2_WriteClient> bench([](TBTHardware& hw) {
        // The text input comes first and the numeric one second, so the labels checked after OK
        // show whether the "$" stays with its own item.
        Configure(hw, "Lab.Sim", {"Text", "Level"}, {true, false});
        ClientOf(hw).Host = "plant";
        ClientOf(hw).UpdateRate = 2000;
    });
    SetOPCclientFormMaker([] {
        return std::make_unique<TScriptedOpcForm>([](TOPCclientForm& form) {
            form.FormShow();
            EXPECT_EQ(form.ServerText, "Lab.Sim");
            EXPECT_EQ(form.UsedItems, (std::vector<std::string>{"Text", "Level"}));
            // Added directly to the list, since without a backend there are no server items to
            // choose from.
            form.UsedItems.push_back("New");
            return 1;
        });
    });
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    TOPC_DA2_Client& client = bench.driver();
    EXPECT_EQ(client.Host, "plant");
    EXPECT_EQ(client.Server, "Lab.Sim");
    EXPECT_EQ(client.Name, "Lab.Sim");
    EXPECT_EQ(client.UpdateRate, 2000);
    EXPECT_EQ(client.Items.ItemIDs(), (std::vector<std::string>{"Text", "Level", "New"}));
    std::vector<std::string> labels;
    for (const auto& pin : client.Port().Pins) labels.push_back(pin->Label);
    // No types can be learned here, so the existing pins keep their kind: "$W0" stays a text
    // input, and the new item gets a plain numeric pin before EN.
    EXPECT_EQ(labels, (std::vector<std::string>{"$W0", "W1", "W2", "EN"}));
    EXPECT_EQ(client.Port().Pins[2]->Description, "New");
    EXPECT_TRUE(messages.empty());
}

TEST_F(OpcTest, WithoutOpcDaARunWarnsOnceAndTheRestOfTheCircuitRuns) {
    Bench<TOPC_DA2_ReadClient> bench([](TBTHardware& hw) { Configure(hw, "Lab.Sim", {"A"}); });
    // The lambda is called on the spot to set up a second client before it is placed. The
    // component is created by its class name, which needs the registration from SetUp, and release
    // hands its ownership to the new pointer.
    TBTHardware& writer = bench.h.Place(bench.h.Main(), [] {
        auto hardware = std::unique_ptr<TBTHardware>(static_cast<TBTHardware*>(
            CreateComponentByName("TOPC_DA2_WriteClient").release()));
        Configure(*hardware, "Lab.Sim", {"B"});
        return hardware;
    }());
    // An inverter with its own source, not connected to either client, shows whether the rest of
    // the circuit is still simulated.
    auto& gateSource = bench.h.Add<test::TTestSource>(1);
    auto& gate = bench.h.Add<TBTInverter>();
    bench.h.Connect(gateSource, 0, gate, 0);
    // Number and text are preset so that the checks in the loop can tell that a run without a
    // connection leaves both alone.
    bench.driver().Port().Pins[0]->SetValue(1.5L);
    bench.driver().Port().Pins[0]->TextValue = "1,5";
    bench.driver().Name = "Leser";

    // Two clients lack their connection, but each start gives exactly one message, under the name
    // of the first. The messages are cleared after each run, so the second pass shows that the
    // warning returns with every new run.
    for (int run = 0; run < 2; ++run) {
        bench.h.Start();
        EXPECT_EQ(messages, std::vector<std::string>{"Leser: " + OpcNotAvailableText()}) << run;
        gateSource.Set(0, 0.0L);
        // 600 ms is longer than the 500 ms update rate, so a service falls due for the clients
        // while the inverter is watched.
        Run(bench, 600);
        EXPECT_EQ(bench.h.Out(gate, 0), 5.0L);
        gateSource.Set(0, 5.0L);
        Run(bench, 600);
        EXPECT_EQ(bench.h.Out(gate, 0), 0.0L);
        EXPECT_FALSE(bench.driver().Running);
        EXPECT_FALSE(ClientOf(writer).Running);
        EXPECT_EQ(bench.driver().Port().Pins[0]->Value, 1.5L);
        EXPECT_EQ(bench.driver().Port().Pins[0]->TextValue, "1,5");
        bench.h.Stop();
        messages.clear();
    }
}

}  // namespace
}  // namespace nemrix
