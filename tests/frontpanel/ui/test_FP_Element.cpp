// The front-panel element base: its record with the version gates, the default position cascade,
// section names, frame inset and aspect rule, run-time editing, the frame dialog and the number
// texts.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QMouseEvent>
#include <QApplication>

#include "common/TestSupport.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;
using fptest::TFiveKeys;
using fptest::TTenKeys;

// Exercises the front-panel element base without a running panel: its stored record, placement,
// dialogs, hotkeys, number texts and repaint marks. The fixture registers the test element
// classes, then saves two process-wide values, the panel state and the position cascade, and puts
// them back after each test. Record tests fill an element, turn it into bytes, read those into a
// fresh element under a chosen version and compare snapshots of both. Dialog tests put a recorder
// or a lambda in place of the real dialog, so nothing waits for a user. Refresh tests switch the
// automatic refresh off, and must restore it, so that marks are handled only when the test asks.
class FPElementTest : public ::testing::Test {
protected:
    // Saves the shared state but does not reset it, so a test that depends on a starting value has
    // to set it, as the cascade test does.
    void SetUp() override {
        fptest::RegisterTestElements();
        savedState_ = FrontPanelState();
        savedCascade_ = DefaultPositionCascade();
    }
    void TearDown() override {
        FrontPanelState() = savedState_;
        DefaultPositionCascade() = savedCascade_;
    }

private:
    TFrontPanelState savedState_;
    QPoint savedCascade_;
};

// Every base field set away from its default.
void FillFields(TFP_Element& e) {
    e.ElementNumber = 7;
    e.SetBisteTransparent(true);
    e.FrontplattenNR = 2;
    e.resize(123, 45);
    // The last byte is above 0x7F and is not valid UTF-8 by itself; the hint has to come back from
    // the record byte for byte.
    e.Hint = "Pumpe \xE4";
    e.RuntimeEditable = true;
    e.SetBorderWidth(3);
    e.SetBevelWidth(2);
    e.SetBevelInner(TFP_Element::bvLowered);
    e.SetBevelOuter(TFP_Element::bvRaised);
    e.HintergrundFarbe = 0x112233;
    e.SetColor(0x445566);
    e.ColorFollowsPanel = false;
    e.BackgroundFollowsPanel = true;
    // Runs over the class's own hotkey count, so it fits five and ten alike. The keys are 'A',
    // 'B', 'C' and so on, all different, which makes a swapped or shifted hotkey record show up;
    // the actions cycle through 0, 1, 2.
    for (std::size_t i = 0; i < e.Hotkeys.size(); ++i) {
        e.Hotkeys[i]->Key = uint16_t('A' + i);
        e.Hotkeys[i]->ShiftState = kShiftBit | kCtrlBit;
        e.Hotkeys[i]->Action = int32_t(i % 3);
    }
    e.WebSortOrder = 99;
    e.PublishOnWeb = false;
    e.WebTitle = false;
    e.HtmlHead = {"<b>", "head"};
    e.HtmlFoot = {"foot"};
}

// A plain copy of an element's values, so that elements can be compared field by field. The
// hotkeys are flattened into tuples because the element holds them through pointers, and comparing
// those would compare addresses.
struct TFields {
    int32_t number, panel, width, height, border, bevelWidth, inner, outer, background, colour, sort;
    bool transparent, runtime, colourFollows, backgroundFollows, publish, title;
    std::string hint;
    std::vector<std::string> head, foot;
    std::vector<std::tuple<int, int, int>> hotkeys;
};

TFields Fields(const TFP_Element& e) {
    // Filled by position: the order here must match the declaration order in TFields. Many
    // neighbours are integers or booleans, so two swapped entries would still compile.
    TFields f{e.ElementNumber, e.FrontplattenNR, e.width(), e.height(), e.BorderWidth(), e.BevelWidth(),
              e.BevelInner(), e.BevelOuter(), e.HintergrundFarbe, e.Color(), e.WebSortOrder,
              e.GetBisteTransparent(), e.RuntimeEditable, e.ColorFollowsPanel, e.BackgroundFollowsPanel,
              e.PublishOnWeb, e.WebTitle, e.Hint, e.HtmlHead, e.HtmlFoot, {}};
    for (const auto& h : e.Hotkeys) f.hotkeys.emplace_back(h->Key, h->ShiftState, h->Action);
    return f;
}

