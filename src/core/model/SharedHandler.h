#pragma once
// TSharedHandler: an event handler that many objects may hold alike (a board hands the same
// handler to every component on it). It is one word: a copy shares the callable, and an object
// without a handler holds a null word. It is assigned like a std::function and tested and called
// like one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/model/PlaceTable.h"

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

// The places of the handler pairs (TSharedHandlerPair) of the whole program.
TPlaceTable& SharedHandlerPlaces();

// TSharedHandlerPair: two handlers that belong together, one called before something happens and
// one after, shared like TSharedHandler (a copy shares both) and held as 32 bits, the place of the
// shared pair (TPlaceTable). Setting one handler gives the holder its own pair, the other handler
// copied.
template <class... Args>
class TSharedHandlerPair {
public:
    using THandler = std::function<void(Args...)>;

    TSharedHandlerPair() = default;
    TSharedHandlerPair(THandler before, THandler after) {
        if (!before && !after) return;
        auto* box = new TBox{std::move(before), std::move(after)};
        try {
            place_ = SharedHandlerPlaces().Add(box);
        } catch (...) {
            delete box;
            throw;
        }
    }
    TSharedHandlerPair(const TSharedHandlerPair& other) noexcept : place_(other.place_) {
        if (place_ != 0) Box()->refs.fetch_add(1, std::memory_order_relaxed);
    }
    TSharedHandlerPair(TSharedHandlerPair&& other) noexcept : place_(std::exchange(other.place_, 0)) {}
    TSharedHandlerPair& operator=(TSharedHandlerPair other) noexcept {
        std::swap(place_, other.place_);
        return *this;
    }
    ~TSharedHandlerPair() {
        if (place_ == 0) return;
        TBox* box = Box();
        if (box->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            SharedHandlerPlaces().Remove(place_);
            delete box;
        }
    }

    void SetBefore(THandler handler) { Set(std::move(handler), true); }
    void SetAfter(THandler handler) { Set(std::move(handler), false); }
    bool HasBefore() const { return place_ != 0 && static_cast<bool>(Box()->before); }
    bool HasAfter() const { return place_ != 0 && static_cast<bool>(Box()->after); }
    // Call the handler if there is one. The pair is held while it runs, so that a handler may set
    // another in its place.
    void Before(Args... args) const {
        if (HasBefore()) TSharedHandlerPair(*this).Box()->before(std::forward<Args>(args)...);
    }
    void After(Args... args) const {
        if (HasAfter()) TSharedHandlerPair(*this).Box()->after(std::forward<Args>(args)...);
    }

private:
    struct TBox {
        THandler before;
        THandler after;
        std::atomic<long> refs{1};
    };
    TBox* Box() const { return static_cast<TBox*>(SharedHandlerPlaces().Get(place_)); }
    void Set(THandler handler, bool before) {
        THandler otherHandler;
        if (place_ != 0) otherHandler = before ? Box()->after : Box()->before;
        TSharedHandlerPair fresh(before ? std::move(handler) : otherHandler, before ? otherHandler : std::move(handler));
        std::swap(place_, fresh.place_);
    }

    uint32_t place_ = 0;
};

}  // namespace nemrix
