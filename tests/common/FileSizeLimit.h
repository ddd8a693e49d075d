#pragma once
// A file size limit for the scope: a write beyond it fails part-way with EFBIG (the signal it
// would raise is ignored meanwhile), as a disk that fills up during a save does. Both are restored
// when the scope ends.
#include <sys/resource.h>

#include <csignal>

namespace nemrix::test {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // Whether the limit is in force.
    bool Set() const { return set_; }

private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = nullptr;
    bool set_ = false;
};

}  // namespace nemrix::test
