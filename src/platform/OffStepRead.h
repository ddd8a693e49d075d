#pragma once
// A value whose reading may take the desktop's time (its settings tool, a settings service that
// hangs): read on a thread of its own and handed over under a lock, so that a step that shows it
// never starts a process and never waits. Latest() answers at once with the last value read and,
// when that is older than the interval and no read is under way, has the thread read it again.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace nemrix::platform {

class OffStepRead {
public:
    using Reader = std::function<std::string()>;

    OffStepRead(Reader reader, std::chrono::milliseconds interval);
    // A read under way is not waited for: the thread ends on its own once it returns.
    ~OffStepRead();
    OffStepRead(const OffStepRead&) = delete;
    OffStepRead& operator=(const OffStepRead&) = delete;

    // The last value read; nullopt until the first read has ended.
    std::optional<std::string> Latest();

private:
    struct State;
    static void ReadLoop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace nemrix::platform
