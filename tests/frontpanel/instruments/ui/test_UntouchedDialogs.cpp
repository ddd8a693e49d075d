// A dialog confirmed with OK changes only what the user changed in it. Every element kind's
// property dialog, opened by a double click through the panel window and confirmed untouched
// with its OK button, leaves the element's record as it was (also a value its row's bounds do not
// hold, such as the meter's inertia and the bars' fall time); a number typed beyond a row's bounds
// is still taken as the nearest bound. Every list row shows what an untouched OK keeps, a value
// beyond its items too. A meter keeps its size through it, at its own default size
// and at a size the user dragged its frame to. The window's settings dialog confirmed untouched
// leaves the window where the user put it, in the editing look and during a run (F7). Every
// kind's "Optionen" section has its hint row's width and its run-time row; the picture's dialog
// confirmed loads its file again; a colour row's swatch is a raised button in its colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/MenuClicks.h"
#include "common/TestSupport.h"
#include "core/files/ProjectFile.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/QMXButton.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Lampe.h"
#include "frontpanel/elements/ui/FP_Logo.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"
#include "frontpanel/elements/ui/RegisterElementClasses.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/LookDialogs.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/PickColor.h"
#include "frontpanel/ui/Frontpl.h"
#include "frontpanel/ui/PanelWindowFixture.h"
#include "frontpanel/ui/Sizer.h"
#include "platform/FileName.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace {

// What the user does with the dialog that opens: the property dialog is handed to `onDialog`
// (which confirms it); a message box, or a window of its own, is closed as Esc closes it.
class TDialogAnswer {
public:
    explicit TDialogAnswer(std::function<void(TDefault_Dlg&)> onDialog) : onDialog_(std::move(onDialog)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == answered_) return;
            answered_ = modal;
            if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
                ++Dialogs;
                onDialog_(*dialog);
            } else {
                modal->close();
            }
        });
        timer_.start();
    }
    int Dialogs = 0;

private:
    std::function<void(TDefault_Dlg&)> onDialog_;
    QPointer<QWidget> answered_;
    QTimer timer_;
};

void ClickOK(TDefault_Dlg& dialog) { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); }

// The spin of the row captioned `caption` (nullptr when the dialog has no such row).
TKitSpinEdit* SpinOfRow(TDefault_Dlg& dialog, const std::string& caption) {
    for (TProp* row : dialog.Model().Page().Rows()) {
        if (row->Caption() != caption || row->Kind() != TPropKind::Spin) continue;
        TPropRowWidget* widget = dialog.RowWidget(*row);
        if (widget == nullptr || widget->Controls().empty()) return nullptr;
        return qobject_cast<TKitSpinEdit*>(widget->Controls().front());
    }
    return nullptr;
}

// Types a number into the row's spin as the user does: a click into it, everything selected, the
// digits, then OK.
void TypeIntoRowAndConfirm(TDefault_Dlg& dialog, const std::string& caption, const char* digits) {
    TKitSpinEdit* spin = SpinOfRow(dialog, caption);
    ASSERT_NE(spin, nullptr) << caption;
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(5, spin->height() / 2));
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::fromLatin1(digits));
    ClickOK(dialog);
}

QByteArray Record(TFP_Element& element) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        element.WriteToStream(&buffer, writer);
    }
    return buffer.data();
}


class UntouchedDialogs : public test::PanelWindowTest {
protected:
    // A double click on the element through the window, as the user makes it: a click, then the
    // double click, each to the widget under the pointer.
    void DoubleClick(TFP_Element& element) {
        const QPoint at = element.mapTo(window.get(), element.rect().center());
        const auto under = [&] {
            QWidget* w = window->childAt(at);
            return w != nullptr ? w : window.get();
        };
        QWidget* first = under();
        QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, first->mapFrom(window.get(), at));
        QWidget* second = under();
        QTest::mouseDClick(second, Qt::LeftButton, Qt::NoModifier, second->mapFrom(window.get(), at));
        QApplication::processEvents();
    }

    TFP_Element* Place(const std::string& kind) {
        TFP_Element* element = root.AddElement(kind);
        if (element == nullptr) return nullptr;
        element->move(40, 40);
        element->show();
        element->raise();
        QApplication::processEvents();
        return element;
    }
    void Remove(TFP_Element* element) {
        root.Deselect(-1);
        root.DeleteElement(element);
        QApplication::processEvents();
    }

};

