/*
 * Runs the scope window in two halves: the run's calls change trace_ and mark what they touched,
 * and a later paint turns that into pixels. StoreSample puts a sample into trace_, queues it while
 * the picture is valid and widens the marked area; RefreshDisplay hands that area to Qt, and
 * PaintDisplay then rebuilds picture_ or draws just the queue onto it. A change the queue cannot
 * express shows only after InvalidatePicture. Ranges and trigger go through the same setters from
 * ApplySettings and from the user's lists. Printing draws from trace_, not from picture_.
 */
#include "frontpanel/instruments/ui/Oszillograph.h"

#include <cstring>

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "frontpanel/instruments/ui/ToolPanel.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Printout.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// Colours are written blue-green-red, the red byte lowest, so 0x0000FF is pure red; ColorFromBGR
// turns them into a QColor.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr uint32_t kGrey = 0x808080;
constexpr int kListWidth = 76;
constexpr int kListHeight = 20;

// The order is the stored trigger index, and SetTriggerIndex relies on "MAN" being item 1.
const char* const kTriggerItems[] = {"OFF", "MAN", "A", "B", "TRG"};
constexpr int kTriggerCount = 5;

// The trigger level: a dashed level line crossed by a rising edge.
const char kLevelGlyph[] =
    "<path d='M1 8h14' stroke='#d01010' stroke-width='1.2' stroke-dasharray='2 1.5'/>"
    "<path d='M2 13.5h4l4-11h4' fill='none' stroke='#101010' stroke-width='1.3'/>";

// Halves go to the even neighbour in the default rounding mode: 35.5 gives 36, but 106.5 gives
// 106.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

QComboBox* List(QWidget* parent, const char* name, const char* hint, int y) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(4, y, kListWidth, kListHeight);
    combo->setToolTip(QLatin1String(hint));
    AquaOnBlack(combo);
    return combo;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title, const QRect& geometry) {
    auto* group = new QGroupBox(QLatin1String(title), parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(geometry);
    return group;
}

}  // namespace

// =============================================================================== the display

TScopeDisplay::TScopeDisplay(TOscillograph* window, QWidget* parent) : QWidget(parent), window_(window) {
    // Qt does not clear the widget before a paint, so each paint has to cover the exposed area
    // itself; the picture does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScopeDisplay::paintEvent(QPaintEvent* event) {
    TFP_Element::CountPaint();
    QPainter painter(this);
    window_->PaintDisplay(painter, event->rect());
}

void TScopeDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    // A left double click is the element's; the display has no press of its own, so the second
    // press of any other button goes on to the element as its press.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (window_->OnDisplayDoubleClick) window_->OnDisplayDoubleClick();
}

// =============================================================================== life cycle

