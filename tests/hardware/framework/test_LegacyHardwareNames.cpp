// The component class names of older versions: the table, the lookup without case of the drivers
// registered, and old components read from a board block, saved in today's form and read again.
#include <gtest/gtest.h>

#include <QBuffer>
#include <set>

#include "common/CircuitHarness.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/palette/Bibo.h"
#include "hardware/framework/IO_Com_D.h"
#include "hardware/framework/Io_lpt.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/meters/Io_dmm.h"
#include "hardware/protocols/Io_com.h"

namespace nemrix::hwtest {
namespace {

// Registers the drivers that the old names lead to, since the lookup answers with registered
// classes. SetUp runs before each test, so these registrations happen repeatedly in one process
// and must bear that.
class LegacyNamesTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterLptInterface();
        RegisterComDInterface();
        RegisterComInterfaces();
        RegisterMeterDrivers();
    }
};

std::string ClassOf(const std::string& storedName) {
    // An unknown name, or one whose driver is not registered, gives a null class, shown here as
    // "none".
    const TClassInfo* cls = HardwareLegacyClass(storedName);
    return cls != nullptr ? cls->Name() : "none";
}

TEST_F(LegacyNamesTest, TableAnswersRegisteredDriversWithoutCase) {
    // The names are folded to small letters before they are counted. 74 rows with 74 different
    // folded names mean that no two rows differ in case alone, which would make a lookup without
    // case ambiguous.
    std::set<std::string> folded;
    for (const TLegacyHardwareName& row : LegacyHardwareNames()) {
        std::string name = row.oldName;
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        folded.insert(name);
    }
    EXPECT_EQ(LegacyHardwareNames().size(), 74u);
    EXPECT_EQ(folded.size(), 74u);

    const struct {
        const char* stored;
        const char* driver;
    } cases[] = {{"tbtlpt", "TLPTInterface"},        {"TBTLPT", "TLPTInterface"},
                 {"TBTDMM", "TDMMInterface"},         {"TBTUSBDMM", "THID_DMM"},
                 {"TBTCOMD", "TCOM_D"},               {"TBTCOM_SendByte", "TComByteSenden"},
                 {"tbtcom_receivevalue", "TComZahlEmpfangen"}, {"TBTHardware", "TIOInterface"},
                 {"TBTFoo", "none"},                  {"TBTAD12", "none"},
                 {"", "none"}};
    for (const auto& c : cases) EXPECT_EQ(ClassOf(c.stored), c.driver) << c.stored;
}

// A board block as an older version stored it: the component under its own class name, the
// component record, then the driver record with no driver class name between.
QByteArray OldBlock(const std::string& storedName, TBTHardware& hardware) {
    return WriteRecord([&](QIODevice* s, TWriter& w) {
        // The count of objects in the block comes first; this block holds one.
        w.WriteInteger(1);
        w.WriteString(storedName);
        // The qualified call writes the base record and bypasses a TBTHardware override, so
        // nothing of today's form slips in between the component and its driver.
        hardware.TGrundBT::WriteToStream(s, w);
        hardware.Driver->writeToStream(s, w);
        w.WriteBoolean(false);  // no front-panel element
    });
}

QByteArray WriteBlock(TPlatine& board) {
    return WriteRecord([&](QIODevice* s, TWriter& w) { board.WriteObjects(s, w, false); });
}

void ReadBlock(TPlatine& board, const QByteArray& data) {
    ReadRecord(data, [&](QIODevice* s, TReader& r) { board.ReadObjects(s, r, 45); });
}

std::unique_ptr<TBTHardware> Hosted(const std::string& driverClass) {
    std::unique_ptr<TBauteil> object = CreateComponentByName(driverClass);
    auto* hardware = dynamic_cast<TBTHardware*>(object.get());
    if (hardware == nullptr) return nullptr;
    // Ownership is given up after the cast has succeeded. On the early return above, the first
    // pointer still owns the object and deletes it.
    object.release();
    return std::unique_ptr<TBTHardware>(hardware);
}

TBTHardware* OnlyHardware(TPlatine& board) {
    // The board keeps ownership of the result. The search does not stop at a hit, so with several
    // hardware components the last one is returned.
    TBTHardware* found = nullptr;
    for (const auto& object : board.Objects) {
        if (auto* h = dynamic_cast<TBTHardware*>(object.get())) found = h;
    }
    return found;
}

