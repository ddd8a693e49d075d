// Vendor-library loading against libraries built with the tests, and the pool of LIBADX controls
// on a fake control host.
#include "hardware/boards/DLL_LibadX.h"
#include "common/FakeActiveX.h"
#include "platform/ActiveXHost.h"
#include "platform/VendorLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace nemrix;
using platform::VendorLibrary;

namespace {

// The entry pointers a loader unit would keep as globals.
int32_t (*fv_Add)(int32_t, int32_t) = nullptr;
double (*fv_Scale)(double, int32_t) = nullptr;
// Covers a long double argument and result, which many calling conventions pass differently from a
// double.
long double (*fv_Half)(long double) = nullptr;
int32_t (*fv_Extra)() = nullptr;
int32_t (*fv_Hidden)() = nullptr;

// Ties each symbol name to one of the globals above, so loading and unloading a library changes
// those globals directly. With the default argument a library may lack fv_Extra and still load;
// passing false makes it required.
std::vector<platform::VendorEntry> Entries(bool extraOptional = true) {
    std::vector<platform::VendorEntry> entries = {platform::RequiredEntry("fv_Add", fv_Add),
                                                  platform::RequiredEntry("fv_Scale", fv_Scale),
                                                  platform::RequiredEntry("fv_Half", fv_Half)};
    entries.push_back(extraOptional ? platform::OptionalEntry("fv_Extra", fv_Extra)
                                    : platform::RequiredEntry("fv_Extra", fv_Extra));
    return entries;
}

// Gives each test its own empty library folder. Folder and hooks are settings of the whole
// process, so they are put back afterwards.
class VendorLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running with an unusable folder.
        ASSERT_TRUE(dir_.isValid());
        platform::SetVendorLibraryFolder(dir_.path().toStdString());
    }
    void TearDown() override {
        platform::SetVendorLibraryFolder({});
        // The hooks set by the tests hold references to local vectors, which are gone by now; a
        // hook left in place would write into dead memory in a later test.
        platform::SetMissingLibraryHook(nullptr);
    }
    // Puts a test library into the library folder under the name for windowsName.
    void Install(const char* fake, const std::string& windowsName) {
        // "FakeVendor.dll" becomes libFakeVendor.so in the temporary folder. QFile::copy does not
        // overwrite, so one test can install only once under each name.
        const QString target = dir_.filePath(QString::fromStdString(platform::SharedObjectName(windowsName)));
        ASSERT_TRUE(QFile::copy(QString(NEMRIX_FAKELIB_DIR) + fake, target));
    }
    QTemporaryDir dir_;
};

}  // namespace

// The extension goes, whatever its letter case, and "lib" and ".so" are put around the rest, whose
// letter case is kept because file names on Linux depend on it.
TEST(VendorLibraryNames, WindowsNameToSharedObject) {
    EXPECT_EQ(platform::SharedObjectName("ME4000.dll"), "libME4000.so");
    EXPECT_EQ(platform::SharedObjectName("ME9x_32.dll"), "libME9x_32.so");
    EXPECT_EQ(platform::SharedObjectName("UIO88.DLL"), "libUIO88.so");
    EXPECT_EQ(platform::SharedObjectName("B32E.drv"), "libB32E.so");
    EXPECT_EQ(platform::SharedObjectName("Oldaapi32"), "libOldaapi32.so");

    // An empty folder name brings back the default, the lib folder beside the executable.
    platform::SetVendorLibraryFolder({});
    EXPECT_EQ(platform::VendorLibraryFolder(), platform::ExecutableFolder() + "lib/");
    VendorLibrary lib("K8055D.dll", {}, {"libk8055.so.0"});
    // Extra names come first and exactly as given; the name derived from the Windows one is tried
    // last, in the library folder.
    const std::vector<std::string> expected = {"libk8055.so.0", platform::ExecutableFolder() + "lib/libK8055D.so"};
    EXPECT_EQ(lib.Candidates(), expected);
}

