// The user-library component with libraries built from the authors' header: pins and names, the
// calls of every operation in their order, the packed arrays, texts, instance numbers, the record,
// the bounds of the interface, the approval of libraries, and the dialog without widgets.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <sys/stat.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_DLL.h"
#include "components/system/DLG_DLL.h"
#include "components/system/DataFolderFixture.h"
#include "core/stream/ObjectStream.h"
#include "core/stream/RealCodecs.h"
#include "platform/LibraryApproval.h"
#include "components/system/userlib/UserLibControl.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// A copy of a test library in the project folder, approved and held open by the test (so its
// switches can be set before the component loads it) unless told otherwise. The program loads a
// library from its private copy of the approved bytes: the test opens that copy, the one the
// component's load then shares.
class TestLibrary {
public:
    TestLibrary(const std::string& variant, const std::string& target, bool open = true) : path_(target) {
        QFile::remove(QString::fromStdString(target));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(std::string(NEMRIX_USERLIB_DIR) + "lib" + variant + ".so"),
                                QString::fromStdString(target)));
        if (open) {
            EXPECT_TRUE(platform::LibraryApprovals().Approve(target));
            Open();
        }
    }
    ~TestLibrary() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    void Open() {
        const int fd = platform::LibraryApprovals().OpenForLoad(path_);
        ASSERT_GE(fd, 0);
        // By a name the loader knows for no other library, as the component loads it.
        std::vector<int> spare;
        handle_ = ::dlopen(DescriptorLoadName(fd, spare).c_str(), RTLD_NOW | RTLD_LOCAL);
        ::close(fd);
        for (int copy : spare) ::close(copy);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
        auto* get = reinterpret_cast<UserLibControl* (*)()>(::dlsym(handle_, "userlib_control"));
        ASSERT_NE(get, nullptr);
        control_ = get();
    }
    UserLibControl& operator*() const { return *control_; }
    UserLibControl* operator->() const { return control_; }
    const std::string& Path() const { return path_; }
    // The calls logged from entry `from` on.
    std::vector<int> Calls(int from = 0) const {
        return std::vector<int>(control_->order + from, control_->order + control_->logged);
    }

private:
    std::string path_;
    void* handle_ = nullptr;
    UserLibControl* control_ = nullptr;
};

class UserLibrary : public test::DataFolderTest {
protected:
    UserLibrary() {
        // Approvals of this test only; every question is answered by `answer`.
        platform::SetLibraryApprovals(platform::LibraryApproval(Path("config/UserLibraries.txt"),
                                                                [this](const std::string& path, const std::string&) {
                                                                    asked.push_back(path);
                                                                    return answer;
                                                                }));
    }
    ~UserLibrary() override { platform::SetLibraryApprovals(platform::LibraryApproval(std::string())); }

    // A test library copied into the project folder as `name`, approved.
    TestLibrary& Library(const std::string& variant, const std::string& name = "libUser.so") {
        libraries_.push_back(std::make_unique<TestLibrary>(variant, ProjectFolder + name));
        EXPECT_TRUE(platform::LibraryApprovals().Approve(libraries_.back()->Path()));
        return *libraries_.back();
    }

    static QByteArray Record(TBauteil& component) { return test::RecordOf(component); }

    std::vector<std::string> asked;
    bool answer = false;

private:
    std::vector<std::unique_ptr<TestLibrary>> libraries_;
};

long double Ext(const TBTDLL::ExtendedArray& values, int i) { return TBTDLL::ExtValue(values, i); }

// A component that loaded the library, placed on the board (its pins get their stubs there).
TBTDLL& AddLoaded(CircuitHarness& h, const std::string& path) {
    auto dll = NewObject<TBTDLL>();
    dll->LoadDLL(path);
    return h.Place(h.Main(), std::move(dll));
}

