#include "platform/ProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace nemrix::platform {

bool StartDetachedProgram(const QString& program, const QStringList& arguments, int64_t* pid) {
    qint64 started = 0;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    if (!process.startDetached(&started)) return false;
    if (pid != nullptr) *pid = started;
    return true;
}

bool ProcessAlive(int64_t pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace nemrix::platform