TEST_F(VendorLibraries, AllEntriesPresent) {
    Install("libFakeVendor.so", "FakeVendor.dll");
    VendorLibrary lib("FakeVendor.dll", Entries());
    EXPECT_FALSE(lib.Loaded());
    ASSERT_TRUE(lib.Load()) << lib.LastError();
    EXPECT_TRUE(lib.Loaded());
    EXPECT_TRUE(lib.Load());  // already loaded
    EXPECT_EQ(lib.LoadedFrom(), dir_.filePath("libFakeVendor.so").toStdString());
    ASSERT_NE(fv_Add, nullptr);
    EXPECT_EQ(fv_Add(2, 3), 5);
    EXPECT_DOUBLE_EQ(fv_Scale(1.25, 4), 5.0);
    // Halving is exact in binary floating point, so plain equality holds; a value cut down to
    // double on the way would fail where long double is wider.
    EXPECT_EQ(fv_Half(1.0L / 3.0L), 1.0L / 6.0L);
    ASSERT_NE(fv_Extra, nullptr);
    EXPECT_EQ(fv_Extra(), 42);

    lib.Unload();
    EXPECT_FALSE(lib.Loaded());
    // The pointers must be cleared along with the library, since its code may no longer be mapped.
    EXPECT_EQ(fv_Add, nullptr);
    EXPECT_EQ(fv_Extra, nullptr);
    EXPECT_TRUE(lib.LoadedFrom().empty());
    lib.Unload();  // nothing to do

    ASSERT_TRUE(lib.Load());
    // Loading again after an unload has to fill the same pointers anew.
    EXPECT_EQ(fv_Add(40, 2), 42);
}

TEST_F(VendorLibraries, MissingRequiredEntryCountsAsMissingLibrary) {
    Install("libFakeVendorPartial.so", "FakeVendor.dll");  // lacks fv_Scale, fv_Half and fv_Extra
    fv_Add = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(1);  // stale values are cleared
    VendorLibrary lib("FakeVendor.dll", Entries());
    EXPECT_FALSE(lib.Load());
    EXPECT_FALSE(lib.Loaded());
    // The partial library does have fv_Add, yet the pointer ends up null: a failed load leaves no
    // half-filled set behind.
    EXPECT_EQ(fv_Add, nullptr);
    EXPECT_EQ(fv_Scale, nullptr);
    EXPECT_NE(lib.LastError().find("fv_Scale"), std::string::npos) << lib.LastError();

    std::vector<std::string> reports;
    platform::SetMissingLibraryHook([&](const std::string& caption) { reports.push_back(caption); });
    EXPECT_FALSE(lib.LoadOrReport("ME4600"));
    EXPECT_FALSE(lib.LoadOrReport("ME4600"));  // every start reports again
    EXPECT_EQ(reports, (std::vector<std::string>{"ME4600", "ME4600"}));

    // A hidden symbol is as absent as a missing one.
    Install("libFakeVendor.so", "Hidden.dll");
    VendorLibrary hidden("Hidden.dll", {platform::RequiredEntry("fv_Hidden", fv_Hidden)});
    EXPECT_FALSE(hidden.Load());
}

TEST_F(VendorLibraries, MissingOptionalEntryIsFine) {
    // Starts at a value other than null, so the check below proves that Load itself writes null
    // for an absent optional entry.
    int32_t (*absent)() = reinterpret_cast<int32_t (*)()>(1);
    Install("libFakeVendor.so", "FakeVendor.dll");
    VendorLibrary lib("FakeVendor.dll",
                      {platform::RequiredEntry("fv_Add", fv_Add), platform::OptionalEntry("fv_NotThere", absent)});
    ASSERT_TRUE(lib.Load());
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(fv_Add(1, 1), 2);

    std::vector<std::string> reports;
    platform::SetMissingLibraryHook([&](const std::string& caption) { reports.push_back(caption); });
    EXPECT_TRUE(lib.LoadOrReport("ME630"));
    EXPECT_TRUE(reports.empty());
}