TEST_F(LegacyNamesTest, OldParallelPortOpensAndSavesInTodaysForm) {
    auto old = Hosted("TLPTInterface");
    ASSERT_NE(old, nullptr);
    old->Driver->BaseAddress = 0x278;
    old->Driver->UpdatePorts();
    old->Driver->SubPorts[1]->Pins[2]->Label = "PAPER";
    old->Driver->BuildPinTable();
    old->X = 240;
    old->Caption = old->Driver->Name;  // an old component stored its own caption

    test::CircuitHarness h;
    // The name is stored in small letters, so this also goes through the lookup without case.
    ReadBlock(h.Main(), OldBlock("tbtlpt", *old));
    TBTHardware* read = OnlyHardware(h.Main());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(dynamic_cast<TLPTInterface*>(read->Driver.get()), nullptr);
    EXPECT_EQ(read->Driver->BaseAddress, 0x278);
    EXPECT_EQ(read->X, 240);
    EXPECT_EQ(read->Inputs.size(), 11u);
    EXPECT_EQ(read->Outputs.size(), 5u);
    EXPECT_EQ(read->Driver->SubPorts[1]->Pins[2]->Label, "PAPER");

    // Saving replaces the old name by the host class and the driver class. The search for "tbtlpt"
    // is case-sensitive and so looks for exactly the name that was read.
    const QByteArray today = WriteBlock(h.Main());
    EXPECT_TRUE(today.contains("TBTHardware"));
    EXPECT_TRUE(today.contains("TLPTInterface"));
    EXPECT_FALSE(today.contains("tbtlpt"));
    test::CircuitHarness again;
    ReadBlock(again.Main(), today);
    // Reading the new form and saving it again gives the same bytes, so the conversion happens
    // once and then stays stable.
    EXPECT_EQ(WriteBlock(again.Main()), today);
}

TEST_F(LegacyNamesTest, OldComDWithControllerAddressAndTwoOutputs) {
    auto old = Hosted("TCOM_D");
    ASSERT_NE(old, nullptr);
    auto& driver = static_cast<TCOM_D&>(*old->Driver);
    // 1016 is 0x3F8, the controller address commonly used by the first serial port. The reader
    // turns it into the port number 1.
    driver.BaseAddress = 1016;
    // Dropping the last output pin leaves two, as the older record had. After the read the
    // component has three inputs again, the third labelled TXD, so the missing pin is restored.
    driver.OutPort().Pins.pop_back();
    driver.BuildPinTable();

    test::CircuitHarness h;
    ReadBlock(h.Main(), OldBlock("TBTCOMD", *old));
    TBTHardware* read = OnlyHardware(h.Main());
    ASSERT_NE(read, nullptr);
    auto* comd = dynamic_cast<TCOM_D*>(read->Driver.get());
    ASSERT_NE(comd, nullptr);
    EXPECT_EQ(comd->BaseAddress, 1);
    ASSERT_EQ(read->Inputs.size(), 3u);
    EXPECT_EQ(read->Inputs[2]->PinLabel, "TXD");
    EXPECT_EQ(read->Outputs.size(), 4u);
}

TEST_F(LegacyNamesTest, OldNameOfADriverNotBuiltFailsAndLeavesTheBoard) {
    auto old = Hosted("TLPTInterface");
    ASSERT_NE(old, nullptr);
    test::CircuitHarness h;
    ReadBlock(h.Main(), OldBlock("TBTLPT", *old));
    // This snapshot of a board that already holds a component is the reference for the check after
    // the failed read.
    const QByteArray before = WriteBlock(h.Main());
    try {
        // The driver data in the block is intact; the class name alone has no registered driver.
        // The error quotes the name as it was stored, and the final comparison shows that nothing
        // of the failed block stays on the board.
        ReadBlock(h.Main(), OldBlock("TBTAD12", *old));
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Klasse TBTAD12 nicht gefunden");
    }
    EXPECT_EQ(WriteBlock(h.Main()), before);
}

TEST_F(LegacyNamesTest, LibraryEntryUnderAnOldNamePlacesItsDriver) {
    auto old = Hosted("TLPTInterface");
    ASSERT_NE(old, nullptr);
    old->Driver->BaseAddress = 0x3BC;
    // A library holds a file header, the count and then the entries. Unlike a board block, an
    // entry ends after the driver record, without a front-panel flag.
    const QByteArray library = WriteRecord([&](QIODevice* s, TWriter& w) {
        WriteFileHeader(w);
        w.WriteInteger(1);
        w.WriteString("TBTLpt");
        old->TGrundBT::WriteToStream(s, w);
        old->Driver->writeToStream(s, w);
    });
    TBibo bibo;
    QBuffer buffer;
    // The data has to be set before the buffer is opened, because QBuffer ignores setData while it
    // is open.
    buffer.setData(library);
    buffer.open(QIODevice::ReadOnly);
    bibo.ReadStream(&buffer);
    // ASSERT guards the access to the first entry below.
    ASSERT_EQ(bibo.Entries().size(), 1u);
    auto* entry = dynamic_cast<TBTHardware*>(bibo.Entries()[0].get());
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(dynamic_cast<TLPTInterface*>(entry->Driver.get()), nullptr);
    EXPECT_EQ(entry->Driver->BaseAddress, 0x3BC);
    EXPECT_EQ(entry->Inputs.size(), 11u);
}

}  // namespace
}  // namespace nemrix::hwtest