TOscillograph::TOscillograph(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TOscillograph"));
    setWindowTitle(FromCp1252(ByLanguage("Oszillogramm", "Oscillograph", "Oscillogramme")));
    setMinimumSize(0, 0);

    P_Display = new QFrame(this);
    P_Display->setObjectName(QStringLiteral("P_Display"));
    PB_Display = new TScopeDisplay(this, P_Display);
    PB_Display->setObjectName(QStringLiteral("PB_Display"));

    // The column comes first because Panel2 is the parent of the three groups made below.
    const TToolColumn column = MakeToolColumn(this, "Print", "Trigger");
    Panel2 = column.Panel;
    ToolBtn = column.Tools;
    PrintBtn = column.Print;
    SB_Start = column.Start;

    // The groups are stacked with a free pixel row between them: this one covers y 1 to 68, the
    // next starts at 70 and ends at 113, the last starts at 115. A changed height means moving the
    // groups below it.
    TriggerGroup = Group(Panel2, "TriggerGroup", "Trigger", QRect(1, 1, 85, 68));
    P_Color = new TRecordingLamp(TriggerGroup);
    P_Color->setObjectName(QStringLiteral("P_Color"));
    P_Color->setGeometry(6, 19, 14, 14);
    SchwelleBtn = FlatButton(TriggerGroup, "SchwelleBtn", ToolPanelGlyph(kLevelGlyph));
    SchwelleBtn->move(24, 15);
    SchwelleBtn->setToolTip(QStringLiteral("Trigger Volt"));
    TriggerBtn = FlatButton(TriggerGroup, "TriggerBtn", PolarityGlyph(0));
    TriggerBtn->move(48, 15);
    TriggerBtn->setToolTip(QStringLiteral("Trigger pos./neg."));
    TriggerCombo = List(TriggerGroup, "TriggerCombo", "Trigger", 42);
    for (const char* item : kTriggerItems) TriggerCombo->addItem(QLatin1String(item));

    TimebaseGroup = Group(Panel2, "TimebaseGroup", "Time/Div", QRect(1, 70, 85, 44));
    CB_TimeBase = List(TimebaseGroup, "CB_TimeBase", "Timebase", 18);
    CB_TimeBase->setMaxVisibleItems(kScopeTimeBaseCount);
    for (const char* item : kScopeTimeBaseItems) CB_TimeBase->addItem(FromCp1252(item));

    RangeGroup = Group(Panel2, "RangeGroup", "V/Div", QRect(1, 115, 85, 68));
    RangeACombo = List(RangeGroup, "RangeACombo", "Channel A", 18);
    RangeBCombo = List(RangeGroup, "RangeBCombo", "Channel B", 42);
    for (QComboBox* combo : {RangeACombo, RangeBCombo}) {
        combo->setMaxVisibleItems(12);
        for (const char* item : kScopeRangeItems) combo->addItem(FromCp1252(item));
        // Qt selects the first item by itself when an empty list is filled, so the selection has
        // to be taken back.
        combo->setCurrentIndex(-1);  // until the component's settings choose
    }

    QObject::connect(ToolBtn, &QToolButton::clicked, this, [this] { ToolBtnClick(); });
    QObject::connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
    QObject::connect(SB_Start, &QToolButton::clicked, this, [this] { SB_StartClick(); });
    QObject::connect(SchwelleBtn, &QToolButton::clicked, this, [this] { SchwelleBtnClick(); });
    QObject::connect(TriggerBtn, &QToolButton::clicked, this, [this] { TriggerBtnClick(); });
    // The activated signal comes only from a choice by the user, so setting an index from code
    // does not run the handlers.
    QObject::connect(TriggerCombo, &QComboBox::activated, this, [this] { TriggerComboChange(); });
    // The step asks for the index in every step: it is kept at hand.
    QObject::connect(TriggerCombo, &QComboBox::currentIndexChanged, this, [this](int index) { triggerIndex_ = index; });
    QObject::connect(CB_TimeBase, &QComboBox::activated, this, [this] { CB_TimeBaseChange(); });
    QObject::connect(RangeACombo, &QComboBox::activated, this, [this] { RangeAComboChange(); });
    QObject::connect(RangeBCombo, &QComboBox::activated, this, [this] { RangeBComboChange(); });

    // As the window is made: 10 V per division, the first time base and trigger item, rising edge.
    trace_.Range = {10.0, 10.0};
    // The setters below reach into the lamp, the buttons and the display, so they can run only
    // after all controls exist.
    SetFarbStil(0);
    SetAufnahme(false);
    CB_TimeBase->setCurrentIndex(0);
    SetTriggerIndex(0);
    SetTriggerPositiv(true);
    resize(470, 310);
    // Qt holds back the resize event of a hidden window until it is shown; placing the parts here
    // gives the display its size before that.
    PlaceParts();
}

TOscillograph::~TOscillograph() = default;

void TOscillograph::closeEvent(QCloseEvent* event) {
    // The window goes only with its component.
    event->ignore();
}

void TOscillograph::showEvent(QShowEvent*) { PlaceParts(); }

void TOscillograph::resizeEvent(QResizeEvent*) { PlaceParts(); }