TEST_F(UntouchedDialogs, EveryElementsDialogConfirmedUntouchedKeepsItsRecord) {
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    window->SetRunning(false);
    const std::vector<std::string> kinds = test::RegisteredElementKinds();
    ASSERT_GT(kinds.size(), 40u);
    std::set<std::string> confirmed;
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind);
        ASSERT_NE(element, nullptr);
        const QByteArray before = Record(*element);
        {
            TDialogAnswer answer(ClickOK);
            DoubleClick(*element);
            ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            if (answer.Dialogs > 0) confirmed.insert(kind);
        }
        EXPECT_EQ(Record(*element).toHex().toStdString(), before.toHex().toStdString());
        Remove(element);
    }
    // The kinds whose rows hold values beyond their bounds were among them.
    for (const char* kind : {"TMeter", "TLEDBAR", "TLeuchtbalken"}) EXPECT_EQ(confirmed.count(kind), 1u) << kind;
    EXPECT_GT(confirmed.size(), 30u);
}

// The list rows of a property dialog on the screen, each with the variable OK writes, the number of
// its own items (without an entry for a stored value they lack) and its drop-down.
struct TListRow {
    TProp* row;
    int* bound;
    int count;
    QComboBox* combo;
};
std::vector<TListRow> ListRows(TDefault_Dlg& dialog) {
    std::vector<TListRow> rows;
    for (TProp* row : dialog.Model().Page().Rows()) {
        TPropRowWidget* widget = dialog.RowWidget(*row);
        QComboBox* combo = widget != nullptr ? widget->findChild<QComboBox*>() : nullptr;
        if (combo == nullptr) continue;
        if (auto* list = dynamic_cast<TComboProp*>(row)) {
            const auto& e = list->ComboEditor();
            rows.push_back({row, &list->Bound(), static_cast<int>(e.Items().size()) - (e.HasOutsideEntry() ? 1 : 0), combo});
        } else if (auto* images = dynamic_cast<TImageComboProp*>(row)) {
            const auto& e = images->ImageComboEditor();
            rows.push_back({row, &images->Bound(), static_cast<int>(e.Items().size()) - (e.HasOutsideEntry() ? 1 : 0),
                            combo});
        }
    }
    return rows;
}

// Every list row's caption and text as the dialog shows them.
std::vector<std::string> ListTexts(TDefault_Dlg& dialog) {
    std::vector<std::string> texts;
    for (const TListRow& r : ListRows(dialog)) texts.push_back(r.row->Caption() + ": " + r.combo->currentText().toStdString());
    return texts;
}

