#pragma once
// TFP_Element: the base of everything that sits on a front-panel page (operating and display
// elements, decorations, instruments and the page itself). It is a widget with a panel frame
// (outer bevel, border, inner bevel, frame colour) around a background fill, and it holds what all
// elements share: name and number, panel (tab) number, hint, hotkeys with their action list, the
// element record every descendant extends, the run-time settings protocol, the default position of
// a new element and run-time editing by double-click.
//
// Everything but painting works on an element that was never shown.
//
// The display refresh, the rule every element follows: a value setter that a component's step
// calls (and anything else that changes what an element shows while a circuit runs) stores the
// value and calls MarkChanged, for the whole element or a part of it; it never paints, never
// calls update() and never builds a picture, and setting the value the element already shows
// marks nothing. The refresh (RefreshChangedElements, at most once per frame of 16 ms for all
// panels together, while anything is marked) asks every marked element once to repaint what it
// marked, as one rectangle (many changed neighbours on one page: one rectangle of the page for
// all of them). Pictures are built where they are painted (Paint, or the paint of
// the child widget that shows them) from the stored values, only when what they show changed,
// and kept per state where an element has few states, so a steady value costs nothing. Dialogs,
// editing and loading may repaint at once; they do not run in the step. CountPictureBuild and
// the paint count are the test hooks that show it. Cheaper still, and what a value that changes
// in every step should use: the element keeps the value in a step value (TStepValue,
// frontpanel/StepValue.h) that its face hands the component once, and the step only compares
// and stores it there (held inside the component while it is attached), without a call into the
// element; a value whose effect depends on every value between two refreshes is kept as the
// small state the element's rules work on, which the step works on too (the bars' TBarTrack,
// the counter's TCounterTrack); the refresh first has every changed
// step value applied by its element (ApplyStepValue, which marks as the setter would), and a
// getter of what the element shows applies a changed one first.
//
// Element record (the page writes Integer Left and Integer Top in front of it):
//   Integer ElementNumber; Boolean transparent; Integer FrontplattenNR - 10000; raw int16
//   ClientWidth; raw int16 ClientHeight; String hint; Boolean RuntimeEditable; Integers
//   BorderWidth, BevelWidth, BevelInner, BevelOuter, HintergrundFarbe, Color; Booleans
//   ColorFollowsPanel, BackgroundFollowsPanel; one hotkey record per hotkey; Integer
//   WebSortOrder; Boolean published; Boolean WebTitle; Integer n + n Strings HtmlHead; Integer m +
//   m Strings HtmlFoot. Readers stop after the transparency below version 3, after the run-time
//   flag below 40 and after the hotkeys below 43. A page field that is not negative (the oldest
//   files) carries no size words.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <system_error>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/board/DesignBlock.h"
#include "frontpanel/Hotkeys.h"
#include "frontpanel/StepValue.h"
#include "frontpanel/ui/PictureCache.h"

class QIODevice;
class QPainter;

namespace nemrix {

class TDesign;
class TIOBauteil;
class TIniFile;
class TPropDialog;
class TPropScrollbox;

// The lines of a web page being built.
using TWebPage = std::vector<std::string>;

// Front-panel editing state shared by the elements, the pages and the front-panel window (which
// owns and sets it).
struct TFrontPanelState {
    int32_t PanelColor = kDefaultPanelColor;  // $00BBGGRR, the front panel's colour
    int GridStep = 16;                        // grid and snap step in pixels (1: no snapping)
    bool GridVisible = false;
    int32_t GridColor = 0x808080;
    bool RuntimeMode = false;  // a packaged project runs
    // Where elements of the panels not shown are parked; never shown. nullptr: a parking widget
    // of the front panel's own.
    QWidget* HiddenPanel = nullptr;

    // Web publishing (set by the web connection and the window).
    int WebClientNo = 0;         // the number the web server gave this program
    std::string WebRootFolder;   // the folder the web server serves, with a trailing "/" (a file name)
    std::string RootPageName;    // the root page's name (the window title)
    std::string WebLinkPrefix;   // what the pages put before "/Front" and "/Submit"