TEST_F(UserLibrary, PinsNamesAndTheCallsOfAStep) {
    auto& lib = Library("UserFull");
    CircuitHarness h;
    auto& dll = AddLoaded(h, lib.Path());
    // NumInputs 3, NumInputsEx 4, CNumInputsEx 5: the C family's count wins.
    ASSERT_EQ(dll.Inputs.size(), 5u);
    ASSERT_EQ(dll.Outputs.size(), 2u);
    // The C name exports come last; DLL output 0 is the upper pin (output pin nOut-1).
    EXPECT_EQ(dll.Inputs[0]->PinLabel, "C0");
    EXPECT_EQ(dll.Outputs[1]->PinLabel, "COut0");
    EXPECT_EQ(dll.Outputs[0]->PinLabel, "COut1");
    EXPECT_EQ(lib->calls[UL_InitValues], 1);
    EXPECT_EQ(lib->calls[UL_CInitValues], 1);

    dll.Inputs[1]->Inverted = true;
    const int before = lib->logged;
    h.Start();
    h.Step();
    // InitValues never at run start; the step calls each calculate member once, in order.
    EXPECT_EQ(lib->calls[UL_InitValues], 1);
    EXPECT_EQ(lib.Calls(before),
              (std::vector<int>{UL_SimStart, UL_CSimStart, UL_Calculate, UL_CCalculate, UL_CalculateEx, UL_CCalculateEx}));
    // Unconnected inputs: 5.0, and 0.0 when inverted.
    EXPECT_EQ(lib->cInputs[0], 5.0);
    EXPECT_EQ(lib->cInputs[1], 0.0);
    EXPECT_EQ(DecodeExtended(lib->extInputs), 5.0L);
    // The C version wrote last: 7 on DLL output 0 (upper pin), 8 on DLL output 1.
    EXPECT_EQ(CircuitHarness::Out(dll, 1), 7.0L);
    EXPECT_EQ(CircuitHarness::Out(dll, 0), 8.0L);
    h.Stop();
    EXPECT_EQ(lib->calls[UL_SimStop], 1);
    EXPECT_EQ(lib->calls[UL_CSimStop], 1);
}

TEST_F(UserLibrary, AnExportWithALeadingUnderscoreIsFound) {
    auto& lib = Library("UserUnderscore");
    CircuitHarness h;
    auto& dll = AddLoaded(h, lib.Path());
    EXPECT_TRUE(dll.Loaded());
    h.Start();
    h.Step(3);
    EXPECT_EQ(lib->calls[UL_CCalculate], 3);
}

TEST_F(UserLibrary, PlainFamilyDrivesTheUpperPinAndCutsNames) {
    auto& lib = Library("UserPlain");
    std::strcpy(lib->plainNamePrefix, "ABCDEFGHIJKLMN");
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(3);
    auto& dll = AddLoaded(h, lib.Path());
    ASSERT_EQ(dll.Inputs.size(), 4u);  // NumInputs 3, then NumInputsEx 4
    ASSERT_EQ(dll.Outputs.size(), 2u);
    EXPECT_EQ(dll.Inputs[3]->PinLabel, "ABCDEFGHIJ");
    EXPECT_EQ(dll.Outputs[1]->PinLabel, "ABCDEFGHIJ");  // "ABCDEFGHIJKLMNOut0" cut to 10
    for (int i = 0; i < 3; ++i) h.Connect(source, i, dll, i);
    source.Set(2, 2.25L);
    h.Start();
    h.Step();
    // 2.25 reaches the library packed at offset 20 of the Extended input array.
    const uint8_t expected[10] = {0, 0, 0, 0, 0, 0, 0, 0x90, 0, 0x40};
    EXPECT_EQ(std::memcmp(lib->extInputs + 20, expected, 10), 0);
    // 1.5 written into Extended output 0 drives the upper output pin, 2.5 the lower one.
    EXPECT_EQ(CircuitHarness::Out(dll, 1), 1.5L);
    EXPECT_EQ(CircuitHarness::Out(dll, 0), 2.5L);
}

TEST_F(UserLibrary, OutputTextsComeFromTheBuffersAndUntouchedBuffersKeepInputTexts) {
    auto& lib = Library("UserPlain");
    std::strcpy(lib->exText, "hello");
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(2);
    source.SetText(0, "first");
    source.SetText(1, "second");
    auto& dll = AddLoaded(h, lib.Path());
    h.Connect(source, 0, dll, 0);
    h.Connect(source, 1, dll, 1);
    h.Start();
    h.Step();
    EXPECT_STREQ(lib->text0, "first");
    EXPECT_EQ(CircuitHarness::OutText(dll, 1), "hello");   // buffer 0 → upper pin
    EXPECT_EQ(CircuitHarness::OutText(dll, 0), "second");  // buffer 1 untouched: input 1's text
}

