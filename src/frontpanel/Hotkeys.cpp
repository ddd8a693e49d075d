/*
 * Translates toolkit key events into virtual keys and a shift byte, and turns these into single
 * press and release events of hotkeys. KeyEventToVirtualKey and ModifiersToShiftState produce the
 * pair that THotkey::KeyDown and the receivers take. The receiver list is shared state that may
 * change while an event is being handed out. The key-name list and the two index conversions
 * depend on one common order: none, digits, letters, space.
 */
#include "frontpanel/Hotkeys.h"

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

struct KeyPair {
    uint16_t vk;
    int qt;
};

// Every virtual key the program names and its toolkit key. Letters, digits and the space bar carry
// the same codes on both sides.
const std::vector<KeyPair>& KeyTable() {
    // Both searches take the first match, so the order counts. Return stands twice: Key_Return and
    // Key_Enter both become vk::Return, and the way back gives Key_Return because it comes first.
    static const std::vector<KeyPair> table = [] {
        std::vector<KeyPair> t;
        for (int c = '0'; c <= '9'; ++c) t.push_back({uint16_t(c), Qt::Key_0 + (c - '0')});
        for (int c = 'A'; c <= 'Z'; ++c) t.push_back({uint16_t(c), Qt::Key_A + (c - 'A')});
        t.push_back({vk::Space, Qt::Key_Space});
        for (int i = 0; i < 12; ++i) t.push_back({uint16_t(vk::F1 + i), Qt::Key_F1 + i});
        const KeyPair named[] = {
            {vk::Left, Qt::Key_Left},     {vk::Up, Qt::Key_Up},         {vk::Right, Qt::Key_Right},
            {vk::Down, Qt::Key_Down},     {vk::Return, Qt::Key_Return}, {vk::Return, Qt::Key_Enter},
            {vk::Escape, Qt::Key_Escape}, {vk::Tab, Qt::Key_Tab},       {vk::Back, Qt::Key_Backspace},
            {vk::Delete, Qt::Key_Delete}, {vk::Insert, Qt::Key_Insert}, {vk::Home, Qt::Key_Home},
            {vk::End, Qt::Key_End},       {vk::Prior, Qt::Key_PageUp},  {vk::Next, Qt::Key_PageDown},
        };
        t.insert(t.end(), std::begin(named), std::end(named));
        return t;
    }();
    return table;
}

}  // namespace

// Holds plain pointers and owns none of them; a receiver must take its pointer out before it is
// destroyed.
std::vector<THotkeyReceiver*>& HotkeyReceivers() {
    static std::vector<THotkeyReceiver*> receivers;
    return receivers;
}

// Walks a copy, because a receiver's action may add or remove entries and so invalidate iterators
// of the live list. Each pointer is looked up in the live list before it is called. A receiver
// added during the event gets the next one.
void DispatchToHotkeyReceivers(uint16_t key, uint8_t shift, bool down) {
    const std::vector<THotkeyReceiver*> snapshot = HotkeyReceivers();
    for (THotkeyReceiver* receiver : snapshot) {
        const std::vector<THotkeyReceiver*>& live = HotkeyReceivers();
        if (std::find(live.begin(), live.end(), receiver) == live.end()) continue;
        (*receiver)(key, shift, down);
    }
}

// The result is dropped; the call only makes sure that the name list exists from the first hotkey
// on.
THotkey::THotkey() { HotkeyKeyNames(); }

// Pressed is set before the event, so a handler that leads back here doesn't fire again. The shift
// state must be equal, not just contain the bits: a hotkey with Ctrl (4) ignores Ctrl+Shift (5).
void THotkey::KeyDown(uint16_t key, uint8_t shift) {
    if (Key == 0 || Pressed || key != Key || shift != ShiftState) return;
    Pressed = true;
    if (OnKeyDown) OnKeyDown(this);
}

// Testing Pressed keeps a release from firing when its key-down did not match, for example because
// of another shift state.
void THotkey::KeyUp(uint16_t key) {
    if (Key == 0 || !Pressed || key != Key) return;
    Pressed = false;
    if (OnKeyUp) OnKeyUp(this);
}