    // Page editing.
    bool EditPending = false;       // a move or resize happened since the last undo step
    bool RepaintAfterEdit = false;  // the window returned to edit mode: repaint after the next release
    std::function<void()> SaveUndoStep;  // the board editor's undo step
    std::function<void()> SetModified;   // the project was changed through the front panel
    // Message 1040 to the window: an element's hint text, empty to hide it.
    std::function<void(const std::string& text)> ShowElementHint;
    // A question with Yes and No (Windows-1252 texts); true for Yes. Unset: the program's box.
    std::function<bool(const std::string& caption, const std::string& text)> AskYesNo;
    // An information box (Windows-1252 texts). Unset: the program's box.
    std::function<void(const std::string& caption, const std::string& text)> ShowMessage;
    // The front-panel window's settings-file load as the set list uses it (the window's position
    // and size stay as they are); unset without a window.
    std::function<bool(const std::string& fileName)> LoadSetFile;
    // What the user confirms in a dialog while no run is on is what the next run starts with (the
    // window's, unset without one): PictureSettings gives the elements' settings as they stand
    // (nullptr during a run), KeepChangedSettings writes what changed since that picture into the
    // project's own settings file, which the next run's start loads. See TDialogSettingsScope.
    std::function<std::unique_ptr<TIniFile>()> PictureSettings;
    std::function<void(TIniFile& before)> KeepChangedSettings;
};
TFrontPanelState& FrontPanelState();
inline int32_t PanelColor() { return FrontPanelState().PanelColor; }
// The parking widget in force (the window's HiddenPanel, or the front panel's own).
QWidget* HiddenPanel();

// Web texts: HTML special characters as entities; everything but letters, digits and "-._~"
// percent-encoded (bytes).
std::string HtmlEscape(const std::string& text);
std::string UrlEncode(const std::string& text);
// "l,t,r,b" and "x,y".
std::string RectCoordsText(const QRect& rect);
std::string PointCoordsText(const QPoint& point);

// Where the next new element is placed; starts at (0,0).
QPoint& DefaultPositionCascade();
// Advances the cascade: 32 to the right, after 160 to the next row 32 lower, after the fifth row
// back to (32,32).
void NextDefaultPosition();

// What an element's "Optionen" section holds besides its own rows: the width of the
// "Hinweistext" row, and whether "Zur Laufzeit einstellbar" follows it (while userEdit).
struct TElementOptions {
    int HintWidth = 190;
    bool RuntimeEditRow = true;
};

class TFP_Element : public QWidget, public TPersistent {
    Q_OBJECT
    NEMRIX_CLASS(TFP_Element, TPersistent)

public:
    enum TBevel { bvNone = 0, bvLowered = 1, bvRaised = 2 };

    explicit TFP_Element(QWidget* parent = nullptr);
    ~TFP_Element() override;

    // ---- the panel
    int BorderWidth() const { return borderWidth_; }
    int BevelWidth() const { return bevelWidth_; }
    int BevelInner() const { return bevelInner_; }
    int BevelOuter() const { return bevelOuter_; }
    int32_t Color() const { return color_; }  // the frame colour, $00BBGGRR
    void SetBorderWidth(int width);
    void SetBevelWidth(int width);
    void SetBevelInner(int kind);
    void SetBevelOuter(int kind);
    void SetColor(int32_t colour);
    // Border width, plus the bevel width for each bevel that is not none.
    int FrameInset() const;
    // After a change of the frame (the frame dialog, a frame read into an element of the same
    // size): the element lays out what lies inside its frame again, as after a change of its
    // size (a resize event of the size it has).
    void LayOutInsideFrame();
    // The width that keeps the ratio inside a frame: (height - 2 inset) x ratio, nearest (halves
    // to even), + 2 inset.
    static int AspectWidth(int height, int inset, long double ratio);
    // The aspect rule: with an AspectRatio the width follows the height, inside AspectInset.
    void ApplyAspectRatio();

