#pragma once
// TBauteilPin: one pin of a component. Outputs hold the value that inputs read; an input reaches
// its net's value through Source, the output that drives the net.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nemrix {

class TBauteil;

// The label of a pin (Windows-1252, at most 10 characters by convention). A leading '$' makes the
// pin a text pin. The label reads like a const std::string; every change goes through assignment
// or clear(), which keep the text-pin test as a flag, so that reading a pin's value during a run
// need not look at the label text.
class TPinLabel {
public:
    TPinLabel() = default;
    TPinLabel(std::string text) : text_(std::move(text)) { Update(); }  // NOLINT: implicit on purpose
    TPinLabel(const char* text) : text_(text) { Update(); }            // NOLINT: implicit on purpose

    TPinLabel& operator=(std::string text) {
        text_ = std::move(text);
        Update();
        return *this;
    }
    TPinLabel& operator=(const char* text) { return *this = std::string(text); }
    void clear() {
        text_.clear();
        isText_ = false;
    }

    // True when the label starts with '$'.
    bool IsText() const { return isText_; }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }  // NOLINT: reads like a string
    operator std::string_view() const { return text_; }     // NOLINT: reads like a string
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    std::size_t length() const { return text_.length(); }
    const char* c_str() const { return text_.c_str(); }
    const char* data() const { return text_.data(); }
    char operator[](std::size_t i) const { return text_[i]; }
    char front() const { return text_.front(); }
    char back() const { return text_.back(); }
    std::string::const_iterator begin() const { return text_.begin(); }
    std::string::const_iterator end() const { return text_.end(); }
    std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const { return text_.substr(pos, n); }
    bool starts_with(std::string_view s) const { return text_.starts_with(s); }

    friend bool operator==(const TPinLabel& a, const TPinLabel& b) { return a.text_ == b.text_; }
    friend bool operator==(const TPinLabel& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const TPinLabel& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const TPinLabel& a, const char* b) { return a.text_ == b; }
    friend std::string operator+(const TPinLabel& a, const std::string& b) { return a.text_ + b; }
    friend std::string operator+(const TPinLabel& a, const char* b) { return a.text_ + b; }
    friend std::string operator+(const TPinLabel& a, char b) { return a.text_ + b; }
    friend std::string operator+(const std::string& a, const TPinLabel& b) { return a + b.text_; }
    friend std::string operator+(const char* a, const TPinLabel& b) { return a + b.text_; }
    template <class Stream>
    friend Stream& operator<<(Stream& out, const TPinLabel& label) {
        out << label.text_;
        return out;
    }

private:
    void Update() { isText_ = !text_.empty() && text_[0] == '$'; }

    bool isText_ = false;  // first: in a pin it then lies within the first 64 bytes, near Value
    std::string text_;
};

class TBauteilPin {
public:
    static constexpr std::size_t kLabelLength = 10;  // ShortString[10]

    TBauteilPin() = default;
    TBauteilPin(const TBauteilPin&) = delete;
    TBauteilPin& operator=(const TBauteilPin&) = delete;

    // What a run reads and writes on every step comes first, so that it shares as few cache
    // lines as possible: the value, the input's link, the inversion, the shared-net list and the
    // text-pin flag at the start of PinLabel.
    long double Value = 0.0L;
    TBauteilPin* Source = nullptr;     // inputs: the output driving the net, not owned
    bool Inverted = false;
    // Outputs: every output on this pin's net, this one included; rebuilt at run preparation.
    std::vector<TBauteilPin*> JoinedOutputs;
    TPinLabel PinLabel;                // at most 10 characters; a leading '$' makes a text pin

    long double OwnValue = 0.0L;       // outputs: what this output drives on a shared net
    std::string Text;                  // value of a text pin (Windows-1252)
    // The hidden zero-length wire segment (a TSegment) on the stub end; it belongs to the board.
    TBauteil* StubSegment = nullptr;
    int StubX = 0;                     // free end of the pin stub, board units
    int StubY = 0;
    int StubLength = 40;
    bool WireAttached = false;

    bool IsTextPin() const { return PinLabel.IsText(); }
    // What an input on this pin's net reads: the text as a pin value for a text pin, else Value.
    long double NetValue() const { return IsTextPin() ? TextValue() : Value; }
    // The text as a pin value (TextToPinValue).
    long double TextValue() const;
    // Text := text, Value := its pin value.
    void SetText(const std::string& text);
    const std::string& GetText() const { return Text; }
};

}  // namespace nemrix
