#include "core/model/BauteilPin.h"

#include <algorithm>
#include <stdexcept>

#include "core/model/ObjectPool.h"
#include "core/text/PinValueText.h"

namespace nemrix {

namespace {

TObjectPool& PinPool() {
    static auto* pool = new TObjectPool(sizeof(TBauteilPin));  // never freed, as its pins may not be
    return *pool;
}

}  // namespace

// ---- TPinString

const std::string& TPinString::EmptyText() {
    static const std::string empty;
    return empty;
}

// ---- TPinRefs

void TPinRefs::Assign(TBauteilPin* const* pins, std::size_t n) {
    if (n > capacity_) {
        auto* places = new TBauteilPin*[n];
        std::copy(pins, pins + n, places);
        Release();
        many_ = places;
        capacity_ = static_cast<uint32_t>(n);
    } else {
        std::copy(pins, pins + n, Data());
    }
    size_ = static_cast<uint32_t>(n);
}

void TPinRefs::push_back(TBauteilPin* pin) {
    if (size_ == capacity_) {
        const uint32_t grown = capacity_ * 2;
        auto* places = new TBauteilPin*[grown];
        std::copy(begin(), end(), places);
        const uint32_t n = size_;
        Release();
        many_ = places;
        capacity_ = grown;
        size_ = n;
    }
    Data()[size_++] = pin;
}

TPinRefs::iterator TPinRefs::erase(const_iterator first, const_iterator last) {
    TBauteilPin** data = Data();
    auto* from = data + (first - data);
    auto* to = data + (last - data);
    auto* newEnd = std::move(to, data + size_, from);
    size_ = static_cast<uint32_t>(newEnd - data);
    return from;
}

bool TPinRefs::Equal(const TPinRefs& a, TBauteilPin* const* b, std::size_t n) {
    return a.size() == n && std::equal(a.begin(), a.end(), b);
}

// ---- TBauteilPin

void* TBauteilPin::operator new(std::size_t size) {
    return size == sizeof(TBauteilPin) ? PinPool().Allocate() : ::operator new(size);
}

void TBauteilPin::operator delete(void* place, std::size_t size) noexcept {
    if (size == sizeof(TBauteilPin)) {
        PinPool().Free(place);
    } else {
        ::operator delete(place);
    }
}

long double TBauteilPin::TextValue() const { return TextToPinValue(Text); }

void TBauteilPin::SetText(const std::string& text) {
    Text = text;
    Value = TextToPinValue(text);
}

// ---- TOwnedPins

void TOwnedPins::Grow(std::size_t n) {
    auto* places = new value_type[n];
    std::move(Data(), Data() + size_, places);
    Release();
    many_ = places;
    capacity_ = static_cast<uint32_t>(n);
}

void TOwnedPins::Release() {
    if (capacity_ > kFew) {
        delete[] many_;
    } else {
        for (value_type& place : few_) place.~value_type();
    }
}

void TOwnedPins::ThrowOutOfRange() { throw std::out_of_range("pin index"); }

}  // namespace nemrix
