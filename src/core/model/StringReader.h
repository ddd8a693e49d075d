#pragma once
// TStringReader<T>: the reading side of a const std::string for a text class T that keeps its
// text its own way and hands it out through str(). T derives from TStringReader<T>; the base adds
// the string's read functions, the comparisons with strings and the concatenations.
#include <cstddef>
#include <string>
#include <string_view>

namespace nemrix {

template <class T>
class TStringReader {
public:
    operator const std::string&() const { return text(); }  // NOLINT: reads like a string
    operator std::string_view() const { return text(); }     // NOLINT: reads like a string
    std::size_t size() const { return text().size(); }
    std::size_t length() const { return text().length(); }
    const char* c_str() const { return text().c_str(); }
    const char* data() const { return text().data(); }
    char operator[](std::size_t i) const { return text()[i]; }
    char front() const { return text().front(); }
    char back() const { return text().back(); }
    std::string::const_iterator begin() const { return text().begin(); }
    std::string::const_iterator end() const { return text().end(); }
    std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const { return text().substr(pos, n); }
    bool starts_with(std::string_view s) const { return text().starts_with(s); }

    friend bool operator==(const T& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const T& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const T& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const T& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const T& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const T& a, char b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const T& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const T& b) { return a + b.str(); }
    template <class Stream>
    friend Stream& operator<<(Stream& out, const T& text) {
        out << text.str();
        return out;
    }

protected:
    TStringReader() = default;
    ~TStringReader() = default;

private:
    const std::string& text() const { return static_cast<const T&>(*this).str(); }
};

}  // namespace nemrix
