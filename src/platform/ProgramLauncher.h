#pragma once
// Starting programs: the file is run directly with an argument list (no shell, no shortcut
// lookup), so no argument can add commands, redirections or variables, and the program lives on
// by itself; its process id tells later whether it still runs.
//
// The system sits behind ProgramStarter, so tests install a FakeProgramStarter and see what would
// have been started.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace nemrix::platform {

// What to start. An empty working folder means the program's own folder. The show command
// (1 normal, 2 minimised, 3 maximised, ... as a Windows program asks for its window) is carried for
// the fakes: Linux has no way to hand it to another program.
struct ProgramStart {
    QString program;
    QStringList arguments;
    QString workingFolder;
    int showCommand = 5;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts the program detached from this one; false when it could not start. pid (when given)
    // receives the new process's id.
    virtual bool Start(const ProgramStart& start, int64_t* pid) = 0;
};

// The starter in force (the system's unless a test installed another).
ProgramStarter& GetProgramStarter();
// Installs a starter; nullptr restores the system's. The caller keeps ownership.
void SetProgramStarter(ProgramStarter* starter);

class SystemProgramStarter final : public ProgramStarter {
public:
    bool Start(const ProgramStart& start, int64_t* pid) override;  // QProcess::startDetached
};

// Records every start and answers with a preset result.
class FakeProgramStarter final : public ProgramStarter {
public:
    bool Start(const ProgramStart& start, int64_t* pid) override {
        started.push_back(start);
        if (pid != nullptr) *pid = 0;
        return result;
    }
    std::vector<ProgramStart> started;
    bool result = true;
};

class ScopedProgramStarter {
public:
    explicit ScopedProgramStarter(ProgramStarter& starter) { SetProgramStarter(&starter); }
    ~ScopedProgramStarter() { SetProgramStarter(nullptr); }
    ScopedProgramStarter(const ScopedProgramStarter&) = delete;
    ScopedProgramStarter& operator=(const ScopedProgramStarter&) = delete;
};

// Starts the program through the starter in force, detached; false when it could not start.
// An empty working folder runs it in its own folder. pid receives the new process's id.
bool StartDetachedProgram(const QString& program, const QStringList& arguments, int64_t* pid,
                          const QString& workingFolder = {});
// Whether a process of that id still exists.
bool ProcessAlive(int64_t pid);

}  // namespace nemrix::platform
