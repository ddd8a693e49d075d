// The RAM and the ROM on a board, their records and their editor's model: the file rule, reads and
// writes, the cells in the three bases, fill, load and save, and the property dialog flow.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/Bt_ram.h"
#include "components/digital/Bt_rom.h"
#include "components/digital/DLG_RAM_ROM.h"
#include "components/digital/DigitalBench.h"
#include "components/digital/MemoryCommon.h"
#include "components/digital/RegisterDigital.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/text/formats.h"
#include "core/model/ValueScope.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;


// Hands back the full path as a std::string, the form LoadMemoryFile takes. The file is opened
// without text mode, so "\r\n" in the test data reaches the disk unchanged, and the QFile closes
// on return, so the caller finds the content complete. The check is an EXPECT because ASSERT needs
// a function that returns void.
std::string Write(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return dir.filePath(name).toStdString();
}

// Widens the first count bytes to int, so they compare with plain number lists and print as
// numbers instead of characters. The count must not exceed the vector's size.
std::vector<int> Bytes(const std::vector<uint8_t>& content, int count) {
    return std::vector<int>(content.begin(), content.begin() + count);
}

TEST(MemoryFile, LoadRule) {
    QTemporaryDir dir;
    struct Row {
        const char* text;
        std::vector<int> bytes;
    };
    // A byte is two adjacent hexadecimal digits in upper case; other characters separate. "0x1F"
    // yields 1F because the 0 is followed by x, "ff" is skipped for its case, the odd 3 of "1F2A3"
    // is dropped, and "A B" has no adjacent pair.
    const Row rows[] = {
        {"0x1F, $2A;ff", {0x1F, 0x2A}},
        {"1F2A3", {0x1F, 0x2A}},
        {"A B", {}},
        {"0A0B\r\nC0", {0x0A, 0x0B, 0xC0}},
        {"\n\n12\n", {0x12}},
        {"G12H", {0x12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string file = Write(dir, "m.txt", row.text);
        // The filler 0x77 makes untouched bytes visible: the loader has to set the rest of the
        // buffer to 0 after the last pair it stores.
        std::vector<uint8_t> content(256, 0x77);
        EXPECT_EQ(LoadMemoryFile(file, content.data(), 256), static_cast<int>(row.bytes.size()));
        EXPECT_EQ(Bytes(content, static_cast<int>(row.bytes.size())), row.bytes);
        for (std::size_t i = row.bytes.size(); i < 256; ++i) ASSERT_EQ(content[i], 0) << i;
    }
    // The size is the limit; a missing file stores nothing and clears.
    QByteArray many;
    // 5000 pairs are more than the 4096 bytes asked for below, so the load has to stop at the size
    // and not at the end of the file.
    for (int i = 0; i < 5000; ++i) many += "AB\r\n";
    const std::string big = Write(dir, "big.txt", many);
    // Filled with 1 so that byte 4096, the first one past the size passed in, shows whether the
    // loader writes beyond it.
    std::vector<uint8_t> content(kMemoryCapacity, 1);
    EXPECT_EQ(LoadMemoryFile(big, content.data(), 4096), 4096);
    EXPECT_EQ(content[4095], 0xAB);
    EXPECT_EQ(content[4096], 1);
    EXPECT_EQ(LoadMemoryFile(dir.filePath("missing.txt").toStdString(), content.data(), 4096), 0);
    // Byte 0 held 0xAB from the load before, so a 0 here comes from the clearing.
    EXPECT_EQ(content[0], 0);
    // A line longer than 1 MiB is read on in pieces: the pairs on either side of the first piece's
    // end are both taken, and every byte of a full-size memory file one byte a line.
    const std::string longLine = Write(dir, "long.txt", QByteArray((1 << 20) - 2, 'x') + "1234\r\n56");
    // The line starts with 1048574 filler characters, so "12" fills the first 1048576 and "34"
    // opens the next piece. The "x" is no hexadecimal digit and adds no byte.
    EXPECT_EQ(LoadMemoryFile(longLine, content.data(), 256), 3);
    EXPECT_EQ(Bytes(content, 3), (std::vector<int>{0x12, 0x34, 0x56}));
    QByteArray full;
    // The values run from 0x10 to 0xFF, since i % 0xF0 is at most 0xEF. That keeps two digits on
    // each line, because number() adds no leading zero and a lone digit makes no pair. The upper
    // case is needed for the same reason: lower-case pairs are skipped.
    for (int i = 0; i < kMemoryCapacity; ++i) full += QByteArray::number(0x10 + i % 0xF0, 16).toUpper() + "\r\n";
    const std::string fullFile = Write(dir, "full.txt", full);
    EXPECT_EQ(LoadMemoryFile(fullFile, content.data(), kMemoryCapacity), kMemoryCapacity);
    EXPECT_EQ(content[kMemoryCapacity - 1], 0x10 + (kMemoryCapacity - 1) % 0xF0);

    // Saved lines read back unchanged.
    std::vector<uint8_t> bytes(512);
    // The cast keeps the low eight bits: i = 37 gives 259, stored as 3. Values below 0x10 occur
    // too, so the save has to write a leading zero, as in "07" for i = 1.
    for (int i = 0; i < 512; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7);
    const std::string saved = dir.filePath("saved.txt").toStdString();
    std::string error;
    ASSERT_TRUE(SaveMemoryFile(saved, bytes.data(), 512, &error)) << error;
    QFile file(QString::fromStdString(saved));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.left(8), QByteArray("00\r\n07\r\n"));
    // Four characters a byte: two digits, a carriage return and a line feed, the last line
    // included.
    EXPECT_EQ(text.size(), 512 * 4);
    std::vector<uint8_t> back(512);
    EXPECT_EQ(LoadMemoryFile(saved, back.data(), 512), 512);
    EXPECT_EQ(back, bytes);
    // A save that cannot be written reports why and leaves nothing.
    EXPECT_FALSE(SaveMemoryFile(dir.filePath("no/such/dir/x.txt").toStdString(), bytes.data(), 512, &error));
    EXPECT_FALSE(error.empty());
}

// The same call is made twice with a path whose own folder does not hold the file. With a copy in
// the project folder alone it reads 0x11; once a copy lies in the Data folder below the program
// folder it reads 0x22. The file name is what finds it.
TEST(MemoryFile, DataFolderWinsOverTheProjectFolder) {
    QTemporaryDir program;
    QTemporaryDir project;
    // The Data folder exists from the start but is empty, so the first load has to go on to the
    // project folder.
    QDir(program.path()).mkdir("Data");
    Write(project, "mem.txt", "11");
    TValueScope<std::string> programFolder(ProgramFolder, program.path().toStdString() + "/");
    TValueScope<std::string> projectFolder(ProjectFolder, project.path().toStdString() + "/");
    std::vector<uint8_t> content(256);
    EXPECT_EQ(LoadMemoryFile("C:\\Somewhere\\mem.txt", content.data(), 256), 1);
    EXPECT_EQ(content[0], 0x11);
    QFile data(program.filePath("Data/mem.txt"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("22");
    // Closed before the next load, because QFile buffers its writes and the loader might otherwise
    // read an empty file.
    data.close();
    EXPECT_EQ(LoadMemoryFile("C:\\Somewhere\\mem.txt", content.data(), 256), 1);
    EXPECT_EQ(content[0], 0x22);
}

TEST(Memories, ClassesPinsAndHints) {
    test::ScopedLanguage language(0);
    // Must come before CreateBoardObject, which looks the classes up by the names given as
    // strings.
    RegisterDigitalComponents();
    auto rom = CreateBoardObject("TBTROM");
    // The cast pointer does not own the object; rom keeps it alive to the end of the test.
    auto* r = dynamic_cast<TBTROM*>(rom.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TypeTag, "ROM");
    EXPECT_EQ(r->GetTypeName(), "ROM");
    EXPECT_EQ(r->HelpContext, 18390);
    EXPECT_TRUE(r->HasDialog);
    EXPECT_EQ(test::PinLabels(r->Inputs), test::NumberedLabels("A", 10, false));
    EXPECT_EQ(test::PinLabels(r->Outputs), test::NumberedLabels("D", 8, true));
    // Ten address inputs give 2^10 = 1024 bytes; the eight of the RAM below give 2^8 = 256.
    EXPECT_EQ(r->Size(), 1024);
    auto ram = CreateBoardObject("TBTRAM");
    auto* w = dynamic_cast<TBTRAM*>(ram.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TypeTag, "RAM");
    EXPECT_EQ(w->HelpContext, 18385);
    // The order fixes the input numbers used by the RAM tests: address at 0 to 7, data at 8 to 15,
    // "|R/W" at 16.
    std::vector<std::string> inputs = test::NumberedLabels("A", 8, false);
    for (const std::string& d : test::NumberedLabels("Di", 8, false)) inputs.push_back(d);
    inputs.push_back("|R/W");
    EXPECT_EQ(test::PinLabels(w->Inputs), inputs);
    EXPECT_EQ(w->Size(), 256);

    const std::string hint = r->GetHintText();
    // The last 11 characters are the carriage return and the ten of "1024 Bytes".
    EXPECT_EQ(hint.substr(hint.size() - 11), "\r1024 Bytes");
    r->FileName = "C:\\Data\\rom.txt";
    EXPECT_EQ(r->GetHintText(), hint);  // auto-load off
    r->AutoLoad = true;
    // With auto-load on, the hint gains a line with the file name stripped of its folder.
    EXPECT_EQ(r->GetHintText(), hint + "\rrom.txt");
}

TEST(Memories, RomReadsAndWritesOnlyOnChange) {
    {
        CircuitHarness h;
        auto& rom = h.Add<TBTROM>();
        rom.SetAddressBits(8);
        rom.Content[255] = 0x81;
        h.Start();
        h.Step();
        EXPECT_EQ(test::ShownValue(rom), 0x81);  // every input unconnected: address 255
    }
    test::DigitalBench<TBTROM> b;
    b.part.SetAddressBits(8);
    b.part.Content[3] = 0x5A;
    // Data takes the first input, the number of inputs and the value to put on them, here address
    // 3 on inputs 0 to 7.
    b.Data(0, 8, 3);
    b.h.Start();
    b.h.Step();
    // 0x5A: "D6", "D4", "D3", "D1" high; output 7 - i is bit i.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CircuitHarness::Out(b.part, 7 - i) >= 2.5L, ((0x5A >> i) & 1) != 0) << i;
    // A value forced on an output stays until the address reads another value.
    b.part.Outputs[0]->Value = H;
    // Output 0 carries bit 7, which is 0 in 0x5A. The ROM itself would write L there, so an H that
    // survives the step proves that nothing was written.
    b.h.Step();
    EXPECT_EQ(CircuitHarness::Out(b.part, 0), H);
    // Address 4 gets the same byte as address 3. The address changes but the value read does not,
    // so the forced H still stays: the comparison is on the value and not on the address.
    b.part.Content[4] = 0x5A;
    b.Data(0, 8, 4);
    b.h.Step();
    EXPECT_EQ(CircuitHarness::Out(b.part, 0), H);
    // Byte 5 differs from 0x5A, so the outputs are written again and the forced one falls to L.
    b.Data(0, 8, 5);
    b.h.Step();
    EXPECT_EQ(CircuitHarness::Out(b.part, 0), L);
}

TEST(Memories, RamWritesOnTheFallingEdge) {
    {
        // "|R/W" unconnected only reads.
        std::vector<int> addressAndData(16);
        // The list names the inputs the bench connects, 0 to 15. Input 16, "|R/W", is left open.
        std::iota(addressAndData.begin(), addressAndData.end(), 0);
        test::DigitalBench<TBTRAM> b(addressAndData);
        b.Data(0, 8, 7);
        b.Data(8, 8, 0xC3);
        b.h.Start();
        b.h.Step(3);
        // Three steps with 0xC3 on the data inputs leave the byte alone, because an open "|R/W"
        // gives no falling edge.
        EXPECT_EQ(b.part.Content[7], 0);
    }
    test::DigitalBench<TBTRAM> b;
    // The write line follows eight address and eight data inputs, hence 16.
    enum { RW = 16 };
    b.Data(0, 8, 7);
    b.Data(8, 8, 0xC3);
    // A value other than the 0xC3 on the data inputs, so the outputs tell what was read from what
    // is about to be written.
    b.part.Content[7] = 0x11;
    b.h.Start();
    b.h.Step();
    EXPECT_EQ(test::ShownValue(b.part), 0x11);
    b.Set(RW, false);
    b.h.Step();
    // The step in which "|R/W" goes from high to low stores the data inputs at the current
    // address.
    EXPECT_EQ(b.part.Content[7], 0xC3);
    EXPECT_EQ(test::ShownValue(b.part), 0x11);  // the last read value
    // New data while the line is still low: a RAM that wrote on the level instead of the edge
    // would replace 0xC3 by 0 here.
    b.Data(8, 8, 0x00);
    b.h.Step();  // still low: no second write
    EXPECT_EQ(b.part.Content[7], 0xC3);
    b.Set(RW, true);
    b.h.Step();
    // With the line high again the RAM reads, and the byte written earlier reaches the outputs.
    EXPECT_EQ(test::ShownValue(b.part), 0xC3);

    // Written bytes are in the record and reopen.
    auto copy = NewObject<TBTRAM>();
    test::ReadRecord(*copy, test::RecordOf(b.part));
    EXPECT_EQ(copy->Content[7], 0xC3);
}

TEST(Memories, AutoLoadAtEveryStart) {
    QTemporaryDir dir;
    const std::string file = Write(dir, "ram.txt", "01 02 03");
    CircuitHarness h;
    auto& ram = h.Add<TBTRAM>();
    // Lies beyond the three bytes of the file but within the RAM's 256, so the start has to clear
    // it.
    ram.Content[200] = 9;
    ram.AutoLoad = true;
    ram.FileName = file;
    h.Start();
    EXPECT_EQ(Bytes(ram.Content, 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(ram.Content[200], 0);
    ram.Content[0] = 0x55;
    h.Stop();  // a stop repeats the start
    // The 0x55 put in during the run is replaced by the file's first byte, so changes made while
    // running do not outlast a stop with auto-load on.
    EXPECT_EQ(ram.Content[0], 1);
    // Only the size is read and cleared.
    ram.Content[300] = 4;
    h.Start();
    // Eight address inputs make a size of 256, so byte 300 is outside it, although Content is long
    // enough to hold it.
    EXPECT_EQ(ram.Content[300], 4);
}

TEST(Memories, Records) {
    // ROM: content, then auto-load and file name.
    auto rom = NewObject<TBTROM>();
    // Nine bits give 512 bytes instead of the 1024 a new ROM has, so the reading ROM must take its
    // size from the record.
    rom->SetAddressBits(9);
    rom->Content[0] = 0xAA;
    rom->Content[511] = 0x55;
    rom->AutoLoad = true;
    rom->FileName = "x.txt";
    const QByteArray record = test::RecordOf(*rom);
    // The record without the class's own data. Its length is the offset at which the content
    // begins in the full record, so byte n of the memory is at base.size() + n.
    const QByteArray base = test::RecordOf(*rom, true);
    EXPECT_EQ(static_cast<uint8_t>(record[base.size()]), 0xAA);
    EXPECT_EQ(static_cast<uint8_t>(record[base.size() + 511]), 0x55);
    auto rom2 = NewObject<TBTROM>();
    test::ReadRecord(*rom2, record);
    EXPECT_EQ(rom2->Size(), 512);
    EXPECT_EQ(rom2->Content[511], 0x55);
    EXPECT_TRUE(rom2->AutoLoad);
    EXPECT_EQ(rom2->FileName, "x.txt");
    // Writing the reopened ROM gives the same bytes, which also covers the fields not checked one
    // by one.
    EXPECT_EQ(test::RecordOf(*rom2), record);
    // Cut short: the stream's error.
    auto rom3 = NewObject<TBTROM>();
    // Cut after 100 of the 512 content bytes.
    EXPECT_THROW(test::ReadRecord(*rom3, record.left(base.size() + 100)), EReadError);
    // 20 address inputs: the reader's error.
    auto wide = NewObject<TBTROM>();
    wide->SetInputCount(20);
    EXPECT_THROW(test::ReadRecord(*rom3, test::RecordOf(*wide, true)), EReadError);
    auto narrow = NewObject<TBTROM>();
    narrow->SetInputCount(7);
    EXPECT_THROW(test::ReadRecord(*rom3, test::RecordOf(*narrow, true)), EReadError);

    // RAM: auto-load, file name, content; a record of file version 1 ends after the base record.
    auto ram = NewObject<TBTRAM>();
    ram->Content[5] = 5;
    ram->FileName = "r.txt";
    auto ram2 = NewObject<TBTRAM>();
    test::ReadRecord(*ram2, test::RecordOf(*ram));
    EXPECT_EQ(ram2->Content[5], 5);
    EXPECT_EQ(ram2->FileName, "r.txt");
    // Version 1: the base record of that version (no run-time flag and caption) and nothing more.
    QBuffer tail;
    tail.open(QIODevice::WriteOnly);
    {
        // Writes the two last items of the base record, a flag and the caption, just to learn how
        // many bytes they take. The block ends the writer's life before that length is measured.
        TWriter writer(&tail);
        writer.WriteBoolean(false);
        writer.WriteString(ram->GetCaption());
    }
    const QByteArray ramBase = test::RecordOf(*ram, true);
    // A mark the record does not contain. Reading version 1 has to reset it to 0 and not leave the
    // old content in place.
    ram2->Content[5] = 9;
    // Cuts the measured tail off the base record and passes 1 as the file version, so the reader
    // must stop where such a record ends.
    test::ReadRecord(*ram2, ramBase.left(ramBase.size() - tail.data().size()), 1);
    EXPECT_EQ(ram2->Content[5], 0);
}

// ---- the editor's model

TEST(HexEditor, CellsInTheThreeBases) {
    test::ScopedLanguage language(1);
    THexEditor e;
    e.FormCreate();
    EXPECT_EQ(e.Size(), 1024);
    // Eight bytes a row make 1024 / 8 = 128 rows, plus the heading row.
    EXPECT_EQ(e.RowCount(), 129);
    // CellText takes row and column. Row 0 holds the headings and column 0 the addresses, so byte
    // n stands in row n / 8 + 1, column n % 8 + 1; row 2 begins at byte 8.
    EXPECT_EQ(e.CellText(0, 1), "+0");
    EXPECT_EQ(e.CellText(2, 0), "$0008");
    EXPECT_EQ(e.CellText(1, 1), "00");

    struct Row {
        int base;
        int column;
        const char* entry;
        bool ok;
        const char* shown;
    };
    // An empty entry counts as zero in the hexadecimal and decimal bases. Hexadecimal takes up to
    // two digits in either case, decimal goes up to 255 and drops leading zeros, and a binary cell
    // takes a single bit, so "2" is refused.
    const Row rows[] = {
        {THexEditor::dbHex, 1, "a", true, "0A"},      {THexEditor::dbHex, 1, "", true, "00"},
        {THexEditor::dbHex, 1, "fF", true, "FF"},     {THexEditor::dbHex, 1, "G1", false, ""},
        {THexEditor::dbHex, 1, "123", false, ""},     {THexEditor::dbDecimal, 1, "256", false, ""},
        {THexEditor::dbDecimal, 1, "1a", false, ""},  {THexEditor::dbDecimal, 1, "7", true, "7"},
        {THexEditor::dbDecimal, 1, "007", true, "7"}, {THexEditor::dbDecimal, 1, "", true, "0"},
        {THexEditor::dbBinary, 3, "2", false, ""},    {THexEditor::dbBinary, 3, "1", true, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        // A fresh editor for each row, so no entry sees the content or base left by the one
        // before.
        THexEditor ed;
        ed.FormCreate();
        ed.SetDisplayBase(row.base);
        ed.FillGrid();
        std::string shown;
        EXPECT_EQ(ed.CommitCell(1, row.column, row.entry, &shown), row.ok);
        if (row.ok) { EXPECT_EQ(shown, row.shown); }
        if (row.ok && row.base == THexEditor::dbBinary) { EXPECT_EQ(ed.Content[0], 4); }  // column 3 is bit 2
    }
    // Refused with the warning of its base.
    std::vector<std::string> warnings;
    e.Warn = [&](const std::string& caption, const std::string& text) { warnings.push_back(caption + "|" + text); };
    // False refuses the entry. The warning arrives through the Warn callback, which joins caption
    // and text with "|".
    EXPECT_FALSE(e.HexGridSelectCell(1, 1, "G1"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Invalid entry|Invalid HEX value"});
    // Switches the rest of the test to German. \xFC is the single-byte code of the letter ü, so
    // the texts are compared as single-byte strings and not as UTF-8.
    test::ScopedLanguage german(0);
    EXPECT_FALSE(e.HexGridSelectCell(1, 1, "123"));
    EXPECT_EQ(warnings.back(), "Fehleingabe|Kein g\xFCltiger HEX-Wert");
    // Closing drops an invalid entry silently and keeps a valid one.
    e.FormClose(1, 2, "zz");
    // Still the two warnings from above, so closing added none.
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(e.Content[1], 0);
    e.FormClose(1, 2, "3c");
    EXPECT_EQ(e.Content[1], 0x3C);

    // Binary: one row per byte, a double click toggles the bit.
    e.RB_HexClick(THexEditor::dbBinary, 1);
    // 1024 bytes at one row each, plus the heading row.
    EXPECT_EQ(e.RowCount(), 1025);
    EXPECT_EQ(e.CellText(0, 1), "bit 0");
    EXPECT_EQ(e.CellText(2, 0), "$0001");
    EXPECT_EQ(e.CellText(2, 3), "1");  // 0x3C bit 2
    EXPECT_TRUE(e.BitsHintShown());
    e.HexGridDblClick(2, 1);
    // Row 2 is byte 1 and column 1 is bit 0, so the toggle turns 0x3C into 0x3D.
    EXPECT_EQ(e.Content[1], 0x3D);
    EXPECT_EQ(e.CellText(2, 1), "1");
    // Decimal.
    e.RB_HexClick(THexEditor::dbDecimal, 1);
    EXPECT_EQ(e.CellText(2, 0), "8");
    // Byte 1 is 0x3D, which is 61. The address column is decimal in this base too, hence the "8"
    // without a dollar sign.
    EXPECT_EQ(e.CellText(1, 2), "61");
    e.HexGridDblClick(1, 2);  // only in binary
    EXPECT_EQ(e.Content[1], 0x3D);
}

TEST(HexEditor, TopAddressSizeFillAndFiles) {
    test::ScopedLanguage language(0);
    THexEditor e;
    e.FormCreate();
    int refills = 0;
    // Runs during a refill: Updating has to be true inside it and false again afterwards, and the
    // count shows one refill for each change of base.
    e.OnGridFilled = [&] {
        EXPECT_TRUE(e.Updating());
        ++refills;
    };
    // Binary row 17 <-> hex row 3.
    e.RB_HexClick(THexEditor::dbBinary, 3);
    EXPECT_EQ(e.TopAddress(), 16);
    EXPECT_EQ(e.FirstVisibleRow(), 17);
    e.RB_HexClick(THexEditor::dbHex, 17);
    EXPECT_EQ(e.FirstVisibleRow(), 3);
    EXPECT_EQ(refills, 2);
    EXPECT_FALSE(e.Updating());

    // 1k -> 4k shows the bytes beyond 1 KiB as 00.
    e.Content[2000] = 0x42;
    // The argument is an index and not a size: 2 stands for 1024 bytes and 4 for 4096.
    e.cb_GroesseChange(4);
    EXPECT_EQ(e.Size(), 4096);
    EXPECT_EQ(e.RowCount(), 513);
    // Byte 2000 is 250 * 8, so it stands in row 251, column 1.
    EXPECT_EQ(e.CellText(251, 1), "42");

    // Fill: the question, then every byte of the size.
    std::vector<std::string> asked;
    bool answer = false;
    // Captures answer by reference, so changing the variable later changes the reply: first a
    // refusal that must leave the content alone, then a consent.
    e.AskOkCancel = [&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return answer;
    };
    e.FillValue = 255;
    e.Button5Click();
    EXPECT_EQ(e.Content[0], 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "F\xFCllen|Soll der gesamte Inhalt gef\xFCllt werden?\rDer alte Inhalt geht dabei verloren.");
    answer = true;
    e.Button5Click();
    EXPECT_EQ(e.Content[0], 255);
    EXPECT_EQ(e.Content[4095], 255);
    // The fill stops at the size; the byte after it keeps its 0.
    EXPECT_EQ(e.Content[4096], 0);
    EXPECT_EQ(e.TopAddress(), 0);

    // Load with its information box; save and load back.
    QTemporaryDir dir;
    // Twenty digits are ten pairs, the number the information box has to name.
    const std::string file = Write(dir, "in.txt", "0102030405060708090A");
    std::vector<std::string> infos;
    e.Inform = [&](const std::string& caption, const std::string& text) { infos.push_back(caption + "|" + text); };
    e.ChooseOpenFile = [&]() -> std::optional<std::string> { return file; };
    e.Button3Click();
    EXPECT_EQ(infos, std::vector<std::string>{"Tessoran|Es wurden 10 Bytes eingelesen."});
    EXPECT_EQ(e.Content[9], 10);
    // Was 255 from the fill, so a load also clears what lies behind the bytes it reads.
    EXPECT_EQ(e.Content[10], 0);
    {
        test::ScopedLanguage english(1);
        e.ChooseOpenFile = [&]() -> std::optional<std::string> { return dir.filePath("none.txt").toStdString(); };
        e.Button3Click();
        // A missing file is reported as a load of 0 bytes, not as an error.
        EXPECT_EQ(infos.back(), "Tessoran|0 bytes imported.");
    }
    e.Content[3] = 0x99;
    const std::string saved = dir.filePath("out.txt").toStdString();
    e.ChooseSaveFile = [&]() -> std::optional<std::string> { return saved; };
    e.Button4Click();
    std::vector<uint8_t> back(4096);
    // The save covers the full 4096 bytes, not just those that were loaded or changed.
    EXPECT_EQ(LoadMemoryFile(saved, back.data(), 4096), 4096);
    EXPECT_EQ(back[3], 0x99);
}

// The editor as a component's dialog: a presenter that edits the model and confirms or cancels.
class TScriptedHexEditor : public THexEditorPresenter {
public:
    // Registers itself for as long as it lives, and the destructor takes the pointer out again, so
    // no later dialog calls a destroyed presenter.
    TScriptedHexEditor() { SetHexEditorPresenter(this); }
    ~TScriptedHexEditor() override { SetHexEditorPresenter(nullptr); }
    // A copy would not be registered, yet its destructor would remove the original from its place.
    TScriptedHexEditor(const TScriptedHexEditor&) = delete;
    TScriptedHexEditor& operator=(const TScriptedHexEditor&) = delete;

    // Stands in for the user. It records what the editor was opened with before Edit can alter it,
    // then returns Result, where 1 is OK and 2 is Cancel. Edit may be empty, and calling an empty
    // std::function throws, hence the check.
    int Execute(THexEditor& editor) override {
        Caption = editor.Caption;
        Help = editor.HelpContext;
        SizeIndex = editor.SizeIndex();
        RuntimeVisible = editor.RuntimeEditVisible;
        SizeEnabled = editor.SizeEnabled;
        if (Edit) Edit(editor);
        return Result;
    }

    std::function<void(THexEditor&)> Edit;
    int Result = 1;
    std::string Caption;
    int Help = 0;
    // -1 is no size index, so a dialog that was not opened is noticed.
    int SizeIndex = -1;
    bool RuntimeVisible = false;
    bool SizeEnabled = false;
};

TEST(Memories, PropertyDialogFlow) {
    TScriptedHexEditor presenter;
    for (const bool ramCase : {false, true}) {
        SCOPED_TRACE(ramCase);
        std::unique_ptr<TMemoryBT> memory;
        if (ramCase) {
            memory = NewObject<TBTRAM>();
            // Ten address bits bring the RAM to the ROM's 1024 bytes, so both cases expect size
            // index 2.
            memory->SetAddressBits(10);
        } else {
            memory = NewObject<TBTROM>();
        }
        memory->SetCaption("Table");
        memory->Content[3] = 3;
        // Serves as a mark on the pin: it lasts as long as the pins are kept and is gone once they
        // are re-created.
        memory->Inputs[0]->Inverted = true;

        // Cancel: nothing changes, even after edits in the editor.
        presenter.Result = 2;
        presenter.Edit = [](THexEditor& e) {
            e.Content[3] = 99;
            e.cb_GroesseChange(4);
        };
        memory->EditProperties();
        EXPECT_EQ(presenter.Caption, "Table");
        EXPECT_EQ(presenter.Help, ramCase ? 18385 : 18390);
        EXPECT_EQ(presenter.SizeIndex, 2);
        EXPECT_TRUE(presenter.RuntimeVisible);
        EXPECT_TRUE(presenter.SizeEnabled);
        // The editor changed its own copy of the content, which Cancel throws away.
        EXPECT_EQ(memory->Content[3], 3);
        EXPECT_EQ(memory->Size(), 1024);

        // OK with the same size keeps the pins; a new size re-creates them.
        presenter.Result = 1;
        presenter.Edit = [](THexEditor& e) {
            // Byte 3 typed as 21 hexadecimal.
            EXPECT_TRUE(e.CommitCell(1, 4, "21"));
            e.AutoLoad = true;
            e.FileName = "f.txt";
            e.RuntimeEditChecked = true;
            e.RB_HexClick(THexEditor::dbBinary, 1);
        };
        memory->EditProperties();
        EXPECT_EQ(memory->Content[3], 33);
        EXPECT_TRUE(memory->Inputs[0]->Inverted);
        EXPECT_TRUE(memory->AutoLoad);
        EXPECT_EQ(memory->FileName, "f.txt");
        EXPECT_TRUE(memory->RuntimeAdjustable);
        EXPECT_EQ(memory->DisplayBase, THexEditor::dbBinary);
        presenter.Edit = [](THexEditor& e) {
            // The base chosen in the last dialog was stored with the component and is the one the
            // next dialog opens in.
            EXPECT_EQ(e.DisplayBase(), THexEditor::dbBinary);
            e.cb_GroesseChange(4);
            e.Content[2000] = 0x20;
        };
        memory->EditProperties();
        // 4096 bytes need 12 address inputs. The RAM adds eight data inputs and "|R/W", which
        // makes 21.
        EXPECT_EQ(memory->InputCount, ramCase ? 21 : 12);
        EXPECT_FALSE(memory->Inputs[0]->Inverted);
        EXPECT_EQ(memory->Content[2000], 0x20);
    }
    // During a run: the run-time check hidden and the size disabled.
    SetRunningFlag(true);
    auto rom = NewObject<TBTROM>();
    // Drops the lambda of the loop, which would otherwise resize this ROM to 4096 bytes.
    presenter.Edit = nullptr;
    rom->EditProperties();
    // The flag is global, so it is reset before the checks and the tests that follow do not start
    // as if a circuit were running.
    SetRunningFlag(false);
    // The rounds above left both fields true, so false can only come from this dialog.
    EXPECT_FALSE(presenter.RuntimeVisible);
    EXPECT_FALSE(presenter.SizeEnabled);
}

// OK takes back the bits the user changed in the editor, each way the editor changes them, and
// leaves the others as the circuit has them meanwhile (it writes while the dialog is open).
TEST(Memories, OkTakesBackOnlyWhatTheUserChanged) {
    TScriptedHexEditor presenter;
    struct TCase {
        const char* name;
        std::function<void(THexEditor&)> edit;
        uint8_t byte5;  // afterwards; the circuit wrote 0xF0 there and 0xFF at 6
        uint8_t byte6;
    };
    // The content starts at 0, and cell (1, 6) is byte 5, (1, 7) is byte 6. Typing 00 over 00 is
    // no change. A changed byte cell or a fill takes the whole byte: 0C gives 0x0C and not 0xFC.
    // In binary, row 6 is byte 5 and one bit is taken: the circuit's 0xF0 with bit 0 set is 0xF1.
    const TCase cases[] = {
        {"untouched, cells visited", [](THexEditor& e) { EXPECT_TRUE(e.CommitCell(1, 6, "00")); }, 0xF0, 0xFF},
        {"hexadecimal cell", [](THexEditor& e) { EXPECT_TRUE(e.CommitCell(1, 6, "0C")); }, 0x0C, 0xFF},
        {"decimal cell",
         [](THexEditor& e) {
             e.RB_HexClick(THexEditor::dbDecimal, 1);
             EXPECT_TRUE(e.CommitCell(1, 7, "3"));
         },
         0xF0, 0x03},
        {"one bit typed",
         [](THexEditor& e) {
             e.RB_HexClick(THexEditor::dbBinary, 1);
             EXPECT_TRUE(e.CommitCell(6, 1, "1"));
         },
         0xF1, 0xFF},
        {"one bit toggled",
         [](THexEditor& e) {
             e.RB_HexClick(THexEditor::dbBinary, 1);
             e.HexGridDblClick(6, 1);
         },
         0xF1, 0xFF},
        {"filled",
         [](THexEditor& e) {
             e.AskOkCancel = [](const std::string&, const std::string&) { return true; };
             e.FillValue = 7;
             e.Button5Click();
         },
         0x07, 0x07},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ram = NewObject<TBTRAM>();
        // Assigned anew in each round because it refers to that round's case and RAM. The user's
        // edit comes first and the circuit's writes follow while the dialog is still open, so OK
        // has to merge both.
        presenter.Edit = [&](THexEditor& e) {
            c.edit(e);
            ram->Content[5] = 0xF0;
            ram->Content[6] = 0xFF;
        };
        EXPECT_EQ(ram->EditProperties(), 1);
        EXPECT_EQ(ram->Content[5], c.byte5);
        EXPECT_EQ(ram->Content[6], c.byte6);
    }
}

}  // namespace
}  // namespace nemrix