// Lays out the tool column and gives the display the width that PlaceToolColumn returns. It runs
// on show, on resize and when the tools are switched on or off.
void TOscillograph::PlaceParts() {
    const int w = PlaceToolColumn({Panel2, ToolBtn, PrintBtn, SB_Start}, this,
                                  toolsVisible_ ? kToolsWidth : kToolsHiddenWidth);
    P_Display->setGeometry(0, 0, w, height());
    PB_Display->setGeometry(0, 0, w, height());
    // Only a real change of size costs a rebuild; a show event at the same size keeps the picture
    // and its queued samples.
    if (trace_.Display != PB_Display->size()) {
        trace_.Display = PB_Display->size();
        InvalidatePicture();
    }
}

// =============================================================================== the display's picture

void TOscillograph::Mark() {
    if (OnMarked) {
        OnMarked();
    } else {
        RefreshDisplay();
    }
}

// Dropping the queue loses nothing: StoreSample has already put those samples into trace_, and the
// whole build draws from there.
void TOscillograph::InvalidatePicture() {
    pictureValid_ = false;
    pending_.clear();
}

void TOscillograph::StoreSample(int position, int channel, bool draw, long double value) {
    // A channel or position out of range is dropped without a mark and without moving the current
    // position.
    if (channel < 0 || channel >= kScopeChannels || position < 0 || position >= kScopePositions) return;
    // Without drawing, nothing is marked or queued: the caller has to follow with RepaintDisplay
    // for the samples to show.
    if (!draw) {
        trace_.Store(position, channel, value);
        return;
    }
    // The last position has no slot in the sample array, so its value is not kept there, though
    // the position still becomes the current one.
    if (position < kScopeSweepSamples) trace_.Samples[std::size_t(channel)][std::size_t(position)] = TScopeTrace::ToSingle(value);
    trace_.Position = position;
    // An invalid picture needs no queue, since the next paint builds it from trace_, which already
    // holds this sample.
    if (pictureValid_) {
        // The limit keeps the queue from growing while the window is hidden or covered. Once it is
        // reached, the picture is invalid and later samples are only stored until the next paint.
        if (pending_.size() < kMaxPendingSamples) {
            pending_.push_back({position, channel, value});
        } else {
            InvalidatePicture();  // the display has not painted for a long while
        }
    }
    // From the previous position to the next, and the grid's overhang.
    const int w = PB_Display->width();
    // At position 0 there is no previous one, so the left edge is clamped to position 0.
    const int left = TScopeTrace::LiveX(w, std::max(0, position - 1)) - 1;
    const int right = TScopeTrace::LiveX(w, position + 1) + 1;
    // Both edges belong to the area, hence the + 1: from 10 to 14 is 5 pixels. The area is united
    // with what is already marked, so several samples between two refreshes share one update.
    markedArea_ |= QRect(left, 0, right - left + 1, PB_Display->height());
    Mark();
}

void TOscillograph::RepaintDisplay() {
    InvalidatePicture();
    markedArea_ = PB_Display->rect();
    Mark();
}

// The marks are kept apart from the queue: if Qt paints an exposed part early, the queue is used
// up, but the marked area still gets copied to the screen here. Clipping to the display removes
// the overhang at the edges.
void TOscillograph::RefreshDisplay() {
    if (lampMarked_) P_Color->update();
    if (!markedArea_.isEmpty()) PB_Display->update(markedArea_ & PB_Display->rect());
    lampMarked_ = false;
    markedArea_ = QRect();
}