// Every element kind's list rows, each given a value beyond its items (its variable set while the
// dialog is open, then OK), as a panel of another version may bring them: opened again by a double
// click, every list row shows what the element keeps, a value it keeps beyond the items by an entry
// of its own that says what it is (the list's own numbering, or the row's kind and the number;
// never "#" and a number, or an empty row), OK untouched leaves the record as it was, and opened once more
// every row shows what it showed.
TEST_F(UntouchedDialogs, EveryElementsListRowShowsWhatAnUntouchedOKKeeps) {
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    window->SetRunning(false);
    std::set<std::string> walked;
    for (const std::string& kind : test::RegisteredElementKinds()) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind);
        ASSERT_NE(element, nullptr);
        const auto open = [&](const std::function<void(TDefault_Dlg&)>& onDialog) {
            TDialogAnswer answer(onDialog);
            DoubleClick(*element);
            EXPECT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            return answer.Dialogs > 0;
        };
        std::size_t lists = 0;
        const bool hasDialog = open([&](TDefault_Dlg& dialog) {
            std::vector<TListRow> rows = ListRows(dialog);
            lists = rows.size();
            for (TListRow& r : rows) *r.bound = r.count + 3;
            ClickOK(dialog);
        });
        if (!hasDialog || lists == 0) {
            Remove(element);
            continue;
        }
        walked.insert(kind);
        const QByteArray kept = Record(*element);
        std::vector<std::string> shown;
        EXPECT_TRUE(open([&](TDefault_Dlg& dialog) {
            shown = ListTexts(dialog);
            for (TListRow& r : ListRows(dialog)) {
                SCOPED_TRACE(r.row->Caption());
                if (*r.bound == -1) continue;
                EXPECT_GE(r.combo->currentIndex(), 0) << "an empty row";
                if (*r.bound < 0 || *r.bound >= r.count) {
                    EXPECT_EQ(r.combo->currentIndex(), r.count) << "the kept value's own entry";
                    const std::string text = r.combo->currentText().toStdString();
                    EXPECT_FALSE(text.empty());
                    if (!text.empty()) {
                        EXPECT_FALSE(text[0] == '#' || text[0] == '-') << text;
                    }
                    EXPECT_NE(text.find_first_of("0123456789"), std::string::npos) << text << " names no number";
                }
            }
            ClickOK(dialog);
        }));
        EXPECT_EQ(Record(*element).toHex().toStdString(), kept.toHex().toStdString());
        std::vector<std::string> again;
        EXPECT_TRUE(open([&](TDefault_Dlg& dialog) {
            again = ListTexts(dialog);
            ClickOK(dialog);
        }));
        EXPECT_EQ(again, shown);
        EXPECT_EQ(Record(*element).toHex().toStdString(), kept.toHex().toStdString());
        Remove(element);
    }
    // Kinds with list rows were among them.
    for (const char* kind : {"TMeter", "TLEDBAR", "TPLampe", "TRahmen"}) EXPECT_EQ(walked.count(kind), 1u) << kind;
}

// A meter keeps its size through a double click and its dialog, confirmed untouched or cancelled:
// at its own default size, and at a size the user gave it by dragging a handle of its frame, which
// holds it to its ratio of 5:3.
TEST_F(UntouchedDialogs, AMeterKeepsItsSizeThroughADoubleClick) {
    test::ScopedLanguage german(0);
    window->SetRunning(false);
    FrontPanelState().GridStep = 1;
    struct TCase {
        const char* name;
        int handle;  // 0: the size the meter is made with
        QPoint drag;
    };
    const TCase cases[] = {
        {"default size", 0, {}},          {"bottom edge", 5, {0, 31}},        {"right edge", 6, {23, 0}},
        {"left edge", 2, {-17, 0}},        {"corner, wider", 8, {40, 10}},     {"corner, lower", 8, {5, -20}},
        {"top left corner", 1, {-9, -30}},
    };
    for (const TCase& c : cases) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ok ? ", OK" : ", Cancel"));
            TFP_Element* meter = Place("TMeter");
            ASSERT_NE(meter, nullptr);
            ASSERT_EQ(meter->size(), QSize(160, 96));
            if (c.handle != 0) {
                // A click selects the meter; its frame's handle is dragged through the window.
                const QPoint inside = meter->mapTo(window.get(), meter->rect().center());
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
                auto* frame = qobject_cast<TSizer*>(meter->parentWidget());
                ASSERT_NE(frame, nullptr);
                const QPoint grab =
                    frame->mapTo(window.get(), frame->HandleRects()[std::size_t(c.handle - 1)].center());
                QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grab);
                QTest::mouseMove(window->windowHandle(), grab + c.drag);
                QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, grab + c.drag);
                QApplication::processEvents();
                EXPECT_NE(meter->size(), QSize(160, 96));
                EXPECT_EQ(meter->width(), TFP_Element::AspectWidth(meter->height(), 0, 5.0L / 3.0L));
            }
            const QSize sized = meter->size();
            const QByteArray before = Record(*meter);
            {
                TDialogAnswer answer([&](TDefault_Dlg& dialog) {
                    QTest::mouseClick(ok ? dialog.OKBtn : dialog.CancelBtn, Qt::LeftButton);
                });
                DoubleClick(*meter);
                ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
                EXPECT_EQ(answer.Dialogs, 1);
            }
            EXPECT_EQ(meter->size(), sized);
            EXPECT_EQ(Record(*meter).toHex().toStdString(), before.toHex().toStdString());
            Remove(meter);
        }
    }
}

