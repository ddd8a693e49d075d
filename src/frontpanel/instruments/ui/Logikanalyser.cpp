/*
 * Builds the analyser window that shows recorded channels as strips, takes the clock and trigger
 * choices, and prints the picture. StoreSample puts bits into the strips, and the recording calls
 * set marked flags; Mark then tells the host or goes straight to RefreshDisplay, which repaints
 * what was marked. ApplySettings runs the click handlers itself, because changing a control from
 * code does not fire its click. The cursor line works on canvas_, a captured picture of the
 * display, which has to exist as long as cursor_.Shown is true. PlaceParts has to run before
 * LayoutChannels, since the strips are sized from PB_Display.
 */
#include "frontpanel/instruments/ui/Logikanalyser.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "frontpanel/instruments/ui/Logikanalyser_Kanal_Display.h"
#include "frontpanel/instruments/ui/Logikanalyser_Label.h"
#include "frontpanel/instruments/ui/ToolPanel.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Printout.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// Colours here are numbers with red in the lowest byte, as ColorFromBGR reads them, so 0x0000FF is
// red and not blue.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kSilver = 0xC0C0C0;
// Leaves room for the name labels, which start at x = 2 and are 50 wide, so they end before the
// strips begin.
constexpr int kStripLeft = 60;

// The order matters more than the text: GetSysClockDivider and the stored settings work with the
// position in this list.
const char* const kSysClockItems[kSysClockCount] = {"Max",   "1/2 ",  "1/4",   "1/10",  "1/20",
                                                    "1/40",  "1/100", "1/200", "1/400", "1/1000"};
// As with the system clock, the position is what TimeClockFactor gets and what is stored, so
// entries can't be reordered freely.
const char* const kTimeClockItems[kTimeClockCount] = {"0.05 s", "0.1 s", "0.2 s", "0.5 s", "1 s", "2 s", "5 s"};

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// =============================================================================== the display

TAnalyserDisplay::TAnalyserDisplay(TMyAnalyser* window, QWidget* parent) : QWidget(parent), window_(window) {}

void TAnalyserDisplay::mousePressEvent(QMouseEvent* event) {
    window_->DisplayMouseDown(event->button(), event->position().toPoint().x());
}

// Without mouse tracking Qt sends moves only while a button is held; moves with no cursor line
// shown are dropped by DisplayMouseMove.
void TAnalyserDisplay::mouseMoveEvent(QMouseEvent* event) { window_->DisplayMouseMove(event->position().toPoint().x()); }

void TAnalyserDisplay::mouseReleaseEvent(QMouseEvent* event) { window_->DisplayMouseUp(event->button()); }

void TAnalyserDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: a left one is the element's double click first; every
    // one is a press (the other buttons' presses show the cursor line).
    const QPointer<TAnalyserDisplay> alive(this);
    // The callback may destroy this widget, so the press is handled only if the guarded pointer is
    // still set afterwards.
    if (event->button() == Qt::LeftButton && window_->OnDisplayDoubleClick) window_->OnDisplayDoubleClick();
    if (alive != nullptr) mousePressEvent(event);
}

// Shows the display's picture with the cursor line while the line is shown; otherwise nothing.
class TMyAnalyser::TCursorOverlay : public QWidget {
public:
    // The overlay covers the whole display, so it must let the mouse through to PB_Display and
    // must not paint a background when it has nothing to show.
    TCursorOverlay(TMyAnalyser* window, QWidget* parent) : QWidget(parent), window_(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Set while CaptureDisplay renders P_Display. The overlay is a child of that frame and would
    // otherwise be asked to paint the canvas into itself.
    bool Capturing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage* canvas = window_->CursorCanvas();
        if (Capturing || canvas == nullptr || !window_->CursorShown()) return;
        QPainter painter(this);
        painter.drawImage(0, 0, *canvas);
    }

private:
    TMyAnalyser* window_;
};

// =============================================================================== life cycle

