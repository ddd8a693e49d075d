#pragma once
// Keyboard shortcuts of operable front-panel elements and of the hotkey components: a key with an
// exact shift state that fires one event when pressed and another when released. Keys are Windows
// virtual-key codes, as stored in projects; KeyEventToVirtualKey turns a toolkit key event into one.
#include <Qt>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nemrix {

class TWriter;
class TReader;

// Shift-state bits of a key event and of a hotkey.
constexpr uint8_t kShiftBit = 0x01;
constexpr uint8_t kAltBit = 0x02;
constexpr uint8_t kCtrlBit = 0x04;

class THotkey {
public:
    using TEvent = std::function<void(THotkey* sender)>;

    THotkey();

    bool Pressed = false;  // from a matching key-down until the matching key-up
    TEvent OnKeyDown;
    TEvent OnKeyUp;
    uint16_t Key = 0;        // virtual key; 0 = none assigned
    uint8_t ShiftState = 0;  // kShiftBit | kAltBit | kCtrlBit
    int32_t Action = 0;      // index into the owner's action list

    // Fires OnKeyDown when a key is assigned, the hotkey is not held, and key and shift state
    // match exactly. A held key's auto-repeat therefore fires once.
    void KeyDown(uint16_t key, uint8_t shift);
    // Fires OnKeyUp when the held hotkey's key is released, whatever the shift state is then.
    void KeyUp(uint16_t key);

    // Record: Integer Key, Boolean Shift, Boolean Ctrl, Boolean Alt, Integer Action.
    void WriteToStream(TWriter& writer) const;
    void ReadFromStream(TReader& reader, int version);
};

// A receiver of the front-panel window's key events (a receive-hotkey component): it tests the
// key against its own hotkey.
using THotkeyReceiver = std::function<void(uint16_t key, uint8_t shift, bool down)>;
// The receivers the window hands every key event of a run to. A receive-hotkey component enters
// itself when it is made and leaves before it is freed.
std::vector<THotkeyReceiver*>& HotkeyReceivers();
// Hands a key event to every receiver of the list; a receiver that left the list meanwhile (a
// component freed by an earlier receiver's action) is skipped.
void DispatchToHotkeyReceivers(uint16_t key, uint8_t shift, bool down);

// The key names the hotkey rows offer: Translate("Kein"), " < 0 >" … " < 9 >", " < A >" …
// " < Z >", "<SPC>" (38 entries, Windows-1252). Built on first use and kept.
const std::vector<std::string>& HotkeyKeyNames();
constexpr int kHotkeyKeyNameCount = 38;

// Key-name index -> virtual key: 1..10 -> '0'..'9', 11..36 -> 'A'..'Z', 37 -> space, else 0.
uint16_t HotkeyIndexToKey(int index);
// The inverse; 0 for every other key.
int KeyToHotkeyIndex(uint16_t key);

// Virtual keys the program names.
namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Prior = 33, Next = 34,
                   End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                   Delete = 46, Numpad0 = 96, F1 = 112;
}

// The table of virtual keys and toolkit keys: 0 when there is no counterpart.
uint16_t QtKeyToVirtualKey(int qtKey);
int VirtualKeyToQtKey(uint16_t virtualKey);

// The virtual key of a key event. Digits of the keypad are the numeric-pad keys; a key of the
// digit row that the layout shifted into a sign (Shift+1 gives "!") is found by its position,
// as the platform names the digit-row keys by position too. 0 when the key has no counterpart.
uint16_t KeyEventToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
// The shift byte of a key event's modifiers.
uint8_t ModifiersToShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace nemrix
