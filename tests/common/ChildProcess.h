#pragma once
// A helper program that a test runs next to itself (a protocol peer, a second copy of the
// program): started with posix_spawn, its standard output and error going to files of its own.
//
// QProcess is not used for this: the Qt of this system starts children through a vfork-style
// clone (CLONE_VM | CLONE_VFORK), so the child runs ThreadSanitizer's fork bookkeeping inside the
// parent's memory. That leaves the test process's race detector with a wrong picture of its own
// threads (lost lock history, false reports), which makes such tests useless under
// ThreadSanitizer. posix_spawn's child runs only the C library's own code until exec.
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace nemrix::test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() {
        if (Running()) Kill();
        Reap(true);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with arguments; environment entries "NAME=value" replace or add to this
    // process's environment; an empty folder keeps the current one. False when it did not start
    // (the program could not be run); error() tells why.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const std::string& folder = {}) {
        if (pid_ > 0 || !files_.isValid()) return false;
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = MergedEnvironment(environment);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, OutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrorPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv = Pointers(args);
        std::vector<char*> envp = Pointers(env);
        pid_t pid = 0;
        error_ = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error_ != 0) return false;
        pid_ = pid;
        return true;
    }

    int error() const { return error_; }
    pid_t pid() const { return pid_; }

    // Whether the child was started and has not ended yet.
    bool Running() {
        Reap(false);
        return pid_ > 0 && !ended_;
    }

    void Signal(int signal) {
        if (Running()) ::kill(pid_, signal);
    }
    void Kill() { Signal(SIGKILL); }

    // Waits up to limitMs for the child to end; true when it has.
    bool WaitForExit(int limitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (Running()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pid_ > 0;
    }

    // The first line the child wrote to its standard output (without the line end), waiting up to
    // limitMs for it; empty when none came (the child ended or the time ran out).
    std::string FirstLine(int limitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            const bool running = Running();  // before reading: what an ended child wrote is complete
            const std::string out = ReadFile(OutputPath());
            const size_t end = out.find('\n');
            if (end != std::string::npos) {
                std::string line = out.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            if (!running || std::chrono::steady_clock::now() >= deadline) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The status the child ended with (exit(3)'s value), or -1 while it runs or when a signal ended it.
    int ExitCode() {
        Running();
        return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    // Everything the child wrote to its standard error so far.
    std::string Errors() const { return ReadFile(ErrorPath()); }

private:
    std::string OutputPath() const { return files_.filePath(QStringLiteral("stdout")).toStdString(); }
    std::string ErrorPath() const { return files_.filePath(QStringLiteral("stderr")).toStdString(); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
            env.push_back(change);
        }
        return env;
    }

    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    // Collects the child's exit once it ended (blocking: waits for it).
    void Reap(bool blocking) {
        if (pid_ <= 0 || ended_) return;
        int status = 0;
        pid_t answer;
        do {
            answer = ::waitpid(pid_, &status, blocking ? 0 : WNOHANG);
        } while (answer < 0 && errno == EINTR);
        if (answer == pid_) status_ = status;
        if (answer == pid_ || (answer < 0 && errno == ECHILD)) ended_ = true;
    }

    QTemporaryDir files_;
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = -1;
    int error_ = 0;
};

}  // namespace nemrix::test