    // ---- fields
    std::string FullName;       // settings section: prefix + "." + ElementName
    bool PublishOnWeb = true;
    int32_t FrontplattenNR = 0;  // the panel (tab) the element belongs to
    int32_t HintergrundFarbe;    // background inside the frame
    bool RuntimeEditable = false;
    bool userEdit = false;       // the element is on a page in edit mode
    std::string ElementName;     // the coupled component's tag and number
    int32_t ElementNumber = 0;   // position in the page's list from 1: the stacking order
    QImage BackgroundBitmap;     // what lies under a transparent element
    TDesign* OwnerDesign = nullptr;  // the page, once the element is coupled to a component
    bool ColorFollowsPanel = true;
    bool BackgroundFollowsPanel = false;
    std::vector<std::unique_ptr<THotkey>> Hotkeys;  // ten, five or none by class
    std::vector<std::string> HotkeyActions;         // " ---" first; empty without hotkeys
    TIOBauteil* LinkedComponent = nullptr;          // the component owning the element
    int32_t WebSortOrder = 0;
    bool WebTitle = true;
    std::vector<std::string> HtmlHead;
    std::vector<std::string> HtmlFoot;
    std::string Hint;       // Windows-1252
    bool ShowHint = true;   // the window shows the hint (decorations: off)

    // The page the element lies on (set by the page; nullptr for a root page).
    TDesign* HolderPage() const { return holder_; }
    // The element sits on the parking widget.
    bool IsParked() const;

    // ---- virtual operations
    virtual void WriteToStream(QIODevice* stream, TWriter& writer);
    virtual void ReadFromStream(QIODevice* stream, TReader& reader, int version);
    // The element's property dialog; its modal result (1 = OK). Nothing in the base (0).
    virtual int EditProperties();
    virtual void AddWebPage();
    virtual int ShowWebDialog();
    virtual void ApplyWebDialog();
    // The frame and background dialog; the element takes the look over on OK.
    virtual void EditFrameAndBackground();
    // Renders what the program draws under the element into BackgroundBitmap.
    virtual void CaptureBackground();
    virtual void SetBisteTransparent(bool on);
    virtual bool GetBisteTransparent() const;
    virtual void ResetToDefault();
    virtual void ClearContent();
    virtual bool GetBisteHSkalierbar() const;
    virtual bool GetBisteVSkalierbar() const;
    virtual void SetFrontplattenNR(int32_t number);
    virtual void SaveSettings(TIniFile& ini, const std::string& prefix);
    virtual bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly);
    // FullName := prefix + "." + ElementName; whether it equals the section exactly.
    virtual bool MatchesSection(const std::string& prefix, const std::string& section);
    // 0: free; otherwise the width/height ratio the content needs.
    virtual long double AspectRatio() const;
    // The frame inside which that ratio holds: the frame's inset, unless the element's own size
    // rule holds the ratio on its whole size.
    virtual int AspectInset() const;
    virtual void SetHintergrundFarbe(int32_t colour);
    virtual void HotkeyDown(uint16_t key, uint8_t shift);
    virtual void HotkeyUp(uint16_t key, uint8_t shift);
    virtual void WriteWebBlock(TWebPage& page);
    virtual void WriteWebDetails(TWebPage& page);
    virtual void WriteWebImage(TWebPage& page);
    virtual void WriteWebTitle(TWebPage& page);
    virtual void WriteWebImageMap(TWebPage& page);
    virtual void WebAction(int code);
    virtual void SetWebValue(const std::string& text);
    // The element painted into the image at (0,0) (the image takes the element's size).
    virtual void PaintToBitmap(QImage& bitmap);
    virtual bool IsPublished() const;

    // The element's look: the panel, then the background inside the frame. Descendants paint
    // their content after calling it.
    virtual void Paint(QPainter& canvas);