TEST_F(FPElementTest, RecordGatesByVersion) {
    TTenKeys source;
    FillFields(source);
    // One complete record serves all versions. Under a lower version the reader has to stop after
    // the groups that version knows and leave the rest of the element alone.
    const QByteArray bytes = RecordBytes(source);
    const TFields full = Fields(source);
    // An untouched element supplies the expected value of each field that a version leaves out.
    TTenKeys pristine;
    const TFields none = Fields(pristine);

    struct Case {
        int version;
        int stage;  // 1: number and transparency; 2: + panel, size, hint, run-time flag; 3: + look
                    // and hotkeys; 4: everything
    };
    // The versions sit on both sides of the gates. For example 39 is stage 2: the panel becomes 2,
    // while the border keeps its constructor value. Version 42 yields sort order 7, the element
    // number, and 43 yields the stored 99.
    for (const Case c : {Case{2, 1}, Case{39, 2}, Case{42, 3}, Case{43, 4}, Case{255, 4}}) {
        SCOPED_TRACE(c.version);
        TTenKeys copy;
        ReadRecord(copy, bytes, c.version);
        const TFields f = Fields(copy);
        EXPECT_EQ(f.number, full.number);
        EXPECT_EQ(f.transparent, full.transparent);
        const bool s2 = c.stage >= 2, s3 = c.stage >= 3, s4 = c.stage >= 4;
        EXPECT_EQ(f.panel, s2 ? full.panel : none.panel);
        EXPECT_EQ(f.width, s2 ? full.width : none.width);
        EXPECT_EQ(f.height, s2 ? full.height : none.height);
        EXPECT_EQ(f.hint, s2 ? full.hint : none.hint);
        EXPECT_EQ(f.runtime, s2 ? full.runtime : none.runtime);
        EXPECT_EQ(f.border, s3 ? full.border : none.border);
        EXPECT_EQ(f.bevelWidth, s3 ? full.bevelWidth : none.bevelWidth);
        EXPECT_EQ(f.inner, s3 ? full.inner : none.inner);
        EXPECT_EQ(f.outer, s3 ? full.outer : none.outer);
        EXPECT_EQ(f.background, s3 ? full.background : none.background);
        EXPECT_EQ(f.colour, s3 ? full.colour : none.colour);
        EXPECT_EQ(f.colourFollows, s3 ? full.colourFollows : none.colourFollows);
        EXPECT_EQ(f.backgroundFollows, s3 ? full.backgroundFollows : none.backgroundFollows);
        EXPECT_EQ(f.hotkeys, s3 ? full.hotkeys : none.hotkeys);
        // Between 40 and 42 the sort order is the element number.
        EXPECT_EQ(f.sort, s4 ? full.sort : (s3 ? full.number : none.sort));
        EXPECT_EQ(f.publish, s4 ? full.publish : none.publish);
        EXPECT_EQ(f.title, s4 ? full.title : none.title);
        EXPECT_EQ(f.head, s4 ? full.head : none.head);
        EXPECT_EQ(f.foot, s4 ? full.foot : none.foot);
        // Writing the copy again must give identical bytes, which also covers anything in the
        // record that TFields does not hold.
        if (c.version == 255) {
            EXPECT_EQ(RecordBytes(copy), bytes);
        }
    }
}

