#include "platform/ShellExecute.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "platform/ProgramLauncher.h"
#include "platform/ShellOpen.h"

namespace nemrix::platform {

QStringList SplitParameters(const QString& parameters) {
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool pending = false;  // an argument has begun (a quote pair alone makes an empty one)
    for (const QChar c : parameters) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            pending = true;
        } else if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (pending) arguments << current;
            current.clear();
            pending = false;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) arguments << current;
    return arguments;
}

namespace {

// The file the name stands for: absolute as given, relative from the working folder, or a bare
// program name found on the search path; empty when there is no such file or folder. A relative
// name without a working folder never counts from this program's own current folder.
QString LocateFile(const QString& file, const QString& workingFolder) {
    const QFileInfo given(file);
    if (given.isAbsolute()) return given.exists() ? given.absoluteFilePath() : QString();
    if (!workingFolder.isEmpty()) {
        const QFileInfo inFolder(QDir(workingFolder), file);
        if (inFolder.exists()) return inFolder.absoluteFilePath();
    }
    if (file.contains(QLatin1Char('/'))) return {};
    return QStandardPaths::findExecutable(file);
}

}  // namespace

bool ExecuteFile(const QString& action, const QString& file, const QString& parameters, const QString& workingFolder,
                 int showCommand) {
    if (file.isEmpty()) return false;
    if (!workingFolder.isEmpty() && !QFileInfo(workingFolder).isDir()) return false;
    const QString path = LocateFile(file, workingFolder);
    if (path.isEmpty()) return false;
    const QString verb = action.trimmed().toUpper();
    const bool open = verb.isEmpty() || verb == QLatin1String("OPEN");
    const QFileInfo info(path);
    if (info.isDir()) {
        if (!open && verb != QLatin1String("EXPLORE")) return false;
        return GetShellOpener().Open(QUrl::fromLocalFile(path));
    }
    if (IsRunnableFile(path)) {
        if (!open) return false;
        ProgramStart start;
        start.program = path;
        start.arguments = SplitParameters(parameters);
        start.workingFolder = workingFolder.isEmpty() ? info.absolutePath() : QFileInfo(workingFolder).absoluteFilePath();
        start.showCommand = showCommand;
        return GetProgramStarter().Start(start, nullptr);
    }
    if (open) return OpenDocument(path);
    if (verb == QLatin1String("PRINT")) {
        // The print system's command, found on the search path; without it nothing starts.
        ProgramStart start;
        start.program = QStringLiteral("lp");
        start.arguments = QStringList{path};
        start.workingFolder = info.absolutePath();
        start.showCommand = showCommand;
        return GetProgramStarter().Start(start, nullptr);
    }
    return false;
}

}  // namespace nemrix::platform