// The picture is brought up to date as a whole even when a small area is asked for, so the rest is
// ready when a later paint asks for it.
void TOscillograph::PaintDisplay(QPainter& painter, const QRect& area) {
    if (!pictureValid_ || picture_.size() != PB_Display->size()) {
        trace_.Display = PB_Display->size();
        // Live samples are later drawn through this copy, because trace_ may by then hold samples
        // newer than the picture.
        shown_ = trace_;
        // The background and the grid change only with the size and the colours: kept as a
        // picture of their own, each build starts from a copy of it and draws the traces.
        const QSize size = PB_Display->size();
        // The stored scheme starts at -1, which is no scheme, so the first build draws the
        // background in any case.
        if (background_.size() != size || backgroundScheme_ != shown_.FarbStil) {
            background_ = QImage(size, QImage::Format_RGB32);
            backgroundScheme_ = shown_.FarbStil;
            // A display without width or height gives a null image, and a painter cannot work on
            // one.
            if (!background_.isNull()) {
                QPainter canvas(&background_);
                shown_.PaintBackground(canvas, TRect::FromQRect(background_.rect()), true);
            }
        }
        // Into the picture's own memory where it has the size (no new pages to fault in).
        if (picture_.size() == size && picture_.format() == background_.format() && !background_.isNull() &&
            picture_.bytesPerLine() == background_.bytesPerLine()) {
            // A raw copy is right only if size, pixel format and bytes per line all agree, which
            // the condition above checks; the byte count includes any padding at the line ends.
            std::memcpy(picture_.bits(), background_.constBits(), static_cast<std::size_t>(background_.sizeInBytes()));
        } else {
            // A deep copy, so that drawing traces into the picture leaves the kept background
            // untouched.
            picture_ = background_.copy();
        }
        if (!picture_.isNull()) {
            QPainter canvas(&picture_);
            shown_.PaintTraces(canvas, TRect::FromQRect(picture_.rect()));
        }
        pictureValid_ = true;
        pending_.clear();
        ++fullRepaints_;
        TFP_Element::CountPictureBuild();
    } else if (!pending_.empty()) {
        QPainter canvas(&picture_);
        // Samples go on in the order they were stored, so a later segment lies over an earlier
        // one.
        for (const TLiveSample& sample : pending_) shown_.PaintLive(canvas, sample.Position, sample.Channel, sample.Value);
        pending_.clear();
        TFP_Element::CountPictureBuild();
    }
    if (area.isEmpty()) {
        painter.drawImage(0, 0, picture_);
    } else {
        painter.drawImage(area.topLeft(), picture_, area);
    }
}

// =============================================================================== state

void TOscillograph::SetAufnahme(bool on) {
    // The state is taken in any case, but the lamp is marked only when its colour changes, so
    // repeated calls with the same state cause no paint.
    aufnahme_ = on;
    const uint32_t lamp = on ? kRed : kSilver;
    if (lamp == P_Color->Colour) return;
    P_Color->Colour = lamp;
    lampMarked_ = true;
    Mark();
}

// The icon follows the state: glyph 0 for the rising edge, 1 for the falling one.
void TOscillograph::SetTriggerPositiv(bool positive) {
    triggerPositiv_ = positive;
    TriggerBtn->setIcon(PolarityGlyph(positive ? 0 : 1));
}

void TOscillograph::SetTriggerIndex(int index) {
    // With the list's signals blocked, the connected copy of the index is not updated, so
    // triggerIndex_ is set by hand below.
    const QSignalBlocker blocker(TriggerCombo);
    TriggerCombo->setCurrentIndex(ListIndex(index, TriggerCombo->count()));
    // Read back from the list rather than taken from the argument, so the copy matches what the
    // list accepted.
    triggerIndex_ = TriggerCombo->currentIndex();
    SB_Start->setHidden(triggerIndex_ != 1);
}

// Narrows the column from 112 to 27 pixels or widens it again; the display's new size then makes
// PlaceParts discard the picture.
void TOscillograph::SetToolsVisible(bool visible) {
    toolsVisible_ = visible;
    TriggerGroup->setHidden(!visible);
    TimebaseGroup->setHidden(!visible);
    RangeGroup->setHidden(!visible);
    ToolBtn->setIcon(ToolGlyph(visible ? 1 : 0));
    PlaceParts();
}

// Asks Qt for a paint directly instead of marking, so a new range shows without waiting for the
// host's refresh. The list is not moved: callers choose the item themselves.
void TOscillograph::SetRangeA(double volts) {
    trace_.Range[0] = volts;
    InvalidatePicture();
    PB_Display->update();
}

