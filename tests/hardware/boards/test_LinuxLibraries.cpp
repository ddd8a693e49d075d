// The vendor libraries as a Linux user has them: each loader finds the vendor's Linux library
// through the system's library search before the copy in the program's library folder, and every
// driver whose library is missing says so once at each run start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_IOWarrior.h"
#include "hardware/boards/DLL_LJackLM.h"
#include "hardware/boards/DLL_LabJackUD.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/boards/DLL_Velleman_K8055d.h"
#include "hardware/boards/DLL_Velleman_K8061.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/boards/DLL_Wasco.h"
#include "hardware/boards/DLL_cbw32.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/boards/IO_Meilhaus_ME1000.h"
#include "hardware/boards/IO_Meilhaus_ME1400.h"
#include "hardware/boards/IO_Meilhaus_ME4600.h"
#include "hardware/boards/IO_Meilhaus_ME630.h"
#include "hardware/boards/IO_Meilhaus_ME8100.h"
#include "hardware/boards/IO_Meilhaus_ME9x.h"
#include "hardware/boards/QLIB.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/D2xxBinding.h"
#include "hardware/modules/DLL_CH341.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "hardware/modules/DLL_HygroSens_USB.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/VendorLibrary.h"

namespace nemrix {
namespace {

using Lines = std::vector<std::string>;
using Loader = platform::VendorLibrary& (*)();

// ===================================================================================== Linux names

struct LinuxName {
    // Gives the library object without loading it, so a row can first unload it and choose its
    // folder.
    Loader loader;
    std::string programFolder;  // holds the stand-in under the Windows name's file
    const char* linuxFile;      // the Linux library's name, as the stand-in is built and named
};

// Each row pairs a loader with the two places its library can come from. Two loaders share
// libftd2xx.so, each with a library object of its own, so both are checked.
std::vector<LinuxName> LinuxNames() {
    const std::string velleman = std::string(NEMRIX_VELLEMAN_FAKE_DIR) + "full/";
    return {
        {K8055Library, velleman, "libk8055.so"},
        {K8061Library, velleman, "libk8061.so"},
        {MeIDSLibrary, std::string(NEMRIX_MEIDS_FAKE_DIR) + "full/", "libMEiDS.so"},
        {FtLibLibrary, std::string(NEMRIX_FTLIB_FAKE_DIR) + "full/", "libroboint.so.0"},
        {DelibLibrary, std::string(NEMRIX_DELIB_FAKE_DIR) + "full/", "libdelib.so"},
        {QLib32Library, std::string(NEMRIX_QUANCOM_FAKE_DIR) + "full/", "libqlib.so"},
        {Phidget20Library, std::string(NEMRIX_PHIDGETS_FAKE_DIR) + "full/", "libphidget21.so.0"},
        {IowKitLibrary, std::string(NEMRIX_IOWKIT_FAKE_DIR) + "full/", "libiowkit.so.1"},
        {FTD2XXLibrary, NEMRIX_FAKE_D2XX_DIR, "libftd2xx.so"},
        {UIO88Library, NEMRIX_FAKE_D2XX_DIR, "libftd2xx.so"},
        {LJackLMLibrary, NEMRIX_LABJACK_U12_FAKE_DIR, "libljacklm.so"},
    };
}

// Marks the child process. Without it the child would take the parent's branch and start a child
// of its own.
constexpr const char* kChildVariable = "NEMRIX_LINUX_LIBRARY_CHILD";

// Loads every library with its program-folder copy in place; the file each came from.
Lines LoadEach() {
    Lines found;
    for (const LinuxName& row : LinuxNames()) {
        platform::VendorLibrary& library = row.loader();
        // A library still loaded from earlier would keep its old origin, so it is dropped before
        // the folder changes.
        library.Unload();
        platform::SetVendorLibraryFolder(row.programFolder);
        // A failed load is reported but does not end the loop. The entry is added all the same, so
        // that found[i] keeps belonging to rows[i].
        EXPECT_TRUE(library.Load()) << library.WindowsName() << ": " << library.LastError();
        found.push_back(library.LoadedFrom());
        library.Unload();
    }
    platform::SetVendorLibraryFolder("");
    return found;
}

// Run once as the test binary starts it, where the system's search does not reach the Linux
// stand-ins, and once more in a child process whose library path holds them (the dynamic loader
// reads LD_LIBRARY_PATH only when a process starts).
TEST(LinuxLibraryNames, TheVendorsLinuxLibraryIsFoundThroughTheSystemSearchBeforeTheProgramFolder) {
    const std::vector<LinuxName> rows = LinuxNames();
    const Lines found = LoadEach();
    ASSERT_EQ(found.size(), rows.size());
    // The same test body serves both processes. In the child the system's search reaches the Linux
    // libraries and must win; in the parent it does not, and the copy in the program folder is the
    // one expected.
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].linuxFile);
            EXPECT_EQ(rows[i].loader().Candidates().front(), rows[i].linuxFile);
            // A library found through the system search is reported by its bare name, without a
            // folder; this tells it from the copy in the program folder, which is also in place
            // during the load.
            EXPECT_EQ(found[i], rows[i].linuxFile);
        }
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].linuxFile);
        // The fallback is the program folder followed by the shared object name made from the
        // Windows name.
        EXPECT_EQ(found[i], rows[i].programFolder + platform::SharedObjectName(rows[i].loader().WindowsName()));
    }

    QProcess child;
    // The child inherits the whole environment; only the library path and the marker are set anew.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", NEMRIX_LINUX_FAKE_DIR);
    environment.insert(kChildVariable, "1");
    child.setProcessEnvironment(environment);
    // Both output streams come back as one text, so a failure in the child can be shown in the
    // parent's message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // This path names the running executable itself, so the test does not need to know where it
    // was built. The filter keeps the child to this one suite.
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=LinuxLibraryNames.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // A filter that matches nothing also ends with exit code 0, so the text must show that one
    // test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

