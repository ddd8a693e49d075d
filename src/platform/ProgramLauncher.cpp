/*
 * Starts programs detached through a replaceable starter, filling in a missing working folder
 * first, and checks by process id whether a process still exists.
 */
#include "platform/ProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace nemrix::platform {

namespace {

// Only the pointer is kept, so an installed starter must outlive its installation.
ProgramStarter* installedStarter = nullptr;

}  // namespace

ProgramStarter& GetProgramStarter() {
    static SystemProgramStarter system;
    return installedStarter != nullptr ? *installedStarter : system;
}

void SetProgramStarter(ProgramStarter* starter) { installedStarter = starter; }

bool SystemProgramStarter::Start(const ProgramStart& start, int64_t* pid) {
    qint64 started = 0;
    QProcess process;
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    process.setWorkingDirectory(start.workingFolder);
    // On failure pid keeps the caller's value.
    if (!process.startDetached(&started)) return false;
    if (pid != nullptr) *pid = started;
    return true;
}

bool StartDetachedProgram(const QString& program, const QStringList& arguments, int64_t* pid,
                          const QString& workingFolder) {
    ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    // With no folder given, /opt/a/run starts in /opt/a.
    start.workingFolder = workingFolder.isEmpty() ? QFileInfo(program).absolutePath() : workingFolder;
    return GetProgramStarter().Start(start, pid);
}

bool ProcessAlive(int64_t pid) {
    // kill takes 0 and negative ids as process groups, not single processes.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only tests the target; EPERM means it exists but may not be
    // signalled.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace nemrix::platform