void TOscillograph::SetRangeB(double volts) {
    trace_.Range[1] = volts;
    InvalidatePicture();
    PB_Display->update();
}

// The kept background is not touched here; the next build sees that its scheme differs and draws
// it anew.
void TOscillograph::SetFarbStil(int scheme) {
    if (!IsScopeScheme(scheme)) return;
    trace_.FarbStil = scheme;
    SetBackground(P_Display, ScopeScheme(scheme).Background);
    InvalidatePicture();
    PB_Display->update();
}

// Only stored: the picture follows at its next whole build, when trace_ is copied.
void TOscillograph::SetChannelsOn(bool a, bool b) { trace_.ChannelOn = {a, b}; }

int TOscillograph::TimeBaseMs() const { return ScopeMsPerDivision(CB_TimeBase->currentIndex()); }

// =============================================================================== settings

void TOscillograph::ApplySettings(const TScopeSettings& s) {
    StoredBounds = QRect(s.Left, s.Top, s.Width, s.Height);
    // Setting the index from code does not run CB_TimeBaseChange, so loading settings leaves the
    // recording lamp as it is.
    CB_TimeBase->setCurrentIndex(ListIndex(s.TimeBaseIndex, CB_TimeBase->count()));
    SetTriggerIndex(s.TriggerIndex);
    SetTriggerPositiv(s.TriggerPositiv);
    TriggerLevel = ScopeLevel(s.TriggerLevel);
    RangeACombo->setCurrentIndex(ListIndex(s.RangeAIndex, RangeACombo->count()));
    RangeBCombo->setCurrentIndex(ListIndex(s.RangeBIndex, RangeBCombo->count()));
    SetFarbStil(s.FarbStil);
    // The volts are looked up from the lists, so both lists must have their index before these two
    // calls.
    SetRangeA(ScopeVoltsPerDivision(RangeACombo->currentIndex()));
    SetRangeB(ScopeVoltsPerDivision(RangeBCombo->currentIndex()));
    Print = s.Print;
}

TScopeSettings TOscillograph::CurrentSettings() const {
    TScopeSettings s;
    s.Left = StoredBounds.x();
    s.Top = StoredBounds.y();
    s.Width = StoredBounds.width();
    s.Height = StoredBounds.height();
    s.TimeBaseIndex = CB_TimeBase->currentIndex();
    s.TriggerIndex = GetTriggerIndex();
    s.TriggerPositiv = triggerPositiv_;
    s.TriggerLevel = TriggerLevel;
    // Ranges are saved as list indices; volts set through SetRangeA or SetRangeB alone are not
    // kept.
    s.RangeAIndex = RangeACombo->currentIndex();
    s.RangeBIndex = RangeBCombo->currentIndex();
    s.FarbStil = trace_.FarbStil;
    s.Print = Print;
    return s;
}

// =============================================================================== handlers

void TOscillograph::SB_StartClick() { StartRequest = true; }

void TOscillograph::TriggerBtnClick() { SetTriggerPositiv(!triggerPositiv_); }

// The list already shows the choice; the call is for the start button, which depends on it.
void TOscillograph::TriggerComboChange() { SetTriggerIndex(TriggerCombo->currentIndex()); }

void TOscillograph::ToolBtnClick() { SetToolsVisible(!toolsVisible_); }

// Ends the recording display and has the picture built whole; the stored samples stay.
void TOscillograph::CB_TimeBaseChange() {
    SetAufnahme(false);
    InvalidatePicture();
    PB_Display->update();
}

void TOscillograph::RangeAComboChange() { SetRangeA(ScopeVoltsPerDivision(RangeACombo->currentIndex())); }

void TOscillograph::RangeBComboChange() { SetRangeB(ScopeVoltsPerDivision(RangeBCombo->currentIndex())); }

