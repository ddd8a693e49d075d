/*
 * Starts an outside program when a trigger input goes from true to false. TProgramStartBT holds
 * the shared part: edge detection, turning a stored name into a local path, and the start itself.
 * TBTEXE adds the stored command, its dialog and its record. ListOutsideActions describes the
 * command under a key for the user's decision, and Execute compares the bytes of a keyed program
 * with that decision again right before the start.
 */
#include "components/system/BT_EXE.h"

#include <QFileInfo>
#include <algorithm>

#include "components/digital/DigitalCommon.h"
#include "core/model/FilePlaces.h"
#include "core/model/OutsideActions.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/ShellExecute.h"
#include "platform/FileName.h"

namespace nemrix {

// The number of inputs is left to the derived class; TBTEXE sets one.
TProgramStartBT::TProgramStartBT() {
    ElementClassName.clear();
    HelpContext = kHelpContext;
    SetOutputCount(0);
}

void TProgramStartBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "X", 40, BodyCenterX(*this) - 10, BodyCenterY(*this) - 34);
}

// Without a working folder, a name with a slash becomes its local path even if nothing exists
// there, while a bare name such as "mytool" does so only if that file exists and otherwise stays
// bare.
std::string TProgramStartBT::LocalProgramPath(const std::string& name, const std::string& workingFolder) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) return path;
    // Folders and the file in any letter case, found where the name counts from.
    if (path.front() == '/') return PathAsItExists(path);
    if (!workingFolder.empty()) {
        const std::string base = workingFolder.back() == '/' ? workingFolder : workingFolder + '/';
        const std::string found = PathAsItExists(base + path);
        // The result stays relative to the folder: with base "/data/" and "Tools/Run", a find at
        // "/data/tools/run" gives "tools/run". If the found path does not begin with the base, the
        // name is returned as written, apart from its slashes.
        return found.compare(0, base.size(), base) == 0 ? found.substr(base.size()) : path;
    }
    const std::string inProgram = LocalFilePath(path);
    if (path.find('/') != std::string::npos || QFileInfo::exists(PathToQ(inProgram))) return inProgram;
    return path;
}

// Stores the level on each call, so it has to be called in every step: true, true, false, false
// reports an edge at the third call only. There is one stored level, so an object can watch a
// single input this way.
bool TProgramStartBT::FallingEdge(int input) {
    const bool trigger = GetInputBool(input);
    const bool falling = LastTrigger && !trigger;
    LastTrigger = trigger;
    return falling;
}

void TProgramStartBT::Execute(const std::string& action, const std::string& file, const std::string& parameters,
                              const std::string& workingFolder, int showCommand) {
    // Comes before anything else, so without permission no path is looked up and no file is read.
    if (!OutsideActionsAllowed()) return;
    std::string folder = workingFolder;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // An empty folder stays empty, which selects the lookup without a folder in LocalProgramPath.
    if (!folder.empty()) folder = PathAsItExists(folder);
    const std::string program = LocalProgramPath(file, folder);
    // A program the project could bring or write starts only with the bytes the decision covered.
    const TProgramBytes bytes = ProgramBytes(program);
    // The hash is taken now and not when the action was listed, so a program replaced in between
    // is noticed. Programs that are not keyed skip this comparison.
    if (bytes.Keyed && !ProgramCovered(bytes.RealPath, bytes.Hash)) {
        qWarning("%s: %s", program.c_str(), "changed since it was allowed; not started");
        return;
    }
    platform::ExecuteFile(FromCp1252(action), PathToQ(program), PathToQ(parameters), PathToQ(folder), showCommand);
}

TBTEXE::TBTEXE() {
    SetInputCount(1);
    TypeTag = "EXE";
    RecordVersion = kRecordVersion;
    HasDialog = true;
}

int TBTEXE::ShowCommand(int windowMode) {
    switch (windowMode) {
        case 0: return platform::kShowNormal;
        case 1: return platform::kShowMinimized;
        case 2: return platform::kShowMaximized;
        // Any other stored mode has no show command, and Calculate starts nothing when it gets the
        // negative value.
        default: return -1;
    }
}

void TBTEXE::Calculate() {
    // The edge is taken before the window mode is looked at, so the stored level stays current
    // even when nothing can be started.
    if (!FallingEdge(0)) return;
    const int show = ShowCommand(WindowMode);
    if (show < 0) return;
    Execute(Action, File, Parameters, "", show);
}