// ===================================================================================== missing

// A hardware component hosting the driver of that class name, wired to a source and a probe.
struct NamedBench {
    test::CircuitHarness h;
    // Stays null when the class cannot be made or is no hardware component; the caller has to
    // check it before it uses the bench.
    TBTHardware* hardware = nullptr;

    NamedBench(const std::string& className, const std::function<void(TIOInterface&)>& prepare) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(className);
        auto* hosted = dynamic_cast<TBTHardware*>(object.get());
        if (hosted == nullptr) {
            ADD_FAILURE() << className << " is no hardware component";
            return;
        }
        // The cast succeeded, so ownership moves from the base class pointer to hosted, which is
        // wrapped again when the component is placed in the circuit.
        object.release();
        // Runs before the pins are counted and wired, so a setting that changes them would still
        // be taken into account.
        if (prepare) prepare(*hosted->Driver);
        const int inputs = static_cast<int>(hosted->Inputs.size());
        const int outputs = static_cast<int>(hosted->Outputs.size());
        auto& source = h.Add<test::TTestSource>(inputs);
        hardware = &h.Place(h.Main(), std::unique_ptr<TBTHardware>(hosted));
        auto& probe = h.Add<test::TTestProbe>(outputs);
        // The directions are seen from the component: the source feeds its inputs, and its outputs
        // feed the probe.
        for (int i = 0; i < inputs; ++i) h.Connect(source, i, *hardware, i);
        for (int i = 0; i < outputs; ++i) h.Connect(*hardware, i, probe, i);
    }
};

