#pragma once
// Starting a helper program of our own: the file is run directly with an argument list (no shell,
// no shortcut lookup) and lives on by itself; its process id tells later whether it still runs.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nemrix::platform {

// Starts the program detached from this one; false when it could not start. pid receives the
// new process's id.
bool StartDetachedProgram(const QString& program, const QStringList& arguments, int64_t* pid);
// Whether a process of that id still exists.
bool ProcessAlive(int64_t pid);

}  // namespace nemrix::platform