TMyAnalyser::TMyAnalyser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TMyAnalyser"));
    setWindowTitle(FromCp1252(ByLanguage("Logikanalyser", "Logic analyser", "Analyseur logique")));
    setMinimumSize(0, 0);

    P_Display = new QFrame(this);
    P_Display->setObjectName(QStringLiteral("P_Display"));
    SetBackground(P_Display, 0x000000);
    // Created before the strips and labels, so it lies beneath them; it gets their mouse events
    // because they are transparent for the mouse.
    PB_Display = new TAnalyserDisplay(this, P_Display);
    PB_Display->setObjectName(QStringLiteral("PB_Display"));

    const TToolColumn column =
        MakeToolColumn(this, Translate("Drucken"), ByLanguage("Start", "Start", "D\xE9marrer"));
    Panel2 = column.Panel;
    ToolBtn = column.Tools;
    PrintBtn = column.Print;
    SB_Start = column.Start;

    TriggerGroup = new QGroupBox(QStringLiteral("Trigger"), Panel2);
    TriggerGroup->setObjectName(QStringLiteral("TriggerGroup"));
    TriggerGroup->setGeometry(1, 1, 96, 74);
    P_Color = new TRecordingLamp(TriggerGroup);
    P_Color->setObjectName(QStringLiteral("P_Color"));
    P_Color->setGeometry(6, 19, 14, 14);
    TriggerBtn = FlatButton(TriggerGroup, "TriggerBtn", PolarityGlyph(0));
    TriggerBtn->move(26, 15);
    TriggerBtn->setToolTip(QStringLiteral("Trigger pos./neg."));
    P_Fortschritt = new QFrame(TriggerGroup);
    P_Fortschritt->setObjectName(QStringLiteral("P_Fortschritt"));
    P_Fortschritt->setGeometry(6, 39, 64, 11);
    SetBackground(P_Fortschritt, kSilver);
    // A class local to the constructor has the constructor's access rights, which lets it call the
    // private PaintProgress.
    class TProgressBox : public QWidget {
    public:
        TProgressBox(TMyAnalyser* window, QWidget* parent) : QWidget(parent), window_(window) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            TFP_Element::CountPaint();
            QPainter painter(this);
            window_->PaintProgress(painter);
        }

    private:
        TMyAnalyser* window_;
    };
    PaintBox1 = new TProgressBox(this, P_Fortschritt);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(0, 0, 64, 11);
    TriggerCombo = new QComboBox(TriggerGroup);
    TriggerCombo->setObjectName(QStringLiteral("TriggerCombo"));
    TriggerCombo->setGeometry(4, 51, 88, 20);
    TriggerCombo->setToolTip(QStringLiteral("Trigger"));
    TriggerCombo->setMaxVisibleItems(11);
    AquaOnBlack(TriggerCombo);

    TimebaseGroup = new QGroupBox(QStringLiteral("Timebase"), Panel2);
    TimebaseGroup->setObjectName(QStringLiteral("TimebaseGroup"));
    TimebaseGroup->setGeometry(1, 77, 96, 110);
    CB_Systemtakt = new QComboBox(TimebaseGroup);
    CB_Systemtakt->setObjectName(QStringLiteral("CB_Systemtakt"));
    CB_Systemtakt->setGeometry(4, 31, 88, 20);
    CB_Systemtakt->setToolTip(QStringLiteral("System clock"));
    for (const char* item : kSysClockItems) CB_Systemtakt->addItem(QLatin1String(item));
    AquaOnBlack(CB_Systemtakt);
    RB_System = new QRadioButton(QStringLiteral("Sys"), TimebaseGroup);
    RB_System->setObjectName(QStringLiteral("RB_System"));
    RB_System->setGeometry(4, 14, 88, 16);
    // Matches the disabled CB_TimeBase: only the list of the checked source can be used.
    RB_System->setChecked(true);
    CB_TimeBase = new QComboBox(TimebaseGroup);
    CB_TimeBase->setObjectName(QStringLiteral("CB_TimeBase"));
    CB_TimeBase->setGeometry(4, 69, 88, 20);
    CB_TimeBase->setToolTip(QStringLiteral("Timer clock"));
    for (const char* item : kTimeClockItems) CB_TimeBase->addItem(QLatin1String(item));
    CB_TimeBase->setEnabled(false);
    AquaOnBlack(CB_TimeBase);
    RB_Time = new QRadioButton(QStringLiteral("Time"), TimebaseGroup);
    RB_Time->setObjectName(QStringLiteral("RB_Time"));
    RB_Time->setGeometry(4, 52, 88, 16);
    RB_Ext = new QRadioButton(QStringLiteral("Ext"), TimebaseGroup);
    RB_Ext->setObjectName(QStringLiteral("RB_Ext"));
    RB_Ext->setGeometry(4, 90, 88, 16);

    // The literal is split after \xE4 because the following "c" is a hex digit and would be read
    // as part of the escape.
    cb_Fill = new QCheckBox(FromCp1252("Fl\xE4" "chen &f\xFC" "llen"), Panel2);
    cb_Fill->setObjectName(QStringLiteral("cb_Fill"));
    cb_Fill->setGeometry(2, 188, 96, 18);
    // Though hidden, the box still holds the fill setting: ApplySettings sets it and
    // CurrentSettings reads it back.
    cb_Fill->hide();

    const QFont labelFont = platform::MakeFont(QStringLiteral("Arial"), 12);
    for (int i = 0; i < kAnalyserChannels; ++i) {
        auto* strip = new TKanalDisplay(P_Display);
        // Provisional geometry; LayoutChannels replaces it at the end of the constructor.
        strip->setGeometry(kStripLeft, (20 + 16) * i + 12, 200, 20);
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        Channels[std::size_t(i)] = strip;
        auto* label = new TLabel_D(P_Display);
        label->setGeometry(2, strip->y(), 50, 20);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setText(QStringLiteral("Data %1").arg(i));
        label->setFont(labelFont);
        label->FontChange = false;
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetTextColour(label, static_cast<uint32_t>(strip->Colour));
        Labels[std::size_t(i)] = label;
    }
    // Created after the strips and labels and raised, so that the captured picture with its line
    // covers them all.
    overlay_ = new TCursorOverlay(this, P_Display);
    overlay_->raise();
    cursor_.PenWidth = 1;
    cursor_.Control = PB_Display;

    CB_Systemtakt->setCurrentIndex(0);
    CB_TimeBase->setCurrentIndex(0);
    // Needs the labels made above, because their texts become the trigger list's channel entries.
    FillTriggerCombo();
    SetTriggerIndex(0);
    SetTriggerPositiv(true);

    QObject::connect(ToolBtn, &QToolButton::clicked, this, [this] { ToolBtnClick(); });
    QObject::connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });
    QObject::connect(SB_Start, &QToolButton::clicked, this, [this] { SB_StartClick(); });
    QObject::connect(TriggerBtn, &QToolButton::clicked, this, [this] { TriggerBtnClick(); });
    // activated comes only from the user, while currentIndexChanged also follows changes made in
    // code. Methods that block the list's signals therefore have to set triggerIndex_ themselves.
    QObject::connect(TriggerCombo, &QComboBox::activated, this, [this] { TriggerComboChange(); });
    // The step asks for the index in every step: it is kept at hand.
    QObject::connect(TriggerCombo, &QComboBox::currentIndexChanged, this, [this](int index) { triggerIndex_ = index; });
    QObject::connect(RB_System, &QRadioButton::clicked, this, [this] { RB_SystemClick(); });
    QObject::connect(RB_Time, &QRadioButton::clicked, this, [this] { RB_TimeClick(); });
    QObject::connect(RB_Ext, &QRadioButton::clicked, this, [this] { RB_ExtClick(); });
    QObject::connect(cb_Fill, &QCheckBox::clicked, this, [this] { cb_FillClick(); });

    // A hidden widget gets its resize event only when it is shown, so the parts are placed here by
    // hand to have valid sizes before that.
    resize(470, 310);
    PlaceParts();
    LayoutChannels();
}

