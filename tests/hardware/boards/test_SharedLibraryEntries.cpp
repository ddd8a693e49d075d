// The vendor libraries several drivers share, each built once for every entry it exports with that
// entry hidden: a driver that calls the entry says so at the run start (its caption, the file and
// the entry) and stays idle; every other driver of the library runs as it runs on the complete
// library. Which driver calls which entry is taken from the complete library's call log, not
// from the drivers' own lists.
#include <gtest/gtest.h>

#include <QDir>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/boards/DLL_LabJackUD.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/boards/QLIB.h"
#include "hardware/boards/io_DT_OpenLayer.h"
#include "hardware/boards/io_Deditec_ReadDI.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;
using Loader = platform::VendorLibrary& (*)();

struct DriverCase {
    const char* className;
    const char* caption;  // the caption of its reports
    std::function<void(TIOInterface&)> prepare = {};
};

struct SharedLibrary {
    const char* name;
    Loader loader;
    std::string full;  // the folder of the complete stand-in
    std::string drop;  // the folder of its one-entry-less variants
    std::vector<DriverCase> drivers;
    std::vector<std::pair<const char*, const char*>> answers;  // environment the stand-in answers from
    // Reports of a run on a library that lacks an entry the driver calls: at the run start, and
    // where the driver says so again, at the run stop too.
    std::size_t reports = 1;
};

std::vector<SharedLibrary> Libraries() {
    const std::string drop = NEMRIX_DROP_FAKE_DIR;
    const auto delibModule = [](TIOInterface& driver) { dynamic_cast<TDEDITECInterface&>(driver).ModuleId = 1; };
    const auto dtBoard = [](TIOInterface& driver) {
        auto& device = dynamic_cast<TOpenLayerDevice&>(driver);
        device.BaseAddress = 1;
        device.BoardName = "DT9812(00)";
    };
    return {
        {"DELIB", DelibLibrary, std::string(NEMRIX_DELIB_FAKE_DIR) + "full", drop + "delib",
         {{"TDEDITEC_ReadDI", "DELIB", delibModule},
          {"TDEDITEC_WriteDO", "DELIB", delibModule},
          {"TDEDITEC_ReadAD", "DELIB", delibModule},
          {"TDEDITEC_WriteDA", "DELIB", delibModule},
          {"TDEDITEC_Timeout", "DELIB", delibModule}},
         {}},
        {"ETDL", ETDLLibrary, std::string(NEMRIX_ETDL_FAKE_DIR) + "full", drop + "etdl",
         {{"TETDL_ReadDI", "ETDL"}, {"TETDL_WriteDO", "ETDL"}, {"TETDL_ReadAI", "ETDL"}},
         {}},
        {"QLIB", QLib32Library, std::string(NEMRIX_QUANCOM_FAKE_DIR) + "full", drop + "qlib",
         {{"TQuancom_ReadDI", "QLIB"},
          {"TQuancom_WriteDO", "QLIB"},
          {"TQuancom_WriteDA", "QLIB"},
          {"TQuancom_ReadAD", "QLIB"},
          {"TQuancom_USBREL8", "Quancom"}},
         {}},
        {"Open Layers", Oldaapi32Library, std::string(NEMRIX_OLDA_FAKE_DIR) + "full", drop + "olda",
         {{"TOpenLayer_AD", "Data Translation", dtBoard},
          {"TOpenLayer_DA", "Data Translation", dtBoard},
          {"TOpenLayer_DIN", "Data Translation", dtBoard},
          {"TOpenLayer_DOUT", "Data Translation", dtBoard},
          {"TOpenLayer_CT", "Data Translation", dtBoard}},
         {}},
        {"LabJackUD", LabJackUDLibrary, std::string(NEMRIX_LABJACK_FAKE_DIR) + "full", drop + "labjackud",
         {{"TLabJack_U3", "LabJack U3"}, {"TLabJack_U6", "LabJack U6"}, {"TLabJack_UE9", "LabJack UE9"}},
         {}},
        {"Phidgets (older interface)", Phidget20Library, std::string(NEMRIX_PHIDGETS_FAKE_DIR) + "full",
         drop + "phidget20",
         {{"TPhidgets_IFK", "Interface Kit"},
          {"TPhidgets_ACCEL", "Accelerometer"},
          {"TPhidgets_TEMP", "Temp. Sensor"},
          {"TPhidgets_RFID", "RFID"},
          {"TPhidgets_Servo", "Servo"},
          {"TPhidgets_Encoder", "Encoder"}},
         {{"FAKE_PHIDGET_COUNTS", "2,2,2"}},
         2},
        {"Phidgets (phidget21)", Phidget20Library, std::string(NEMRIX_PHIDGETS_FAKE_DIR) + "phidget21",
         drop + "phidget21",
         {{"TPhidgets_IFK", "Interface Kit"},
          {"TPhidgets_ACCEL", "Accelerometer"},
          {"TPhidgets_TEMP", "Temp. Sensor"},
          {"TPhidgets_RFID", "RFID"},
          {"TPhidgets_Servo", "Servo"},
          {"TPhidgets_Encoder", "Encoder"}},
         {{"FAKE_PHIDGET_COUNTS", "2,2,2"}},
         2},
    };
}

