#pragma once
// TSharedText: a short text that many objects hold alike (a component's type tag, its element's
// class name, a pin's label), kept once for the whole program and held as a 32-bit number (the
// kept text's place in the program's list of them). It reads like a const std::string; every change
// goes through assignment or clear().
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

    const std::string& str() const { return bits_ == 0 ? EmptyText() : Kept(bits_ >> 1); }
    bool empty() const { return bits_ == 0; }

    // One kept text per distinct text, so equal texts have equal numbers.
    friend bool operator==(const TSharedText& a, const TSharedText& b) {
        return (a.bits_ & ~kFlagBit) == (b.bits_ & ~kFlagBit);
    }

protected:
    // The lowest bit of the number is free for a flag of a derived text.
    static constexpr uint32_t kFlagBit = 1;
    explicit TSharedText(uint32_t bits, std::nullptr_t) : bits_(bits) {}
    // The number of a text: 0 for the empty text, else the kept copy's place (from 1 on) times two.
    static uint32_t Share(std::string_view text);

    uint32_t bits_ = 0;

private:
    static const std::string& EmptyText();
    // The kept text at a place Share gave out.
    static const std::string& Kept(uint32_t place);
};

// TCountedText: a text that many objects may hold alike but that users also set freely (a
// component's caption, by default its type name). Equal texts are kept once while any object holds
// them and freed with the last holder, held as 32 bits (the kept text's place, TPlaceTable). It reads like a const std::string; every
// change goes through assignment or clear().
class TCountedText : public TStringReader<TCountedText> {
public:
    TCountedText() = default;
    TCountedText(std::string_view text) : place_(Hold(text)) {}    // NOLINT: implicit on purpose
    TCountedText(const std::string& text) : place_(Hold(text)) {}  // NOLINT: implicit on purpose
    TCountedText(const char* text) : place_(Hold(text)) {}         // NOLINT: implicit on purpose
    TCountedText(const TCountedText& other) : place_(other.place_) { AddHolder(place_); }
    TCountedText& operator=(const TCountedText& other);
    TCountedText& operator=(std::string_view text);
    TCountedText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TCountedText& operator=(const char* text) { return *this = std::string_view(text); }
    ~TCountedText() { DropHolder(place_); }

    void clear() { *this = std::string_view(); }
    const std::string& str() const;
    bool empty() const { return place_ == 0; }

    friend bool operator==(const TCountedText& a, const TCountedText& b) { return a.place_ == b.place_; }

    // How many distinct texts are kept (for tests).
    static std::size_t KeptCount();

    struct TEntry;  // a kept text and its holders

private:
    // The place of a text's kept entry, with one more holder; 0 for the empty text.
    static uint32_t Hold(std::string_view text);
    static void AddHolder(uint32_t place);
    static void DropHolder(uint32_t place) noexcept;

    uint32_t place_ = 0;
};

}  // namespace nemrix