// Defined here, where QImage is a complete type, as the unique_ptr needs to delete it. The child
// widgets are deleted by their Qt parents.
TMyAnalyser::~TMyAnalyser() = default;

void TMyAnalyser::closeEvent(QCloseEvent* event) {
    // The window goes only with its component.
    event->ignore();
}

void TMyAnalyser::showEvent(QShowEvent*) {
    PlaceParts();
    LayoutChannels();
}

void TMyAnalyser::resizeEvent(QResizeEvent*) {
    // The captured picture has the old size, so line and picture are dropped together. With Shown
    // false, moves, releases and refreshes leave cursor_ alone until the next press captures anew.
    if (cursor_.Shown) {
        cursor_.Shown = false;
        canvas_.reset();
    }
    PlaceParts();
    LayoutChannels();
}

void TMyAnalyser::PlaceParts() {
    // The result is the width left for the display beside the tool column, which is narrower while
    // the tools are hidden.
    const int w = PlaceToolColumn({Panel2, ToolBtn, PrintBtn, SB_Start}, this,
                                  toolsVisible_ ? kToolsWidth : kToolsHiddenWidth);
    // Frame, paint box and overlay share one rectangle, so a mouse x, a strip's x and a canvas x
    // mean the same pixel.
    P_Display->setGeometry(0, 0, w, height());
    PB_Display->setGeometry(0, 0, w, height());
    overlay_->setGeometry(0, 0, w, height());
}

