/*
 * Takes projects through saving, opening, packaging and backing up, and checks the bytes on disk,
 * the messages and the state of the open project afterwards. Expected bytes are hand-built or
 * recorded, so a change made to the writer and the reader alike still shows. The failure tests
 * note the state, force an error and then compare: neither the open project nor the previous file
 * may have changed. A second TProjectFiles often reads what the first one wrote, which shows that
 * the file itself carries the content.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/sysmacros.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>

#include "common/FileSizeLimit.h"
#include "core/files/ProjectFileTestSupport.h"
#include "core/board/DesignBlock.h"
#include "platform/SafeSave.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// The bytes of a project saved right after start-up with ProgramFolder "/opt/nemrix/" and a new
// project (AutoSave on).
QByteArray EmptyProjectBytes() {
    // The title is a field of fixed length: the count 11, the text, then zeros up to 51 bytes.
    // Replacing 11 characters by 11 keeps that length.
    QByteArray title(51, '\0');
    title[0] = 11;
    title.replace(1, 11, "Frontplatte");
    const QByteArray companion = "/opt/nemrix/TessoWebServer/TessoWebServer10.exe";
    QByteArray b;
    // The byte at index 3 is the version, 2D for 45, and the reader chooses its layout by it.
    b += QByteArray::fromHex("0200002d00");  // header
    // Circuit block: no object, then the print settings of a file stream.
    b += QByteArray::fromHex("0200" "0200020002000200" "0278" "0500000000000000" "80fe3f" "0600" "090908" "02ff"
                             "0200" "0200");
    // Design block of the root page.
    b += QByteArray::fromHex("0200" "0200020102000200" "04ece9d800" "04ece9d800" "0909" "0200" "0909" "0200"
                             "0200");
    // Window block.
    b += QByteArray::fromHex("640064008002e001");
    // Before the title stand four raw two-byte values: position 100 and 100, then the size 640 (80
    // 02) by 480 (E0 01).
    b += title;
    // One tab: tag 06, length 13, then the caption. The literal is split because the F of
    // "Frontplatte" is a hex digit and would otherwise become part of the escape \x0d. The length
    // 15 counts the tag and length bytes too. The closing integer 0 is the tab index.
    b += QByteArray::fromHex("0201") + QByteArray("\x06\x0d" "Frontplatte 1", 15) + QByteArray::fromHex("0200");
    // 09 is true and 08 is false. The first seven are DlgBtn, OpenBtn and SaveBtn on, HelpBtn,
    // ToolTitel and Skalierbar off, AutoSave on; then come the empty help file, ShowHint on,
    // HintBtn off, PrintBtn and CopyBtn on, the empty icon name, HWBtn off, the raw colour and
    // InternalBtn off.
    b += QByteArray::fromHex("09090908080809" "0600" "09080909" "0600" "08" "ece9d800" "08");
    // Four offsets of 0, zoom 100 (hex 64), scale 1.0, an empty headline, centred printing alone
    // switched on, printer -1, orientation 0, no comment line and toolbar mode 0.
    b += QByteArray::fromHex("0200020002000200" "0264" "0500000000000000" "80ff3f" "0600" "080908" "02ff" "0200"
                             "0200" "0200");
    // The path has 47 characters. This string form has a single length byte, so it could not hold
    // more than 255.
    b += char(6) + QByteArray(1, char(companion.size())) + companion;
    // Web mode 0, refresh after 5 seconds, window state 0 and no full screen.
    b += QByteArray::fromHex("0200" "0205" "0200" "08");
    return b;
}

// The small project of BuildSmallProject, saved with ProgramFolder "/opt/nemrix/": header; circuit
// block (PG1 "Eingang" with Level 7, PG2, three wires, the label, macro MCR1 "Filter" with its record
// -2, page values, inner block of two macro pins, a gate and a wire, the page's design block; print
// settings with the headline "Kopf"); the root page's design block; the window block "Mixer".
const char* const kSmallProjectHex =
    "0200002d00020706105450726f6a65637454657374476174650200032c01032c01020202010808080808060745696e67616e"
    "6702070806105450726f6a65637454657374476174650200032003032c01020202010808080808060d50726f6a656b746761"
    "747465720204080608545365676d656e74020003b80103680103580203680108080608545365676d656e7402000358020354"
    "0103580203680108080608545365676d656e74020003580203540103f802035401080806055454657874020005417269616c"
    "0000000000000000000000000000000000000000000000000000e5ff0000000000640058020748616c6c6f20e40000000000"
    "00000000000000000000000000000000000000000000000000000000000000000000000000000606544d616b726f020003b0"
    "04032c01020102010808080806054d616b726f060646696c74657202fe02000802000200023c025a02000204060654425450"
    "696e020003c80003c80002010200080808060c50696e20284d616b726f73290602494e08060654425450696e020003c80003"
    "900102010200080808060c50696e20284d616b726f732906034f55540806105450726f6a6563745465737447617465020003"
    "580203c800020202010808080808060d50726f6a656b746761747465720204080608545365676d656e74020003f00003f000"
    "03300203f000080802000200020002000278050000000000000080fe3f060009090802ff0200020002000200020102000200"
    "04ece9d80004ece9d800090902000909020002000802000200020002000278050000000000000080fe3f06044b6f70660909"
    "0802ff020002000200020002010200020004ece9d80004ece9d80009090200090902000200640064008002e001054d697865"
    "7200000000000000000000000000000000000000000000000000000000000000000000000000000000000000000002020607"
    "45696e67616e67060741757367616e67020109090908080808060009080909060008ece9d800080200020002000200026405"
    "0000000000000080ff3f060550616e656c08090802ff020002000200062f2f6f70742f6e656d7269782f546573736f576562"
    "5365727665722f546573736f57656253657276657231302e65786502000205020008";

// A hand-built file of an old version with an empty circuit and an empty page: the header with the
// given bytes, then each block as that version stores it.
QByteArray OldFile(const QByteArray& header, uint8_t version, const std::string& title) {
    // The header bytes and the version are separate arguments, so a test can put a body behind a
    // header that announces another version.
    TBytes t;
    t.Raw(header);
    t.Int(0);                                                   // no object
    if (version > 39) t.Int(0).Int(0).Int(0).Int(0).Int(120);  // print settings ...
    // The extended value here has the exponent word 3FFE, one less than that of 1.0, which makes
    // the scale 0.5.
    if (version > 39) t.Raw(QByteArray(1, char(5))).Hex("0000000000000080fe3f").Str("").Bool(true).Bool(true);
    if (version > 39) t.Bool(false).Int(-1).Int(0).Int(0);
    t.Int(0);  // no decoration
    // The page look exists from version 40 on; older files go straight from the decoration count
    // to the window block.
    if (version >= 40) t.Int(2).Int(3).Int(1).Int(2).Int(0x112233).Int(0x445566).Bool(false).Bool(false);
    if (version >= 43) t.Int(4).Bool(true).Bool(false).Int(0).Int(0);
    // Position and size are raw two-byte values, low byte first: 400 becomes 90 01. The casts are
    // enough here because the four numbers are positive.
    for (int v : {50, 60, 400, 300}) t.data.append(char(v & 0xFF)).append(char(v >> 8));
    QByteArray raw(51, '\0');
    raw[0] = char(title.size());
    raw.replace(1, int(title.size()), title.data());
    t.Raw(raw);
    if (version >= 3) {
        // One tab named "Alt" with index 0. A version 2 file ends before this, and its reader has
        // to supply the tab itself.
        t.Int(1).Str("Alt").Int(0);
        for (int i = 0; i < 7; ++i) t.Bool(true);
        t.Str("").Bool(true).Bool(true).Bool(true).Bool(true).Str("").Bool(true).Hex("11223300");
    }
    if (version >= 40) {
        t.Bool(false).Int(0).Int(0).Int(0).Int(0).Int(100);  // InternalBtn, offsets, zoom
        t.Raw(QByteArray(1, char(5))).Hex("0000000000000080ff3f").Str("").Bool(false).Bool(true).Bool(false);
        t.Int(-1).Int(0).Int(0).Int(0);  // printer, orientation, no comment line, toolbar open
    }
    // The web values come with version 43 and the window state with 44. The order of these blocks
    // is the order in the file, so a new version's items belong at the end.
    if (version >= 43) t.Str("web.exe").Int(0).Int(5);
    if (version >= 44) t.Int(0).Bool(false);
    return t.data;
}

TEST_F(ProjectFixture, EmptyProjectHasTheDocumentedBytes) {
    // The companion path is saved with the project and built from ProgramFolder, so a fixed folder
    // is needed for fixed bytes. It has to be set before Files() and NewProject() use it.
    ProgramFolder = "/opt/nemrix/";
    Files().NewProject();
    const std::string name = Path("leer.prj");
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    const QByteArray bytes = Bytes(name);
    EXPECT_EQ(bytes.left(5).toHex(), QByteArray("0200002d00"));
    EXPECT_EQ(bytes.toHex(), EmptyProjectBytes().toHex());

    // Read back and written again: the same bytes.
    Files().NewProject();
    // Opening and saving again catches items that are written but not read back, because those
    // would return to their defaults.
    ASSERT_TRUE(Files().OpenProject(name).Ok);
    const std::string again = Path("leer2.prj");
    ASSERT_TRUE(Files().SaveProject(again).Ok);
    EXPECT_EQ(Bytes(again).toHex(), bytes.toHex());
}

TEST_F(ProjectFixture, SmallProjectReadsBackAndWritesTheSameBytes) {
    ProgramFolder = "/opt/nemrix/";
    BuildSmallProject(Files().Project());
    const std::string first = Path("klein.prj");
    ASSERT_TRUE(Files().SaveProject(first).Ok);
    const QByteArray bytes = Bytes(first);
    // The recorded dump guards the format itself: a round trip alone would still pass if writer
    // and reader changed together.
    EXPECT_EQ(bytes.toHex(), QByteArray(kSmallProjectHex));
    EXPECT_EQ(bytes.left(5).toHex(), QByteArray("0200002d00"));
    // The circuit block starts with its object count: 2 gates, 3 wires, a label, a macro.
    EXPECT_EQ(bytes.mid(5, 2).toHex(), QByteArray("0207"));

    // Another program opens it: everything is there, and saving gives the same bytes.
    TFakeProjectHooks otherHooks;
    // This object has its own hooks and no settings file, so what it shows afterwards comes from
    // the project file.
    TProjectFiles other(&otherHooks);
    ASSERT_TRUE(other.OpenProject(first).Ok) << (otherHooks.errors.empty() ? "" : otherHooks.errors[0]);
    TPlatine& board = other.MainBoard();
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(board).size(), 2u);
    // 7 is not the default Level, so the gate's own field behind the base record was really read.
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(board)[0]->Level, 7);
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(board)[0]->Caption, "Eingang");
    EXPECT_EQ(Wires(board).size(), 3u);
    ASSERT_EQ(ObjectsOf<TMakro>(board).size(), 1u);
    TMakro* macro = ObjectsOf<TMakro>(board)[0];
    // The inner board's name joins the outer board's name and the macro's own, here MAIN and MCR1.
    EXPECT_EQ(macro->InnerBoard()->BoardName, "MAIN_MCR1");
    EXPECT_EQ(macro->PinTotal, 2);
    EXPECT_EQ(board.Print.PrintHeadline, "Kopf");
    EXPECT_FALSE(board.AnySelected());
    EXPECT_EQ(other.Project().Window, Files().Project().Window);
    EXPECT_EQ(other.Project().RootPage->GetElementName(), "Mixer");
    EXPECT_EQ(other.ProjectFileName(), first);
    EXPECT_EQ(otherHooks.caption, "Tessoran Vardex 4.0 - [" + first + "]");

    const std::string second = Path("klein2.prj");
    ASSERT_TRUE(other.SaveProject(second).Ok);
    EXPECT_EQ(Bytes(second).toHex(), bytes.toHex());
}

TEST_F(ProjectFixture, AnyHeaderIsAcceptedAndByteThreeIsTheVersion) {
    // Version 39 behind a foreign header: no print settings, no page look, a window block of 39.
    const std::string name = Path("fremd.prj");
    // Only the fourth byte of the header counts: hex 27 is 39, and the other four are arbitrary.
    Put(name, OldFile(QByteArray::fromHex("ffeedd27cc"), 39, "Alt39"));
    ASSERT_TRUE(Files().OpenProject(name).Ok) << (hooks.errors.empty() ? "" : hooks.errors[0]);
    EXPECT_EQ(Files().Project().Window.Title, "Alt39");
    EXPECT_EQ(Files().Project().Window.Color, 0x00332211);
    // The same body behind the proper header of version 45 does not fit.
    const std::string wrong = Path("falsch.prj");
    QByteArray body = OldFile(QByteArray::fromHex("0200002d00"), 39, "Alt39");
    Put(wrong, body);
    // Version 45 expects print settings after the object count, but this body goes on with the
    // decoration count. The load fails, and the project opened before it stays.
    EXPECT_FALSE(Files().OpenProject(wrong).Ok);
    EXPECT_EQ(Files().Project().Window.Title, "Alt39");
}

TEST_F(ProjectFixture, OldVersionsLoadWithTheirDefaults) {
    // Version 2 has no bytes for these two items and no default either, so the values of the
    // project open at that time have to survive the load.
    Files().Project().Window.InternalBtn = true;
    Files().Project().Window.Zoom = 77;
    {
        const std::string name = Path("v2.prj");
        Put(name, OldFile(QByteArray::fromHex("0200000200"), 2, "Zwei"));
        ASSERT_TRUE(Files().OpenProject(name).Ok) << (hooks.errors.empty() ? "" : hooks.errors[0]);
        const TFrontplWindowBlock& w = Files().Project().Window;
        EXPECT_EQ(w.Title, "Zwei");
        EXPECT_EQ(w.Left, 50);
        EXPECT_EQ(w.Height, 300);
        EXPECT_EQ(w.TabCaptions, std::vector<std::string>{"Frontplatte 1"});
        EXPECT_TRUE(w.Skalierbar);
        EXPECT_TRUE(w.AutoSave);
        EXPECT_FALSE(w.DlgBtn);
        EXPECT_FALSE(w.OpenBtn);
        EXPECT_EQ(w.Color, 14215660);
        EXPECT_EQ(w.WebMode, 0);
        EXPECT_EQ(w.RefreshSeconds, 5);
        EXPECT_EQ(w.CompanionPath, ProgramFolder + "TessoWebServer/TessoWebServer10.exe");
        EXPECT_TRUE(w.InternalBtn);  // kept
        EXPECT_EQ(w.Zoom, 77);       // kept
        const TPrintSettings defaults;
        EXPECT_EQ(Files().MainBoard().Print.PrintScale, defaults.PrintScale);
        EXPECT_EQ(Files().MainBoard().Print.PrintSize, 120);
        auto* page = dynamic_cast<TDesignModel*>(Files().Project().RootPage.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Look, TDesignLook{});
        // The page takes its name from the window title in the file.
        EXPECT_EQ(page->ElementName, "Zwei");
    }
    {
        const std::string name = Path("v42.prj");
        Put(name, OldFile(QByteArray::fromHex("0200002a00"), 42, "Vier"));
        ASSERT_TRUE(Files().OpenProject(name).Ok) << (hooks.errors.empty() ? "" : hooks.errors[0]);
        const TFrontplWindowBlock& w = Files().Project().Window;
        // Here the file does carry the item, so the stored false replaces the true kept until now.
        EXPECT_FALSE(w.InternalBtn);
        EXPECT_EQ(w.TabCaptions, std::vector<std::string>{"Alt"});
        auto* page = dynamic_cast<TDesignModel*>(Files().Project().RootPage.get());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Look.BorderWidth, 2);
        EXPECT_EQ(page->Look.Color, 0x445566);
    }
}

TEST_F(ProjectFixture, FailedLoadsLeaveTheOpenProjectAsItWas) {
    BuildSmallProject(Files().Project());
    const std::string good = Path("gut.prj");
    ASSERT_TRUE(Files().SaveProject(good).Ok);
    const QByteArray bytes = Bytes(good);
    QDir().mkpath(dir.filePath("andere"));
    // The damaged file lies in a folder of its own. If a failed load switched the projects folder
    // or the current directory, the checks below would notice.
    const std::string bad = Path("andere/kaputt.prj");

    TProject* before = &Files().Project();
    const std::size_t objects = Files().MainBoard().Objects.size();
    const TFrontplWindowBlock window = Files().Project().Window;
    const std::string folder = TProjectFiles::ProjectsFolder();
    const std::string caption = hooks.caption;
    const QString cwd = QDir::currentPath();
    const auto history = Files().History();
    // The message names the file, says it is no valid project and gives the reader's own word.
    const std::string noProject = "Datei \"" + bad + "\" ist kein g\xFCltiges Projekt. ";
    // Each shorter prefix is tried, from an empty file to one byte short, so the load breaks off
    // in each block at some point. None of these attempts may touch the open project, its name,
    // the caption, the folders or the history.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        Put(bad, bytes.left(cut));
        hooks.errors.clear();
        // The queue is refilled for each attempt: once it is empty, the fake hooks answer Cancel,
        // which is not an agreement to go on.
        hooks.answers = {TProjectHooks::TAnswer::No};
        const TFileResult r = Files().OpenProject(bad);
        ASSERT_FALSE(r.Ok) << cut;
        EXPECT_EQ(r.Error, noProject + "Stream-Lesefehler") << cut;
        ASSERT_EQ(hooks.errors, std::vector<std::string>{noProject + "Stream-Lesefehler"}) << cut;
        EXPECT_EQ(&Files().Project(), before);
        EXPECT_EQ(Files().MainBoard().Objects.size(), objects);
        EXPECT_EQ(Files().Project().Window, window);
        EXPECT_EQ(Files().ProjectFileName(), good);
        EXPECT_EQ(hooks.caption, caption);
        EXPECT_EQ(TProjectFiles::ProjectsFolder(), folder);
        EXPECT_EQ(QDir::currentPath(), cwd);
        EXPECT_EQ(Files().History(), history);
    }
    // The windows are told of a new project only after a successful load.
    EXPECT_EQ(hooks.replaced, 0);

    // An unknown class and a missing file fail the same way, with their own messages.
    TBytes unknown;
    // The header is followed by one object whose class name is not registered, so the load fails
    // on the name and not on missing bytes.
    unknown.Hex("0200002d00").Int(1).Str("TNichtDa");
    Put(bad, unknown.data);
    hooks.answers = {TProjectHooks::TAnswer::No, TProjectHooks::TAnswer::No};
    EXPECT_EQ(Files().OpenProject(bad).Error, noProject + "Klasse TNichtDa nicht gefunden");
    const TFileResult missing = Files().OpenProject(Path("fehlt.prj"));
    // A find that starts at the end position 0 and returns 0 means "begins with"; the reason given
    // by the system follows and is not compared.
    EXPECT_EQ(missing.Error.rfind("Datei \"" + Path("fehlt.prj") + "\" kann nicht ge\xF6" "ffnet werden.", 0), 0u)
        << missing.Error;
    EXPECT_EQ(&Files().Project(), before);
    EXPECT_EQ(Files().ProjectFileName(), good);
}

TEST_F(ProjectFixture, NamesWithoutAFolderAreTakenFromTheCurrentDirectory) {
    QDir().mkpath(dir.filePath("proj"));
    ASSERT_TRUE(Files().SaveProject(Path("proj/rel.prj")).Ok);
    QDir::setCurrent(dir.filePath("proj"));
    // The expected name is built from the path the system reports, which can be spelled
    // differently from the temporary folder's path if that leads through a link.
    const std::string cwd = ToCp1252(QDir::currentPath());
    ASSERT_TRUE(Files().OpenProject("rel.prj").Ok);
    EXPECT_EQ(Files().ProjectFileName(), cwd + "/rel.prj");
    EXPECT_EQ(TProjectFiles::ProjectsFolder(), cwd);
    // The folder of an opened project becomes the current directory.
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(Files().OpenProject(Path("proj/rel.prj")).Ok);
    EXPECT_EQ(ToCp1252(QDir::currentPath()), cwd);
}

TEST_F(ProjectFixture, LibraryLoadReadsOnlyTheCircuit) {
    // A library file: written without element data.
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 800, 300);
    Files().Project().Window.Title = "Bibliothek";
    const std::string name = Path("bib.bib");
    // The flag belongs to the board and decides the form written. A file saved this way has to be
    // opened inside a TLibraryLoadingScope, as below.
    Files().MainBoard().LibraryWriting = true;
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    hooks.answers = {TProjectHooks::TAnswer::No};
    Files().NewProject();
    const std::string folder = TProjectFiles::ProjectsFolder();
    const QString cwd = QDir::currentPath();
    {
        // The scope object puts library loading into effect until the closing brace, so the checks
        // after it run in normal mode.
        TLibraryLoadingScope library;
        const TFileResult r = Files().OpenProject(name);
        ASSERT_TRUE(r.Ok) << r.Error;
    }
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(Files().MainBoard()).size(), 2u);
    // The file holds the title "Bibliothek"; seeing the new project's title shows that reading
    // ended with the circuit. The projects folder and current directory stay too, as a library is
    // not a project the user works in.
    EXPECT_EQ(Files().Project().Window.Title, "Frontplatte");  // window block not read
    EXPECT_EQ(TProjectFiles::ProjectsFolder(), folder);
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(ProjectFixture, LibraryWithNestedMacrosLoadsUnderTheLibraryFlag) {
    // No level of a library carries element data, also not the blocks inside macros.
    TPlatine& main = Files().MainBoard();
    PlaceComponent<TProjectTestGate>(main, 300, 300);
    TMakro* outer = PlaceMacro(main, "Aussen", {"E", "A"});
    PlaceComponent<TProjectTestGate>(*outer->InnerBoard(), 600, 200);
    TMakro* nested = PlaceMacro(*outer->InnerBoard(), "Innen", {"X"}, 1200, 600);
    PlaceComponent<TProjectTestGate>(*nested->InnerBoard(), 600, 200);
    const std::string name = Path("makros.bib");
    main.LibraryWriting = true;
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    // The save passes the main board's flag down to the inner boards and has to take it back. Left
    // set, a later normal save would drop their element data.
    EXPECT_FALSE(outer->InnerBoard()->LibraryWriting);  // set on the inner boards only while writing
    EXPECT_FALSE(nested->InnerBoard()->LibraryWriting);

    hooks.answers = {TProjectHooks::TAnswer::No};
    Files().NewProject();
    {
        TLibraryLoadingScope library;
        const TFileResult r = Files().OpenProject(name);
        ASSERT_TRUE(r.Ok) << r.Error;
    }
    const TPlatine& loaded = Files().MainBoard();
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(loaded).size(), 1u);
    ASSERT_EQ(ObjectsOf<TMakro>(loaded).size(), 1u);
    // The pins and gates of both levels are counted because a block read in the wrong form would
    // shift all that follows it.
    const TMakro& m = *ObjectsOf<TMakro>(loaded)[0];
    EXPECT_EQ(m.MacroName, "Aussen");
    EXPECT_EQ(m.PinTotal, 2);
    const TPlatine& inner = *m.InnerBoard();
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(inner).size(), 1u);
    EXPECT_EQ(ObjectsOf<TBTPin>(inner).size(), 2u);
    ASSERT_EQ(ObjectsOf<TMakro>(inner).size(), 1u);
    const TMakro& n = *ObjectsOf<TMakro>(inner)[0];
    EXPECT_EQ(n.MacroName, "Innen");
    EXPECT_EQ(n.PinTotal, 2);
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(*n.InnerBoard()).size(), 1u);
    EXPECT_EQ(ObjectsOf<TBTPin>(*n.InnerBoard()).size(), 1u);
}

// The innermost board of a chain of macros, and how many macros lie above it.
std::pair<TPlatine*, int> Innermost(TPlatine& main) {
    TPlatine* board = &main;
    int depth = 0;
    for (;;) {
        const auto macros = ObjectsOf<TMakro>(*board);
        // The walk takes the first macro on each board and ends at a board without one. With no
        // macro at all it returns the main board and depth 0; side branches are not looked at.
        if (macros.empty()) return {board, depth};
        board = macros.front()->InnerBoard();
        ++depth;
    }
}

TEST_F(ProjectFixture, MacrosNestAsDeepAsFilesOpenAndNoDeeper) {
    const std::string tooDeep = "Makros sind zu tief verschachtelt (h\xF6" "chstens 200 Ebenen).";
    TPlatine* board = &Files().MainBoard();
    // Each new macro goes onto the inner board of the one before, so the loop builds a single
    // chain that reaches the limit exactly.
    for (int level = 1; level <= TPlatine::kMaxMacroNesting; ++level) {
        board = PlaceMacro(*board, "M" + std::to_string(level), {})->InnerBoard();
    }
    // A gate on the deepest board, with a Level that is not the default, shows that the last level
    // is read completely.
    PlaceComponent<TProjectTestGate>(*board, 300, 300)->Level = 9;
    const std::string name = Path("tief.prj");
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    const QByteArray saved = Bytes(name);
    hooks.answers = {TProjectHooks::TAnswer::No};
    Files().NewProject();
    const TFileResult opened = Files().OpenProject(name);
    ASSERT_TRUE(opened.Ok) << opened.Error;
    auto [innermost, depth] = Innermost(Files().MainBoard());
    EXPECT_EQ(depth, TPlatine::kMaxMacroNesting);
    ASSERT_EQ(ObjectsOf<TProjectTestGate>(*innermost).size(), 1u);
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(*innermost)[0]->Level, 9);

    // Placing a macro on the innermost board would make the next level: refused, nothing changes.
    TPlatine scratch;
    QBuffer clipboard;
    clipboard.open(QIODevice::ReadWrite);
    scratch.ClipboardStream = &clipboard;
    // The macro is copied from a separate board, so the clipboard content is valid by itself and
    // the depth of the target is the sole reason to refuse it.
    scratch.SelectObject(PlaceMacro(scratch, "Neu", {"E"}), true);
    scratch.CopySelection();
    const std::size_t before = innermost->Objects.size();
    try {
        // The paste has to find out about the depth before it changes the board: the object count
        // and the edit mode are compared afterwards.
        innermost->PasteFromStream(&clipboard, TPlatine::kCurrentVersion);
        ADD_FAILURE() << "the paste was taken";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), tooDeep);
    }
    EXPECT_EQ(innermost->Objects.size(), before);
    EXPECT_EQ(innermost->EditMode, TPlatine::kModeEdit);

    // A deeper circuit built in code is not written: the save fails and the file stays as it was.
    PlaceMacro(*innermost, "Zu tief", {});
    // Here the limit is met on the way out. The file of this name already holds the permitted
    // chain, and its bytes must still be there after the failure.
    const TFileResult r = Files().SaveProject(name);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find(tooDeep), std::string::npos) << r.Error;
    EXPECT_EQ(Bytes(name), saved);
}

TEST_F(ProjectFixture, ASaveRemovesTheTemporaryFilesThatKilledSavesLeft) {
    BuildSmallProject(Files().Project());
    const std::string name = Path("anlage.prj");
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    const QByteArray full = Bytes(name);
    // A save still under way holds its temporary file; killed saves left theirs behind.
    platform::SafeSaveFile running(FromCp1252(Path("anlage.prj")));
    // Open() creates the temporary file and keeps it held until Cancel(), which is how a sweep can
    // tell it from an abandoned one of the same pattern.
    ASSERT_TRUE(running.Open());
    const QString held = QFileInfo(running.TemporaryPath()).fileName();
    // An abandoned file is known by the target's full name, ".~", sixteen lower-case hex digits
    // and ".tmp". The look-alikes each break one part: too few digits, capital letters, or another
    // name in front.
    const QStringList stale{"anlage.prj.~0123456789abcdef.tmp", "anlage.prj.~fedcba9876543210.tmp"};
    // Names that only look alike: other files, another project's temporary file.
    const QStringList others{"anlage.prj.backup", "anlage.prj.~0123.tmp", "anlage.prj.~0123456789ABCDEF.tmp",
                             "andere.prj.~0123456789abcdef.tmp", "xanlage.prj.~0123456789abcdef.tmp"};
    for (const QString& f : stale + others) Put(ToCp1252(dir.filePath(f)), full);

    ASSERT_TRUE(Files().SaveProject(name).Ok);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    // What remains is the project itself, the look-alikes and the held file; the two abandoned
    // ones are gone.
    QStringList expected = others + QStringList{"anlage.prj", held};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(Bytes(name), full);
    running.Cancel();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(held)));
}

// A save killed midway leaves its temporary file beside the file it wrote; opening a project removes
// what such saves left of the project itself, of its state and settings file and of the run's
// safety copy "Backup.prj" (regular files of their own temporary names that no save holds), and
// nothing else: not another file's, not a link (nor the file it names), not a FIFO.
TEST_F(ProjectFixture, OpeningAProjectRemovesTheTemporaryFilesThatKilledSavesLeft) {
    BuildSmallProject(Files().Project());
    const std::string name = Path("anlage.prj");
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    const QByteArray full = Bytes(name);
    struct TCase {
        const char* what;
        std::string file;
    };
    const TCase cases[] = {
        {"the project", name},
        {"its state and settings file", ProjectSettingsFileName(name)},
        {"the run's safety copy", TProjectFiles::BackupFileName()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = FromCp1252(c.file);
        const QString folder = QFileInfo(target).absolutePath();
        const QString base = QFileInfo(target).fileName();
        // QDir::System is needed because a FIFO is not listed as an ordinary file.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::System);
        platform::SafeSaveFile running(target);
        ASSERT_TRUE(running.Open());
        const QString held = QFileInfo(running.TemporaryPath()).fileName();
        const QStringList stale{base + ".~0123456789abcdef.tmp", base + ".~fedcba9876543210.tmp"};
        const QStringList others{base + ".backup", base + ".~0123.tmp", base + ".~0123456789ABCDEF.tmp",
                                 "andere.prj.~0123456789abcdef.tmp", "x" + base + ".~0123456789abcdef.tmp"};
        for (const QString& f : stale + others) Put(ToCp1252(folder + "/" + f), full);
        // A link of a temporary name to a file elsewhere, and a FIFO of such a name.
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
        Put(ToCp1252(victim), "the user's own");
        const QString link = base + ".~00112233445566ff.tmp";
        const QString fifo = base + ".~aabbccddeeff0011.tmp";
        // The link has a perfectly matching name. Removing it, or writing through it to the file
        // it names, would reach something no save had created.
        ASSERT_TRUE(QFile::link(victim, folder + "/" + link));
        // Opening a FIFO for reading normally waits for a writer, so a sweep that opened this one
        // before checking its type could hang here.
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/" + fifo).constData(), 0600), 0);

        Files().NewProject();
        const TFileResult opened = Files().OpenProject(name);
        // A held or foreign file beside the project is no reason for the opening to fail.
        ASSERT_TRUE(opened.Ok) << opened.Message.toStdString();
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::System);
        left.sort();
        QStringList expected = before + others + QStringList{held, link, fifo};
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(left, expected);
        EXPECT_EQ(Bytes(name), full);
        EXPECT_EQ(Bytes(ToCp1252(victim)), "the user's own");
        // The cleanup makes the next case start from known content, since the project and its
        // settings file may share a folder.
        running.Cancel();
        for (const QString& f : others + QStringList{link, fifo}) QFile::remove(folder + "/" + f);
    }
}

TEST_F(ProjectFixture, SavesWriteOnlyOntoRegularFiles) {
    BuildSmallProject(Files().Project());
    std::vector<std::string> targets;
    targets.push_back(Path("pipe.prj"));
    // Opening a FIFO for writing normally waits for a reader, so the save must look at the type of
    // its target first.
    ASSERT_EQ(::mkfifo(targets.back().c_str(), 0600), 0);
    if (::geteuid() == 0) {
        targets.push_back(Path("device.prj"));  // a device node like /dev/null
        // Creating a device node needs privileges, hence the check for root. Numbers 1 and 3 are
        // the null device on Linux.
        ASSERT_EQ(::mknod(targets.back().c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
    for (const std::string& target : targets) {
        const TFileResult r = Files().SaveProject(target);
        EXPECT_FALSE(r.Ok) << target;
        EXPECT_EQ(r.Error.rfind("Datei \"" + target + "\" kann nicht erstellt werden.", 0), 0u) << r.Error;
        struct stat st {};
        // lstat looks at the name itself and does not follow links, so a regular file put in its
        // place by a rename would be noticed.
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << target << " was replaced";
    }
}

TEST_F(ProjectFixture, ASaveOntoAFullDiskReportsTheSystemsReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string folder = Path("klein");
    ASSERT_TRUE(QDir().mkpath(FromCp1252(folder)));
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "no tmpfs here";
    // Each gate record holds at least its 16-letter class name, so 3000 gates take more than
    // 48,000 bytes and cannot fit into 16 KiB. The positions repeat after 500 gates, which does
    // not matter for the size.
    for (int i = 0; i < 3000; ++i) PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300 + 20 * (i % 500), 300);
    const std::string target = folder + "/voll.prj";
    const TFileResult r = Files().SaveProject(target);
    // The folder is listed before the unmount, which takes its content away. The checks come after
    // it, so that a failed one does not leave the file system mounted.
    const QStringList left = QDir(FromCp1252(folder)).entryList(QDir::Files);
    ::umount(folder.c_str());
    EXPECT_FALSE(r.Ok);
    const std::string prefix = "Datei \"" + target + "\" kann nicht geschrieben werden.";
    EXPECT_EQ(r.Error.rfind(prefix, 0), 0u) << r.Error;
    // Something longer than a few separators must follow the fixed sentence, which shows that the
    // system's reason was added and not lost before the message was built.
    EXPECT_GT(r.Error.size(), prefix.size() + 3) << r.Error;
    EXPECT_EQ(r.Error.find("Unknown error"), std::string::npos) << r.Error;
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ProjectFixture, FailedSavesReportAndKeepThePreviousFile) {
    BuildSmallProject(Files().Project());
    const std::string good = Path("alt.prj");
    ASSERT_TRUE(Files().SaveProject(good).Ok);
    const QByteArray old = Bytes(good);
    const auto history = Files().History();

    // The target is a folder; the path leads through a regular file.
    QDir().mkpath(dir.filePath("ordner.prj"));
    Put(Path("datei"), "x");
    // Both targets fail before a byte is written. A save that does not succeed must neither take
    // over the new name nor enter it in the history.
    for (const std::string& target : {Path("ordner.prj"), Path("datei/p.prj")}) {
        const TFileResult r = Files().SaveProject(target);
        EXPECT_FALSE(r.Ok) << target;
        EXPECT_EQ(r.Error.rfind("Datei \"" + target + "\" kann nicht erstellt werden.", 0), 0u) << r.Error;
        EXPECT_EQ(Files().ProjectFileName(), good);
        EXPECT_EQ(Files().History(), history);
    }
    // The save command shows the message.
    Files().SetProjectName(Path("datei/p.prj"));
    // SaveProject returns its error to the caller, while the command has a user in front of it and
    // hands the same error to the hooks.
    EXPECT_FALSE(Files().SaveCommand());
    ASSERT_EQ(hooks.errors.size(), 1u);
    // The name set by hand for the command would otherwise stay with the project.
    Files().SetProjectName(good);

    // A full disk: the file size limit stops the write part-way.
    for (int i = 0; i < 3000; ++i) PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300 + 20 * (i % 500), 300);
    TFileResult full;
    {
        // The limit applies to the whole process, so it is kept in a block of its own and ends
        // before the checks write or read anything.
        test::TFileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Set());
        full = Files().SaveProject(good);
    }
    EXPECT_FALSE(full.Ok);
    const std::string prefix = "Datei \"" + good + "\" kann nicht geschrieben werden.";
    EXPECT_EQ(full.Error.rfind(prefix, 0), 0u) << full.Error;
    // The system's reason follows (its words depend on the locale).
    EXPECT_GT(full.Error.size(), prefix.size() + 3) << full.Error;
    EXPECT_EQ(full.Error.find("Unknown error"), std::string::npos) << full.Error;
    // The target already existed and the write broke off part-way. Unchanged bytes show that the
    // new content went to a temporary file first.
    EXPECT_EQ(Bytes(good), old);
    // No temporary file is left behind, and the old file still opens.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    // The two folders are not in the list because QDir::Files leaves them out.
    EXPECT_EQ(left, (QStringList{"alt.prj", "datei"}));
    TProjectFiles other;
    ASSERT_TRUE(other.OpenProject(good).Ok);
    // The saved file has the two gates of the small project, not the 3000 placed later.
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(other.MainBoard()).size(), 2u);
}

TEST_F(ProjectFixture, MacroFilesHoldTheBoardShown) {
    BuildSmallProject(Files().Project());
    TMakro* macro = ObjectsOf<TMakro>(Files().MainBoard())[0];
    // A name ending in ".MAK" saves the board being shown, so the fake reports the inner board as
    // the visible one.
    hooks.shownBoard = macro->InnerBoard();
    QDir().mkpath(dir.filePath("makros"));
    const std::string name = Path("makros/filter.MAK");
    ASSERT_TRUE(Files().SaveProject(name).Ok);
    EXPECT_EQ(hooks.events.front(), "before save macro");
    EXPECT_EQ(hooks.macroFolders, std::vector<std::string>{Path("makros")});
    EXPECT_EQ(Files().History()[0], "");  // not a ".prj"

    // The file: header, the inner board's block, the macro page's design block, the window block.
    const QByteArray bytes = Bytes(name);
    QByteArray expected;
    {
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        // The header is produced by the same function the save uses; the blocks behind it are then
        // read one by one.
        TWriter writer(&buffer);
        WriteFileHeader(writer);
        writer.FlushBuffer();
    }
    EXPECT_TRUE(bytes.startsWith(expected));
    QFile file(FromCp1252(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One reader goes through the whole file. The blocks have no lengths of their own, so each
    // must be read in full and in this order for the next to start at the right byte.
    TReader reader(&file);
    EXPECT_EQ(ReadFileHeader(reader), 45);
    TPlatine inner;
    inner.ReadObjects(&file, reader, 45);
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(inner).size(), 1u);
    EXPECT_EQ(ObjectsOf<TBTPin>(inner).size(), 2u);
    TDesignModel page;
    page.ReadDesignBlock(&file, reader, 45);
    TFrontplWindowBlock window;
    ReadFrontplWindowBlock(reader, 45, window);
    EXPECT_EQ(window.Title, "Mixer");
    // Nothing may follow the window block.
    EXPECT_EQ(reader.BytesLeft(), 0);

    // Opened, a macro file becomes the main circuit.
    TProjectFiles other;
    ASSERT_TRUE(other.OpenProject(name).Ok);
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(other.MainBoard()).size(), 1u);
    EXPECT_EQ(ObjectsOf<TBTPin>(other.MainBoard()).size(), 2u);
    EXPECT_EQ(other.ProjectFileName(), name);
    EXPECT_EQ(other.History()[0], "");
}

TEST_F(ProjectFixture, PackagedProjectHasAPrefixOf59IntegersAndRoundTrips) {
    BuildSmallProject(Files().Project());
    Files().SetProjectName(Path("mixer.prj"));
    const std::string plain = Path("plain.prj");
    ASSERT_TRUE(Files().SaveProject(plain).Ok);
    const QByteArray body = Bytes(plain);
    // The plain save has made plain.prj the current name; it is set back so that the packaging can
    // be seen to leave name and history alone.
    Files().SetProjectName(Path("mixer.prj"));
    const auto history = Files().History();

    QDir().mkpath(dir.filePath("paket"));
    ASSERT_TRUE(Files().SavePackagedProject(Path("paket")).Ok);
    EXPECT_EQ(Files().ProjectFileName(), Path("mixer.prj"));
    EXPECT_EQ(Files().History(), history);
    EXPECT_FALSE(Files().PackagedMode());
    const QByteArray packaged = Bytes(Path("paket/comp.mod"));
    int pos = 0;
    for (int i = 0; i < 59; ++i) {
        const int tag = uint8_t(packaged[pos]);
        ASSERT_TRUE(tag == 2 || tag == 3) << i;
        // Tag 2 is followed by one signed byte and tag 3 by two, low byte first: 02 7F is 127 and
        // 03 80 00 is 128. The length of the prefix therefore depends on its values, and the walk
        // has to add 2 or 3 each time.
        const int value = tag == 2 ? int8_t(packaged[pos + 1])
                                   : int16_t(uint8_t(packaged[pos + 1]) | (uint8_t(packaged[pos + 2]) << 8));
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 30000);
        pos += tag == 2 ? 2 : 3;
    }
    // Behind the prefix lies an ordinary project file, byte for byte.
    EXPECT_EQ(packaged.mid(pos).toHex(), body.toHex());

    // The packaged program loads it and saves it back with a prefix of its own.
    TFakeProjectHooks runtimeHooks;
    TProjectFiles runtime(&runtimeHooks);
    runtime.SetRuntimeMode(true);
    ASSERT_TRUE(runtime.LoadPackagedProject(Path("paket")).Ok);
    EXPECT_EQ(runtime.Project().Window.Title, "Mixer");
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(runtime.MainBoard()).size(), 2u);
    // The values sit at the edges: 0 and 127 are the ends of the non-negative one-byte range, 128
    // is the first to need two bytes, and 29999 is the largest the prefix may hold.
    const std::vector<int32_t> fixed = {0, 127, 128, 29999};
    std::size_t next = 0;
    // The generator is replaced so that the prefix can be predicted; it repeats the four values in
    // turn.
    runtime.SetPrefixRandom([&] { return fixed[next++ % fixed.size()]; });
    ASSERT_TRUE(runtime.SavePackagedProjectBack(Path("paket")).Ok);
    EXPECT_TRUE(runtime.RuntimeMode());
    const QByteArray back = Bytes(Path("paket/comp.mod"));
    // The first round of four: 02 00, 02 7F, 03 80 00 and 03 2F 75, since 29999 is hex 752F.
    EXPECT_EQ(back.left(10).toHex(), QByteArray("0200027f038000032f75"));
    // 15 rounds of (2 + 2 + 3 + 3) bytes, minus the last 3-byte value: 59 integers.
    EXPECT_EQ(back.mid(147).toHex(), body.toHex());

    // Missing or damaged: a failure without a message.
    QDir().mkpath(dir.filePath("leer"));
    EXPECT_FALSE(runtime.LoadPackagedProject(Path("leer")).Ok);
    // The first two header bytes pass as the integer 0, but the next byte is 00, which is no
    // integer tag.
    Put(Path("leer/comp.mod"), body);  // no prefix: the header is read as prefix integers
    EXPECT_FALSE(runtime.LoadPackagedProject(Path("leer")).Ok);
    // Packaged loads report through their result alone, and the project loaded before stays in
    // place.
    EXPECT_TRUE(runtimeHooks.errors.empty());
    EXPECT_EQ(runtime.Project().Window.Title, "Mixer");
}

TEST_F(ProjectFixture, BackupKeepsTheProjectName) {
    BuildSmallProject(Files().Project());
    Files().SetProjectName(Path("mixer.prj"));
    // The safety copy is written under a name of its own while the project keeps the user's name,
    // so the next save still goes to the right file.
    ASSERT_TRUE(Files().SaveBackup().Ok);
    EXPECT_EQ(Files().ProjectFileName(), Path("mixer.prj"));
    EXPECT_EQ(hooks.caption, "Tessoran Vardex 4.0 - [" + Path("mixer.prj") + "]");
    // The safety copy never enters the history, saved or opened.
    for (const std::string& entry : Files().History()) EXPECT_NE(entry, ProgramFolder + "Backup.prj");
    TProjectFiles other;
    // The copy is a complete project that opens like any other.
    ASSERT_TRUE(other.OpenProject(ProgramFolder + "Backup.prj").Ok);
    EXPECT_EQ(ObjectsOf<TProjectTestGate>(other.MainBoard()).size(), 2u);

    // Runtime mode writes no backup.
    QFile::remove(FromCp1252(ProgramFolder + "Backup.prj"));
    Files().SetRuntimeMode(true);
    // Skipping the backup counts as success, so a caller in runtime mode has no error to show.
    EXPECT_TRUE(Files().SaveBackup().Ok);
    EXPECT_FALSE(QFile::exists(FromCp1252(ProgramFolder + "Backup.prj")));
}

}  // namespace
