// The hardware component: creation by stored and chosen names, pins from the driver's table,
// values both ways in every step, waiting drivers inside a stepping circuit, run start, the
// record, the hint and the property edit.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>

#include "core/editor/BoardEditor.h"
#include "core/board/Schaltung.h"
#include "hardware/framework/test_HardwareFixture.h"

namespace nemrix::hwtest {
namespace {

using ComponentTest = HardwareTest;

std::unique_ptr<TBTHardware> HostedTestDriver() {
    std::unique_ptr<TBauteil> object = CreateComponentByName("TTestDriver");
    auto* hardware = dynamic_cast<TBTHardware*>(object.get());
    if (hardware == nullptr) return nullptr;
    object.release();
    return std::unique_ptr<TBTHardware>(hardware);
}

TTestDriver& DriverOf(TBTHardware& hardware) { return static_cast<TTestDriver&>(*hardware.Driver); }

std::vector<std::string> Labels(const TIOBauteil::TPinList& pins) {
    std::vector<std::string> labels;
    for (const auto& pin : pins) labels.push_back(pin->PinLabel);
    return labels;
}

// A driver with a text pin on each side: its device echoes the sent text in upper case.
class TEchoPort : public TIOPort {
    NEMRIX_CLASS(TEchoPort, TIOPort)
public:
    TEchoPort() {
        AddPin("Senden", "$TX", 0, 5, false).Direction = 1;
        AddPin("Empfangen", "$RX", 0, 5, false).Direction = 0;
    }
    void MachEsJetzt() override {
        std::string text = Pins[0]->TextValue;
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        Pins[1]->TextValue = text;
        Pins[1]->SetValue(static_cast<long double>(text.size()));
    }
};

class TEchoDriver : public TIOInterface {
    NEMRIX_CLASS(TEchoDriver, TIOInterface)
public:
    TEchoDriver() {
        SubPorts.push_back(std::make_unique<TEchoPort>());
        BuildPinTable();
    }
};

// Another component on the board: counts its steps.
class TCounter : public TIOBauteil {
    NEMRIX_CLASS(TCounter, TIOBauteil)
public:
    void Calculate() override { ++steps; }
    int steps = 0;
};

TEST_F(ComponentTest, ADriverChosenByNameIsHostedAndSetsThePins) {
    auto hardware = HostedTestDriver();
    ASSERT_NE(hardware, nullptr);
    ASSERT_NE(hardware->Driver, nullptr);
    EXPECT_EQ(hardware->TypeTag, "TST");
    EXPECT_EQ(hardware->HardwareCaption, "Test");
    EXPECT_EQ(hardware->HelpContext, 35501);
    EXPECT_EQ(hardware->BodyColor1(), 0x909090u);
    EXPECT_EQ(hardware->BodyColor2(), 0xD0D0D0u);
    EXPECT_TRUE(hardware->HasDialog);
    EXPECT_TRUE(hardware->ElementClassName.empty());
    EXPECT_EQ(Labels(hardware->Inputs),
              (std::vector<std::string>{"DO0", "DO1", "DO2", "DO3", "DO4", "DO5", "DO6", "DO7"}));
    // The last driver output is the first output pin.
    EXPECT_EQ(Labels(hardware->Outputs), (std::vector<std::string>{"AI3", "AI2", "AI1", "AI0"}));
    EXPECT_EQ(hardware->GetTypeName(), "Testtreiber");
    EXPECT_EQ(hardware->GetCaption(), "Testger\xE4t");
    EXPECT_EQ(hardware->Caption, "Hardware");  // the driver keeps its name
    hardware->SetCaption("Mein\rGer\xE4t");
    EXPECT_EQ(hardware->Driver->Name, "Mein\rGer\xE4t");
    EXPECT_EQ(hardware->Caption, "Mein\rGer\xE4t");

    // A registered class that is no driver and no component is refused.
    EXPECT_THROW(CreateComponentByName("TNotADriver"), EClassNotFound);
}

TEST_F(ComponentTest, StoredNamesGoThroughTheLegacyService) {
    EXPECT_EQ(HardwareLegacyClass("TBTHardware"), &TIOInterface::ClassInfo());
    EXPECT_EQ(HardwareLegacyClass("tbtHARDWARE"), &TIOInterface::ClassInfo());
    EXPECT_EQ(HardwareLegacyClass("TTestDriver"), nullptr);
    EXPECT_EQ(LegacyHardwareClass("TBTHardware"), &TIOInterface::ClassInfo());
    std::unique_ptr<TBauteil> object = CreateBoardObject("TBTHardware");
    auto* hardware = dynamic_cast<TBTHardware*>(object.get());
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(hardware->Driver, nullptr);
    EXPECT_EQ(hardware->HelpContext, 35500);
    EXPECT_EQ(hardware->GetTypeName(), "Hardware");
    EXPECT_EQ(hardware->GetCaption(), "Hardware");
    hardware->Calculate();  // nothing to do without a driver
    hardware->SimStart();
    hardware->SimStop();
    EXPECT_EQ(hardware->EditProperties(), 0);
}

TEST_F(ComponentTest, ValuesFlowBothWaysInEveryStep) {
    auto hardware = HostedTestDriver();
    TTestDriver& driver = DriverOf(*hardware);
    TBauteilPin source;
    source.Value = 3.3L;
    hardware->Inputs[0]->Source = &source;  // connected
    hardware->Inputs[2]->Inverted = true;  // unconnected, inverted
    TBauteilPin highSource;
    highSource.Value = 4.0L;
    hardware->Inputs[3]->Source = &highSource;
    hardware->Inputs[3]->Inverted = true;

    driver.In().deviceValues = {0.5L, 1.5L, 2.5L, 3.5L};
    hardware->Calculate();
    EXPECT_EQ(driver.Out().Pins[0]->Value, 3.3L);
    EXPECT_EQ(driver.Out().Pins[1]->Value, 5.0L);  // unconnected input: high
    EXPECT_EQ(driver.Out().Pins[2]->Value, 0.0L);  // unconnected and inverted: low
    EXPECT_EQ(driver.Out().Pins[3]->Value, 0.0L);  // inverted high source: low
    EXPECT_EQ(driver.Out().lastWritten, 0b11110011);
    EXPECT_EQ(hardware->Outputs[0]->Value, 3.5L);  // the driver's last output
    EXPECT_EQ(hardware->Outputs[3]->Value, 0.5L);

    source.Value = 0.0L;
    driver.In().deviceValues = {4.0L, 3.0L, 2.0L, 1.0L};
    hardware->Calculate();
    EXPECT_EQ(driver.Out().Pins[0]->Value, 0.0L);
    EXPECT_EQ(hardware->Outputs[0]->Value, 1.0L);
    EXPECT_EQ(hardware->Outputs[3]->Value, 4.0L);

    hardware->Outputs[1]->Inverted = true;
    driver.In().deviceValues = {0.0L, 0.0L, 5.0L, 0.0L};
    hardware->Calculate();
    EXPECT_EQ(hardware->Outputs[1]->Value, 0.0L);  // inverted output pin
}

TEST_F(ComponentTest, TextPinsCarryTheirTexts) {
    RegisterClass<TEchoDriver>();
    std::unique_ptr<TBauteil> object = CreateComponentByName("TEchoDriver");
    auto& hardware = dynamic_cast<TBTHardware&>(*object);
    ASSERT_EQ(hardware.Inputs.size(), 1u);
    ASSERT_EQ(hardware.Outputs.size(), 1u);
    EXPECT_EQ(hardware.Inputs[0]->PinLabel, "$TX");
    EXPECT_EQ(hardware.Outputs[0]->PinLabel, "$RX");
    TBauteilPin source;
    source.PinLabel = "$S";
    source.SetText("hallo");
    hardware.Inputs[0]->Source = &source;
    hardware.Calculate();
    EXPECT_EQ(hardware.Outputs[0]->Text, "HALLO");
}

TEST_F(ComponentTest, ADriverWaitingInDelayKeepsTheCircuitStepping) {
    auto hardware = HostedTestDriver();
    TTestDriver& driver = DriverOf(*hardware);
    TCounter counter;
    TBauteilPin source;
    hardware->Inputs[0]->Source = &source;
    hardware->Outputs[0]->WireAttached = true;
    // The board: the hardware component, then another component; the wait callback is its step.
    int boardSteps = 0;
    auto boardStep = [&] {
        ++boardSteps;
        source.Value = boardSteps;  // the circuit moves on
        hardware->Calculate();
        counter.Calculate();
    };
    hardware->SetWaitCallback(boardStep);
    hardware->SimPrepare();
    hardware->SimStart();

    driver.In().waitMs = 4;
    driver.In().deviceValues = {0, 0, 0, 2.0L};
    boardStep();
    EXPECT_EQ(boardSteps, 5);     // the outer step and one per millisecond of waiting
    EXPECT_EQ(counter.steps, 5);  // the rest of the circuit kept stepping
    EXPECT_EQ(driver.In().steps, 1);  // the driver's own step was not entered again
    EXPECT_EQ(driver.Out().steps, 1);
    // The nested steps still handed the values over.
    EXPECT_EQ(driver.Out().Pins[0]->Value, 5.0L);
    EXPECT_EQ(hardware->Outputs[0]->Value, 2.0L);

    hardware->SimStop();
    EXPECT_FALSE(driver.WaitCallback);
    EXPECT_FALSE(driver.In().WaitCallback);
    hardware->SetWaitCallback(boardStep);
    hardware->ClearWaitCallbacks();
    EXPECT_FALSE(driver.Out().WaitCallback);
}

TEST_F(ComponentTest, RunStartHandsTheWiredFlagsToTheDriver) {
    auto hardware = HostedTestDriver();
    TTestDriver& driver = DriverOf(*hardware);
    hardware->Inputs[2]->WireAttached = true;
    hardware->Outputs[0]->WireAttached = true;  // the driver's output 3
    for (auto& pin : driver.In().Pins) pin->SetValue(9.0L);
    hardware->SimStart();
    EXPECT_TRUE(driver.Out().Pins[2]->Wired);
    EXPECT_FALSE(driver.Out().Pins[1]->Wired);
    EXPECT_TRUE(driver.In().Pins[3]->Wired);
    EXPECT_FALSE(driver.In().Pins[0]->Wired);
    EXPECT_EQ(driver.In().WiredCount, 1);
    EXPECT_EQ(driver.In().Pins[0]->Value, 0.0L);
    EXPECT_EQ(driver.In().Pins[3]->Value, 9.0L);
    EXPECT_TRUE(driver.Running);
    hardware->SimStop();
    EXPECT_FALSE(driver.Running);
}

// The component as the circuit block stores it: class name, then the record.
QByteArray StoreComponent(TBTHardware& hardware) {
    return WriteRecord([&](QIODevice* s, TWriter& w) {
        w.WriteString("TBTHardware");
        hardware.WriteToStream(s, w);
    });
}

std::unique_ptr<TBauteil> LoadComponent(const QByteArray& data) {
    std::unique_ptr<TBauteil> object;
    ReadRecord(data, [&](QIODevice* s, TReader& r) {
        object = CreateBoardObject(r.ReadString());
        object->ReadFromStream(s, r, 45);
    });
    return object;
}

TEST_F(ComponentTest, RecordRoundTrip) {
    auto hardware = HostedTestDriver();
    TTestDriver& driver = DriverOf(*hardware);
    driver.BaseAddress = 0x2F8;
    driver.Mode = 3;
    driver.In().Pins[3]->Label = "U3";
    hardware->Inputs[1]->Inverted = true;
    hardware->RuntimeAdjustable = true;
    hardware->X = 120;
    const QByteArray data = StoreComponent(*hardware);

    std::unique_ptr<TBauteil> object = LoadComponent(data);
    auto* read = dynamic_cast<TBTHardware*>(object.get());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(dynamic_cast<TTestDriver*>(read->Driver.get()), nullptr);
    EXPECT_EQ(read->Driver->BaseAddress, 0x2F8);
    EXPECT_EQ(DriverOf(*read).Mode, 3);
    EXPECT_EQ(read->TypeTag, "TST");
    EXPECT_EQ(read->HardwareCaption, "Test");
    EXPECT_EQ(read->HelpContext, 35501);
    EXPECT_EQ(read->X, 120);
    EXPECT_TRUE(read->RuntimeAdjustable);
    EXPECT_EQ(read->Caption, "Hardware");
    ASSERT_EQ(read->Inputs.size(), 8u);
    ASSERT_EQ(read->Outputs.size(), 4u);
    EXPECT_TRUE(read->Inputs[1]->Inverted);
    EXPECT_EQ(read->Outputs[0]->PinLabel, "U3");

    // Every truncation fails the read.
    for (int cut = 0; cut < data.size(); ++cut) {
        EXPECT_THROW(LoadComponent(data.left(cut)), EReadError) << "cut at " << cut;
    }
}

TEST_F(ComponentTest, OnlyDriverClassesMayBeNamedAsTheDriver) {
    auto recordNaming = [](const std::string& driverClass) {
        TBTHardware empty;
        return WriteRecord([&](QIODevice* s, TWriter& w) {
            w.WriteString("TBTHardware");
            empty.TGrundBT::WriteToStream(s, w);
            w.WriteString(driverClass);
        });
    };
    auto messageOf = [&](const std::string& driverClass) -> std::string {
        try {
            LoadComponent(recordNaming(driverClass));
        } catch (const EReadError& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(messageOf("TGibtEsNicht"), "Klasse TGibtEsNicht nicht gefunden");
    EXPECT_EQ(messageOf("TNotADriver"), "Klasse TNotADriver ist kein Hardware-Treiber");
    EXPECT_EQ(messageOf("TIOPort"), "Klasse TIOPort ist kein Hardware-Treiber");

    // A component still without a driver stores a bare driver and reads back.
    TBTHardware empty;
    std::unique_ptr<TBauteil> object = LoadComponent(StoreComponent(empty));
    auto& read = dynamic_cast<TBTHardware&>(*object);
    ASSERT_NE(read.Driver, nullptr);
    EXPECT_EQ(read.Driver->ClassName(), "TIOInterface");
}

TEST_F(ComponentTest, HintEndsWithThePortAddress) {
    auto hardware = HostedTestDriver();
    hardware->Driver->BaseAddress = 888;
    hardware->Number = 2;
    const std::string hint = hardware->GetHintText();
    const std::string tail = "\rPort 0378h ( 888 )";
    ASSERT_GE(hint.size(), tail.size());
    EXPECT_EQ(hint.substr(hint.size() - tail.size()), tail);
    EXPECT_EQ(hint, "TST 2\rTestger\xE4t\rTesttreiber" + tail);
}

TEST_F(ComponentTest, PropertyEdit) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto hardware = HostedTestDriver();
    TTestDriver& driver = DriverOf(*hardware);

    // Cancel after the pins were changed in place: counts, labels and names as before.
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(dialog.HelpContext, 35501);
        EXPECT_TRUE(dialog.PinBtnVisible);
        EXPECT_NE(FindRow(dialog.Page(), "Zur Laufzeit einstellbar"), nullptr);
        driver.In().Pins.pop_back();
        driver.In().Pins[0]->Label = "XX";
        driver.Out().Pins[0]->Description = "Anders";
        driver.BuildPinTable();
        return 2;
    };
    EXPECT_EQ(hardware->EditProperties(), 2);
    EXPECT_EQ(hardware->Outputs.size(), 4u);
    EXPECT_EQ(Labels(hardware->Outputs), (std::vector<std::string>{"AI3", "AI2", "AI1", "AI0"}));
    EXPECT_EQ(driver.Out().Pins[0]->Description, "Bit 0");
    EXPECT_EQ(driver.PropertyDialog, nullptr);

    // OK with one pin less and the run-time row ticked.
    presenter.script = [&](TPropDialog& dialog) {
        static_cast<TCheckProp*>(FindRow(dialog.Page(), "Zur Laufzeit einstellbar"))->CheckEditor().SetChecked(true);
        driver.In().Pins.pop_back();
        return 1;
    };
    EXPECT_EQ(hardware->EditProperties(), 1);
    EXPECT_TRUE(hardware->RuntimeAdjustable);
    EXPECT_EQ(Labels(hardware->Outputs), (std::vector<std::string>{"AI2", "AI1", "AI0"}));

    // During a run the run-time row is not offered; the flags reach the driver.
    SetRunningFlag(true);
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(FindRow(dialog.Page(), "Zur Laufzeit einstellbar"), nullptr);
        EXPECT_TRUE(driver.EditedWhileRunning);
        EXPECT_FALSE(driver.EditedInRuntimeMode);
        return 2;
    };
    hardware->EditProperties();
    SetRunningFlag(false);