// What the user types into the row is bounded by it; the value left alone stays.
TEST_F(UntouchedDialogs, ANumberTypedBeyondTheRowsBoundsIsTakenAsTheBound) {
    test::ScopedLanguage german(0);
    window->SetRunning(false);
    struct TCase {
        const char* kind;
        const char* row;
        const char* typed;
        int expected;
    };
    const TCase cases[] = {
        {"TMeter", "Tr\xE4gheit", "50", 10},       {"TMeter", "Tr\xE4gheit", "7", 7},
        {"TLEDBAR", "Abfallzeit", "99", 10},       {"TLEDBAR", "Abfallzeit", "3", 3},
        {"TLeuchtbalken", "Abfallzeit", "60", 10}, {"TLeuchtbalken", "Abfallzeit", "0", 0},
    };
    const auto stored = [](TFP_Element* element) {
        if (auto* meter = dynamic_cast<TMeter*>(element)) return static_cast<int>(meter->Movement().MTraegheit);
        if (auto* bar = dynamic_cast<TLEDBAR*>(element)) return bar->LEDDecay();
        if (auto* bar = dynamic_cast<TLeuchtbalken*>(element)) return bar->LEDDecay();
        return -1;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
        TFP_Element* element = Place(c.kind);
        ASSERT_NE(element, nullptr);
        EXPECT_GT(stored(element), 10);  // the default lies beyond the row's bounds
        {
            TDialogAnswer answer([&](TDefault_Dlg& dialog) { TypeIntoRowAndConfirm(dialog, c.row, c.typed); });
            DoubleClick(*element);
            ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            EXPECT_EQ(answer.Dialogs, 1);
        }
        EXPECT_EQ(stored(element), c.expected);
        Remove(element);
    }
}

// The settings dialog confirmed or cancelled untouched: the window keeps the place and size the
// user gave it after the project was opened, with and without "Letzte Einstellung merken".
TEST_F(UntouchedDialogs, TheSettingsDialogConfirmedUntouchedLeavesTheWindowWhereTheUserPutIt) {
    test::ScopedLanguage german(0);
    struct TCase {
        bool running;
        bool autoSave;
        bool ok;
    };
    for (const TCase c : {TCase{false, false, true}, TCase{false, true, true}, TCase{false, false, false},
                          TCase{true, false, true}, TCase{true, true, true}, TCase{true, false, false}}) {
        SCOPED_TRACE(std::string(c.running ? "run" : "editing") + (c.autoSave ? ", remembered" : "") +
                     (c.ok ? ", OK" : ", Cancel"));
        window->SetRunning(false);
        // The project opened: its window block places the window.
        TFrontplWindowBlock block;
        block.Left = 20;
        block.Top = 30;
        block.Width = 520;
        block.Height = 200;
        block.Title = "Frontplatte";
        block.TabCaptions = {"Frontplatte 1"};
        block.AutoSave = c.autoSave;
        window->ApplyWindowBlock(block);
        ASSERT_EQ(window->geometry(), QRect(20, 30, 520, 200));
        if (c.running) {
            // "Grösse einstellbar": a running panel takes a size of the user's only with it
            window->Options.Skalierbar = true;
            window->RememberBounds();
            window->SetRunning(true);
        }
        // The user moves the window and makes it larger.
        const QRect placed(90, 70, 600, 300);
        window->setGeometry(placed);
        ASSERT_EQ(window->geometry(), placed);
        {
            TDialogAnswer answer([&](TDefault_Dlg& dialog) {
                QTest::mouseClick(c.ok ? dialog.OKBtn : dialog.CancelBtn, Qt::LeftButton);
            });
            if (c.running) {
                QTest::keyClick(window.get(), Qt::Key_F7);
            } else {
                QTest::mouseClick(window->Button("DlgBtn"), Qt::LeftButton);
            }
            ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            EXPECT_EQ(answer.Dialogs, 1);
        }
        EXPECT_EQ(window->geometry(), placed);
        // The look's change at the run's stop brings the editing geometry back, as before.
        if (c.running) {
            window->SetRunning(false);
            EXPECT_EQ(window->geometry(), c.autoSave ? placed : QRect(20, 30, 520, 200));
        }
    }
}