void TMyAnalyser::LayoutChannels() {
    // Each channel takes one and a half strip heights, so eight take 12, below a top margin of 12.
    // At a height of 310, h is 298 / 12 = 24, the pitch is 36, and the last strip runs from 264 to
    // 288.
    const int h = (PB_Display->height() - 12) / 12;
    const int w = PB_Display->width() - kStripLeft;
    // The unclamped values are kept here and can be negative in a tiny window: a height of 0 gives
    // h = -1. Only the strips' geometry is limited to 0.
    ChannelHeight = h;
    ChannelWidth = w;
    for (int i = 0; i < kAnalyserChannels; ++i) {
        const int top = Round(h * 15 / 10.0) * i + 12;
        Channels[std::size_t(i)]->setGeometry(kStripLeft, top, std::max(0, w), std::max(0, h));
        Labels[std::size_t(i)]->setGeometry(2, top + h / 2 - 4, 50, 20);
    }
}

// =============================================================================== recording

void TMyAnalyser::Mark() {
    // Callers set their flags before calling this, since without a host RefreshDisplay reads and
    // clears them at once.
    if (OnMarked) {
        OnMarked();
    } else {
        RefreshDisplay();
    }
}

void TMyAnalyser::SetAufnahme(bool on) {
    aufnahme_ = on;
    const uint32_t lamp = on ? kRed : kSilver;
    bool marked = false;
    // Only a real change is marked, so repeating the same state causes no refresh.
    if (lamp != P_Color->Colour) {
        P_Color->Colour = lamp;
        lampMarked_ = marked = true;
    }
    // Switching on leaves Progress as it is; switching off is what returns it to 0.
    if (!on && Progress != 0) {
        Progress = 0;
        progressMarked_ = marked = true;
    }
    // Lamp and progress bar share one notification.
    if (marked) Mark();
}

void TMyAnalyser::StoreSample(int position, int bits) {
    // Positions outside the sample array are ignored, and Progress stays unchanged.
    if (position < 0 || position >= kAnalyserSamples) return;
    // Bit i belongs to channel i: bits = 5 sets channels 0 and 2 and clears the others. The strips
    // are not marked here; RepaintChannels does that.
    for (int i = 0; i < kAnalyserChannels; ++i) Channels[std::size_t(i)]->Samples[std::size_t(position)] = (bits >> i & 1) != 0;
    Progress = position + 1;
    progressMarked_ = true;
    Mark();
}

