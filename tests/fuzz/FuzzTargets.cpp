#include "fuzz/FuzzTargets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/AppServices.h"
#include "app/ComponentLibraries.h"
#include "app/Examples.h"
#include "core/palette/Bibo.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/files/ProjectFile.h"
#include "core/board/Schaltung.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "platform/Fonts.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitWidgetServices.h"

namespace nemrix::fuzz {

namespace {

// The surroundings every target shares, made on first use: an application on the offscreen
// platform, a program folder of its own, the kit and the main window with the front-panel
// window. Nothing may ask the user: every message goes nowhere.
struct TWorld {
    TWorld() {
        if (QCoreApplication::instance() == nullptr) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "nemrix-fuzz";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QApplication>(argc, argv);
            platform::InstallFontSubstitutions();
            platform::InstallDialogFont();
        }
        RegisterKitUnits();
        RegisterKitIniFiles();
        kit = std::make_unique<KitScope>();
        InstallKitWidgetServices();
        folder = ToCp1252(program.path()) + "/";
        QDir().mkpath(program.filePath(QStringLiteral("Settings")));
        TForm1::TOptions options;
        options.ExecutablePath = program.filePath(QStringLiteral("nemrix"));
        options.ShowSplash = false;
        form = CreateMainForms(std::move(options));
        SetApplicationExceptionHandler([](std::exception_ptr) {});
        SetPortWarningHook([](const std::string&, const std::string&) {});
        SetDriverMessageHook([](const std::string&, const std::string&) {});
        platform::SetMissingLibraryHook([](const std::string&) {});
    }

    // Puts the bytes into the file of that name in the program folder.
    std::string Put(const char* name, const uint8_t* data, size_t size) const {
        const std::string path = folder + name;
        QFile file(FromCp1252(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        }
        return path;
    }

    std::unique_ptr<QApplication> app;
    std::unique_ptr<KitScope> kit;
    QTemporaryDir program;
    std::string folder;
    std::unique_ptr<TForm1> form;
};

TWorld& World() {
    static TWorld* world = new TWorld;  // lives until the process ends
    return *world;
}

}  // namespace

int ProjectReader(const uint8_t* data, size_t size) {
    TWorld& w = World();
    const std::string name = w.Put("fuzz.prj", data, size);
    TProjectFiles& files = w.form->Projects();
    for (bool packaged : {false, true}) {
        files.NewProject();  // nothing to ask about before the next open
        files.SetPackagedMode(packaged);
        files.OpenProject(name, true);
    }
    files.SetPackagedMode(false);
    files.NewProject();
    return 0;
}

int IniReader(const uint8_t* data, size_t size) {
    TWorld& w = World();
    const std::string name = w.Put("FUZZ.INI", data, size);
    TIniFile ini(name, false);
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, "");
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
    }
    ini.WriteString("Fuzz", "Key", "Wert");
    ini.UpdateFile();
    return 0;
}

int LibraryReader(const uint8_t* data, size_t size) {
    TWorld& w = World();
    const std::string name = w.Put("FUZZ.BIB", data, size);
    try {
        w.form->Bibo().LoadFile(name);
    } catch (const std::exception&) {
        // A damaged library is reported by the palette's caller; the entries read stay.
    }
    w.form->Bibo().Clear();
    return 0;
}

TTarget TargetNamed(const std::string& name) {
    if (name == "project") return ProjectReader;
    if (name == "ini") return IniReader;
    if (name == "library") return LibraryReader;
    return nullptr;
}

std::vector<std::string> TargetNames() { return {"project", "ini", "library"}; }

bool WriteSeedCorpus(const std::string& folder, std::string* errorText) {
    TWorld& w = World();
    const std::string project = folder + "/project/";
    const std::string library = folder + "/library/";
    const std::string ini = folder + "/ini/";
    for (const std::string& f : {project, library, ini}) QDir().mkpath(FromCp1252(f));
    if (!WriteExampleProjects(project, errorText)) return false;

    // The first example again as a macro file and as a packaged project.
    TProjectFiles& files = w.form->Projects();
    const std::vector<std::string> examples = ExampleProjectNames();
    for (const std::string& example : examples) {
        files.NewProject();
        const TFileResult opened = files.OpenProject(project + example, true);
        if (!opened.Ok) {
            if (errorText != nullptr) *errorText = opened.Error;
            return false;
        }
    }
    if (!files.SaveProject(project + "Makro.mak").Ok) return false;
    files.SetPackagedMode(true);
    const bool packaged = files.SaveProject(project + "comp.mod").Ok;
    files.SetPackagedMode(false);
    files.NewProject();
    if (!packaged) return false;

    // A few libraries: the smallest ones that hold components.
    QTemporaryDir all;
    if (!WriteComponentLibraries(ToCp1252(all.path()), errorText)) return false;
    const QFileInfoList bib = QDir(all.path()).entryInfoList({QStringLiteral("*.bib")}, QDir::Files,
                                                             QDir::Size | QDir::Reversed);
    int copied = 0;
    for (const QFileInfo& file : bib) {
        if (file.size() <= 16 || copied == 4) continue;  // an empty library is a header and a count
        QFile::copy(file.filePath(), FromCp1252(library) + file.fileName());
        ++copied;
    }

    // Settings files: sections and keys as the program writes them, with the odd lines users leave.
    {
        TIniFile settings(ini + "NEMRIX.INI", false);
        settings.WriteString("Allgemein", "Sprache", "0");
        settings.WriteInteger("HAUPTFENSTER", "Left", 10);
        settings.WriteInteger("HAUPTFENSTER", "Width", 1024);
        settings.WriteBool("Optionen", "Raster", true);
        settings.WriteString("TCP", "ListenAddress", "127.0.0.1");
        settings.UpdateFile();
    }
    QFile odd(FromCp1252(ini + "ODD.INI"));
    if (odd.open(QIODevice::WriteOnly)) {
        odd.write("; comment\r\n[Leer]\r\n[ A b ]\r\n x = 1 \r\n=ohne\r\nohne Gleich\r\n[Doppelt]\r\nk=1\r\nK=2\n[\r\n");
    }
    return true;
}

}  // namespace nemrix::fuzz