TEST_F(UserLibrary, InstancesSeeTheirNumberInUserValue100) {
    auto& lib = Library("UserPlain");
    CircuitHarness h;
    auto& first = AddLoaded(h, lib.Path());
    auto& second = AddLoaded(h, lib.Path());
    ASSERT_EQ(first.Label(), "DLL1");
    ASSERT_EQ(second.Label(), "DLL2");
    const int before = lib->logged;
    h.Start();
    h.Step(2);
    h.Stop();
    std::vector<double> seen;
    for (int i = before; i < lib->logged; ++i) {
        const int call = lib->order[i];
        if (call == UL_SimStart || call == UL_Calculate || call == UL_CalculateEx || call == UL_SimStop) {
            seen.push_back(lib->instance[i]);
        }
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 2}));
}

TEST_F(UserLibrary, StoredUserValuesWinOverInitValuesAndOldRecordsKeepThem) {
    auto& lib = Library("UserPlain");
    TBTDLL dll;
    dll.LoadDLL(lib.Path());
    EXPECT_EQ(Ext(dll.ExtUser, 5), 1005.0L);  // InitValues' defaults
    for (int i = 0; i < 100; ++i) TBTDLL::SetExtValue(dll.ExtUser, i, i + 1);
    const QByteArray record = Record(dll);

    TBTDLL reread;
    test::ReadRecord(reread, record);
    EXPECT_EQ(lib->calls[UL_InitValues], 2);
    EXPECT_EQ(reread.DllPath, lib.Path());
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Ext(reread.ExtUser, i), i + 1) << i;
    EXPECT_EQ(reread.DblUser[99], 100.0);
    EXPECT_EQ(reread.RecordVersion, TBTDLL::kRecordVersion);
    EXPECT_EQ(reread.Outputs.size(), 2u);

    // A version-4 record: the path only; InitValues' values stay.
    dll.RecordVersion = 4;
    QByteArray old = test::RecordOf(dll, true);
    {
        QBuffer buffer(&old);
        buffer.open(QIODevice::Append);
        TWriter writer(&buffer);
        writer.WriteString(lib.Path());
    }
    TBTDLL older;
    test::ReadRecord(older, old);
    EXPECT_EQ(Ext(older.ExtUser, 7), 1007.0L);
    EXPECT_EQ(older.RecordVersion, TBTDLL::kRecordVersion);
}

TEST_F(UserLibrary, InvertedPinsSurviveTheReload) {
    auto& lib = Library("UserPlain");
    TBTDLL dll;
    dll.LoadDLL(lib.Path());
    dll.Inputs[2]->Inverted = true;
    dll.Outputs[0]->Inverted = true;
    TBTDLL reread;
    test::ReadRecord(reread, Record(dll));
    EXPECT_TRUE(reread.Inputs[2]->Inverted);
    EXPECT_FALSE(reread.Inputs[1]->Inverted);
    EXPECT_TRUE(reread.Outputs[0]->Inverted);
}

TEST_F(UserLibrary, CountsNamesAndTextsStayWithinTheArrays) {
    auto& lib = Library("UserFull");
    lib->cNumInputsEx = 200;
    lib->cNumOutputsEx = 255;
    lib->fillNames = 1;  // C names fill all 256 bytes, no zero
    lib->fillText = 1;   // buffer 0 filled with 1001 'x', no zero
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(1);
    source.SetText(0, std::string(5000, 'a'));
    auto& dll = AddLoaded(h, lib.Path());
    ASSERT_EQ(dll.Inputs.size(), 101u);
    ASSERT_EQ(dll.Outputs.size(), 101u);
    EXPECT_EQ(dll.Inputs[0]->PinLabel, std::string(10, 'N'));
    EXPECT_EQ(dll.Outputs[100]->PinLabel, std::string(10, 'N'));
    h.Connect(source, 0, dll, 0);
    h.Start();
    h.Step();
    EXPECT_EQ(lib->textLength[0], 1000u);  // the 5000-byte text arrives cut
    EXPECT_EQ(CircuitHarness::OutText(dll, 100), std::string(1000, 'x'));
}

