#pragma once
// TBauteilPin: one pin of a component. Outputs hold the value that inputs read; an input reaches
// its net's value through Source, the output that drives the net.
#include <string>
#include <vector>

namespace nemrix {

class TBauteil;

class TBauteilPin {
public:
    static constexpr std::size_t kLabelLength = 10;  // ShortString[10]

    TBauteilPin() = default;
    TBauteilPin(const TBauteilPin&) = delete;
    TBauteilPin& operator=(const TBauteilPin&) = delete;

    // Fields in declared order.
    std::string Text;        // value of a text pin (Windows-1252)
    int StubX = 0;           // free end of the pin stub, board units
    int StubY = 0;
    std::string PinLabel;    // at most 10 characters; a leading '$' makes a text pin
    bool WireAttached = false;
    // The hidden zero-length wire segment (a TSegment) on the stub end; it belongs to the board.
    TBauteil* StubSegment = nullptr;
    // Outputs: every output on this pin's net, this one included; rebuilt at run preparation.
    std::vector<TBauteilPin*> JoinedOutputs;
    long double OwnValue = 0.0L;       // outputs: what this output drives on a shared net
    TBauteilPin* Source = nullptr;     // inputs: the output driving the net, not owned
    bool Inverted = false;
    long double Value = 0.0L;
    int StubLength = 40;

    bool IsTextPin() const { return !PinLabel.empty() && PinLabel[0] == '$'; }
    // Text := text, Value := its pin value.
    void SetText(const std::string& text);
    const std::string& GetText() const { return Text; }
};

}  // namespace nemrix