// Entries some drivers call and others do not are optional: each driver names its own, and the
// library serves exactly the drivers whose entries it has; the report names the driver.
TEST_F(VendorLibraries, ALibraryServesTheDriversWhoseEntriesItHas) {
    Install("libFakeVendorPartial.so", "FakeVendor.dll");  // fv_Add only
    VendorLibrary lib("FakeVendor.dll", {platform::RequiredEntry("fv_Add", fv_Add),
                                         platform::OptionalEntry("fv_Scale", fv_Scale),
                                         platform::OptionalEntry("fv_Half", fv_Half)});
    // Even an empty list of entries is not served before the library is loaded.
    EXPECT_FALSE(lib.Serves({}));  // not loaded yet
    std::vector<std::string> reports;
    platform::SetMissingLibraryHook([&](const std::string& caption) { reports.push_back(caption); });
    EXPECT_TRUE(lib.LoadOrReport("Adder", {"fv_Add"}));
    // Once the library is loaded, an empty list asks for nothing more and succeeds.
    EXPECT_TRUE(lib.LoadFor({}));
    // Only this driver is refused; the library stays loaded for the others, as the checks further
    // down confirm.
    EXPECT_FALSE(lib.LoadOrReport("Scaler", {"fv_Add", "fv_Scale"}));
    // A name that was never declared counts as lacking.
    EXPECT_FALSE(lib.Serves({"fv_NotDeclared"}));
    EXPECT_EQ(reports, std::vector<std::string>{"Scaler"});
    // With the missing-entry hook the report names the file and the entries it lacks.
    std::vector<std::string> entryReports;
    platform::SetMissingEntryHook([&](const std::string& caption, const std::string& file, const std::string& entries) {
        entryReports.push_back(caption + "|" + file + "|" + entries);
    });
    EXPECT_FALSE(lib.LoadOrReport("Halver", {"fv_Half", "fv_Add", "fv_Scale"}));
    // TearDown resets only the other hook, and this one refers to a local vector, so it has to be
    // cleared here.
    platform::SetMissingEntryHook(nullptr);
    // The missing entries appear in the order the driver asked for them, without fv_Add, which is
    // present.
    EXPECT_EQ(entryReports, std::vector<std::string>{"Halver|libFakeVendor.so|fv_Half, fv_Scale"});
    EXPECT_EQ(lib.Lacking({"fv_Add", "fv_Half"}), std::vector<std::string>{"fv_Half"});
    // Still one report: with the entry hook set, Halver's failure went there and not to the
    // caption hook.
    EXPECT_EQ(reports, std::vector<std::string>{"Scaler"});
    EXPECT_TRUE(lib.Loaded());
    EXPECT_EQ(fv_Scale, nullptr);
    lib.Unload();
    // After unloading, not even an entry the file contains is served.
    EXPECT_FALSE(lib.Serves({"fv_Add"}));

    // The complete library serves both.
    VendorLibrary full("FakeVendor.dll", {platform::RequiredEntry("fv_Add", fv_Add),
                                          platform::OptionalEntry("fv_Scale", fv_Scale)},
                       {std::string(NEMRIX_FAKELIB_DIR) + "libFakeVendor.so"});
    // The full path given as an extra name is tried first, so the partial copy in the library
    // folder does not get in the way.
    EXPECT_TRUE(full.LoadFor({"fv_Add", "fv_Scale"}));
    EXPECT_EQ(fv_Scale(1.5, 2), 3.0);
}

TEST_F(VendorLibraries, FailedLoadIsRetriedLater) {
    VendorLibrary lib("LateVendor.dll", Entries());
    // Nothing is installed yet; this failure must not be remembered, or the second Load could not
    // succeed.
    EXPECT_FALSE(lib.Load());
    EXPECT_FALSE(lib.Loaded());
    Install("libFakeVendor.so", "LateVendor.dll");  // installed while the program runs
    EXPECT_TRUE(lib.Load());
}