void TMyAnalyser::PaintProgress(QPainter& painter) {
    if (Progress <= 0) return;
    // Progress counts as hundredths of the width: at 64 pixels, 50 samples give 32 - 1 = 31
    // pixels, while 1 sample gives 1 - 1 = 0 and draws nothing.
    const int right = Round(PaintBox1->width() * Progress / 100.0) - 1;
    // The bar starts at row 3 and is 4 less than the box's height, so a box of 11 gets 7 rows; the
    // height test keeps that figure positive.
    if (right > 0 && PaintBox1->height() > 4) {
        painter.fillRect(QRect(0, 3, right, PaintBox1->height() - 4), ColorFromBGR(kRed));
    }
}

void TMyAnalyser::RepaintChannels() {
    channelsMarked_ = true;
    Mark();
}

void TMyAnalyser::RefreshDisplay() {
    if (lampMarked_) P_Color->update();
    if (progressMarked_) PaintBox1->update();
    // The strips' flag is cleared separately below, because a change of lamp or progress alone
    // needs no new capture of the display.
    lampMarked_ = progressMarked_ = false;
    if (!channelsMarked_) return;
    channelsMarked_ = false;
    for (TKanalDisplay* strip : Channels) strip->update();
    // The line has to be hidden before CaptureDisplay replaces the picture it was drawn on. The
    // capture renders the strips directly, so it has the new samples although update() has only
    // scheduled their repaint.
    if (cursor_.Shown) {
        // The line goes over the new picture of the display.
        cursor_.Hide();
        CaptureDisplay();
        cursor_.Show();
        overlay_->update();
    }
}

int TMyAnalyser::GetSysClockDivider() const { return SysClockDivider(CB_Systemtakt->currentIndex()); }

int TMyAnalyser::GetTimeClockFactor() const { return TimeClockFactor(CB_TimeBase->currentIndex()); }

TAnalyserClock TMyAnalyser::ClockSource() const {
    // System is also the answer when no button is checked, which ApplySettings can bring about.
    if (RB_Time->isChecked()) return TAnalyserClock::Time;
    if (RB_Ext->isChecked()) return TAnalyserClock::External;
    return TAnalyserClock::System;
}

// =============================================================================== trigger and tools

void TMyAnalyser::FillTriggerCombo() {
    // Read before clear(), which drops the selection.
    const int index = TriggerCombo->currentIndex();
    // Clearing and refilling would otherwise send passing indices to triggerIndex_; it is set once
    // at the end instead.
    const QSignalBlocker blocker(TriggerCombo);
    TriggerCombo->clear();
    const auto fixed = ByLanguage<std::vector<std::string>>({"Manuell", "Schleife", "Extern"},
                                                             {"Manual", "Loop", "External"},
                                                             {"Manuel", "Boucle", "Externe"});
    for (const std::string& item : fixed) TriggerCombo->addItem(FromCp1252(item));
    // The channels follow the three fixed entries, so index 3 is channel 0 and index 10 is channel
    // 7. A new channel name reaches the list only when it is filled again.
    for (const TLabel_D* label : Labels) TriggerCombo->addItem(label->text());
    TriggerCombo->setCurrentIndex(ListIndex(index, TriggerCombo->count()));
    triggerIndex_ = TriggerCombo->currentIndex();
}

void TMyAnalyser::SetTriggerPositiv(bool positive) {
    triggerPositiv_ = positive;
    TriggerBtn->setIcon(PolarityGlyph(positive ? 0 : 1));
}

// Returns the copy kept beside the list, so the frequent calls need not ask the widget.
int TMyAnalyser::GetTriggerIndex() const { return triggerIndex_; }

void TMyAnalyser::SetTriggerIndex(int index) {
    const QSignalBlocker blocker(TriggerCombo);
    TriggerCombo->setCurrentIndex(ListIndex(index, TriggerCombo->count()));
    // Read back from the list rather than taken from the argument, so the copy holds what the list
    // really selected.
    triggerIndex_ = TriggerCombo->currentIndex();
    // Index 0 is the manual trigger, the only one that is started by button.
    SB_Start->setHidden(triggerIndex_ != 0);
}