TEST_F(UserLibrary, CountsUseTheLowByte) {
    EXPECT_EQ(UserLibraryCount(0), 0);
    EXPECT_EQ(UserLibraryCount(101), 101);
    EXPECT_EQ(UserLibraryCount(102), 101);
    EXPECT_EQ(UserLibraryCount(255), 101);
    const char shortString[256] = {3, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(ShortStringName(shortString), "abc");
    char full[256];
    std::memset(full, 'q', sizeof full);
    full[0] = static_cast<char>(255);
    EXPECT_EQ(ShortStringName(full), std::string(10, 'q'));
}

TEST_F(UserLibrary, AnUnapprovedLibraryIsNotLoadedUntilApproved) {
    const std::string marker = Path("marker");
    qputenv("NEMRIX_USERLIB_MARKER", QByteArray::fromStdString(marker));
    TestLibrary lib("UserPlain", ProjectFolder + "libMine.so", false);
    TBTDLL stored;
    stored.DllPath = "C:\\Tools\\Mine.DLL";
    const QByteArray record = Record(stored);

    // Not approved, and No to the question: nothing of the library runs.
    TBTDLL dll;
    test::ReadRecord(dll, record);
    EXPECT_FALSE(dll.Loaded());
    EXPECT_EQ(dll.Inputs.size(), 0u);
    EXPECT_FALSE(Exists(marker));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(dll.BodyText(), "Mine");
    // Asked once per library while the program runs.
    TBTDLL again;
    test::ReadRecord(again, record);
    EXPECT_EQ(asked.size(), 1u);

    // Approved: it loads (the Windows name finds libMine.so in the project folder); the stored
    // path stays as it was.
    ASSERT_TRUE(platform::LibraryApprovals().Approve(lib.Path()));
    dll.LoadDLL(dll.DllPath);
    EXPECT_TRUE(dll.Loaded());
    EXPECT_TRUE(Exists(marker));
    EXPECT_EQ(dll.Inputs.size(), 4u);
    EXPECT_EQ(dll.DllPath, "C:\\Tools\\Mine.DLL");
    EXPECT_TRUE(EndsWith(dll.LoadedFile(), "/libMine.so"));
    dll.LoadDLL("");
    qunsetenv("NEMRIX_USERLIB_MARKER");

    // Changed since: asked again; Yes approves it.
    QFile file(QString::fromStdString(lib.Path()));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("changed");
    file.close();
    answer = true;
    TBTDLL changed;
    test::ReadRecord(changed, record);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(changed.Loaded());
    EXPECT_TRUE(platform::LibraryApprovals().IsApproved(lib.Path()));
}

TEST_F(UserLibrary, ApprovalsAreKeptPerUserByPathAndHash) {
    const std::string store = Path("config/UserLibraries.txt");
    const std::string a = Path("proj/a.so");
    Write(a, "first");
    ASSERT_TRUE(platform::LibraryApprovals().Approve(a));
    // Readable and writable by the user only.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(QString::fromStdString(store));
    EXPECT_TRUE(permissions.testFlag(QFileDevice::ReadOwner));
    EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    const QByteArray saved = Read(store);
    EXPECT_EQ(saved.toStdString(),
              platform::LibraryApproval::FileHash(a) + " " + platform::LibraryApproval::CanonicalPath(a) + "\n");

    // A new service on the same store knows the file, until it changes; garbage lines are skipped.
    Write(store, saved + "not a line\n" + QByteArray(64, 'g') + " /x\n");
    platform::LibraryApproval fresh(store);
    EXPECT_TRUE(fresh.IsApproved(a));
    EXPECT_TRUE(fresh.MayLoad(Path("proj/../proj/a.so")));
    Write(a, "second");
    EXPECT_FALSE(fresh.IsApproved(a));
    EXPECT_FALSE(fresh.MayLoad(a));  // no question installed: not allowed
    EXPECT_FALSE(fresh.MayLoad(Path("proj/missing.so")));
}

// What stands at a library's name and is no regular file (a FIFO, a folder, a device), or a file
// larger than any library (2 GiB of zeros, sparse), is refused before anything of it is read and
// noted once for a window to say; a missing file is not noted (it simply does not load).
TEST_F(UserLibrary, ALibraryThatIsNoFileOrHugeIsRefusedAtOnceAndNoted) {
    const std::string fifo = Path("proj/rohr.so");
    const std::string folder = Path("proj/ordner.so");
    const std::string device = Path("proj/geraet.so");
    const std::string huge = Path("proj/riesig.so");
    Write(Path("proj/x"), "x");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QString::fromStdString(device)));
    {
        QFile file(QString::fromStdString(huge));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64{2} * 1024 * 1024 * 1024));
    }
    platform::LibraryApproval& approvals = platform::LibraryApprovals();
    approvals.TakeRefusedLibraries();
    using platform::RegularFileError;
    const std::pair<std::string, RegularFileError> cases[] = {{fifo, RegularFileError::NotRegular},
                                                              {folder, RegularFileError::NotRegular},
                                                              {device, RegularFileError::NotRegular},
                                                              {huge, RegularFileError::TooLarge}};
    for (const auto& [file, error] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(approvals.OpenForLoad(file), -1);
        EXPECT_EQ(approvals.OpenForLoad(file), -1);  // noted once
        const std::vector<platform::RefusedLibrary> refused = approvals.TakeRefusedLibraries();
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].file, file);
        EXPECT_EQ(refused[0].refusal.error, error);
        EXPECT_EQ(platform::LibraryApproval::FileHash(file), "");
        EXPECT_FALSE(approvals.Approve(file));
    }
    EXPECT_EQ(approvals.OpenForLoad(Path("proj/fehlt.so")), -1);
    EXPECT_TRUE(approvals.TakeRefusedLibraries().empty());

    // The component naming one of them: no pins, the refusal noted under the name it resolves to.
    CircuitHarness h;
    auto& dll = AddLoaded(h, fifo);
    EXPECT_FALSE(dll.Loaded());
    EXPECT_EQ(dll.Inputs.size() + dll.Outputs.size(), 0u);
    const std::vector<platform::RefusedLibrary> refused = approvals.TakeRefusedLibraries();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].file, fifo);
}