TEST_F(FPElementTest, HotkeyRecordsFollowTheClass) {
    TFiveKeys five;
    FillFields(five);
    TTenKeys ten;
    FillFields(ten);
    // Five hotkey records are five records shorter than ten.
    const int hotkeyRecord = 2 + 1 + 1 + 1 + 2;  // Int8 key tags, three Booleans, Int8 action
    // Each hotkey record takes 7 bytes, so the difference is exactly 35. The record's length thus
    // depends on the class, and bytes written by a five-key element are read back by a five-key
    // element below.
    EXPECT_EQ(RecordBytes(ten).size() - RecordBytes(five).size(), std::size_t(5 * hotkeyRecord));
    TFiveKeys copy;
    ReadRecord(copy, RecordBytes(five), 255);
    EXPECT_EQ(Fields(copy).hotkeys, Fields(five).hotkeys);
    EXPECT_EQ(RecordBytes(copy), RecordBytes(five));
}

// Records of the oldest layout and with hostile size words.
TEST_F(FPElementTest, PageFieldAndSizeWords) {
    struct Case {
        int32_t panelField;
        std::vector<uint8_t> sizeWords;
        int panel, width, height;
    };
    // Gives the constructor's size, which the case without size words must keep.
    TTenKeys fresh;
    const int w0 = fresh.width(), h0 = fresh.height();
    // A negative panel field is the panel number minus 10000 and announces two signed 16-bit
    // words, low byte first, for width and height: -9998 means panel 2, and 0x50 0x00 is 80.
    // Negative sizes end up as 0; 0xFFFF reads as -1, hence height 0.
    const Case cases[] = {
        {3, {}, 3, w0, h0},                        // not negative: no size words, constructor size
        {-9998, {0x50, 0x00, 0x20, 0x00}, 2, 80, 32},
        {-10000, {0x01, 0x80, 0x14, 0x00}, 0, 0, 20},  // 0x8001 reads as -32767: width 0
        {-10000, {0x10, 0x00, 0xFF, 0xFF}, 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelField);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            TWriter w(&buffer);
            // Written by hand in the record's order, because an element could not itself produce
            // the negative sizes.
            w.WriteInteger(int32_t{4});
            w.WriteBoolean(false);
            w.WriteInteger(c.panelField);
            if (!c.sizeWords.empty()) w.Write(c.sizeWords.data(), c.sizeWords.size());
            w.WriteString("hint");
            w.WriteBoolean(true);
        }
        TTenKeys e;
        // Version 39 ends the record after the run-time flag, so no look or hotkey data has to
        // follow.
        ReadRecord(e, buffer.data(), 39);
        EXPECT_EQ(e.FrontplattenNR, c.panel);
        EXPECT_EQ(e.width(), c.width);
        EXPECT_EQ(e.height(), c.height);
        // The hint and the flag come after the optional size words; they read correctly only if
        // the reader consumed exactly the words that were there.
        EXPECT_EQ(e.Hint, "hint");
        EXPECT_TRUE(e.RuntimeEditable);
    }
}

TEST_F(FPElementTest, DefaultPositionCascade) {
    // The cascade is shared by all elements and moves on with each construction, so the start is
    // fixed here. Steps are 32 pixels, five to a row and five rows: the 25th element lands at 160,
    // 160 and the 26th is back at 32, 32.
    DefaultPositionCascade() = QPoint(0, 0);
    std::vector<std::unique_ptr<TTenKeys>> elements;
    for (int i = 0; i < 26; ++i) elements.push_back(std::make_unique<TTenKeys>());
    EXPECT_EQ(elements[0]->pos(), QPoint(32, 32));
    EXPECT_EQ(elements[4]->pos(), QPoint(160, 32));
    EXPECT_EQ(elements[5]->pos(), QPoint(32, 64));
    EXPECT_EQ(elements[24]->pos(), QPoint(160, 160));
    EXPECT_EQ(elements[25]->pos(), QPoint(32, 32));
}

TEST_F(FPElementTest, MatchesSectionComparesExactly) {
    TTenKeys e;
    e.ElementName = "PT1";
    EXPECT_TRUE(e.MatchesSection("MainModul", "MainModul.PT1"));
    // The match also leaves the joined name, module, dot and element name, in FullName.
    EXPECT_EQ(e.FullName, "MainModul.PT1");
    EXPECT_FALSE(e.MatchesSection("MainModul", "MainModul.pt1"));
}