    // General number format (8 digits, exponent with at least 4 digits, the locale's separator).
    static std::string FloatToText(long double value);
    // The first "," becomes "."; then a decimal number (blanks around it allowed); 0 for a text
    // that is no finite number ("nan", "inf", "1e999": see ParseDecimal).
    static long double TextToFloat(const std::string& text);
    // A whole decimal number with an optional sign (blanks around it allowed): std::errc() and the
    // value; result_out_of_range beyond 64 bits (the value is then the extreme of its sign);
    // invalid_argument for a text that is no whole number.
    static std::errc TextToWhole(const std::string& text, long long& value);
    // Rows of a confirmed dialog whose texts the element could not take (each keeps its old value):
    // one error box of the program's message service, a line per row naming its caption, text and
    // the reason ("Vorgabe: 'abc' ist kein gültiger Integerwert"; without a reason of its own a
    // row was refused as no whole number). Nothing happens for an empty list.
    struct TRefusedRow {
        std::string Caption;
        std::string Text;
        std::string Reason;
    };
    static void ReportRefusedRows(const std::vector<TRefusedRow>& rows);
    // The line ReportRefusedRows shows for one row, in the program's language.
    static std::string RefusedRowText(const TRefusedRow& row);
    // A red triangle in the top-left corner: the element has the focus.
    static void DrawFocusMarker(QPainter& canvas);

    // The element lies on a page being edited: every mouse event over it (and over what it holds)
    // goes to the page or to the frame that holds it, and neither it nor anything it holds, also
    // what it creates meanwhile, takes the focus, a key or the wheel. Its look stays as it is: its
    // own enabled state and its parts' are left alone. A page placed on the page is covered
    // itself; its elements follow its own editing.
    void SetEditedOnPage(bool on);
    bool EditedOnPage() const;

    // Run-time editing: with userEdit or RuntimeEditable the property dialog opens; whether it did.
    bool RunTimeEdit();
    // The property dialog as the user opens it (a double click, a menu, the configuration tree):
    // EditProperties inside a TDialogSettingsScope.
    int EditByUser();
    // The element's settings hold the value the user sets while a run is on (a position, a count,
    // a choice, a typed value): what the last run left comes back at the next start whatever a
    // dialog between runs did to it (in the editing look OK shows the preset). Elements whose
    // settings are what their dialogs set (switching times, an alarm, ranges and units) keep false.
    virtual bool SettingsAreRunValues() const { return false; }

    // ---- the display refresh
    // What the element shows changed: the whole element, or a part (in the element's
    // coordinates; the parts marked before one refresh join into one rectangle). Cheap: the first
    // mark since the last refresh enters the element in the refresh list, later ones only widen
    // the part. Marking what is marked already is inline and does no more than a compare, since
    // the step marks in every step in which a value changes.
    void MarkChanged() {
        if (markSlot_ >= 0) {
            markedWhole_ = true;
            return;
        }
        EnterMark(QRect(), true);
    }
    void MarkChanged(const QRect& part) {
        if (markSlot_ >= 0 && (markedWhole_ || part.isNull() || part == markedPart_)) return;
        EnterMark(part, false);
    }
    // Whether the element waits for the refresh (step values queued for it are applied first).
    bool ChangeMarked() const;
    // A step value the element owns (frontpanel/StepValue.h) changed: the element applies it
    // with its own setter. The refresh calls it before it repaints (and ChangeMarked and
    // ChangedElementCount do); by default the element is marked changed as a whole.
    virtual void ApplyStepValue(TStepMark& value);
    // The refresh now: every marked element repaints what it marked (RefreshChanged), once, and
    // its mark is cleared. The frame timer calls it; tests call it themselves.
    static void RefreshChangedElements();
    // The number of elements marked now.
    static std::size_t ChangedElementCount();
    // Whether the first mark after a refresh starts the frame timer (on by default; tests that
    // refresh themselves switch it off).
    static void SetAutomaticRefresh(bool on);
    static bool AutomaticRefresh();
    // Test hooks: pictures built and widgets of elements painted since the program started.
    // Every picture an element builds (a digit, a lamp face, a scale, a bar) counts one build;
    // every paint event of an element or of a child widget that shows its picture counts one
    // paint.
    static void CountPictureBuild();
    static long long PictureBuildCount();
    static void CountPaint();
    static long long PaintCount();

