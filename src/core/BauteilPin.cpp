#include "core/BauteilPin.h"

#include "core/PinValueText.h"

namespace nemrix {

void TBauteilPin::SetText(const std::string& text) {
    Text = text;
    Value = TextToPinValue(text);
}

}  // namespace nemrix