// The "Optionen" section of every element kind's dialog, opened by a double click: the
// "Hinweistext" row is 190 wide unless the kind's own width is listed, and "Zur Laufzeit
// einstellbar" follows it in the editing look, except where the kind offers none.
using ElementDialogOptions = UntouchedDialogs;

TEST_F(ElementDialogOptions, HintRowWidthAndRunTimeRowOfEveryKind) {
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    window->SetRunning(false);
    struct TOptions {
        int hintWidth = 0;  // 0: no "Hinweistext" row
        bool runTimeRow = false;
    };
    const std::map<std::string, TOptions> own = {
        {"TTabelle", {140, true}},     {"TFPXY", {140, false}}, {"TFP_Analyser", {200, true}},
        {"TFP_Scope", {200, true}},    {"TFPGraf", {200, false}}, {"TStiftplotter", {120, true}},
    };
    std::map<std::string, TOptions> seen;
    for (const std::string& kind : test::RegisteredElementKinds()) {
        SCOPED_TRACE(kind);
        TFP_Element* element = Place(kind);
        ASSERT_NE(element, nullptr);
        TOptions options;
        {
            TDialogAnswer answer([&options](TDefault_Dlg& dialog) {
                for (TProp* row : dialog.Model().Page().Rows()) {
                    TPropRowWidget* widget = dialog.RowWidget(*row);
                    if (row->Caption() == "Hinweistext" && widget != nullptr && !widget->Controls().empty()) {
                        options.hintWidth = widget->Controls().front()->width();
                    }
                    if (row->Caption() == "Zur Laufzeit einstellbar") options.runTimeRow = true;
                }
                QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
            });
            DoubleClick(*element);
            ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        }
        if (options.hintWidth > 0) seen[kind] = options;
        Remove(element);
    }
    for (const auto& [kind, options] : own) {
        ASSERT_EQ(seen.count(kind), 1u) << kind;
        EXPECT_EQ(seen[kind].hintWidth, options.hintWidth) << kind;
        EXPECT_EQ(seen[kind].runTimeRow, options.runTimeRow) << kind;
    }
    // Every other kind: 190, and the run-time row.
    EXPECT_GT(seen.size(), 25u);
    for (const auto& [kind, options] : seen) {
        if (own.count(kind) != 0) continue;
        EXPECT_EQ(options.hintWidth, 190) << kind;
        EXPECT_TRUE(options.runTimeRow) << kind;
    }
}

// The picture's dialog confirmed with the file it shows loads that file again: a picture changed
// on disk since shows as it is now. Cancelled, it loads nothing.
using PictureDialog = UntouchedDialogs;

TEST_F(PictureDialog, OkLoadsTheSameFileAgain) {
    test::ScopedLanguage german(0);
    window->SetRunning(false);
    const QString path = folder.filePath(QStringLiteral("reloaded.bmp"));
    const auto save = [&path](QColor colour) {
        QImage image(48, 24, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path, "BMP"));
    };
    save(Qt::blue);
    auto* logo = dynamic_cast<TLogo*>(Place("TLogo"));
    ASSERT_NE(logo, nullptr);
    logo->FileName = PathFromQ(path);
    logo->LoadPicture();
    ASSERT_EQ(logo->Picture().pixelColor(10, 10), QColor(Qt::blue));
    save(Qt::red);
    const struct {
        const char* name;
        QPushButton* TDefault_Dlg::*button;
        QColor shown;
    } steps[] = {{"Cancel", &TDefault_Dlg::CancelBtn, Qt::blue}, {"OK", &TDefault_Dlg::OKBtn, Qt::red}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        TDialogAnswer answer([&step](TDefault_Dlg& dialog) { QTest::mouseClick(dialog.*step.button, Qt::LeftButton); });
        DoubleClick(*logo);
        ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        EXPECT_EQ(answer.Dialogs, 1);
        EXPECT_EQ(logo->FileName, PathFromQ(path));
        EXPECT_EQ(logo->Picture().pixelColor(10, 10), step.shown);
    }
}