    // ---- web output
    // FullName without the root page's name and its point.
    std::string GetWebName() const;
    std::string DetailsQuery(int action) const;
    std::string DetailsHref(int action) const;
    std::string ImageLink(const std::string& file, const std::string& alt, int action) const;
    std::string ImageMapRect(int action, const QRect& rect, const std::string& name) const;
    std::string ImageMapPoly(int action, const QPoint (&points)[3], const std::string& name) const;
    // The snapshot's name: the web name with ":" as blanks and no character a file name cannot
    // hold; the file is WebRootFolder + "TempFiles/" + name + ".JPG".
    std::string SnapshotName() const;
    // The snapshot's file in "TempFiles": the program's web client number, a point and the
    // snapshot's name, so that programs with elements of the same names keep their own pictures.
    std::string WebPictureName() const;
    // The address of the snapshot's picture: "/TempFiles/" + the file's name as a URL (UTF-8,
    // percent-encoded) + ".jpg".
    std::string WebPictureLink() const;
    // The picture as the element looks now, without the focus marker (which is the window's).
    void SaveSnapshot();
    // Whether a picture of the panel is being painted (a web snapshot, a printout, a copy): it shows
    // the panel as a run shows it, without the focus marker and the editor's marks.
    static bool PaintingSnapshot();
    // Whether the element shows the marks its page draws while it edits (not in a picture).
    bool ShowsEditMarks() const { return userEdit && !PaintingSnapshot(); }
    // The name under which a web form's control sends its value to this element:
    // "Client<number>.FPL<panel>.<web name>" (escaped).
    std::string WebControlName() const;
    // A select list of the items with the current one marked; the element's SetWebValue receives
    // the prefix character and the index.
    void WriteWebSelect(TWebPage& page, const std::vector<std::string>& items, int current, int listWidth,
                        const std::string& listHint, char prefix) const;
    // Whether the element's class can publish at all.
    static bool CanPublishOnWeb(TFP_Element& element);
    // A child widget's rectangle in the element's coordinates.
    QRect ControlRectToClient(const QWidget& child) const;

protected:
    // The standard end of every element's property dialog: the "Hotkeys" section with one row per
    // hotkey, the "Optionen" section with "Hinweistext" and (while userEdit) "Zur Laufzeit
    // einstellbar"; then the dialog is shown and its result returned. optionRows, when given, adds
    // the element's own rows at the top of the "Optionen" section.
    int FinishPropertyDialog(TPropDialog& dialog, const std::function<void(TPropScrollbox& page)>& optionRows = {},
                             TElementOptions options = {});
    int FinishPropertyDialog(TPropDialog& dialog, TElementOptions options) {
        return FinishPropertyDialog(dialog, {}, options);
    }
    // The shared property dialog captioned with the hint and the help context.
    TPropDialog& BeginPropertyDialog(int helpContext);
    // The class's hotkeys: `count` more of them, each firing `down` at its key press and, when
    // given, `up` at its release.
    void AddHotkeys(int count, const THotkey::TEvent& down, const THotkey::TEvent& up = {});
    // The inside of the frame (FrameInset from every edge), for a child that fills it.
    QRect InsideRect() const;
    // Whether Paint covers the whole inside of the frame with opaque pixels after the base's
    // Paint (which then leaves the inside unfilled).
    virtual bool CoversInside() const;
    // The element's Paint covers every pixel with opaque colour whenever the element is not
    // transparent (it paints the base's look first and nothing of it is see-through): the page
    // then leaves the area under it unfilled when both repaint. Off by default.
    void SetSolidUnlessTransparent(bool on);
    // Elements whose picture has few states keep one picture per state: they add to the key
    // everything their Paint shows beyond the base's look (frame, colours, size, focus, what lies
    // under a transparent element) and return true; the base then paints the picture kept under
    // that key and runs Paint only for a key it has not seen. Elements of one class with the same
    // key share the picture. No picture is kept of a transparent element without a captured
    // background. By default nothing is kept.
    virtual bool PictureState(TPictureKey& key) const;
    // What the element paints over its look (the kept picture or Paint) on its window only, never
    // into kept pictures, PaintToBitmap or prints: a child control that it shows in its own paint
    // (painting it as a child window of its own would make the toolkit repaint the element
    // under it apart). Nothing by default.
    virtual void PaintOnWindow(QPainter& canvas);
    // At the refresh, once for a marked element, with the part marked (the whole element:
    // rect()): by default asks for the repaint of that part. An element that has more to bring up
    // to date first (a text to format, lines to hand to a child control) does that and then calls
    // the base with the part to repaint; one whose picture lies in an opaque child widget
    // repaints the child itself.
    virtual void RefreshChanged(const QRect& part);
    // While a paint event paints the element on its window: the part it repaints (the bounding
    // rectangle of its region); a null rectangle otherwise (pictures, bitmaps, prints). A Paint
    // may leave out what lies wholly outside it: the window keeps those pixels.
    const QRect& PaintArea() const { return paintArea_; }
    // Whether the canvas is the element's window in a paint event that repaints only a part lying
    // within `area`.
    bool RepaintsOnlyWithin(const QPainter& canvas, const QRect& area) const;