TEST_F(FPElementTest, FrameInsetAndAspectRule) {
    TTenKeys e;
    e.SetBorderWidth(3);
    e.SetBevelWidth(2);
    e.SetBevelOuter(TFP_Element::bvRaised);
    // Border 3 plus one bevel of 2 gives 5; once the inner bevel is on as well, its width counts
    // again and gives 7.
    EXPECT_EQ(e.FrameInset(), 5);
    e.SetBevelInner(TFP_Element::bvLowered);
    EXPECT_EQ(e.FrameInset(), 7);
    // With 0 as second argument the width is the first argument times the ratio, halves going to
    // the even number. In the last case 27 * 2.0 alone would be 54; the inset of 5 brings it down
    // to 44.
    EXPECT_EQ(TFP_Element::AspectWidth(25, 0, 1.5L), 38);  // 37.5 to even
    EXPECT_EQ(TFP_Element::AspectWidth(27, 0, 1.5L), 40);  // 40.5 to even
    EXPECT_EQ(TFP_Element::AspectWidth(27, 5, 2.0L), 44);
}

class TRecordingPresenter : public TPropDialogPresenter {
public:
    // Installs itself for its own lifetime and hands back the previous presenter at the end, so
    // nested presenters must be destroyed in reverse order of creation.
    TRecordingPresenter() : previous_(PropDialogPresenter()) { SetPropDialogPresenter(this); }
    ~TRecordingPresenter() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog& dialog) override {
        ++Calls;
        Caption = dialog.Caption;
        // Keeps the rows of the latest call only; otherwise a second dialog in the same test would
        // append to the first one's.
        Rows.clear();
        for (const TProp* row : dialog.Page().Rows()) Rows.push_back(row->Caption());
        return 2;
    }
    int Calls = 0;
    QString Caption;
    std::vector<std::string> Rows;

private:
    TPropDialogPresenter* previous_;
};

// An element whose dialog is the standard rows only.
class TDialogElement : public fptest::THotkeyElement<2> {
public:
    // Finishing straight after beginning adds no rows of its own, so the presenter sees just what
    // the base class contributes.
    int EditProperties() override { return FinishPropertyDialog(BeginPropertyDialog(1234)); }
};

TEST_F(FPElementTest, PropertyDialogEndsWithTheStandardRows) {
    // The captions are compared as literal German texts, so the language has to be fixed first.
    test::ScopedLanguage german(0);
    TRecordingPresenter presenter;
    TDialogElement e;
    e.Hint = "Motor";
    e.userEdit = true;
    e.EditProperties();
    EXPECT_EQ(presenter.Caption, QStringLiteral("Motor"));
    EXPECT_EQ(presenter.Rows, (std::vector<std::string>{"Hotkeys", "Hotkey 1", "Hotkey 2", "Optionen", "Hinweistext",
                                                        "Zur Laufzeit einstellbar"}));
    // Without userEdit the run-time row is dropped and the hint text becomes the last row.
    e.userEdit = false;
    e.EditProperties();
    EXPECT_EQ(presenter.Rows.back(), "Hinweistext");
}

TEST_F(FPElementTest, DoubleClickInRunModeNeedsRuntimeEditable) {
    TRecordingPresenter presenter;
    TDialogElement e;
    e.userEdit = false;
    // sendEvent delivers at once, so the call count can be checked right after it and the element
    // need not be shown.
    auto doubleClick = [&e] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&e, &event);
    };
    doubleClick();
    EXPECT_EQ(presenter.Calls, 0);
    e.RuntimeEditable = true;
    doubleClick();
    EXPECT_EQ(presenter.Calls, 1);
}