// "Neue Bitmap" from the page's menu shows the crossed placeholder of 40 x 40 in its size; so it
// does confirmed with its dialog's OK without a file, and so does the same picture when the page
// writes and reads it, also when it names a file that is gone.
TEST_F(PictureDialog, ANewPictureConfirmedWithoutAFileShowsThePlaceholderAsReadingDoes) {
    test::ScopedLanguage german(0);
    window->SetRunning(false);
    const QPoint empty = root.mapTo(window.get(), QPoint(root.width() - 20, root.height() - 20));
    const std::size_t before = root.Elements.size();
    bool chosen = false;
    ASSERT_TRUE(test::RightClickMenu(window.get(), empty, [&](QMenu& menu) {
        for (QAction* item : menu.actions()) {
            if (item->text() != QStringLiteral("Neue Bitmap")) continue;
            test::ClickMenuItem(menu, item);
            chosen = true;
            return;
        }
    }));
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(test::SpinUntil([&] { return root.Elements.size() == before + 1; }, 30000));
    auto* logo = dynamic_cast<TLogo*>(root.Elements.back()->Element);
    ASSERT_NE(logo, nullptr);
    // Placed, it shows the placeholder already (never a blank box).
    EXPECT_TRUE(logo->ShowsPlaceholder());
    const QImage placed = logo->grab().toImage();
    logo->raise();
    {
        TDialogAnswer answer(ClickOK);
        DoubleClick(*logo);
        ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        EXPECT_EQ(answer.Dialogs, 1);
    }
    root.Deselect(-1);
    QApplication::processEvents();
    const int inset = logo->FrameInset();
    const QSize placeholder(TLogo::kPlaceholderSize, TLogo::kPlaceholderSize);
    EXPECT_TRUE(logo->ShowsPlaceholder());
    EXPECT_EQ(logo->Picture().size(), placeholder);
    EXPECT_EQ(logo->size(), placeholder + QSize(2 * inset, 2 * inset));
    const QImage byDialog = logo->grab().toImage();
    EXPECT_EQ(byDialog.pixelColor(inset + 20, inset + 20), QColor(Qt::black)) << "the diagonals cross";
    EXPECT_EQ(byDialog.pixelColor(inset + 20, inset + 5), QColor(Qt::white));
    EXPECT_TRUE(byDialog == placed) << "as placed";

    const struct {
        const char* what;
        std::string file;
    } namings[] = {{"no file", ""}, {"a file that is gone", PathFromQ(folder.filePath(QStringLiteral("gone.bmp")))}};
    for (const auto& naming : namings) {
        SCOPED_TRACE(naming.what);
        logo->FileName = naming.file;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(&buffer);
            root.WriteElementData(logo, &buffer, writer);
        }
        auto* read = dynamic_cast<TLogo*>(root.AddElement("TLogo"));
        ASSERT_NE(read, nullptr);
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        {
            TReader reader(&buffer);
            root.ReadElementData(read, &buffer, kFileVersion, reader);
        }
        read->show();
        read->raise();
        QApplication::processEvents();
        EXPECT_TRUE(read->ShowsPlaceholder());
        EXPECT_EQ(read->size(), logo->size());
        EXPECT_TRUE(read->grab().toImage() == byDialog) << "the picture differs";
        Remove(read);
    }
}

// A colour row's swatch, in the dialog a double click opens: a raised 16 x 16 button at (4, 3)
// whose face is the colour; a click on it opens the colour dialog at that colour, and its face
// takes the colour chosen, which the element takes with OK only.
using ColourSwatch = UntouchedDialogs;

