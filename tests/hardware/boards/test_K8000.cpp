// The Velleman K8000 printer-port drivers against a stand-in "K8D" library built with the tests:
// the call sequence of a run, the 500 ms pace, the port grant, the card in the pin record, the
// dialog rows and the settings.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

#include "core/stream/IniFile.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/boards/io_Velleman_K8000.h"
#include "hardware/boards/io_Velleman_K8000_new.h"
#include "hardware/boards/VendorBoardFixture.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

class K8000Test : public VendorBoardTest {
protected:
    // The two names are the environment variables through which LptTwoCardOneRun supplies chip and
    // channel readings.
    K8000Test() : VendorBoardTest(&K8DLibrary, NEMRIX_VELLEMAN_FAKE_DIR, {"FAKE_K8D_IO", "FAKE_K8D_AD"}) {}
};

TEST_F(K8000Test, IdentityAndPins) {
    for (const char* cls : {"TK8000", "TK8000N"}) {
        SCOPED_TRACE(cls);
        // Creating the object by class name also proves that both classes are registered.
        std::unique_ptr<TBauteil> object = CreateComponentByName(cls);
        auto& hardware = dynamic_cast<TBTHardware&>(*object);
        TIOInterface& d = *hardware.Driver;
        EXPECT_EQ(d.Name, "Velleman K8000");
        EXPECT_EQ(d.Praefix(), "K8000-");
        EXPECT_EQ(d.BiboName(), "Velleman K8000\rInterface");
        EXPECT_EQ(d.Beschriftung(), "Velleman K8000");
        EXPECT_TRUE(d.IsLegacy);
        EXPECT_EQ(d.HelpContext, 35500);
        // The 25 inputs are 16 digital, 8 DAC and 1 DA, so DAC1 sits at index 16 and DA1 at 24.
        // The 20 outputs are the 16 digital lines read back plus 4 AD channels.
        ASSERT_EQ(hardware.Inputs.size(), 25u);
        ASSERT_EQ(hardware.Outputs.size(), 20u);
        EXPECT_EQ(hardware.Inputs[0]->PinLabel, "IO1");
        EXPECT_EQ(hardware.Inputs[16]->PinLabel, "DAC1");
        EXPECT_EQ(hardware.Inputs[24]->PinLabel, "DA1");
    }
    TK8000 k;
    EXPECT_EQ(k.DOutPort().Pins[15]->Description, "Digitalausgang 16");
    EXPECT_EQ(k.DInPort().Pins[0]->Description, "Digitaleingang 1");
    const TPin& ad = *k.AInPort().Pins[3];
    EXPECT_EQ(ad.Label, "AD4");
    EXPECT_EQ(ad.Description, "AD 4");
    EXPECT_EQ(ad.RangeMax, 5.0L);
    EXPECT_TRUE(ad.RangeEditable);
    EXPECT_EQ(ad.RawMax, 255);
    const TPin& dac = *k.AOutPort().Pins[7];
    EXPECT_EQ(dac.Description, "DAC 8");
    EXPECT_EQ(dac.RangeMax, 10.0L);
    EXPECT_EQ(dac.RawMax, 63);
    const TPin& da = *k.AOutPort().Pins[8];
    EXPECT_EQ(da.Label, "DA1");
    // A range of 2.55 over 255 codes makes one code 0.01, so the 1.0 set on DA1 in the next test
    // goes out as 100.
    EXPECT_EQ(da.RangeMax, 2.55L);
    EXPECT_EQ(da.RawMax, 255);
    EXPECT_EQ(da.Direction, 1);
    // The language is chosen before the driver is built and put back to 0 afterwards, because the
    // setting outlives this driver.
    SetLanguageIndex(2);
    TK8000N french;
    EXPECT_EQ(french.AOutPort().Name, "Sorties analogiques");
    EXPECT_EQ(french.DInPort().Pins[2]->Description, "Entr\xE9" "e digitale 3");
    SetLanguageIndex(0);
}