// Every library the listed drivers use is unloaded and the library folder points to a place that
// does not exist, so each driver has to notice by itself. The captions of both kinds of warning
// run into one list.
class MissingLibraries : public hwtest::HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        RegisterModuleDrivers();
        for (Loader loader : kLoaders) loader().Unload();
        // This library hangs on the USB8IO object and has no loader function, so the loop over
        // kLoaders does not reach it.
        USB8IO().Library.Unload();
        platform::SetVendorLibraryFolder(dir_.path().toStdString() + "/nothing-here");
        // Drivers warn through either of two hooks. With both feeding the same list, a driver that
        // used both at one start would show up as two messages.
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
    }
    void TearDown() override {
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        HardwareTest::TearDown();
    }

    // A loader left out here could stay loaded from an earlier test in the same process, and its
    // driver would then give no warning.
    static constexpr Loader kLoaders[] = {
        K8055Library,   K8061Library,    K8DLibrary,     Cbw32Library,   MeIDSLibrary,     FtLibLibrary,
        Phidget20Library, DelibLibrary,  QLib32Library,  ETDLLibrary,    Oldaapi32Library, LabJackUDLibrary,
        WascoLibrary,   Wasco64Library,  ME4000Library,  ME1400Library,  ME8100Library,    ME1000Library,
        ME630Library,   ME9xLibrary,     IowKitLibrary,  FTD2XXLibrary,  UIO88Library,     EasyBusLibrary,
        CH341Library,   UVEXO7Library,   LJackLMLibrary,
    };

    QTemporaryDir dir_;
    Lines messages;
};

struct MissingCase {
    // The registered class name, from which NamedBench makes the component.
    const char* className;
    const char* caption;
    // Empty for most rows; NamedBench calls it only if it is set.
    std::function<void(TIOInterface&)> prepare = {};
};

// One driver of each library (and each driver that checks its library in its own way).
TEST_F(MissingLibraries, EachDriverSaysSoOnceAtEveryRunStartByItsCaption) {
    // Chooses device 1 before the run; the rows without it keep the address their constructor gave
    // them.
    const auto firstDevice = [](TIOInterface& driver) { driver.BaseAddress = 1; };
    const std::vector<MissingCase> cases = {
        {"TK8055", "Velleman K8055"},
        {"TK8061", "Velleman K8061"},
        {"TK8000", "Velleman K8000"},
        {"TPMD1008", "PMD-1008"},
        {"TPMD_Temp", "RedLab TEMP / TC"},
        {"TIDSInterface", "Meilhaus IDS (meIDSmain.dll)"},
        {"TRoboInterface", "ROBO Interface"},
        {"TPhidgets_IFK", "Interface Kit"},
        {"TDEDITEC_ReadDI", "DELIB"},
        {"TQuancom_ReadDI", "QLIB"},
        {"TQuancom_USBREL8", "Quancom"},
        {"TETDL_ReadDI", "ETDL"},
        {"TOpenLayer_AD", "Data Translation"},
        {"TLabJack_UE9", "LabJack UE9"},
        {"TLabJack_U12", "LabJack U12"},
        {"TWasco", "Wasco"},
        {"TME4600", "ME4600"},
        {"TME1400", "Meilhaus ME-1400 Port"},
        {"TME8100", "Meilhaus ME-8100 Port"},
        {"TME1000", "Meilhaus ME-1000 Port"},
        {"TME630", "ME630"},
        {"TME94", "Meilhaus ME-94"},
        {"TWarrior", "CodeMercs\rIO-Warrior 24/40"},
        {"TSuper4Rel", "Super-4", firstDevice},
        {"TTop16", "Top16", firstDevice},
        {"TUDA7", "ELV-UDA 7", firstDevice},
        {"TUAD8", "ELV-UAD 8", firstDevice},
        {"TUIO88", "ELV-UIO88", firstDevice},
        {"TEasyBus", "EasyBus - EBTransmit"},
        {"TCH341A", "CH341A", firstDevice},
        {"TUSBVEXO7", "USB-VEXO7", firstDevice},
        {"THT_USB_REL", "USB-Relaiskarte"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.className);
        NamedBench bench(c.className, c.prepare);
        // NamedBench has already recorded the failure, so the loop goes on with the next driver.
        if (bench.hardware == nullptr) continue;
        // Two runs with the list cleared between them show that the warning comes again at each
        // start, and the three steps show that it is not repeated while the circuit runs.
        for (int run = 0; run < 2; ++run) {
            messages.clear();
            bench.h.Start();
            bench.h.Step(3);
            EXPECT_EQ(messages, Lines{c.caption}) << "run " << run;
            bench.h.Stop();
        }
    }
}

}  // namespace
}  // namespace nemrix