TEST_F(VendorLibraries, VendorLinuxLibraryComesFirstWhenComplete) {
    Install("libFakeVendorPartial.so", "FakeVendor.dll");
    const std::string complete = std::string(NEMRIX_FAKELIB_DIR) + "libFakeVendor.so";
    const std::string partial = std::string(NEMRIX_FAKELIB_DIR) + "libFakeVendorPartial.so";
    {
        VendorLibrary lib("FakeVendor.dll", Entries(), {complete});
        ASSERT_TRUE(lib.Load());
        // The library folder holds only the partial copy, so loading succeeds because the given
        // path is tried before it.
        EXPECT_EQ(lib.LoadedFrom(), complete);
    }
    {
        // A vendor library without the entries is passed over; our own copy lacks them too.
        VendorLibrary lib("FakeVendor.dll", Entries(), {"libNoSuchVendorLibrary.so.9", partial});
        EXPECT_FALSE(lib.Load());
    }
    {
        VendorLibrary lib("OtherVendor.dll", Entries(), {partial});
        // Installed after the object was made but before Load, which is when the files are looked
        // for.
        Install("libFakeVendor.so", "OtherVendor.dll");
        ASSERT_TRUE(lib.Load());
        // The partial vendor file opens but lacks required entries, so the search goes on to the
        // complete copy in the folder.
        EXPECT_EQ(lib.LoadedFrom(), dir_.filePath("libOtherVendor.so").toStdString());
    }
}

TEST_F(VendorLibraries, TwoLoadersOfOneFileKeepTheirOwnHandles) {
    Install("libFakeVendor.so", "FakeVendor.dll");
    // Each loader gets its own pointer; with a shared one, unloading the first would clear what
    // the second still needs.
    int32_t (*addA)(int32_t, int32_t) = nullptr;
    int32_t (*addB)(int32_t, int32_t) = nullptr;
    VendorLibrary a("FakeVendor.dll", {platform::RequiredEntry("fv_Add", addA)});
    VendorLibrary b("FakeVendor.dll", {platform::RequiredEntry("fv_Add", addB)});
    ASSERT_TRUE(a.Load());
    ASSERT_TRUE(b.Load());
    a.Unload();
    EXPECT_EQ(addA, nullptr);
    ASSERT_NE(addB, nullptr);
    EXPECT_EQ(addB(20, 22), 42);  // still mapped through b's handle
}

// ---------------------------------------------------------------------------------------------
// LIBADX pool

namespace {

// Devices open unless told otherwise; "THROWS" makes the opening raise an error.
struct LibadxControls {
    // The answer captures this object, so a test can change devicesOpen at any time, and the
    // object must stay where it was built.
    LibadxControls() {
        host.answer = [this](test::FakeActiveXCall& call) -> QVariant {
            if (call.dispId == LibadxDispId::OpenDevice) {
                // A missing argument reads as an empty text here and so does not raise the error.
                if (call.args.value(0).toString() == "THROWS") throw platform::ActiveXError("no such device");
                return devicesOpen;
            }
            return {};
        };
    }
    test::FakeActiveXHost host;
    // Refers into host and therefore has to be declared after it.
    test::FakeActiveXLog& log = host.log;
    bool devicesOpen = true;
};

int Calls(const test::FakeActiveXLog& log, int dispId) { return log.Count(dispId); }

}  // namespace

