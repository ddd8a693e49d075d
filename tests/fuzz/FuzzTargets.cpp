#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "CompanionServer.h"
#include "app/AppServices.h"
#include "app/ComponentLibraries.h"
#include "app/Examples.h"
#include "core/palette/Bibo.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "common/RecordPins.h"
#include "core/files/ProjectFile.h"
#include "core/model/PinNeeds.h"
#include "core/board/Schaltung.h"
#include "core/run/RetainedStates.h"
#include "frontpanel/elements/BT_NumEingabe.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/instruments/YtRecording.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/Frontpl_Web.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "platform/FileName.h"
#include "platform/Fonts.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitClass.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitWidgetServices.h"

namespace nemrix::fuzz {

namespace {

// Answers every modal dialog with "no" as soon as it shows (a project reaching outside the
// program asks before it opens): an input must never wait for a user.
class TRefuseDialogs : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(object);
            if (dialog != nullptr && dialog->isModal()) {
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

// The surroundings every target shares, made on first use: an application on the offscreen
// platform, a program folder of its own, the kit and the main window with the front-panel
// window. Nothing may ask the user: every message goes nowhere, every dialog is refused.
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
        qApp->installEventFilter(&refuseDialogs);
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
    TRefuseDialogs refuseDialogs;
    std::unique_ptr<KitScope> kit;
    QTemporaryDir program;
    std::string folder;
    std::unique_ptr<TForm1> form;
};

TWorld& World() {
    static TWorld* world = new TWorld;  // lives until the process ends
    return *world;
}

// Runs the event loop until done() holds, at most for the time given (a fuzz input must not hang).
void SpinUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// ---- the recorder: one element, made on first use, painted after every file.
TFPGraf& Recorder() {
    static TFPGraf* element = [] {
        World();
        auto* e = new TFPGraf();  // lives until the process ends
        e->setMinimumSize(0, 0);
        e->resize(432, 300);
        e->show();  // offscreen
        return e;
    }();
    return *element;
}

// ---- the companion, in this process on loopback ports, with one program linked to it.
struct TCompanionWorld {
    TCompanionWorld() {
        tessoweb::TSettings settings;
        settings.DataFolder = FromCp1252(World().folder) + QStringLiteral("companion/");
        settings.LinkPort = 0;
        settings.HttpPort = 0;
        settings.AnswerTimeoutMs = 200;
        settings.HeadTimeoutMs = 200;
        settings.WriteTimeoutMs = 200;
        settings.LinkOwner = [](const QTcpSocket&) { return std::optional<uint32_t>(static_cast<uint32_t>(::getuid())); };
        settings.NewToken = [] { return QByteArray(kFuzzPageToken); };
        server = std::make_unique<tessoweb::TCompanionServer>(settings);
        QString error;
        started = server->Start(&error);
    }

    // A program that answers the name request and takes number 1.
    std::unique_ptr<QTcpSocket> LinkProgram() {
        auto program = std::make_unique<QTcpSocket>();
        program->connectToHost(QHostAddress::LocalHost, server->LinkPort());
        QByteArray got;
        SpinUntil([&] { return (got += program->readAll()).count('\n') >= 2; }, 2000);
        program->write("Fuzz\r\n0\r\n");
        got.clear();
        SpinUntil([&] { return (got += program->readAll()).contains('\n'); }, 2000);
        return program;
    }

