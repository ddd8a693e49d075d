#include "core/model/BauteilPin.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "core/model/ObjectPool.h"
#include "core/text/PinValueText.h"

namespace nemrix {

namespace {

// The shared texts of every pin label of the program. Its elements keep their addresses for
// good (a node container that is never freed), so a label may hold one across the program's end.
struct TLabelTexts {
    std::mutex Lock;
    std::unordered_set<std::string> Texts;
};

TObjectPool& PinPool() {
    static auto* pool = new TObjectPool(sizeof(TBauteilPin));  // never freed, as its pins may not be
    return *pool;
}

TLabelTexts& LabelTexts() {
    static auto* texts = new TLabelTexts;  // never freed: labels of static objects outlive exit
    return *texts;
}

}  // namespace

// ---- TPinLabel

std::uintptr_t TPinLabel::Share(std::string_view text) {
    if (text.empty()) return 0;
    TLabelTexts& shared = LabelTexts();
    const std::lock_guard<std::mutex> lock(shared.Lock);
    const std::string& kept = *shared.Texts.emplace(text).first;
    static_assert(alignof(std::string) >= 2, "the flag needs the lowest address bit");
    return reinterpret_cast<std::uintptr_t>(&kept) | (text.front() == '$' ? 1u : 0u);
}

const std::string& TPinLabel::EmptyText() {
    static const std::string empty;
    return empty;
}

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

}  // namespace nemrix