TEST_F(FPElementTest, FrameDialogTakesTheLookOverOnlyOnOk) {
    test::ScopedLanguage german(0);
    // Put back on the last line. Use EXPECT rather than ASSERT in between: an early return would
    // leave the global service holding a lambda that refers to dead locals.
    const TPanelDlgService saved = PanelDlgService();
    bool confirm = false;
    QString caption;
    // Changes the look in both runs and captures confirm by reference, so the first run shows that
    // edits are dropped when the dialog returns false.
    PanelDlgService() = [&](const QString& c, TPanelLook& look) {
        caption = c;
        look.Transparent = true;
        look.Outer = TPanelLook::bvLowered;
        look.Inner = TPanelLook::bvRaised;
        look.BorderWidth = 4;
        look.BevelWidth = 3;
        look.FrameColor = 0x010203;
        look.FrameFollowsPanel = false;
        look.BackgroundColor = 0x0A0B0C;
        look.BackgroundFollowsPanel = true;
        return confirm;
    };
    TTenKeys e;
    e.Hint = "Pumpe";
    e.ElementName = "PT1";
    // Comparing whole records checks all stored fields at once for the cancelled dialog.
    const QByteArray before = RecordBytes(e);
    e.EditFrameAndBackground();
    EXPECT_EQ(caption, QStringLiteral("Rahmen & Hintergrund - Pumpe PT1"));
    EXPECT_EQ(RecordBytes(e), before);

    confirm = true;
    e.EditFrameAndBackground();
    EXPECT_TRUE(e.GetBisteTransparent());
    EXPECT_EQ(e.BevelOuter(), TFP_Element::bvLowered);
    EXPECT_EQ(e.BevelInner(), TFP_Element::bvRaised);
    EXPECT_EQ(e.BorderWidth(), 4);
    EXPECT_EQ(e.BevelWidth(), 3);
    EXPECT_EQ(e.HintergrundFarbe, 0x0A0B0C);
    EXPECT_TRUE(e.BackgroundFollowsPanel);
    EXPECT_FALSE(e.ColorFollowsPanel);
    // The frame colour comes last, after the background colour set it too.
    EXPECT_EQ(e.Color(), 0x010203);
    PanelDlgService() = saved;
}

TEST_F(FPElementTest, HotkeysFireThroughTheElement) {
    TTenKeys e;
    e.Hotkeys[3]->Key = 'A';
    e.Hotkeys[3]->Action = 2;
    e.HotkeyDown('A', 0);
    e.HotkeyDown('A', 0);  // held: once
    EXPECT_EQ(e.Fired, 2);
    // Released first, because a key still held would be ignored anyway and the next press would
    // prove nothing about the shift state.
    e.HotkeyUp('A', 0);
    e.HotkeyDown('A', kShiftBit);  // another shift state
    EXPECT_EQ(e.Fired, 2);
}

TEST_F(FPElementTest, NumberTexts) {
    EXPECT_DOUBLE_EQ(double(TFP_Element::TextToFloat("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(double(TFP_Element::TextToFloat(" -2.25 ")), -2.25);
    EXPECT_DOUBLE_EQ(double(TFP_Element::TextToFloat("1e3")), 1000.0);
    // Text that is no number gives 0, so the result alone cannot tell it from a real "0".
    EXPECT_EQ(TFP_Element::TextToFloat("abc"), 0.0L);
    EXPECT_DOUBLE_EQ(double(TFP_Element::TextToFloat(TFP_Element::FloatToText(0.125L))), 0.125);

    struct Whole {
        const char* text;
        std::errc error;
        long long value;
    };
    // The whole text has to be a number apart from surrounding spaces. Out of range sets the
    // nearest limit along with the error, whereas an invalid text leaves the caller's value, here
    // 5, untouched.
    const Whole wholes[] = {
        {" +12 ", std::errc(), 12},
        {"-7", std::errc(), -7},
        {"99999999999999999999", std::errc::result_out_of_range, std::numeric_limits<long long>::max()},
        {"-99999999999999999999", std::errc::result_out_of_range, std::numeric_limits<long long>::min()},
        {"", std::errc::invalid_argument, 5},
        {"1.5", std::errc::invalid_argument, 5},
        {"12a", std::errc::invalid_argument, 5},
        {"+", std::errc::invalid_argument, 5},
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.text);
        long long value = 5;  // kept when the text is no whole number
        EXPECT_EQ(TFP_Element::TextToWhole(w.text, value), w.error);
        EXPECT_EQ(value, w.value);
    }
}

TEST_F(FPElementTest, FocusMarkerIsARedTriangleInTheCorner) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TFP_Element::DrawFocusMarker(p);
    // Painting has to be finished before the pixels are read.
    p.end();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(7, 7), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 6), QColor(Qt::white));
}