    // The second press of a double click on the element or on one of its parts (`surface`), which
    // the toolkit hands over as the double-click event alone: a left double click runs run-time
    // editing first, then `press` acts on the event as on every other press. Had a dialog opened
    // meanwhile, the release still ends what the press started, although the toolkit then hands
    // it to no widget: one let go while the dialog was open follows at once as `release`, one
    // still to come goes to `release` when the window receives it. The event is accepted.
    void DoubleClickAsPress(QWidget& surface, QMouseEvent& event, const std::function<void(QMouseEvent&)>& press,
                            const std::function<void(QMouseEvent&)>& release);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The double click as a press of the element (DoubleClickAsPress).
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TDesign;

    // The frame and the background take the panel's colour where they follow it (what Paint
    // does first).
    void FollowPanelColours();
    // Adds the base's look to the key; false when the element shows what lies under it without
    // a captured background.
    bool AddLookKey(TPictureKey& key) const;
    // The element painted into a picture of its size, as it would paint onto its window.
    QImage PaintedPicture();
    // Qt's opaque-painting flag follows SetSolidUnlessTransparent and the transparency.
    void UpdateOpaquePainting();
    // MarkChanged beyond the inline part: enters the element in the refresh list, or widens the
    // part marked.
    void EnterMark(const QRect& part, bool whole);

    int borderWidth_ = 0;
    int bevelWidth_ = 1;
    int bevelInner_ = bvNone;
    int bevelOuter_ = bvNone;
    int32_t color_;
    bool transparent_ = false;
    bool solidUnlessTransparent_ = false;
    TDesign* holder_ = nullptr;
    QRect paintArea_;         // what the paint event running now repaints
    int markSlot_ = -1;       // the place in the refresh list while marked
    bool markedWhole_ = false;
    QRect markedPart_;
};

// Around a dialog through which the user changes elements (an element's property dialog, its
// properties copied onto a selection): while no run is on, what it changed in the settings of the
// elements whose settings are no run values goes into the project's own settings file when the
// scope ends, so that the next run starts from what the user confirmed, not from what the last
// run's stop wrote. A value a run leaves (SettingsAreRunValues) and every key the dialog left as
// it was stay in the file as the last run left them. Scopes inside a scope do nothing.
class TDialogSettingsScope {
public:
    TDialogSettingsScope();
    ~TDialogSettingsScope();
    TDialogSettingsScope(const TDialogSettingsScope&) = delete;
    TDialogSettingsScope& operator=(const TDialogSettingsScope&) = delete;

private:
    std::unique_ptr<TIniFile> before_;
    bool outermost_ = false;
};

}  // namespace nemrix