TEST_F(ColourSwatch, ARaisedButtonInTheColourThatOpensTheColourDialog) {
    test::ScopedLanguage german(0);
    window->SetRunning(false);
    // The colour rows pick through the program's colour dialog.
    PropServices().PickColor = [](int colour) { return int(PickColor(TColorValue(colour))); };
    std::vector<TColorValue> started;
    SetColorDialogRunner([&started](TColorValue& colour, TCustomColors&, QWidget*) {
        started.push_back(colour);
        colour = 0x00FF00;  // green
        return true;
    });
    auto* lamp = dynamic_cast<TPLampe*>(Place("TPLampe"));
    ASSERT_NE(lamp, nullptr);
    lamp->FullColor = 0x0000FF;  // red
    const struct {
        const char* name;
        QPushButton* TDefault_Dlg::*button;
        uint32_t taken;
    } steps[] = {{"Cancel", &TDefault_Dlg::CancelBtn, 0x0000FF}, {"OK", &TDefault_Dlg::OKBtn, 0x00FF00}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        started.clear();
        QImage before, after;
        TDialogAnswer answer([&](TDefault_Dlg& dialog) {
            TQMXButton* swatch = nullptr;
            for (TProp* row : dialog.Model().Page().Rows()) {
                TPropRowWidget* widget = dialog.RowWidget(*row);
                if (row->Caption() == "Farbe" && widget != nullptr && !widget->Controls().empty()) {
                    swatch = qobject_cast<TQMXButton*>(widget->Controls().front());
                }
            }
            if (swatch != nullptr) {
                EXPECT_EQ(swatch->geometry(), QRect(4, 3, 16, 16));
                EXPECT_EQ(swatch->ButtonStyle(), TQMXCustomButton::stRaised);
                EXPECT_TRUE(swatch->ShowFocused());
                EXPECT_TRUE(swatch->focusPolicy() & Qt::TabFocus);
                EXPECT_TRUE(swatch->Caption().isEmpty());
                EXPECT_TRUE(swatch->Glyph().isNull());
                before = swatch->grab().toImage();
                QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
                after = swatch->grab().toImage();
            }
            QTest::mouseClick(dialog.*step.button, Qt::LeftButton);
        });
        DoubleClick(*lamp);
        ASSERT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        ASSERT_EQ(answer.Dialogs, 1);
        ASSERT_FALSE(before.isNull()) << "no swatch button in the row";
        // The face in the colour, inside a raised edge: light at the top left, dark at the bottom
        // right.
        EXPECT_EQ(before.pixelColor(8, 8), QColor(Qt::red));
        EXPECT_GT(qGray(before.pixel(0, 0)), qGray(before.pixel(15, 15)));
        EXPECT_NE(before.pixelColor(0, 0), QColor(Qt::red));
        EXPECT_NE(before.pixelColor(15, 15), QColor(Qt::red));
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], 0x0000FFu);
        EXPECT_EQ(after.pixelColor(8, 8), QColor(Qt::green));
        EXPECT_EQ(lamp->FullColor, step.taken);
    }
    SetColorDialogRunner(nullptr);
}

}  // namespace
}  // namespace nemrix

namespace nemrix {
namespace {

// The element's picture once its paints have settled: a paint that hands the element's colours to
// its controls (as the first paint after reading does) shows them in the next one.
QImage SettledPicture(QWidget& element) {
    QImage picture = element.grab().toImage();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QImage next = element.grab().toImage();
        if (next == picture) break;
        picture = std::move(next);
    }
    return picture;
}

// The frame dialog's answer: each frame dialog that comes up gets the next step, then its OK.
class TFrameDialogAnswer {
public:
    explicit TFrameDialogAnswer(std::vector<std::function<void(TPanelDlg&)>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<TPanelDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == answered_ || !dialog->isVisible()) return;
            answered_ = dialog;
            if (Answered < steps_.size()) steps_[Answered](*dialog);
            ++Answered;
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        timer_.start();
    }
    std::size_t Answered = 0;

private:
    std::vector<std::function<void(TPanelDlg&)>> steps_;
    QPointer<QDialog> answered_;
    QTimer timer_;
};

using FrameDialog = UntouchedDialogs;