void TBTEXE::ListOutsideActions(TOutsideActions& actions) const {
    if (File.empty()) return;
    // Uses the same path lookup as Execute with an empty folder, so the user is shown the program
    // that would be started.
    QString command = ShownPath(LocalProgramPath(File, ""));
    if (!Parameters.empty()) command += QLatin1Char(' ') + PathToQ(Parameters);
    if (!Action.empty()) command += FromCp1252(" [" + Action + "]");
    TOutsideAction action;
    // The file as a stored record reads back (the same again for one read already).
    action.Key = "EXE\x1F" + Action + "\x1F" + ResolveDataFile(LocalFilePath(File)) + "\x1F" + Parameters;
    // A program in the project's folder or the data folder by its bytes as well: changed, it asks
    // again. Named as the key names it (a bare name reads back as a data file).
    const TProgramBytes bytes = ProgramBytes(ResolveDataFile(LocalFilePath(File)));
    // With the hash in the key, a changed program gives a new key, which an earlier decision does
    // not match.
    if (bytes.Keyed) {
        action.Key += "\x1F" + bytes.Hash;
        action.ProgramFile = bytes.RealPath;
        action.ProgramHash = bytes.Hash;
    }
    action.German = QStringLiteral("startet ") + command;
    action.English = QStringLiteral("starts ") + command;
    action.French = QStringLiteral("lance ") + command;
    actions.Add(std::move(action));
}

void TBTEXE::NameInputPins() { NamePins(Inputs, {"|E"}); }

std::string TBTEXE::GetTypeName() const { return ByLanguage("Programm starten", "Execute", "Ex\xE9" "cuter"); }

std::string TBTEXE::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    if (!File.empty()) text += "\r" + PathToText(HintFileName());
    return text;
}

std::string TBTEXE::HintFileName() const { return File.empty() ? std::string() : FileNamePart(File); }

int TBTEXE::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    // The dialog works on copies, so leaving it without OK changes nothing in the component.
    std::string file = File;
    std::string parameters = Parameters;
    std::string action = Action;
    // The list shows "Maximiert", "Normal", "Minimiert": modes 2, 0, 1. Every mode 0 .. 2 has its
    // entry; another one stored shows as its number in an entry of its own, which OK keeps.
    static constexpr int kModeOfEntry[] = {2, 0, 1};
    // Mode 2 becomes entry 0, mode 0 entry 1 and mode 1 entry 2. A stored mode such as 7 matches
    // nothing and stays as entry 7, which the range check after OK leaves out, so WindowMode is
    // kept.
    int entry = WindowMode;
    for (int i = 0; i < 3; ++i) {
        // Compares with WindowMode and not with entry, because entry may already have been
        // replaced in an earlier pass.
        if (kModeOfEntry[i] == WindowMode) entry = i;
    }
    const std::string filter = Translate("Datei") + " (*.*)|*.*";
    page.AddFileRow(Translate("Datei") + " [*.*]", file, 0, 300, filter, "");
    page.AddFileRow(Translate("Parameter"), parameters, 0, 300, filter, "");
    page.AddComboRow(Translate("Fenster"), entry,
                     {Translate("Maximiert"), Translate("Normal"), Translate("Minimiert")}, 80);
    page.AddEditComboRow(Translate("Aktion"), action, {"OPEN", "PRINT", "EXPLORE"}, 80);
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        File = file;
        Parameters = parameters;
        Action = action;
        if (entry >= 0 && entry < 3) WindowMode = kModeOfEntry[entry];
        options.Apply();
    }
    return result;
}

// ReadFromStream takes the fields in exactly this order; a change here needs a new record version
// and a matching branch there.
void TBTEXE::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WritePath(File);
    writer.WritePath(Parameters);
    writer.WriteInteger(WindowMode);
    writer.WriteString(Action);
}

void TBTEXE::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    std::string file = reader.ReadPath();
    // Old records carry neither window mode nor action, so these get fixed values: maximized and
    // empty.
    if (RecordVersion < 5) {
        // The file text held the program in double quotes, then a blank and the parameters.
        WindowMode = 2;
        Action.clear();
        const std::size_t quote = file.rfind('"');
        if (quote != std::string::npos) {
            const std::size_t q = quote + 1;  // 1-based position of the last quote
            // For "prog.exe" in quotes, a blank and -x, the last quote is at index 9, so q is 10:
            // the parameters start at index 11 and give -x, and the file is the 8 characters from
            // index 1. Text without a quote is taken whole as the file.
            Parameters = q + 1 < file.size() ? file.substr(q + 1, 255) : std::string();
            file = q >= 2 ? file.substr(1, q - 2) : std::string();
        }
    } else {
        Parameters = reader.ReadPath();
        WindowMode = reader.ReadInteger();
        // Version 5 has parameters and window mode but no action yet.
        Action = RecordVersion >= 6 ? reader.ReadString() : std::string();
    }
    // An empty name stays empty, since the other methods take that to mean no program is set.
    File = file.empty() ? file : ResolveDataFile(LocalFilePath(file));
    RecordVersion = kRecordVersion;
}

}  // namespace nemrix