    std::unique_ptr<tessoweb::TCompanionServer> server;
    bool started = false;
};

TCompanionWorld& Companion() {
    static TCompanionWorld* world = new TCompanionWorld;  // lives until the process ends
    return *world;
}

// ---- the web link: lines of an input in, the answers dropped.
class TLinkDevice : public QIODevice {
public:
    explicit TLinkDevice(QByteArray input) : input_(std::move(input)) { open(QIODevice::ReadWrite); }
    void Arrived() { Q_EMIT readyRead(); }
    qint64 bytesAvailable() const override { return input_.size() - at_ + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, input_.size() - at_);
        std::memcpy(data, input_.constData() + at_, static_cast<size_t>(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64 size) override { return size; }

private:
    QByteArray input_;
    qint64 at_ = 0;
};

// A component onto the board at (x, y) as the palette brings it: written as a one-object block and
// read by the board, whose hooks give it its element. Throws what the board's reader throws.
void ReadOntoBoard(TPlatine& board, std::unique_ptr<TBauteil> component, int x, int y) {
    TPlatine source;
    component->MoveBy(x - component->X, y - component->Y);
    source.AppendObject(std::move(component));
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TWriter writer(&out);
        source.WriteObjects(&out, writer, false);
        writer.FlushBuffer();
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    board.ReadObjects(&in, reader, 45);
}

template <class T>
void Place(TPlatine& board, int x, int y) {
    ReadOntoBoard(board, NewObject<T>(), x, y);
}

// Places one component of the class at (x, y) through the board's reader, as a paste does (so
// its front-panel element is made); false when the class makes no component or the read fails.
bool PlaceComponent(TPlatine& board, const std::string& name, int x, int y) {
    const TClassInfo* cls = GetClass(name);
    if (cls == nullptr || !cls->CanCreate()) return false;
    try {
        std::unique_ptr<TPersistent> object = cls->Create();
        if (dynamic_cast<TBauteil*>(object.get()) == nullptr) return false;
        ReadOntoBoard(board, std::unique_ptr<TBauteil>(static_cast<TBauteil*>(object.release())), x, y);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Every component class the palette's libraries hold, each once, onto the board as the palette
// brings them (so every element kind gets its element). A class that cannot be made or read back
// here is left out.
void PlaceEveryComponent(TPlatine& board) {
    int placed = 0;
    for (const TLibraryFileInfo& file : PlanComponentLibraries()) {
        for (const std::string& name : file.ClassNames) {
            if (PlaceComponent(board, name, 1000 + (placed % 20) * 1400, 1000 + (placed / 20) * 1600)) ++placed;
        }
    }
}

// One-component projects whose record tells other pin counts than the kind makes: one pin too
// few on each side the kind reads by position (the reader refuses them), no pins at all for a kind
// that relies on none, and three more on both sides for every kind.
bool WritePinCountSeeds(const std::string& folder) {
    TProjectFiles& files = World().form->Projects();
    QTemporaryDir scratch;
    const std::string saved = ToCp1252(scratch.path()) + "/one.prj";
    for (const TLibraryFileInfo& file : PlanComponentLibraries()) {
        for (const std::string& name : file.ClassNames) {
            files.NewProject();
            TPlatine& board = World().form->MainBoard();
            if (!PlaceComponent(board, name, 1000, 1000) || board.Objects.empty()) continue;
            const auto* component = dynamic_cast<const TIOBauteil*>(board.Objects.back().get());
            if (component == nullptr) continue;
            const TPinCounts needed = NeededPins(*component);
            const int inputs = static_cast<int>(component->Inputs.size());
            const int outputs = static_cast<int>(component->Outputs.size());
            if (!files.SaveProject(saved).Ok) return false;
            QFile in(FromCp1252(saved));
            if (!in.open(QIODevice::ReadOnly)) return false;
            const QByteArray bytes = in.readAll();
            const qsizetype start = bytes.indexOf(test::RecordStart(name));
            if (start < 0) continue;
            std::vector<std::pair<int, int>> counts{{inputs + 3, outputs + 3}};
            if (needed.Inputs > 0) counts.emplace_back(needed.Inputs - 1, outputs);
            if (needed.Outputs > 0) counts.emplace_back(inputs, needed.Outputs - 1);
            if (needed.Inputs <= 0 && needed.Outputs <= 0) counts.emplace_back(0, 0);
            for (const auto& [i, o] : counts) {
                const QByteArray record = test::RecordWithPins(bytes.mid(start), i, o);
                if (record.isEmpty()) continue;
                QFile out(FromCp1252(folder + "pins-" + name + "-" + std::to_string(i) + "-" + std::to_string(o) + ".prj"));
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
                out.write(bytes.left(start) + record);
            }
        }
    }
    files.NewProject();
    return true;
}

// The main board of the shared project, holding every component and element kind: placed on a
// new project the first time (or when another target has replaced the project since). The board
// is asked for after the new project is made: the one before goes with the project it belonged to.
TPlatine& EveryComponentBoard() {
    TWorld& w = World();
    if (w.form->MainBoard().Objects.size() < 100) {
        w.form->Projects().NewProject();
        PlaceEveryComponent(w.form->MainBoard());
    }
    return w.form->MainBoard();
}

TFrontplatte& PanelWindow() { return *World().form->findChild<TFrontplatte*>(); }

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

int RecorderReader(const uint8_t* data, size_t size) {
    TWorld& w = World();
    TFPGraf& element = Recorder();
    const std::string name = w.Put("fuzz.GRF", data, size);
    try {
        element.LoadGrf(name);
    } catch (const std::exception&) {
        // A refused file leaves the element as it was.
    }
    TGraf& chart = *element.Chart;
    element.grab();
    QImage page(700, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        chart.PaintToCanvas(painter, TChartCanvasKind::Printer, page.size(), false, true);
    }
    chart.ZoomXOut();
    chart.ZoomYIn();
    element.grab();
    element.Clear();
    return 0;
}

int CompanionRequests(const uint8_t* data, size_t size) {
    TCompanionWorld& c = Companion();
    if (!c.started) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArray browserBytes = nul < 0 ? input : input.left(nul);
    const QByteArray programBytes = nul < 0 ? QByteArray() : input.mid(nul + 1);
    std::unique_ptr<QTcpSocket> program = c.LinkProgram();

    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, c.server->HttpPort());
    browser.write(browserBytes);
    QByteArray asked;
    const auto closed = [&] { return browser.state() == QAbstractSocket::UnconnectedState; };
    SpinUntil([&] { return closed() || !(asked += program->readAll()).isEmpty(); }, 100);
    if (!asked.isEmpty()) {
        program->write(programBytes);
        SpinUntil([&] { return closed() || program->bytesToWrite() == 0; }, 500);
        SpinUntil(closed, 50);
    }
    // The link goes, so that every input starts alike; what the browser still waits for fails.
    program->disconnectFromHost();
    browser.disconnectFromHost();
    SpinUntil([&] { return c.server->OpenConnections() == 0 && closed(); }, 500);
    browser.abort();
    program->abort();
    return 0;
}

int WebLinkRequests(const uint8_t* data, size_t size) {
    TWorld& w = World();
    auto* window = w.form->findChild<TFrontplatte*>();
    if (window == nullptr) return 0;
    // The panel holds a switch and a numeric input; other targets may have cleared the project.
    TPlatine& board = w.form->MainBoard();
    bool placed = false;
    for (const auto& o : board.Objects) placed = placed || dynamic_cast<TBTSchalter*>(o.get()) != nullptr;
    if (!placed) {
        Place<TBTSchalter>(board, 1000, 1000);
        Place<TBTNumEingabe>(board, 2200, 1000);
    }
    const std::string dataFolder = w.folder + "companion/";
    QDir().mkpath(FromCp1252(dataFolder + "TempFiles"));
    WebLinkSettings().DataFolder = dataFolder;
    window->Block.WebMode = 2;  // published, without starting a link
    window->OnWebError = [](const QString&) {};

    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    input.replace("%DATA%", QByteArray::fromStdString(dataFolder));
    TLinkDevice link(std::move(input));
    {
        TWebThread thread(*window, link);
        link.Arrived();
        thread.Terminate();
    }
    window->Block.WebMode = 0;
    return 0;
}

int ComponentStates(const uint8_t* data, size_t size) {
    TWorld& w = World();
    TPlatine& board = EveryComponentBoard();
    const std::string name = w.Put("FUZZ.SET", data, size);
    {
        TIniFile ini(name, false);
        LoadStates(board, ini);
    }
    TIniFile again(w.folder + "AGAIN.SET", false);
    SaveStates(board, again);
    ReadHardwareSettings(board, name);
    return 0;
}

int ElementSettings(const uint8_t* data, size_t size) {
    TWorld& w = World();
    EveryComponentBoard();
    TFrontplatte& panel = PanelWindow();
    // A file that does not match the project is loaded anyway (the user's "yes"), so that every
    // element reads its keys; the notes after it go nowhere.
    TFrontPanelState& state = FrontPanelState();
    const auto ask = state.AskYesNo;
    const auto show = state.ShowMessage;
    state.AskYesNo = [](const std::string&, const std::string&) { return true; };
    state.ShowMessage = [](const std::string&, const std::string&) {};
    const std::string name = w.Put("FUZZ.EST", data, size);
    for (bool fromSetList : {false, true}) panel.LoadSettingsFile(name, fromSetList);
    panel.SaveSettingsFile(w.folder + "AGAIN.EST");
    state.AskYesNo = ask;
    state.ShowMessage = show;
    return 0;
}

void PrepareWorld() { World(); }

namespace {

const struct {
    const char* name;
    TTarget target;
} kTargets[] = {
    {"project", ProjectReader},   {"ini", IniReader},
    {"library", LibraryReader},   {"recorder", RecorderReader},
    {"companion", CompanionRequests}, {"weblink", WebLinkRequests},
    {"states", ComponentStates},  {"settings", ElementSettings},
    {"snmp", SnmpAnswers},
    {"netavr", NetAvrReplies},    {"midi", MidiInput},
    {"meters", MeterAnswers},     {"modules", ModuleAnswers},
    {"intelhex", IntelHexImages}, {"update", UpdateListing},
    {"modbus", ModbusAnswers},    {"tcppacket", TcpPackets},
    {"exchange", ExchangeFrames}, {"timeswitch", TimeSwitchTexts},
    {"sample", SampleFiles},      {"memory", MemoryFiles},
};

}  // namespace

TTarget TargetNamed(const std::string& name) {
    for (const auto& t : kTargets) {
        if (name == t.name) return t.target;
    }
    return nullptr;
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const auto& t : kTargets) names.push_back(t.name);
    return names;
}

bool WriteSeedCorpus(const std::string& folder, std::string* errorText) {
    TWorld& w = World();
    const std::string project = folder + "/project/";
    const std::string library = folder + "/library/";
    const std::string ini = folder + "/ini/";
    for (const std::string& f : {project, library, ini}) QDir().mkpath(FromCp1252(f));
    QString written;  // the writers' reason, naming the file as it is
    const auto failed = [&] {
        if (errorText != nullptr) *errorText = ToCp1252(written);  // not a file name: a message
        return false;
    };
    if (!WriteExampleProjects(project, &written)) return failed();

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
    // The front panel's settings of an example, which do not match the project of the settings
    // target.
    const std::string states = folder + "/states/";
    const std::string settings = folder + "/settings/";
    for (const std::string& f : {states, settings}) QDir().mkpath(FromCp1252(f));
    if (!PanelWindow().SaveSettingsFile(settings + "example.EST")) return false;
    // A project with every component and element kind, its components' states, its drivers'
    // settings and its front panel's settings.
    files.NewProject();
    PlaceEveryComponent(w.form->MainBoard());
    if (!files.SaveProject(project + "every-component.prj").Ok) return false;
    {
        TIniFile ini(states + "every-component.set", false);
        SaveStates(w.form->MainBoard(), ini);
        if (!ini.UpdateFile()) return false;
        int counter = 1;
        TIniFile hardware(states + "hardware.ini", false);
        WriteHardwareIni(w.form->MainBoard(), hardware, counter);
        if (!hardware.UpdateFile()) return false;
    }
    if (!PanelWindow().SaveSettingsFile(settings + "every-element.EST")) return false;
    if (!WritePinCountSeeds(project)) return false;
    files.NewProject();
    for (const std::string& example : examples) {
        files.NewProject();
        files.OpenProject(project + example, true);
    }
    files.SetPackagedMode(true);
    const bool packaged = files.SaveProject(project + "comp.mod").Ok;
    files.SetPackagedMode(false);
    files.NewProject();
    if (!packaged) return false;

    // A few libraries: the smallest ones that hold components.
    QTemporaryDir all;
    if (!WriteComponentLibraries(PathFromQ(all.path()), &written)) return failed();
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

    // Recorder files as the recorder writes them: four curves with notes in each time mode, a range
    // far from zero, and a file of the old version without time mode.
    const auto put = [](const std::string& file, const QByteArray& bytes) {
        QFile out(FromCp1252(file));
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    const std::string recorder = folder + "/recorder/";
    QDir().mkpath(FromCp1252(recorder));
    for (int mode = 0; mode <= 2; ++mode) {
        TGrfData d;
        d.XMin = -1.2;
        d.XMax = 11.2;
        d.YMin = -1.5;
        d.YMax = 11.2;
        d.XLowLimit = -1e33;
        d.XHighLimit = 1e33;
        d.YLowLimit = -1e20;
        d.YHighLimit = 1e20;
        d.Headline = "Versuch";
        d.TimeMode = mode;
        d.StartZeit = 46023.5;
        d.CommentLines = {"Zeile 1", "Zeile 2"};
        for (int c = 0; c < kYtChannels; ++c) {
            TGrfCurve curve;
            curve.Colour = 0x0000FF << (c * 4);
            for (int k = 0; k < 20; ++k) curve.Points.push_back({k * 0.5, double((k * (c + 1)) % 11)});
            d.Curves.push_back(std::move(curve));
        }
        d.Notes.push_back({"x=1 ; y=2", 1.5, 2.5, 1, 2});
        if (!put(recorder + "mode" + std::to_string(mode) + ".GRF", QByteArray::fromStdString(WriteGrfText(d)))) return false;
        if (mode == 1) {
            d.XMin = 1e25;
            d.XMax = 1e25 + 5e14;
            if (!put(recorder + "far.GRF", QByteArray::fromStdString(WriteGrfText(d)))) return false;
        }
    }
    if (!put(recorder + "version0.GRF", "Messung\r\nmV\r\n 0.0E+0000\r\n 1.0E+0001\r\n 0.0E+0000\r\n 1.0E+0001\r\n"
                                         "-1.0E+0033\r\n 1.0E+0033\r\n-1.0E+0020\r\n 1.0E+0020\r\nKopf\r\n0\r\n1\r\n\r\n"
                                         "Kurve\r\n255\r\n2\r\n 0.0E+0000\r\n 1.0E+0000\r\n 1.0E+0000\r\n 2.0E+0000\r\n0\r\n")) {
        return false;
    }

    // Browser requests to the companion, each with the program's answer after a NUL.
    const std::string companion = folder + "/companion/";
    QDir().mkpath(FromCp1252(companion));
    const QByteArray token = kFuzzPageToken;
    const struct {
        const char* name;
        QByteArray bytes;
    } requests[] = {
        {"list", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"front", QByteArray("GET /Front?ClientNo=1&FPLNo=0 HTTP/1.1\r\nHost: localhost:8080\r\n\r\n") + '\0' +
                      "3\r\n<head></head>\r\n<form action=\"/Submit\"><input name=\"Client1.FPL0.NE1\">\r\n"
                      "<A HREF=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2\">S1</A>\r\n"},
        {"details", "GET /Details?Token=" + token + "&ClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2 HTTP/1.1\r\n"
                    "Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\nReferer: http://127.0.0.1:8080/Front\r\n\r\n" +
                    QByteArray(1, '\0') + "1\r\n<b>S1</b>\r\n"},
        {"submit", "GET /Submit?Client1.FPL0.MainModul.NE1=12%2C5&Token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                   QByteArray(1, '\0') + "0\r\n"},
        {"foreign", "GET /Submit?Client1.FPL0.NE1=1&Token=" + token + " HTTP/1.1\r\nHost: evil.example\r\n"
                    "Origin: http://evil.example\r\n\r\n"},
        {"tempfile", "GET /TempFiles/1.JPG HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"body", "GET /Front?ClientNo=1&FPLNo=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello" +
                 QByteArray(1, '\0') + "300000\r\n"},
        {"bare-lines", QByteArray("GET /Front?ClientNo=1&FPLNo=2 HTTP/1.0\nHost: 127.0.0.1\n\n") + '\0' + "1\nx"},
    };
    for (const auto& r : requests) {
        if (!put(companion + r.name, r.bytes)) return false;
    }

    // What the companion sends over the web link.
    const std::string weblink = folder + "/weblink/";
    QDir().mkpath(FromCp1252(weblink));
    const struct {
        const char* name;
        QByteArray bytes;
    } links[] = {
        {"name", "Name?\n%DATA%\n7\n"},
        {"page", "FPL=0\r\n\r\nOK\r\n"},
        {"submit", "Action!\nClient1.FPL0.MainModul.NE1=12%2C5\n12\nFPL=0\n\nOK\n"},
        {"details", "Action!\nClientNo=1&FPLNo=0&Control=MainModul.S1&Action=2\n2\nFPL=0\nMainModul.S1\nOK\n"},
        {"other-folder", "Name?\n/nonexistent\n1\nFPL=0\n\n"},
        {"shutdown", "\n\nShutDown!\nFPL=x\n\n"},
    };
    for (const auto& l : links) {
        if (!put(weblink + l.name, l.bytes)) return false;
    }
    return WritePeerSeeds(folder, errorText);
}

}  // namespace nemrix::fuzz
