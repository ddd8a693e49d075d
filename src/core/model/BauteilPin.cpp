#include "core/model/BauteilPin.h"

#include "core/text/PinValueText.h"

namespace nemrix {

long double TBauteilPin::TextValue() const { return TextToPinValue(Text); }

void TBauteilPin::SetText(const std::string& text) {
    Text = text;
    Value = TextToPinValue(text);
}

}  // namespace nemrix