int TOscillograph::SchwelleBtnClick() {
    TPropDialog& dialog = Default_Dlg("Trigger", kHelpContext);
    // The row edits this string, which therefore has to live until the dialog has closed.
    std::string text = ValueToText(TriggerLevel);
    dialog.Page().AddEditRow(Translate("Schwelle"), text, 0, 64);
    const int result = dialog.ShowModal();
    // Only OK takes the level: read back after Cancel, the text would round it to 8 digits.
    if (result == 1) TriggerLevel = ScopeLevel(TextToPinValue(text));
    return result;
}

// =============================================================================== printing

std::string TOscillograph::PrintInfoLine() const {
    // A list without a selection gives an empty text, so the line then reads "A: /div".
    const auto item = [](const QComboBox* combo) { return ToCp1252(combo->currentText()); };
    return "T: " + item(CB_TimeBase) + "/div    A: " + item(RangeACombo) + "/div    B: " + item(RangeBCombo) +
           "/div    ";
}

void TOscillograph::DrawPrintout(QPainter& painter, bool blackWhite, bool background) {
    const int dw = PB_Display->width();
    const int dh = PB_Display->height();
    const TScopeScheme& scheme = ScopeScheme(trace_.FarbStil);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    TPrintout::DrawHeadline(painter, Print.Headline, dw, false);

    // The settings' line under the display, the comment lines from the third line on.
    const QFont font = platform::MakeFont(QStringLiteral("Arial"), 10);
    const int fh = font.pixelSize();
    const int ascent = QFontMetrics(font).ascent();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, fh + dh + ascent), FromCp1252(PrintInfoLine()));
    for (std::size_t i = 0; i < Print.CommentLines.size(); ++i) {
        // Text row 1 under the display is the settings' line and row 2 stays empty. With a font
        // height of 13 and a display height of 300, the settings' row starts at 313 and the first
        // comment at 339.
        painter.drawText(QPoint(0, fh * static_cast<int>(i + 3) + dh + ascent), FromCp1252(Print.CommentLines[i]));
    }

    const QColor brush = ColorFromBGR(blackWhite ? kSilver : scheme.Background);
    if (background) painter.fillRect(QRect(0, 0, dw, dh), brush);
    // Nine inner lines make ten divisions, the outer edges being left to the frame. In colour the
    // fifth, the centre line, is darker; in black-and-white all are black. A display 355 wide has
    // its first line at x 36 and its third at 106.
    for (int i = 1; i <= 9; ++i) {
        painter.setPen(QPen(blackWhite ? QColor(Qt::black) : ColorFromBGR(i == 5 ? kGrey : kSilver), 1));
        const int y = Round(i * dh / 10.0);
        const int x = Round(i * dw / 10.0);
        painter.drawLine(0, y, dw, y);
        painter.drawLine(x, 0, x, dh);
    }
    // Without the scheme's background the trace takes the scheme's print colour; black-and-white
    // overrides both.
    QColor trace = ColorFromBGR(background ? scheme.Trace : scheme.Printed);
    if (blackWhite) trace = Qt::black;
    // Working on a copy leaves the run's data alone, and taking it from trace_ includes samples
    // still waiting for a paint.
    TScopeTrace printed = trace_;
    printed.Display = PB_Display->size();
    printed.PaintPrintTraces(painter, trace);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // Drawn last, so the frame lies over the ends of grid and traces. With a pen of one pixel its
    // right and bottom edges fall on x = dw and y = dh, where the grid lines end.
    painter.drawRect(QRect(0, 0, dw, dh));
}

int TOscillograph::PrintBtnClick() {
    TPrintout printout(Print, PrintTarget, size(), PB_Display->size());
    return printout.RunPreview(this, QStringLiteral("OSC"),
                               [this](QPainter& p, bool bw, bool bg) { DrawPrintout(p, bw, bg); });
}

bool TOscillograph::PrintDirect() {
    TPrintout printout(Print, PrintTarget, size(), PB_Display->size());
    // Any outcome other than Printed comes back as false.
    return printout.PrintDirect(this, QStringLiteral("OSC"),
                                [this](QPainter& p, bool bw, bool bg) { DrawPrintout(p, bw, bg); }) ==
           TPrintOutcome::Printed;
}

}  // namespace nemrix