TEST_F(K8000Test, LptTwoCardOneRun) {
    Bench<TK8000> bench;
    TK8000& k = bench.driver();
    // The high hex digit is the card and the low digit the printer port counted from zero, so 0x11
    // means card 1 on LPT 2.
    k.BaseAddress = 0x11;
    // Entries are indexed by chip number, and card 1 owns chips 2 and 3. 0x81 sets bits 0 and 7,
    // read as IO1 and IO8; 0x02 on the higher chip is IO10.
    setenv("FAKE_K8D_IO", "0,0,0x81,0x02", 1);   // chips 2 and 3
    // Channels count from one, so entry 0 goes unread. Channel 6 holds 255, which gives AD2 the
    // full 5.0; channel 8 holds 51, and 51 / 255 * 5 gives AD4 1.0.
    setenv("FAKE_K8D_AD", "0,0,0,0,0,0,255,0,51", 1);  // channels 5 .. 8
    bench.Set("IO1", 5.0L);
    bench.Set("DAC1", 10.0L);  // 63
    bench.Set("DA1", 1.0L);    // 100

    bench.h.Start();
    EXPECT_EQ(Calls(), (Lines{"K8D load", "K8D Start_K8000()", "K8D SelectI2CprinterPort(2)",
                              "K8D ConfigAllIOasOutput()"}));
    // The grant covers exactly four addresses, 0x278 to 0x27B; both neighbours and the LPT 1 base
    // stay closed.
    EXPECT_TRUE(device.Granted(0x278));
    EXPECT_TRUE(device.Granted(0x27B));
    EXPECT_FALSE(device.Granted(0x277));
    EXPECT_FALSE(device.Granted(0x27C));
    EXPECT_FALSE(device.Granted(0x378));
    EXPECT_EQ(k.AInPort().Card, 1);

    // Not yet 500 ms since the start: no exchange.
    clock.AdvanceMs(499);
    bench.h.Step();
    EXPECT_TRUE(Calls().empty());
    // This reaches exactly 500 ms, so the limit itself already counts as due.
    clock.AdvanceMs(1);
    bench.h.Step();
    // Digital writes come first, then the reads, then the analog writes. Chip 3 is written
    // although its value is 0, since the first exchange of a run sends both chips, while analog
    // outputs still at 0 are left out. Card 1 shifts the numbers: DAC1 becomes channel 9 and DA1
    // channel 2.
    EXPECT_EQ(Calls(), (Lines{"K8D IOoutput(2,1)", "K8D IOoutput(3,0)", "K8D ReadIOchip(2)", "K8D ReadIOchip(3)",
                              "K8D ReadADchannel(5)", "K8D ReadADchannel(6)", "K8D ReadADchannel(7)",
                              "K8D ReadADchannel(8)", "K8D OutputDACchannel(9,63)", "K8D OutputDAchannel(2,100)"}));
    EXPECT_EQ(bench.Read("IO1"), 5.0L);
    EXPECT_EQ(bench.Read("IO2"), 0.0L);
    EXPECT_EQ(bench.Read("IO8"), 5.0L);
    EXPECT_EQ(bench.Read("IO10"), 5.0L);
    EXPECT_EQ(bench.Read("IO9"), 0.0L);
    EXPECT_EQ(bench.Read("AD1"), 0.0L);
    EXPECT_EQ(bench.Read("AD2"), 5.0L);
    EXPECT_NEAR(double(bench.Read("AD4")), 1.0, 1e-12);

    // Only IO9 changes: one write, to the high chip.
    bench.Set("IO9", 5.0L);
    bench.Set("DAC8", 10.0L);
    clock.AdvanceMs(500);
    bench.h.Step();
    // DAC1 and DA1 have not changed and are not sent again; DAC8 on card 1 is channel 16.
    EXPECT_EQ(Calls(), (Lines{"K8D IOoutput(3,1)", "K8D ReadIOchip(2)", "K8D ReadIOchip(3)", "K8D ReadADchannel(5)",
                              "K8D ReadADchannel(6)", "K8D ReadADchannel(7)", "K8D ReadADchannel(8)",
                              "K8D OutputDACchannel(16,63)"}));
    bench.h.Stop();
    EXPECT_EQ(Calls(), (Lines{"K8D Stop_K8000()"}));

    // The next run writes both chips again; the analog codes carry over and are not.
    bench.h.Start();
    clock.AdvanceMs(500);
    bench.h.Step();
    const Lines calls = Calls();
    ASSERT_GE(calls.size(), 6u);
    // Index 3 is the first write because only three start calls precede it: the library stayed
    // loaded over the stop.
    EXPECT_EQ(calls[3], "K8D IOoutput(2,1)");
    EXPECT_EQ(calls[4], "K8D IOoutput(3,1)");
    // An AD read as the last call proves that no analog write followed.
    EXPECT_EQ(calls.back(), "K8D ReadADchannel(8)");
    bench.h.Stop();
    Calls();
    EXPECT_TRUE(messages.empty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    k.WriteSettings(ini, "1.K8000-1");
    // The value is stored as hex digits without a prefix, so "32" below is read as 0x32: card 3 on
    // the third port, at 0x3BC.
    EXPECT_EQ(ini.ReadString("1.K8000-1", "Device", ""), "11");
    EXPECT_EQ(ini.ReadString("1.K8000-1", "Name", ""), "Velleman K8000");
    ini.WriteString("1.K8000-2", "Device", "32");
    k.ReadSettings(ini, "1.K8000-2");
    EXPECT_EQ(k.BaseAddress, 0x32);
    EXPECT_EQ(k.PrinterPortAddress(), 0x3BC);
    EXPECT_EQ(k.DOutPort().Card, 3);
    k.ReadSettings(ini, "missing");
    // A missing section resets the address to 0 instead of keeping the 0x32 read before.
    EXPECT_EQ(k.BaseAddress, 0);
}

TEST_F(K8000Test, StepsAtOneKilohertzExchangeTwicePerSecond) {
    Bench<TK8000> bench;
    bench.h.Start();
    // Drops the start calls from the log.
    Calls();
    for (int ms = 0; ms < 1000; ++ms) {
        clock.AdvanceMs(1);
        bench.h.Step();
    }
    int exchanges = 0;
    // Card 0 reads chip 0 once per exchange, so counting this call counts exchanges. They fall at
    // 500 and 1000 ms; one at the start would make three.
    for (const std::string& call : Calls()) exchanges += call == "K8D ReadIOchip(0)";
    EXPECT_EQ(exchanges, 2);
    bench.h.Stop();
}

TEST_F(K8000Test, FreeAddressWithTheCardInThePinRecord) {
    Bench<TK8000N> bench;
    TK8000N& k = bench.driver();
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    presenter.script = [&](TPropDialog& dialog) {
        auto* address = dynamic_cast<TEditProp*>(FindRow(dialog.Page(), "Adresse [hex]"));
        auto* card = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Karte"));
        EXPECT_NE(address, nullptr);
        EXPECT_NE(card, nullptr);
        // EXPECT does not stop the script, and ASSERT cannot be used in a lambda that returns a
        // value, so null rows are caught here before they are dereferenced.
        if (address == nullptr || card == nullptr) return 2;
        EXPECT_EQ(address->EditEditor().Text(), QString("0378"));
        EXPECT_EQ(card->ComboEditor().Items(), (Lines{"Karte #0", "Karte #1", "Karte #2", "Karte #3"}));
        card->ComboEditor().UserSelect(3);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(k.CardSetting(), 3);
    // This driver keeps the card in option 9 of its first digital input pin, which leaves
    // BaseAddress free for a full port address.
    EXPECT_EQ(k.DInPort().Pins[0]->Options[9], 3);
    EXPECT_EQ(k.BaseAddress, 0x378);

    bench.h.Start();
    // 888 is 0x378 in decimal: this class passes the address itself where TK8000 passes an LPT
    // number.
    EXPECT_EQ(Calls(), (Lines{"K8D load", "K8D Start_K8000()", "K8D SetI2CprinterPortAddress(888)",
                              "K8D ConfigAllIOasOutput()"}));
    EXPECT_TRUE(device.Granted(0x378));
    EXPECT_TRUE(device.Granted(0x37B));
    EXPECT_FALSE(device.Granted(0x37C));
    clock.AdvanceMs(500);
    bench.h.Step();
    const Lines calls = Calls();
    ASSERT_GE(calls.size(), 4u);
    // Card 3 owns chips 6 and 7 and ends at AD channel 16, so the two writes take indices 0 and 1
    // and the first read index 2.
    EXPECT_EQ(calls[0], "K8D IOoutput(6,0)");
    EXPECT_EQ(calls[2], "K8D ReadIOchip(6)");
    EXPECT_EQ(calls.back(), "K8D ReadADchannel(16)");
    bench.h.Stop();

    // The card travels inside IO1's pin record, and the record reads back byte for byte.
    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { k.writeToStream(s, w); });
    TK8000N copy;
    EXPECT_EQ(copy.CardSetting(), 0);
    ReadRecord(record, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.CardSetting(), 3);
    EXPECT_EQ(copy.BaseAddress, 0x378);
    // Writing the copy again and comparing bytes also covers fields that are not checked one by
    // one.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), record);
}

TEST_F(K8000Test, PortAndCardRows) {
    Bench<TK8000> bench;
    TK8000& k = bench.driver();
    // Card 2 on LPT 2, so the rows must open at indices 2 and 1. Choosing port index 2 and card 3
    // then gives 0x32.
    k.BaseAddress = 0x21;
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    presenter.script = [&](TPropDialog& dialog) {
        auto* port = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Port [LPT]"));
        auto* card = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Karte"));
        EXPECT_NE(port, nullptr);
        EXPECT_NE(card, nullptr);
        if (port == nullptr || card == nullptr) return 2;
        EXPECT_EQ(port->ComboEditor().Items(), (Lines{"LPT 1 ($378)", "LPT 2 ($278)", "LPT 3 ($3BC)"}));
        EXPECT_EQ(port->ComboEditor().ItemIndex(), 1);
        EXPECT_EQ(card->ComboEditor().ItemIndex(), 2);
        EXPECT_EQ(PinEdit().Portliste().size(), 4u);
        port->ComboEditor().UserSelect(2);
        card->ComboEditor().UserSelect(3);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(k.BaseAddress, 0x32);
    EXPECT_EQ(k.AOutPort().Card, 3);
}

TEST_F(K8000Test, WithoutTheLibraryNothingStartsAndTheStartSaysSo) {
    // With "none" nothing is loaded at all; with "noioout" the library is loaded and unloaded
    // again. Both must leave the function pointer null and report the driver's name once.
    for (const char* variant : {"none", "noioout"}) {
        SCOPED_TRACE(variant);
        UseLibraries(variant);
        messages.clear();
        Bench<TK8000> bench;
        // A marker value: any exchange would overwrite it, so reading 1.5 afterwards shows that
        // none took place.
        bench.driver().AInPort().Pins[0]->SetValue(1.5L);
        bench.h.Start();
        // 600 ms is past the pace limit, so the clock cannot be what holds the exchange back.
        clock.AdvanceMs(600);
        bench.h.Step(2);
        EXPECT_EQ(bench.Read("AD1"), 1.5L);
        EXPECT_FALSE(bench.driver().Running);
        bench.h.Stop();
        EXPECT_FALSE(device.Granted(0x378));
        EXPECT_EQ(k8d::Start_K8000, nullptr);
        const Lines calls = Calls();
        EXPECT_EQ(calls, std::string(variant) == "none" ? Lines{} : (Lines{"K8D load", "K8D unload"}));
        EXPECT_EQ(messages, Lines{"Velleman K8000"});
    }
}

}  // namespace
}  // namespace nemrix::hwtest