// Every element kind, through every frame setting the frame dialog offers (transparency ticked,
// and ticked then unticked; a background colour of its own, given back to the panel's, under a
// transparency ticked and unticked; a raised bevel with a border), set with the real dialog
// opened from the element's menu ("Rahmen && Hintergrund...") and its OK: the element looks as the
// same element does when the page writes it and reads it back (the file's road), its controls and
// labels included.
TEST_F(FrameDialog, TheDialogsRoadGivesWhatTheFilesRoadGives) {
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    window->SetRunning(false);
    const TPanelDlgService savedService = PanelDlgService();
    RegisterLookDialogs();
    SetColorDialogRunner([](TColorValue& colour, TCustomColors&, QWidget*) {
        colour = 0x3366CC;
        return true;
    });
    const auto tick = [](bool on) {
        return [on](TPanelDlg& d) {
            if (d.cb_Transparent->isChecked() != on) QTest::mouseClick(d.cb_Transparent, Qt::LeftButton, Qt::NoModifier, QPoint(6, d.cb_Transparent->height() / 2));
            EXPECT_EQ(d.cb_Transparent->isChecked(), on);
        };
    };
    // The background's choices where the dialog offers them.
    const auto ownBackground = [](TPanelDlg& d) {
        if (!d.BK_Shape->isEnabled()) return;
        QTest::mousePress(d.BK_Shape, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_TRUE(d.rb_BK_Individuell->isChecked());
    };
    const auto panelBackground = [](TPanelDlg& d) {
        if (!d.rb_BK_Anpassen->isEnabled()) return;
        QTest::mouseClick(d.rb_BK_Anpassen, Qt::LeftButton, Qt::NoModifier, QPoint(6, d.rb_BK_Anpassen->height() / 2));
        EXPECT_TRUE(d.rb_BK_Anpassen->isChecked());
    };
    const auto raised = [](TPanelDlg& d) {
        d.cb_Outer->setCurrentIndex(2);
        d.se_Border->SetValue(3);
    };
    const struct {
        const char* what;
        std::vector<std::function<void(TPanelDlg&)>> steps;
    } settings[] = {
        {"transparent", {tick(true)}},
        {"transparent, then not", {tick(true), tick(false)}},
        {"a background of its own", {ownBackground}},
        {"a background of its own, then the panel's", {ownBackground, panelBackground}},
        {"a background of its own, transparent, then not", {ownBackground, tick(true), tick(false)}},
        {"a raised bevel with a border", {raised}},
    };
    std::size_t walked = 0;
    for (const std::string& kind : test::RegisteredElementKinds()) {
        for (const auto& setting : settings) {
            SCOPED_TRACE(kind + ", " + setting.what);
            TFP_Element* element = Place(kind);
            ASSERT_NE(element, nullptr);
            const QPoint at = element->mapTo(window.get(), element->rect().center());
            for (std::size_t step = 0; step < setting.steps.size(); ++step) {
                // Selected with a click, then the item of its menu.
                QWidget* under = window->childAt(at);
                if (under == nullptr) under = window.get();
                QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), at));
                TFrameDialogAnswer answer({setting.steps[step]});
                bool chosen = false;
                ASSERT_TRUE(test::RightClickMenu(window.get(), at, [&](QMenu& menu) {
                    for (QAction* item : menu.actions()) {
                        if (item->text() != QStringLiteral("Rahmen && Hintergrund...") || !item->isEnabled()) continue;
                        test::ClickMenuItem(menu, item);
                        chosen = true;
                        return;
                    }
                }));
                ASSERT_TRUE(chosen);
                ASSERT_TRUE(test::SpinUntil([&] { return answer.Answered == 1 && QApplication::activeModalWidget() == nullptr; }, 30000));
            }
            root.Deselect(-1);
            QApplication::processEvents();
            const QImage byDialog = SettledPicture(*element);
            const QPoint place = element->pos();
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            {
                TWriter writer(&buffer);
                root.WriteElementData(element, &buffer, writer);
            }
            Remove(element);
            // The same element as the page reads it back.
            TFP_Element* read = root.AddElement(kind);
            ASSERT_NE(read, nullptr);
            read->show();
            buffer.close();
            buffer.open(QIODevice::ReadOnly);
            {
                TReader reader(&buffer);
                root.ReadElementData(read, &buffer, kFileVersion, reader);
            }
            EXPECT_EQ(read->pos(), place);
            read->raise();
            // As a board read from its file updates its page's transparent elements.
            root.UpdateTransparentElements();
            QApplication::processEvents();
            const QImage byFile = SettledPicture(*read);
            EXPECT_EQ(byDialog.size(), byFile.size());
            EXPECT_TRUE(byDialog == byFile) << "the picture differs";
            Remove(read);
            ++walked;
        }
    }
    SetColorDialogRunner(nullptr);
    PanelDlgService() = savedService;
    EXPECT_GT(walked, 40u * std::size(settings) - 1);
}

}  // namespace
}  // namespace nemrix