// An element that records what the refresh asks it to repaint.
class TRefreshProbe : public TFP_Element {
public:
    std::vector<QRect> Repaints;

protected:
    // Replaces the base's repaint, so the parts are only noted down and no window is needed.
    void RefreshChanged(const QRect& part) override { Repaints.push_back(part); }
};

TEST_F(FPElementTest, RefreshRepaintsEachMarkedElementOnceWithItsPartsJoined) {
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    // Clears marks left over from earlier, since the list of marked elements is shared and the
    // counts below are absolute.
    TFP_Element::RefreshChangedElements();
    TRefreshProbe parts, whole, unmarked;
    whole.resize(30, 20);
    auto gone = std::make_unique<TRefreshProbe>();

    parts.MarkChanged(QRect(2, 2, 4, 4));
    parts.MarkChanged(QRect(10, 12, 3, 3));
    whole.MarkChanged(QRect(1, 1, 2, 2));
    // A mark without a rectangle covers the whole element and swallows the smaller part marked
    // before it.
    whole.MarkChanged();
    gone->MarkChanged();
    EXPECT_TRUE(parts.ChangeMarked());
    EXPECT_FALSE(unmarked.ChangeMarked());
    EXPECT_EQ(TFP_Element::ChangedElementCount(), 3u);
    gone.reset();  // destroyed while marked: the refresh passes over it
    // The count drops at destruction, before the refresh runs, so the list keeps no pointer to the
    // dead element.
    EXPECT_EQ(TFP_Element::ChangedElementCount(), 2u);
    EXPECT_TRUE(parts.Repaints.empty());  // nothing before the refresh

    TFP_Element::RefreshChangedElements();
    // The joined part is the bounding rectangle: columns 2 to 5 and 10 to 12 give 2 to 12, width
    // 11; rows 2 to 5 and 12 to 14 give 2 to 14, height 13.
    EXPECT_EQ(parts.Repaints, (std::vector<QRect>{QRect(2, 2, 11, 13)}));
    EXPECT_EQ(whole.Repaints, (std::vector<QRect>{QRect(0, 0, 30, 20)}));
    EXPECT_TRUE(unmarked.Repaints.empty());
    EXPECT_FALSE(parts.ChangeMarked());
    EXPECT_EQ(TFP_Element::ChangedElementCount(), 0u);

    // A second refresh with nothing marked repaints nothing; a new mark starts afresh.
    TFP_Element::RefreshChangedElements();
    parts.MarkChanged(QRect(0, 0, 1, 1));
    TFP_Element::RefreshChangedElements();
    EXPECT_EQ(parts.Repaints, (std::vector<QRect>{QRect(2, 2, 11, 13), QRect(0, 0, 1, 1)}));
    EXPECT_EQ(whole.Repaints.size(), 1u);
    TFP_Element::SetAutomaticRefresh(automatic);
}

TEST_F(FPElementTest, ElementPaintsCountAndAMarkPaintsOnlyAtTheRefresh) {
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    QWidget panel;
    panel.resize(200, 100);
    // Owned by the panel, which deletes it as its child.
    auto* element = new TFP_Element(&panel);
    element->setGeometry(10, 10, 40, 30);
    panel.show();
    // Lets the paints caused by showing the window happen before the baseline is taken. The
    // counter is static, so the test compares differences.
    QApplication::processEvents();
    const long long paints = TFP_Element::PaintCount();
    element->MarkChanged();
    // Gives a paint the chance to occur; the unchanged count then shows that marking alone
    // requests none.
    QApplication::processEvents();
    EXPECT_EQ(TFP_Element::PaintCount(), paints);
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
    EXPECT_EQ(TFP_Element::PaintCount(), paints + 1);
    TFP_Element::SetAutomaticRefresh(automatic);
}

}  // namespace
}  // namespace nemrix
