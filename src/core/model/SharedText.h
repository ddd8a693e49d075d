#pragma once
// TSharedText: a short text that many objects hold alike (a component's type tag, its element's
// class name, a pin's label), kept once for the whole program and held as one word. It reads like
// a const std::string; every change goes through assignment or clear().
//
// The texts are never freed: a program holds few distinct ones (the classes' tags and names, the
// labels of its circuits' pins), so keeping each for good costs less than a copy in every object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/StringReader.h"

namespace nemrix {

class TSharedText : public TStringReader<TSharedText> {
public:
    TSharedText() = default;
    TSharedText(std::string_view text) : bits_(Share(text)) {}  // NOLINT: implicit on purpose
    TSharedText(const std::string& text) : bits_(Share(text)) {}  // NOLINT: implicit on purpose
    TSharedText(const char* text) : bits_(Share(text)) {}         // NOLINT: implicit on purpose

    TSharedText& operator=(std::string_view text) {
        bits_ = Share(text);
        return *this;
    }
    TSharedText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TSharedText& operator=(const char* text) { return *this = std::string_view(text); }
    void clear() { bits_ = 0; }

    const std::string& str() const {
        return bits_ == 0 ? EmptyText() : *reinterpret_cast<const std::string*>(bits_ & ~kFlagBit);
    }
    bool empty() const { return bits_ == 0; }

    // One kept text per distinct text, so equal texts have equal addresses.
    friend bool operator==(const TSharedText& a, const TSharedText& b) {
        return (a.bits_ & ~kFlagBit) == (b.bits_ & ~kFlagBit);
    }

protected:
    // The lowest bit of the word is free for a flag of a derived text (the kept texts' addresses
    // are even).
    static constexpr std::uintptr_t kFlagBit = 1;
    explicit TSharedText(std::uintptr_t bits, std::nullptr_t) : bits_(bits) {}
    // The word of a text: 0 for the empty text, else the kept copy's address.
    static std::uintptr_t Share(std::string_view text);

    std::uintptr_t bits_ = 0;

private:
    static const std::string& EmptyText();
};

}  // namespace nemrix
