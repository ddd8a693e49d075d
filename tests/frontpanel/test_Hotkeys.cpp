/*
 * Checks that a hotkey fires on an exact key and shift match, survives a trip through the object
 * stream, and converts between list indices, virtual keys and toolkit keys. The fixture sets the
 * language first, then arms one Ctrl+A hotkey whose handlers count presses and releases, so the
 * firing tests just feed key events and compare the counters. The stream tests write a record into
 * memory and read it back into a second hotkey, also with a shortened record and an oversized key.
 * The key-name test depends on the language being set before the process creates its first hotkey.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/Hotkeys.h"

using namespace nemrix;

namespace {

// The key-name list is built by the first hotkey of the process, under the language in force then.
bool GermanTexts() {
    // Builds the table once per process; later fixtures find it and just select language 0 again,
    // under which the first key name reads "Kein".
    if (!TranslationTableExists()) BuildTranslationTable();
    SetLanguageIndex(0);
    return true;
}

class HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        hk.Key = 'A';
        hk.ShiftState = kCtrlBit;
        // Comparing the sender's address shows that the handler receives the hotkey that fired,
        // not a copy.
        hk.OnKeyDown = [this](THotkey* sender) {
            EXPECT_EQ(sender, &hk);
            ++downs;
        };
        hk.OnKeyUp = [this](THotkey* sender) {
            EXPECT_EQ(sender, &hk);
            ++ups;
        };
    }
    // Must stay declared before hk: members are initialised in declaration order, so the language
    // is in force before the hotkey's constructor can build the name list.
    bool german_ = GermanTexts();
    THotkey hk;
    int downs = 0, ups = 0;
};

QByteArray Write(const THotkey& hk) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is read, so output it might hold
        // until then is not missed.
        TWriter w(&buf);
        hk.WriteToStream(w);
    }
    return buf.data();
}

}  // namespace

TEST_F(HotkeyTest, NewHotkeyIsEmpty) {
    THotkey fresh;
    EXPECT_FALSE(fresh.Pressed);
    EXPECT_EQ(fresh.Key, 0);
    EXPECT_EQ(fresh.ShiftState, 0);
    EXPECT_EQ(fresh.Action, 0);
    EXPECT_FALSE(fresh.OnKeyDown);
}

TEST_F(HotkeyTest, ExactShiftStateFiresOnceOnPressAndOnceOnRelease) {
    hk.KeyDown('A', kCtrlBit);
    EXPECT_TRUE(hk.Pressed);
    hk.KeyDown('A', kCtrlBit);  // auto-repeat of the held key
    EXPECT_EQ(downs, 1);
    hk.KeyUp('A');
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(hk.Pressed);
    hk.KeyUp('A');  // not held any more
    EXPECT_EQ(ups, 1);
    hk.KeyDown('A', kCtrlBit);
    EXPECT_EQ(downs, 2);
}

TEST_F(HotkeyTest, OtherShiftStatesAndKeysDoNotFire) {
    hk.KeyDown('A', 0);
    // Ctrl+Shift contains the required Ctrl but still must not fire, because the shift state is
    // compared for equality, not as a mask.
    hk.KeyDown('A', kCtrlBit | kShiftBit);
    hk.KeyDown('A', kAltBit);
    hk.KeyDown('B', kCtrlBit);
    EXPECT_EQ(downs, 0);
    hk.KeyUp('A');  // not pressed: nothing
    EXPECT_EQ(ups, 0);
}

TEST_F(HotkeyTest, ReleaseIgnoresTheShiftState) {
    hk.KeyDown('A', kCtrlBit);
    hk.KeyUp('B');
    EXPECT_EQ(ups, 0);
    hk.KeyUp('A');  // Ctrl already let go
    EXPECT_EQ(ups, 1);
}

TEST_F(HotkeyTest, KeyZeroNeverFires) {
    THotkey none;
    int n = 0;
    none.OnKeyDown = [&](THotkey*) { ++n; };
    none.OnKeyUp = [&](THotkey*) { ++n; };
    none.KeyDown(0, 0);
    // Pressed is forced on so that key 0 matches a seemingly held hotkey; the release must still
    // be ignored because 0 means no key.
    none.Pressed = true;
    none.KeyUp(0);
    EXPECT_EQ(n, 0);
}

TEST_F(HotkeyTest, StreamRecordLayoutAndRoundTrip) {
    THotkey src;
    src.Key = 'Q';
    src.ShiftState = kShiftBit | kAltBit;
    src.Action = 3;
    const QByteArray bytes = Write(src);
    // Integer 'Q' (Int8), Shift true, Ctrl false, Alt true, Integer 3.
    const QByteArray expected("\x02\x51\x09\x08\x09\x02\x03", 7);
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    struct Case {
        uint16_t key;
        uint8_t shift;
        int32_t action;
    };
    // The values reach the edges of the fields: no key at all, the largest 16-bit key, a negative
    // action and one too large for 16 bits.
    const Case cases[] = {{0, 0, 0}, {'Z', kCtrlBit, -1}, {' ', kShiftBit | kAltBit | kCtrlBit, 70000},
                          {vk::F1, kAltBit, 9}, {0xFFFF, kShiftBit, 0}};
    for (const Case& c : cases) {
        THotkey a;
        a.Key = c.key;
        a.ShiftState = c.shift;
        a.Action = c.action;
        QByteArray data = Write(a);
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        THotkey b;
        TReader r(&in);
        b.ReadFromStream(r, 45);
        EXPECT_EQ(b.Key, c.key);
        EXPECT_EQ(b.ShiftState, c.shift);
        EXPECT_EQ(b.Action, c.action);
    }
}

TEST_F(HotkeyTest, TruncatedRecordThrowsAndChangesNothing) {
    THotkey src;
    src.Key = 'Q';
    src.Action = 2;
    QByteArray data = Write(src);
    // Cuts off the action's two bytes, leaving key and shift flags readable. Key must still stay
    // 'X', so the fields may be assigned only after the whole record has been read.
    data.chop(2);
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    THotkey b;
    b.Key = 'X';
    b.Action = 5;
    TReader r(&in);
    EXPECT_THROW(b.ReadFromStream(r, 45), EReadError);
    EXPECT_EQ(b.Key, 'X');
    EXPECT_EQ(b.Action, 5);
}

TEST_F(HotkeyTest, KeyOutsideSixteenBitsReadsAsNoKey) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        TWriter w(&buf);
        // 70000 does not fit the 16-bit key; plain truncation would give 4464, a wrong key,
        // instead of 0. The action behind it must still be read.
        w.WriteInteger(int32_t(70000));
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
        w.WriteInteger(int32_t(1));
    }
    QByteArray data = buf.data();
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    THotkey b;
    TReader r(&in);
    b.ReadFromStream(r, 45);
    EXPECT_EQ(b.Key, 0);
    EXPECT_EQ(b.Action, 1);
}

TEST_F(HotkeyTest, ThirtyEightKeyNamesInOrder) {
    const auto& names = HotkeyKeyNames();
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names[0], "Kein");
    EXPECT_EQ(names[1], " < 0 >");
    EXPECT_EQ(names[10], " < 9 >");
    EXPECT_EQ(names[11], " < A >");
    EXPECT_EQ(names[36], " < Z >");
    EXPECT_EQ(names[37], "<SPC>");
    for (int i = 1; i <= 36; ++i) {
        // Index 10 gives '0' + 9 = '9', index 11 gives 'A', and index 36 gives 'A' + 25 = 'Z'.
        const char c = i <= 10 ? char('0' + i - 1) : char('A' + i - 11);
        EXPECT_EQ(names[i], std::string(" < ") + c + " >") << i;
    }
}

TEST_F(HotkeyTest, IndexAndKeyConversions) {
    // Index 38 lies one past the last name, so it becomes key 0 and comes back as index 0; the
    // others return unchanged.
    for (int i = 0; i <= 38; ++i) EXPECT_EQ(KeyToHotkeyIndex(HotkeyIndexToKey(i)), i == 38 ? 0 : i) << i;
    EXPECT_EQ(HotkeyIndexToKey(0), 0);
    EXPECT_EQ(HotkeyIndexToKey(38), 0);
    EXPECT_EQ(HotkeyIndexToKey(-1), 0);
    EXPECT_EQ(HotkeyIndexToKey(1), '0');
    EXPECT_EQ(HotkeyIndexToKey(11), 'A');
    EXPECT_EQ(HotkeyIndexToKey(37), 32);
    EXPECT_EQ(KeyToHotkeyIndex(13), 0);
    // Letters are matched by their upper-case code, so 'z' has no entry. F1 has none either,
    // though a hotkey can store it.
    EXPECT_EQ(KeyToHotkeyIndex('z'), 0);
    EXPECT_EQ(KeyToHotkeyIndex(vk::F1), 0);
}

TEST(HotkeyKeys, ToolkitKeysToVirtualKeys) {
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        quint32 scan;
        uint16_t vk;
    };
    // Shifted or foreign characters are resolved by the key's position: scan codes 10 to 19 are
    // the digit row, so 10 gives '1' and 19 gives '0'. The keypad modifier separates keypad digits
    // from that row.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 38, 'A'},
        {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, 38, 'A'},
        {Qt::Key_7, Qt::NoModifier, 16, '7'},
        {Qt::Key_7, Qt::KeypadModifier, 79, vk::Numpad0 + 7},
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, '1'},  // Shift+1 on a US layout
        {Qt::Key_Equal, Qt::ShiftModifier, 19, '0'},   // Shift+0 on a German layout
        {Qt::Key_Ampersand, Qt::NoModifier, 10, '1'},  // the 1 key of a French layout
        {Qt::Key_Exclam, Qt::NoModifier, 0, 0},        // no position known
        {Qt::Key_Space, Qt::NoModifier, 65, vk::Space},
        {Qt::Key_F8, Qt::NoModifier, 74, vk::F1 + 7},
        {Qt::Key_Enter, Qt::KeypadModifier, 104, vk::Return},
        {Qt::Key_Left, Qt::NoModifier, 113, vk::Left},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyEventToVirtualKey(c.qt, c.mods, c.scan), c.vk) << c.qt;
    EXPECT_EQ(VirtualKeyToQtKey('Q'), Qt::Key_Q);
    EXPECT_EQ(VirtualKeyToQtKey(vk::Return), Qt::Key_Return);
    EXPECT_EQ(VirtualKeyToQtKey(0), 0);
    EXPECT_EQ(ModifiersToShiftState(Qt::ShiftModifier | Qt::AltModifier), kShiftBit | kAltBit);
    // The keypad modifier has no shift bit and is dropped, so it cannot spoil the exact comparison
    // in KeyDown.
    EXPECT_EQ(ModifiersToShiftState(Qt::ControlModifier | Qt::KeypadModifier), kCtrlBit);
}