// The Booleans go out as Shift, Ctrl, Alt, which is not the order of the bits (Shift 1, Alt 2,
// Ctrl 4).
void THotkey::WriteToStream(TWriter& writer) const {
    writer.WriteInteger(int32_t(Key));
    writer.WriteBoolean((ShiftState & kShiftBit) != 0);
    writer.WriteBoolean((ShiftState & kCtrlBit) != 0);
    writer.WriteBoolean((ShiftState & kAltBit) != 0);
    writer.WriteInteger(Action);
}

// All five values are read before any is checked, so the stream stands behind the record even when
// the key is rejected. A key of 70000 becomes 0; a plain cast would turn it into 4464, a different
// key.
void THotkey::ReadFromStream(TReader& reader, int /*version*/) {
    const int32_t key = reader.ReadInteger();
    const bool shift = reader.ReadBoolean();
    const bool ctrl = reader.ReadBoolean();
    const bool alt = reader.ReadBoolean();
    const int32_t action = reader.ReadInteger();
    // A key outside the 16-bit range names no key.
    Key = (key >= 0 && key <= 0xFFFF) ? uint16_t(key) : 0;
    ShiftState = uint8_t((shift ? kShiftBit : 0) | (alt ? kAltBit : 0) | (ctrl ? kCtrlBit : 0));
    Action = action;
}

// The position in this list is the index the two conversions below use: 0 none, 1 to 10 digits, 11
// to 36 letters, 37 space. A new entry needs a change in both and in kHotkeyKeyNameCount.
const std::vector<std::string>& HotkeyKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        n.reserve(kHotkeyKeyNameCount);
        n.push_back(Translate("Kein"));
        for (char c = '0'; c <= '9'; ++c) n.push_back(std::string(" < ") + c + " >");
        for (char c = 'A'; c <= 'Z'; ++c) n.push_back(std::string(" < ") + c + " >");
        n.push_back("<SPC>");
        return n;
    }();
    return names;
}

uint16_t HotkeyIndexToKey(int index) {
    if (index >= 1 && index <= 10) return uint16_t('0' + index - 1);
    if (index >= 11 && index <= 36) return uint16_t('A' + index - 11);
    if (index == 37) return vk::Space;
    return 0;
}

// Keys outside the list, such as F1, give 0, the same index as no key. 'C' gives 67 - 65 + 11 =
// 13.
int KeyToHotkeyIndex(uint16_t key) {
    if (key >= '0' && key <= '9') return key - '0' + 1;
    if (key >= 'A' && key <= 'Z') return key - 'A' + 11;
    if (key == vk::Space) return 37;
    return 0;
}

uint16_t QtKeyToVirtualKey(int qtKey) {
    for (const KeyPair& p : KeyTable())
        if (p.qt == qtKey) return p.vk;
    return 0;
}

int VirtualKeyToQtKey(uint16_t virtualKey) {
    for (const KeyPair& p : KeyTable())
        if (p.vk == virtualKey) return p.qt;
    return 0;
}

// The keypad test comes first because the toolkit reports the same Key_5 for both fives: with the
// keypad modifier it becomes 96 + 5 = 101, otherwise the table gives '5'. The scan code is the
// last resort: Shift+1 may arrive as an exclamation mark, which the table lacks, and code 10 then
// gives '1'. Code 19 is treated apart, as the 0 key sits after the 9.
uint16_t KeyEventToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    if ((modifiers & Qt::KeypadModifier) && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return uint16_t(vk::Numpad0 + (qtKey - Qt::Key_0));
    if (uint16_t v = QtKeyToVirtualKey(qtKey)) return v;
    // Keys of the digit row carry the hardware key codes 10 ("1") to 19 ("0") on X11 and
    // Wayland.
    if (!(modifiers & Qt::KeypadModifier) && nativeScanCode >= 10 && nativeScanCode <= 19)
        return uint16_t(nativeScanCode == 19 ? '0' : '1' + (nativeScanCode - 10));
    return 0;
}

// Other modifiers, such as the keypad flag, are dropped; they would otherwise spoil the exact
// comparison in THotkey::KeyDown.
uint8_t ModifiersToShiftState(Qt::KeyboardModifiers modifiers) {
    uint8_t s = 0;
    if (modifiers & Qt::ShiftModifier) s |= kShiftBit;
    if (modifiers & Qt::AltModifier) s |= kAltBit;
    if (modifiers & Qt::ControlModifier) s |= kCtrlBit;
    return s;
}

}  // namespace nemrix