    // In runtime mode: no run-time row and no help context.
    PropServices().RuntimeMode = [] { return true; };
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_EQ(FindRow(dialog.Page(), "Zur Laufzeit einstellbar"), nullptr);
        EXPECT_EQ(dialog.HelpContext, 0);
        EXPECT_TRUE(driver.EditedInRuntimeMode);
        return 2;
    };
    hardware->EditProperties();
    PropServices().RuntimeMode = nullptr;
    EXPECT_EQ(presenter.shown, 4);
}

// Placing a hardware component from the palette shows its properties once the left click has
// put it down; a right click (which removes it again) or an ordinary paste shows nothing.
TEST_F(ComponentTest, PlacingFromThePaletteOpensThePropertyDialog) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto hardware = HostedTestDriver();
    ASSERT_FALSE(hardware->Inputs.empty() && hardware->Outputs.empty());  // its pin stubs follow it
    const QByteArray entry = WriteRecord([&](QIODevice* s, TWriter& w) {
        w.WriteInteger(1);
        w.WriteString("TBTHardware");
        hardware->WriteToStream(s, w);
        w.WriteBoolean(false);  // no front-panel element
    });
    struct Case {
        bool fromPalette;
        TMouseButton button;
        int shown;
    };
    for (const Case& c : {Case{true, TMouseButton::Left, 1}, Case{true, TMouseButton::Right, 0},
                          Case{false, TMouseButton::Left, 0}}) {
        presenter.shown = 0;
        TBoardHooks hooks;
        TPlatine board(&hooks);
        TBoardEditor editor(&board);
        QByteArray bytes = entry;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        board.PlacedFromPalette = c.fromPalette;
        board.PasteFromStream(&stream, TPlatine::kCurrentVersion);
        ASSERT_EQ(board.EditMode, TPlatine::kModePlace);
        editor.MouseMove(0, QPoint(300, 200));
        editor.MouseDown(c.button, 0, QPoint(300, 200));
        editor.MouseUp(c.button, 0, QPoint(300, 200));
        EXPECT_EQ(presenter.shown, c.shown) << c.fromPalette << int(c.button);
        EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
    }
}

