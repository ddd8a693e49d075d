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

// TSharedHandlerPair: two handlers that belong together, one called before something happens and
// one after, held as one word like TSharedHandler: a copy shares both; setting one gives the holder
// its own pair (the other handler copied) unless it holds the only reference.
template <class... Args>
class TSharedHandlerPair {
public:
    using THandler = std::function<void(Args...)>;

    TSharedHandlerPair() = default;
    TSharedHandlerPair(THandler before, THandler after) {
        if (before || after) box_ = new TBox{std::move(before), std::move(after)};
    }
    TSharedHandlerPair(const TSharedHandlerPair& other) noexcept : box_(other.box_) {
        if (box_ != nullptr) box_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TSharedHandlerPair(TSharedHandlerPair&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
    TSharedHandlerPair& operator=(TSharedHandlerPair other) noexcept {
        std::swap(box_, other.box_);
        return *this;
    }
    ~TSharedHandlerPair() { Drop(box_); }

    void SetBefore(THandler handler) { Set(std::move(handler), true); }
    void SetAfter(THandler handler) { Set(std::move(handler), false); }
    bool HasBefore() const { return box_ != nullptr && static_cast<bool>(box_->before); }
    bool HasAfter() const { return box_ != nullptr && static_cast<bool>(box_->after); }
    // Call the handler if there is one. The pair is held while it runs, so that a handler may set
    // another in its place.
    void Before(Args... args) const {
        if (HasBefore()) TSharedHandlerPair(*this).box_->before(std::forward<Args>(args)...);
    }
    void After(Args... args) const {
        if (HasAfter()) TSharedHandlerPair(*this).box_->after(std::forward<Args>(args)...);
    }

private:
    struct TBox {
        THandler before;
        THandler after;
        std::atomic<long> refs{1};
    };
    static void Drop(TBox* box) noexcept {
        if (box != nullptr && box->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box;
    }
    void Set(THandler handler, bool before) {
        THandler otherHandler;
        if (box_ != nullptr) otherHandler = before ? box_->after : box_->before;
        TSharedHandlerPair fresh(before ? std::move(handler) : otherHandler, before ? otherHandler : std::move(handler));
        std::swap(box_, fresh.box_);
    }

    TBox* box_ = nullptr;
};

}  // namespace nemrix
