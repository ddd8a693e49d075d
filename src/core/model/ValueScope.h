#pragma once
// "Set, then restore": TValueScope gives a variable (or a getter/setter pair) a value for the
// lifetime of the scope and puts the previous value back when the scope ends, also when it ends by
// an exception. TScopeExit runs a callable at the end of the scope. Neither can be copied or moved.
#include <utility>

namespace nemrix {

template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F action) : action_(std::move(action)) {}
    ~TScopeExit() { action_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F action_;
};

template <class T>
class TValueScope {
public:
    // variable = value now; the previous value of the variable afterwards.
    TValueScope(T& variable, T value) : variable_(&variable), previous_(variable) { variable = std::move(value); }
    // set(value) now; set(the value get() returned before) afterwards.
    TValueScope(T (*get)(), void (*set)(T), T value) : set_(set), previous_(get()) { set(std::move(value)); }
    ~TValueScope() {
        if (variable_ != nullptr) {
            *variable_ = std::move(previous_);
        } else {
            set_(std::move(previous_));
        }
    }
    TValueScope(const TValueScope&) = delete;
    TValueScope& operator=(const TValueScope&) = delete;

    const T& Previous() const { return previous_; }

private:
    T* variable_ = nullptr;
    void (*set_)(T) = nullptr;
    T previous_;
};

}  // namespace nemrix