void TMyAnalyser::SetToolsVisible(bool visible) {
    // Has to be set before PlaceParts, which picks the column's width by it.
    toolsVisible_ = visible;
    TimebaseGroup->setHidden(!visible);
    TriggerGroup->setHidden(!visible);
    ToolBtn->setIcon(ToolGlyph(visible ? 1 : 0));
    PlaceParts();
    LayoutChannels();
}

// setChecked does not emit clicked, so each case calls the handler that enables the matching list
// and ends the recording. Other values change nothing.
void TMyAnalyser::CheckClock(int source) {
    switch (source) {
        case 0:
            RB_System->setChecked(true);
            RB_SystemClick();
            break;
        case 1:
            RB_Time->setChecked(true);
            RB_TimeClick();
            break;
        case 2:
            RB_Ext->setChecked(true);
            RB_ExtClick();
            break;
        default: break;
    }
}

void TMyAnalyser::RB_SystemClick() {
    CB_Systemtakt->setEnabled(true);
    CB_TimeBase->setEnabled(false);
    // Choosing a clock source ends a recording in progress: the lamp goes grey and the progress
    // returns to 0. The same holds for the other two sources.
    SetAufnahme(false);
}

void TMyAnalyser::RB_TimeClick() {
    CB_Systemtakt->setEnabled(false);
    CB_TimeBase->setEnabled(true);
    SetAufnahme(false);
}

void TMyAnalyser::RB_ExtClick() {
    CB_Systemtakt->setEnabled(false);
    CB_TimeBase->setEnabled(false);
    SetAufnahme(false);
}

// Only leaves a request behind; the recording state and the lamp do not change here.
void TMyAnalyser::SB_StartClick() { StartRequest = true; }

void TMyAnalyser::TriggerBtnClick() { SetTriggerPositiv(!triggerPositiv_); }

// Goes through SetTriggerIndex so that the start button is shown or hidden to suit the new choice.
void TMyAnalyser::TriggerComboChange() { SetTriggerIndex(TriggerCombo->currentIndex()); }

void TMyAnalyser::ToolBtnClick() { SetToolsVisible(!toolsVisible_); }

void TMyAnalyser::cb_FillClick() {
    for (TKanalDisplay* strip : Channels) {
        // Each strip keeps its own copy of the flag, which its painting reads, so the box alone
        // has no effect on the picture.
        strip->Fill = cb_Fill->isChecked();
        strip->update();
    }
}

// =============================================================================== settings

void TMyAnalyser::SetChannel(int channel, const std::string& name, int32_t colour) {
    if (channel < 0 || channel >= kAnalyserChannels) return;
    TLabel_D* label = Labels[std::size_t(channel)];
    label->setText(FromCp1252(name));
    SetTextColour(label, static_cast<uint32_t>(colour));
    // The strip holds the colour that CurrentSettings reads back; the label merely shows it.
    Channels[std::size_t(channel)]->Colour = colour;
    Channels[std::size_t(channel)]->update();
}

std::string TMyAnalyser::ChannelName(int channel) const {
    if (channel < 0 || channel >= kAnalyserChannels) return {};
    // The label's text is the only store of the name, converted back to the code page that
    // SetChannel takes.
    return ToCp1252(Labels[std::size_t(channel)]->text());
}

// The frame's palette is also where DrawPrintout finds the background for a colour print.
void TMyAnalyser::SetDisplayColour(int32_t colour) { SetBackground(P_Display, static_cast<uint32_t>(colour)); }