TEST_F(UserLibrary, ALibraryThatCannotBeLoadedGivesNoPins) {
    Write(ProjectFolder + "libBad.so", "not a shared library");
    ASSERT_TRUE(platform::LibraryApprovals().Approve(ProjectFolder + "libBad.so"));
    for (const std::string& path : {ProjectFolder + "libBad.so", std::string("C:\\Tools\\Missing.DLL")}) {
        SCOPED_TRACE(path);
        CircuitHarness h;
        auto& dll = AddLoaded(h, path);
        EXPECT_FALSE(dll.Loaded());
        EXPECT_EQ(dll.Inputs.size(), 0u);
        EXPECT_EQ(dll.Outputs.size(), 0u);
        EXPECT_EQ(dll.DllPath, path);
        const std::string name = FileNamePart(path);
        EXPECT_TRUE(EndsWith(dll.GetHintText(), "\r" + name));
        EXPECT_EQ(dll.BodyText(), name.substr(0, name.rfind('.')));
        h.Start();
        h.Step();
        h.Stop();
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(UserLibrary, TypeNamesTagAndHelp) {
    TBTDLL dll;
    EXPECT_EQ(dll.TypeTag, "DLL");
    EXPECT_EQ(dll.HelpContext, 18515);
    EXPECT_EQ(dll.RecordVersion, 5);
    const char* names[] = {"DLL-Import", "DLL import", "Import DLL"};
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage scope(language);
        EXPECT_EQ(dll.GetTypeName(), names[language]);
    }
}

// ---- the dialog without widgets

class ScriptedDLLPresenter : public TDLLPresenter {
public:
    ScriptedDLLPresenter() { SetDLLPresenter(this); }
    ~ScriptedDLLPresenter() override { SetDLLPresenter(nullptr); }
    int Execute(TDLLDlg& dialog) override {
        dialog.FormShow();
        if (Edit) Edit(dialog);
        dialog.FormClose();
        return Result;
    }
    std::function<void(TDLLDlg&)> Edit;
    int Result = 1;
};

TEST_F(UserLibrary, DialogWithoutALibrary) {
    TBTDLL::ExtendedArray ext{};
    TBTDLL::DoubleArray dbl{};
    TDLLDlg dialog("", ext, dbl);
    dialog.FormShow();
    EXPECT_EQ(dialog.LabelText(), "Keine DLL-Datei geladen.");
    EXPECT_EQ(dialog.MemoLines(), std::vector<std::string>{"Keine Funktionen importiert."});
    EXPECT_FALSE(dialog.ConfigureEnabled());
    test::ScopedLanguage english(1);
    dialog.FormShow();
    EXPECT_EQ(dialog.LabelText(), "No DLL file loaded.");
    EXPECT_EQ(dialog.MemoLines(), std::vector<std::string>{"No functions imported."});
}

TEST_F(UserLibrary, DialogListsTheExportsInOrderAndConfigures) {
    auto& lib = Library("UserFull");
    TBTDLL dll;
    dll.LoadDLL(lib.Path());
    TDLLDlg dialog(dll.DllPath, dll.ExtUser, dll.DblUser);
    dialog.FormShow();
    EXPECT_EQ(dialog.LabelText(), lib.Path());
    EXPECT_EQ(dialog.MemoLines(),
              (std::vector<std::string>{"NumInputs = 3", "NumOutputs = 2", "NumInputsEx", "NumOutputsEx",
                                        "CNumInputsEx", "CNumOutputsEx", "InputName", "GetInputName", "OutputName",
                                        "GetOutputName", "SimStart", "SimStop", "CSimStart", "CSimStop", "Calculate",
                                        "CCalculate", "CalculateEx", "CCalculateEx", "Configure", "CConfigure"}));
    EXPECT_TRUE(dialog.ConfigureEnabled());
    const int before = lib->logged;
    dialog.DlgBtnClick();
    EXPECT_EQ(lib.Calls(before), (std::vector<int>{UL_Configure, UL_CConfigure, UL_NumInputs, UL_NumOutputs}));
    EXPECT_EQ(Ext(dll.ExtUser, 0), 11.0L);  // Configure on the component's Extended user array
    EXPECT_EQ(dll.DblUser[1], 22.0);        // CConfigure on its Double user array
    dialog.FormClose();
    EXPECT_FALSE(dialog.LibraryLoaded());
    EXPECT_TRUE(dll.Loaded());

    // A library of the C family alone lists its members only.
    auto& c = Library("UserC", "libC.so");
    TDLLDlg cDialog(c.Path(), dll.ExtUser, dll.DblUser);
    cDialog.FormShow();
    EXPECT_EQ(cDialog.MemoLines(),
              (std::vector<std::string>{"CNumInputsEx", "CNumOutputsEx", "GetInputName", "GetOutputName", "CSimStart",
                                        "CSimStop", "CCalculate", "CCalculateEx", "CConfigure"}));
    EXPECT_TRUE(cDialog.ConfigureEnabled());
}

// The dialog's OK keeps the library loaded, with what it holds: after the configure button the
// values it set stay (the C family's reach the Extended values) and the pins follow them; an
// untouched OK calls nothing of the library but the dialog's own listing and leaves the record as
// it was. A library is loaded anew (InitValues and CInitValues run) only when the dialog names
// another file, or when the file's bytes changed since the load. Cancel keeps what Configure wrote.
TEST_F(UserLibrary, DialogOkLoadsAnewOnlyAnotherFileAndCancelKeepsWhatConfigureWrote) {
    auto& lib = Library("UserFull");
    TBTDLL dll;
    dll.Number = 3;
    dll.LoadDLL(lib.Path());
    ScriptedDLLPresenter presenter;
    presenter.Edit = [](TDLLDlg& dialog) { dialog.DlgBtnClick(); };

    presenter.Result = 2;
    int before = lib->logged;
    EXPECT_EQ(dll.EditProperties(), 2);
    EXPECT_EQ(lib.Calls(before),
              (std::vector<int>{UL_NumInputs, UL_NumOutputs, UL_Configure, UL_CConfigure, UL_NumInputs, UL_NumOutputs}));
    EXPECT_EQ(Ext(dll.ExtUser, 0), 11.0L);
    EXPECT_EQ(lib->userSeen[100], 3.0);  // the instance number before the dialog

    // The loads and configurations among the calls.
    const auto loadsAndConfigures = [](const std::vector<int>& calls) {
        std::vector<int> seen;
        for (int call : calls) {
            if (call == UL_InitValues || call == UL_CInitValues || call == UL_Configure || call == UL_CConfigure) {
                seen.push_back(call);
            }
        }
        return seen;
    };
    presenter.Result = 1;
    before = lib->logged;
    EXPECT_EQ(dll.EditProperties(), 1);
    EXPECT_EQ(loadsAndConfigures(lib.Calls(before)), (std::vector<int>{UL_Configure, UL_CConfigure}));
    // Configure's value, CConfigure's through the Double array, and the load's CInitValues' ones.
    EXPECT_EQ(Ext(dll.ExtUser, 0), 11.0L);
    EXPECT_EQ(Ext(dll.ExtUser, 1), 22.0L);
    EXPECT_EQ(Ext(dll.ExtUser, 3), 2003.0L);
    EXPECT_EQ(dll.DblUser[3], 2003.0);
    EXPECT_EQ(dll.Inputs.size(), 5u);

    // Untouched, with a pin inverted and a user value no double holds exactly.
    presenter.Edit = nullptr;
    dll.Inputs[1]->Inverted = true;
    TBTDLL::SetExtValue(dll.ExtUser, 5, 0.1L);
    const QByteArray record = Record(dll);
    before = lib->logged;
    EXPECT_EQ(dll.EditProperties(), 1);
    EXPECT_EQ(lib.Calls(before), (std::vector<int>{UL_NumInputs, UL_NumOutputs}));  // the dialog's listing
    EXPECT_EQ(Record(dll), record);

    // Another file chosen in the dialog: loaded, its InitValues run.
    auto& other = Library("UserPlain", "libOther.so");
    presenter.Edit = [&](TDLLDlg& dialog) {
        dialog.ChooseFile = [&](const std::string&) { return std::optional<std::string>(other.Path()); };
        dialog.Button1Click();
    };
    EXPECT_EQ(dll.EditProperties(), 1);
    EXPECT_EQ(dll.DllPath, other.Path());
    EXPECT_EQ(other->calls[UL_InitValues], 1);
    EXPECT_EQ(Ext(dll.ExtUser, 3), 1003.0L);
    EXPECT_EQ(dll.Inputs.size(), 4u);  // NumInputsEx

    // The same file given other bytes (the C family's library), approved: an untouched OK loads it.
    presenter.Edit = nullptr;
    auto& rewritten = Library("UserC", "libOther.so");
    EXPECT_EQ(dll.EditProperties(), 1);
    EXPECT_EQ(rewritten->calls[UL_CInitValues], 1);
    EXPECT_EQ(Ext(dll.ExtUser, 3), 2003.0L);
    EXPECT_EQ(dll.Inputs.size(), 5u);  // CNumInputsEx
    EXPECT_EQ(other->calls[UL_InitValues], 1);
}

TEST_F(UserLibrary, ChoosingAFileInTheDialogApprovesIt) {
    TestLibrary lib("UserPlain", ProjectFolder + "libChosen.so", false);
    EXPECT_FALSE(platform::LibraryApprovals().IsApproved(lib.Path()));
    TBTDLL::ExtendedArray ext{};
    TBTDLL::DoubleArray dbl{};
    TDLLDlg dialog("", ext, dbl);
    std::string folder = "unset";
    dialog.ChooseFile = [&](const std::string& start) -> std::optional<std::string> {
        folder = start;
        return lib.Path();
    };
    dialog.FormShow();
    dialog.Button1Click();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(platform::LibraryApprovals().IsApproved(lib.Path()));
    EXPECT_TRUE(dialog.LibraryLoaded());
    EXPECT_EQ(dialog.Path(), lib.Path());
    EXPECT_EQ(dialog.MemoLines().front(), "NumInputs = 3");
    EXPECT_EQ(folder, "");

    // Opened on an unapproved library, the dialog asks before listing.
    TestLibrary other("UserPlain", ProjectFolder + "libOther.so", false);
    TDLLDlg second(other.Path(), ext, dbl);
    second.FormShow();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(second.LibraryLoaded());
    EXPECT_EQ(second.MemoLines(), std::vector<std::string>{"Keine Funktionen importiert."});
}

}  // namespace
}  // namespace nemrix
