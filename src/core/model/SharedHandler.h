#pragma once
// TSharedHandler: an event handler that many objects may hold alike (a board hands the same
// handler to every component on it). It is one word: a copy shares the callable, and an object
// without a handler holds a null word. It is assigned like a std::function and tested and called
// like one.
#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace nemrix {

template <class... Args>
class TSharedHandler {
public:
    TSharedHandler() = default;
    TSharedHandler(std::nullptr_t) {}  // NOLINT: implicit like std::function's
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TSharedHandler> &&
                 !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && std::is_invocable_v<F&, Args...>)
    TSharedHandler(F&& f) {  // NOLINT: implicit like std::function's
        std::function<void(Args...)> call(std::forward<F>(f));
        if (call) box_ = new TBox{std::move(call)};
    }
    TSharedHandler(const TSharedHandler& other) noexcept : box_(other.box_) {
        if (box_ != nullptr) box_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TSharedHandler(TSharedHandler&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
    TSharedHandler& operator=(TSharedHandler other) noexcept {
        std::swap(box_, other.box_);
        return *this;
    }
    ~TSharedHandler() {
        if (box_ != nullptr && box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
    }

    explicit operator bool() const { return box_ != nullptr; }
    void operator()(Args... args) const { box_->call(std::forward<Args>(args)...); }

private:
    struct TBox {
        explicit TBox(std::function<void(Args...)> c) : call(std::move(c)) {}
        std::function<void(Args...)> call;
        std::atomic<long> refs{1};
    };
    TBox* box_ = nullptr;
};

}  // namespace nemrix