void TMyAnalyser::ApplySettings(const TAnalyserSettings& s) {
    for (int i = 0; i < kAnalyserChannels; ++i) SetChannel(i, s.Names[std::size_t(i)], s.Colours[std::size_t(i)]);
    // The three clock sources as stored (one of them should be set; none set leaves none checked).
    if (s.SysClock) CheckClock(0);
    // With several flags set the last one wins: SysClock and ExtClock together end with Ext
    // checked.
    if (s.TimeClock) CheckClock(1);
    if (s.ExtClock) CheckClock(2);
    if (!s.SysClock && !s.TimeClock && !s.ExtClock) {
        for (QRadioButton* b : {RB_System, RB_Time, RB_Ext}) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusiveness is lifted for the moment of clearing it.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    CB_Systemtakt->setCurrentIndex(ListIndex(s.SysClockIndex, CB_Systemtakt->count()));
    CB_TimeBase->setCurrentIndex(ListIndex(s.TimeClockIndex, CB_TimeBase->count()));
    // Only remembered for CurrentSettings; the window is not moved or resized by it.
    StoredBounds = QRect(s.Left, s.Top, s.Width, s.Height);
    // Runs after the names are set, so the list shows the new ones, and before the stored index is
    // selected in it.
    FillTriggerCombo();
    SetTriggerIndex(s.TriggerIndex);
    cb_Fill->setChecked(s.Fill);
    // setChecked does not trigger the handler, so the flag is passed to the strips here.
    cb_FillClick();
    SetTriggerPositiv(s.TriggerPositiv);
    LayoutChannels();
    Print = s.Print;
}

TAnalyserSettings TMyAnalyser::CurrentSettings() const {
    TAnalyserSettings s;
    for (int i = 0; i < kAnalyserChannels; ++i) {
        s.Names[std::size_t(i)] = ChannelName(i);
        s.Colours[std::size_t(i)] = Channels[std::size_t(i)]->Colour;
    }
    s.SysClock = RB_System->isChecked();
    s.TimeClock = RB_Time->isChecked();
    s.ExtClock = RB_Ext->isChecked();
    s.SysClockIndex = CB_Systemtakt->currentIndex();
    s.TimeClockIndex = CB_TimeBase->currentIndex();
    // Hands back the bounds that were stored, not the window's present geometry.
    s.Left = StoredBounds.x();
    s.Top = StoredBounds.y();
    s.Width = StoredBounds.width();
    s.Height = StoredBounds.height();
    s.TriggerIndex = GetTriggerIndex();
    s.Fill = cb_Fill->isChecked();
    s.TriggerPositiv = triggerPositiv_;
    s.Print = Print;
    return s;
}

// =============================================================================== cursor line

void TMyAnalyser::CaptureDisplay() {
    canvas_ = std::make_unique<QImage>(P_Display->size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels; black gives a defined colour to any that the render
    // leaves out.
    canvas_->fill(Qt::black);
    overlay_->Capturing = true;
    P_Display->render(canvas_.get());
    overlay_->Capturing = false;
    // cursor_ holds a plain pointer while canvas_ owns the image, so it must be renewed with each
    // capture.
    cursor_.Canvas = canvas_.get();
}

void TMyAnalyser::DrawCursor(int x) {
    // Keeps the line out of the label area: with the strips at 60, a mouse x of 10 draws at 60.
    x = std::max(x, Channels[0]->x());
    cursor_.StartPoint = QPoint(x, 0);
    cursor_.EndPoint = QPoint(x, height());
    cursor_.Show();
    overlay_->update();
}

void TMyAnalyser::DisplayMouseDown(Qt::MouseButton button, int x) {
    if (button == Qt::LeftButton) return;
    // A second button may go down while the line is up; the old line is taken off before its
    // picture is replaced.
    if (cursor_.Shown) cursor_.Hide();
    raise();
    CaptureDisplay();
    DrawCursor(x);
}

void TMyAnalyser::DisplayMouseMove(int x) {
    if (!cursor_.Shown) return;
    // Hide comes first, while the line's end points are still the old ones. Moving reuses the
    // picture taken at the press and captures nothing new.
    cursor_.Hide();
    DrawCursor(x);
}

void TMyAnalyser::DisplayMouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton || !cursor_.Shown) return;
    // The line is hidden while its canvas still exists, then the pointer is cleared, and only then
    // is the image freed. The scheduled overlay paint finds no canvas and shows nothing.
    cursor_.Hide();
    overlay_->update();
    cursor_.Canvas = nullptr;
    canvas_.reset();
}