// A hardware component hosting the driver of that class name, wired to a source and a probe.
struct NamedBench {
    test::CircuitHarness h;
    TBTHardware* hardware = nullptr;

    NamedBench(const std::string& className, const std::function<void(TIOInterface&)>& prepare) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(className);
        auto* hosted = dynamic_cast<TBTHardware*>(object.get());
        if (hosted == nullptr) {
            ADD_FAILURE() << className << " is no hardware component";
            return;
        }
        object.release();
        if (prepare) prepare(*hosted->Driver);
        const int inputs = static_cast<int>(hosted->Inputs.size());
        const int outputs = static_cast<int>(hosted->Outputs.size());
        auto& source = h.Add<test::TTestSource>(inputs);
        hardware = &h.Place(h.Main(), std::unique_ptr<TBTHardware>(hosted));
        auto& probe = h.Add<test::TTestProbe>(outputs);
        for (int i = 0; i < inputs; ++i) h.Connect(source, i, *hardware, i);
        for (int i = 0; i < outputs; ++i) h.Connect(*hardware, i, probe, i);
        // Every input pin high: outputs that are written on change are written.
        for (int i = 0; i < inputs; ++i) source.Set(i, 5.0L);
    }
};

// The entry a logged call names: the leading name, after a library's own word ("QLIB ", "FT ").
std::string EntryOf(const std::string& line) {
    std::size_t start = 0;
    const std::size_t space = line.find(' ');
    const std::size_t paren = line.find('(');
    if (space != std::string::npos && (paren == std::string::npos || space < paren)) start = space + 1;
    std::size_t end = start;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
    return line.substr(start, end - start);
}

class SharedLibraryEntries : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
        platform::SetMissingLibraryHook([this](const std::string& caption) { messages.push_back(caption); });
        platform::SetMissingEntryHook([this](const std::string& caption, const std::string& file,
                                             const std::string& entries) {
            messages.push_back(caption + ": " + file + ": " + entries);
        });
    }
    void TearDown() override {
        platform::SetVendorLibraryFolder("");
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        platform::SetMissingEntryHook(nullptr);
        HardwareTest::TearDown();
    }

    // One run of two steps of the driver on the library in `folder`; the library's calls.
    Lines Run(const SharedLibrary& library, const DriverCase& driver, const std::string& folder) {
        library.loader().Unload();
        platform::SetVendorLibraryFolder(folder);
        log_.Calls();
        {
            NamedBench bench(driver.className, driver.prepare);
            log_.Calls();  // the layout a driver reads when it is made is no part of the run
            bench.h.Start();
            bench.h.Step(2);
            bench.h.Stop();
        }
        library.loader().Unload();
        return log_.Calls();
    }

    Lines messages;
    FakeLibraryLog log_;
};

TEST_F(SharedLibraryEntries, AMissingEntrySilencesOnlyTheDriversThatCallIt) {
    for (const SharedLibrary& library : Libraries()) {
        SCOPED_TRACE(library.name);
        for (const auto& [name, value] : library.answers) setenv(name, value, 1);
        const QStringList dropped = QDir(QString::fromStdString(library.drop)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_FALSE(dropped.isEmpty()) << library.drop;
        std::set<std::string> exported;
        for (const QString& entry : dropped) exported.insert(entry.toStdString());

        // Each driver's run on the complete library: what it calls.
        std::map<std::string, Lines> fullRun;
        std::map<std::string, std::set<std::string>> calls;
        for (const DriverCase& driver : library.drivers) {
            SCOPED_TRACE(driver.className);
            messages.clear();
            const Lines run = Run(library, driver, library.full);
            EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
            for (const std::string& line : run) {
                if (exported.count(EntryOf(line)) != 0) calls[driver.className].insert(EntryOf(line));
            }
            EXPECT_FALSE(calls[driver.className].empty()) << "the driver made no call in its run";
            fullRun[driver.className] = run;
        }

        for (const std::string& entry : exported) {
            SCOPED_TRACE(entry);
            const std::string file = platform::SharedObjectName(library.loader().WindowsName());
            int callers = 0;
            for (const DriverCase& driver : library.drivers) {
                SCOPED_TRACE(driver.className);
                messages.clear();
                const Lines run = Run(library, driver, library.drop + "/" + entry);
                if (calls[driver.className].count(entry) != 0) {
                    ++callers;
                    ASSERT_EQ(messages.size(), library.reports) << ::testing::PrintToString(messages);
                    // The report names the driver, the file and the entry (among any others the
                    // driver calls that the file lacks: none here).
                    for (const std::string& message : messages) {
                        EXPECT_EQ(message, std::string(driver.caption) + ": " + file + ": " + entry);
                    }
                    for (const std::string& line : run) {
                        EXPECT_EQ(exported.count(EntryOf(line)), 0u) << "called while idle: " << line;
                    }
                } else {
                    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
                    EXPECT_EQ(run, fullRun[driver.className]);
                }
            }
            // Entries no driver calls in a run exist (never called, or called by the dialog only);
            // those change nothing for anyone, which the loop above has shown.
            (void)callers;
        }
        for (const auto& [name, value] : library.answers) unsetenv(name);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