TEST(LibadxPool, BoardsOfOneDeviceShareOneControl) {
    LibadxControls controls;
    test::FakeActiveXHost& host = controls.host;
    test::FakeActiveXLog& log = controls.log;
    // Set up before the pool, so the pool is destroyed while the fake host is still in place.
    platform::ScopedActiveXHost scoped(host);
    TLibadxManager pool;

    platform::ActiveXControl* first = pool.Acquire("USB-AD16f");
    platform::ActiveXControl* second = pool.Acquire("USB-AD16f");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(host.classIds, std::vector<std::string>{"{85D570E9-3167-46DC-B6DE-116150A92B8D}"});
    // The second Acquire only raises the use count; the device is opened once.
    ASSERT_EQ(Calls(log, LibadxDispId::OpenDevice), 1);
    EXPECT_EQ(log.calls[0].args, QVariantList{QString("USB-AD16f")});
    EXPECT_EQ(pool.UseCount("USB-AD16f"), 2);

    // Letter case makes another device.
    platform::ActiveXControl* other = pool.Acquire("usb-ad16f");
    EXPECT_NE(other, first);
    EXPECT_EQ(log.created, 2);
    ASSERT_EQ(pool.Devices().size(), 2u);
    EXPECT_EQ(pool.Devices()[1]->DeviceName, "usb-ad16f");

    pool.Release("USB-AD16f");
    // The count goes from 2 to 1, so the control stays open for the other board; the next Release
    // brings it to 0, closes the device and destroys the control.
    EXPECT_EQ(Calls(log, LibadxDispId::CloseDevice), 0);
    EXPECT_EQ(log.destroyed, 0);
    pool.Release("USB-AD16f");
    EXPECT_EQ(Calls(log, LibadxDispId::CloseDevice), 1);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(pool.UseCount("USB-AD16f"), 0);
    ASSERT_EQ(pool.Devices().size(), 1u);

    // Releasing an unknown name changes nothing.
    pool.Release("nothing by that name");
    EXPECT_EQ(pool.Devices().size(), 1u);

    // The next start opens the device afresh.
    EXPECT_NE(pool.Acquire("USB-AD16f"), nullptr);
    // The third control: the first one, the one for the lower-case name, and this one after the
    // full release.
    EXPECT_EQ(log.created, 3);
}

TEST(LibadxPool, FailedCreationKeepsItsEntry) {
    LibadxControls controls;
    test::FakeActiveXHost& host = controls.host;
    test::FakeActiveXLog& log = controls.log;
    platform::ScopedActiveXHost scoped(host);
    TLibadxManager pool;

    host.canCreate = false;
    EXPECT_EQ(pool.Acquire("AD25A"), nullptr);
    EXPECT_EQ(pool.UseCount("AD25A"), 1);  // no board releases a control it never got
    host.canCreate = true;
    EXPECT_EQ(pool.Acquire("AD25A"), nullptr);  // no second try for that name
    EXPECT_EQ(log.created, 0);
    // The host records the class id even when it refuses, so one entry means the second Acquire
    // never asked it.
    EXPECT_EQ(host.classIds.size(), 1u);
}

TEST(LibadxPool, DeviceThatFailsToOpenIsReleasedNormally) {
    LibadxControls controls;
    test::FakeActiveXHost& host = controls.host;
    test::FakeActiveXLog& log = controls.log;
    platform::ScopedActiveXHost scoped(host);
    TLibadxManager pool;

    controls.devicesOpen = false;
    // A device that does not open still yields a control, so a board cannot take a non-null result
    // as proof of an open device.
    ASSERT_NE(pool.Acquire("AD16f"), nullptr);
    ASSERT_NE(pool.Acquire("THROWS"), nullptr);  // an error raised by the opening changes nothing
    EXPECT_EQ(Calls(log, LibadxDispId::OpenDevice), 2);
    pool.Release("AD16f");
    pool.Release("THROWS");
    // Closing is called for both, although neither opening succeeded.
    EXPECT_EQ(Calls(log, LibadxDispId::CloseDevice), 2);
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_TRUE(pool.Devices().empty());
}

TEST(LibadxPool, NoControlsOnThisPlatform) {
    // No fake is put in place here, so this is the host the program has by default.
    EXPECT_EQ(platform::GetActiveXHost().CreateControl(kLibadxClassId), nullptr);
    TLibadxManager pool;
    EXPECT_EQ(pool.Acquire("USB-AD"), nullptr);
    EXPECT_EQ(pool.UseCount("USB-AD"), 1);
    // The shared pool has one address. The other tests build pools of their own and leave no
    // entries in it.
    EXPECT_EQ(&TLibadxManager::Instance(), &TLibadxManager::Instance());
}