TEST_F(ComponentTest, PinDialogEditsAreUndoneByCancellingTheDriverDialog) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto previousPinDialog = PropServices().ShowPinDialog;
    // The pin dialog as the user plays it: rename the first pin, then close with Cancel.
    PropServices().ShowPinDialog = [](const QString&) {
        PinEdit().RunDialog([] { PinEdit().SetCell(1, 1, "Ventil"); });
    };
    auto hardware = HostedTestDriver();
    TTestDriver& driver = DriverOf(*hardware);
    std::string seen;
    presenter.script = [&](TPropDialog& dialog) {
        dialog.PinBtnClick();
        seen = driver.Out().Pins[0]->Description;  // taken back although the pin dialog was cancelled
        return 2;
    };
    hardware->EditProperties();
    EXPECT_EQ(seen, "Ventil");
    EXPECT_EQ(driver.Out().Pins[0]->Description, "Bit 0");
    EXPECT_TRUE(PinEdit().Portliste().empty());

    presenter.script = [&](TPropDialog& dialog) {
        dialog.PinBtnClick();
        return 1;
    };
    hardware->EditProperties();
    EXPECT_EQ(driver.Out().Pins[0]->Description, "Ventil");
    EXPECT_EQ(driver.InputPinName(0), "Ventil");
    PropServices().ShowPinDialog = previousPinDialog;
}

TEST_F(ComponentTest, PaintsTheCaptionOnTheBody) {
    auto hardware = HostedTestDriver();
    hardware->HardwareCaption = "XXXXXXXX";
    auto render = [&](bool monochrome) {
        QImage image(600, 600, QImage::Format_RGB32);
        image.fill(Qt::gray);
        hardware->Monochrome = monochrome;
        QPainter painter(&image);
        hardware->Paint(&painter);
        return image;
    };
    // The body is grey; the caption is white, or black when the board prints black and white.
    auto count = [&](const QImage& image, QRgb colour) {
        int n = 0;
        const TRect& body = hardware->BodyRect;
        for (int y = body.Top + 2; y < std::min(body.Bottom - 2, image.height()); ++y) {
            for (int x = body.Left + 2; x < std::min(body.Right - 2, image.width()); ++x) {
                if (image.pixel(x, y) == colour) ++n;
            }
        }
        return n;
    };
    EXPECT_GT(count(render(false), qRgb(255, 255, 255)), 20);
    EXPECT_GT(count(render(true), qRgb(0, 0, 0)), 20);
    TBTHardware empty;
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    empty.Paint(&painter);
    empty.Paint(nullptr);
}

}  // namespace
}  // namespace nemrix::hwtest