// =============================================================================== printing

void TMyAnalyser::DrawPrintout(QPainter& painter, bool blackWhite, bool background) {
    const int dw = PB_Display->width();
    const int dh = PB_Display->height();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    TPrintout::DrawHeadline(painter, Print.Headline, dw, true);
    QFont comment = platform::MakeFont(QStringLiteral("Arial"), 10);
    for (std::size_t i = 0; i < Print.CommentLines.size(); ++i) {
        const QString text = FromCp1252(Print.CommentLines[i]);
        const int tw = QFontMetrics(comment).horizontalAdvance(text);
        // Shrinks a line that is wider than the display in proportion: pixel size 10 at a width of
        // 400 on 300 becomes 7. The smaller font stays in use for the lines after it.
        if (tw > dw && tw > 0) comment.setPixelSize(std::max(1, comment.pixelSize() * dw / tw));
        painter.setFont(comment);
        // The comment lines go below the display, each placed by its number; drawText wants the
        // baseline, so the ascent is added.
        const int top = comment.pixelSize() * static_cast<int>(i + 1) + dh;
        painter.drawText(QPoint(0, top + QFontMetrics(comment).ascent()), text);
    }
    QColor brush = Qt::white;
    // Without a background the area stays white; with one it is silver in black and white, else
    // the display's own colour.
    if (background) brush = blackWhite ? ColorFromBGR(kSilver) : P_Display->palette().color(QPalette::Window);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brush);
    // A one-pixel outline reaches one pixel past the rectangle's size, so the 1 taken off keeps
    // the frame within dw by dh. It is filled, so it must come before the traces.
    painter.drawRect(QRect(0, 0, dw - 1, dh - 1));

    const QFont labelFont = platform::MakeFont(QStringLiteral("Arial"), 12);
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    for (int i = 0; i < kAnalyserChannels; ++i) {
        const TKanalDisplay* strip = Channels[std::size_t(i)];
        painter.save();
        // PrintTrace draws from the strip's own corner. Saving and restoring around it stops the
        // offsets from adding up and undoes its pen and brush.
        painter.translate(strip->pos());
        strip->PrintTrace(painter, blackWhite);
        painter.setBrush(Qt::NoBrush);
        // The label's own colour is used only on the coloured background; on white or silver the
        // name is black.
        const bool coloured = background && !blackWhite;
        painter.setPen(coloured ? Labels[std::size_t(i)]->palette().color(QPalette::WindowText) : QColor(Qt::black));
        const QString text = Labels[std::size_t(i)]->text();
        // Right-aligns the name to end 10 pixels before the strip: a text 40 wide starts at -50,
        // which is x = 10 with the strip at 60.
        painter.drawText(QPoint(-metrics.horizontalAdvance(text) - 10, metrics.ascent()), text);
        painter.restore();
    }
}

int TMyAnalyser::PrintBtnClick() {
    TPrintout printout(Print, PrintTarget, size(), PB_Display->size());
    // The preview gets the drawing as a callback, so DrawPrintout must be repeatable and leave the
    // window's state unchanged.
    return printout.RunPreview(this, QStringLiteral("Plot"),
                               [this](QPainter& p, bool bw, bool bg) { DrawPrintout(p, bw, bg); });
}

bool TMyAnalyser::PrintDirect() {
    TPrintout printout(Print, PrintTarget, size(), PB_Display->size());
    // Uses the same drawing as the preview; any outcome other than Printed counts as false.
    return printout.PrintDirect(this, QStringLiteral("Plot"),
                                [this](QPainter& p, bool bw, bool bg) { DrawPrintout(p, bw, bg); }) ==
           TPrintOutcome::Printed;
}

}  // namespace nemrix
