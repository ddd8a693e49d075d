#pragma once
// The numeric display (TNumDisplay), the LED display (TLEDDisplay) and the text display
// (TTDisplay). The numeric display shows a value formatted by its TFormat, followed by the unit,
// optionally scaled with an engineering prefix (AutoRange); in text mode it shows NDUserText. A
// new value is stored and marked: it is formatted when its text is asked for or at the display
// refresh, which redraws only the character cells that changed. The LED display shows the same
// text on a seven-segment LED label; the text display shows a plain text.
//
// Record tail (after the element record; fields 1 to 11 raw): font name (length byte + 31), int16
// font height, byte style bits (bold 1, italic 2, underline 4, strike-out 8), font colour (4),
// background colour (4), byte AutoRange, NDEinheit (length byte + 255), byte format kind flags,
// int16 NDVorKomma, int16 NDNachKomma, int16 client width, int16 client height; from file version
// 40 the format record and Integer alignment (0 left, 1 right, 2 centre). TLEDDisplay appends the
// Integers Thickness, Vertsize, Horzsize and InActiveColor.
#include <QFont>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "core/text/formats.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/GlyphText.h"

namespace nemrix {

class TKitLEDLabel;
class TPropScrollbox;

class TNumDisplay : public TFP_Element, public TNumDisplayOps {
    Q_OBJECT
    NEMRIX_CLASS(TNumDisplay, TFP_Element)

public:
    static constexpr int kHelpContext = 18030;
    static constexpr int kTextHelpContext = 18042;
    static constexpr std::size_t kUnitLength = 255;
    enum TAlignment { taLeft = 0, taRight = 1, taCenter = 2 };

    explicit TNumDisplay(QWidget* parent = nullptr);

    TFormat Format{fmFloat, 6, 2, {}, {}, false};
    bool AutoRange = false;
    bool Textmodus = false;
    int Alignment = taCenter;
    int32_t FontColor = 0x000000;
    QFont DisplayFont;

    // ---- the operations its components use
    bool FormatUnformatted() const override { return (Format.Flags & fmUnformatted) != 0; }
    const std::string& NDUserText() const override { return ndUserText_.Value(); }
    void SetNDUserText(const std::string& text) override;
    double NDValue() const override { return ndValue_.Value(); }
    void SetNDValue(double value) override;
    void ShowStepValue(double value) final {
        if (value < ndValue_.Value() || value > ndValue_.Value()) ndValue_.Put(value);
    }
    // Not while the display shows its input's text: the step then reads the text.
    TStepValue<double>* StepNumber() final { return FormatUnformatted() ? nullptr : &ndValue_; }
    TStepValue<std::string>* StepUserText() final { return &ndUserText_; }
    void ApplyStepValue(TStepMark& value) override;
    const std::string& NumberText() const override;

    const std::string& NDEinheit() const { return ndEinheit_; }
    void SetNDEinheit(const std::string& unit);
    bool NDEingeschaltet() const { return ndEingeschaltet_; }
    virtual void SetNDEingeschaltet(bool on);
    void SetNDFormat(uint8_t flags);
    int NDVorKomma() const { return ndVorKomma_; }
    int NDNachKomma() const { return ndNachKomma_; }
    void SetNDVorKomma(int digits);
    void SetNDNachKomma(int digits);

    // The widest digit (x 1.1), for hexadecimal at least the widest of "A" to "F".
    void ComputeCellWidth();
    int Zellbreite() const { return zellbreite_; }
    // The scaled value and the prefixed unit of a value under AutoRange.
    static void ApplyAutoRange(double value, const std::string& unit, double& scaled, std::string& unitShown);
    // The unit shown now (prefixed under AutoRange).
    const std::string& UnitShown() const;
    // New number text, then marks only what changed.
    void UpdateDisplay();
    // The text of text mode (decorated for the Unformatted kind).
    std::string DisplayText() const;
    bool InTextMode() const { return Textmodus || FormatUnformatted(); }

    void SetBisteTransparent(bool on) override;
    void SetHintergrundFarbe(int32_t colour) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void Paint(QPainter& canvas) override;

protected:
    // An update request of a part of the element (the cell-wise redraw goes through it): marks
    // it changed, or at the refresh joins it to what the refresh repaints. Of a character's cell
    // only the pixels its old or its new character may touch are taken.
    virtual void RequestUpdate(const QRect& area);
    void resizeEvent(QResizeEvent* event) override;
    void RefreshChanged(const QRect& part) override;
    // At the refresh, after the number: brings a child that shows it up to date and returns the
    // part of the element to repaint for it (nothing by default).
    virtual QRect RefreshChild();
    // Its own background gradient fills the inside.
    bool CoversInside() const override { return !GetBisteTransparent() && !BackgroundFollowsPanel; }
    // A text (text mode, or no text at all) is kept as a picture; numbers are painted.
    bool PictureState(TPictureKey& key) const override;
    // The number text and the unit shown for the value set last.
    void FormatText() const;
    // Heading "Anzeige": the format row, the unit (at most 10 characters) and "AutoRange".
    void AddNumberRows(TPropScrollbox& page, TFormat& format, std::string& unit);
    // The numeric paint leaves the text to a child.
    bool labelDrawnByChild_ = false;
    mutable std::string numberText_;

private:
    // A new text (text mode): everything is drawn again at the refresh.
    void ApplyUserText();

    std::string ndEinheit_;
    bool ndEingeschaltet_ = true;
    TStepValue<double> ndValue_{this, 0};
    TStepValue<std::string> ndUserText_{this, {}};
    int ndVorKomma_ = 0;
    int ndNachKomma_ = 0;
    int zellbreite_ = 0;
    int plusWidth_ = 0;
    std::string lastNumberText_;
    std::string lastUnit_;
    mutable std::string unitShown_;
    TGlyphText glyphs_;               // the number's characters
    mutable bool textStale_ = true;  // the value set last is not formatted yet
    bool cellsPending_ = false;       // its cells are compared at the refresh
    QRect* gathered_ = nullptr;       // what the refresh repaints, while it runs
    const QRect* cellInk_ = nullptr;  // while a character's cell is asked for: what its characters touch

    // One text the number paint draws: a character (or the unit) from x on the baseline.
    struct TTextDraw {
        int X = 0;
        std::string Text;
    };
    // The inside's gradient, kept for displays of the size and colour.
    QImage Gradient() const;
    int Baseline() const;
    // The number's characters and the unit, as the paint draws them one after the other.
    std::vector<TTextDraw> NumberDraws() const;
    // The pixels a draw may touch.
    QRect DrawExtent(const TTextDraw& draw, int baseline);
    // The pixels the character of the cell at x may touch (its place as NumberDraws has it).
    QRect CharExtent(char c, int x, int baseline);
    void DrawText(QPainter& canvas, const TTextDraw& draw, int baseline);
};

class TLEDDisplay : public TNumDisplay, public TLEDDisplayOps {
    Q_OBJECT
    NEMRIX_CLASS(TLEDDisplay, TNumDisplay)

public:
    static constexpr int kHelpContext = 18044;

    explicit TLEDDisplay(QWidget* parent = nullptr);

    TKitLEDLabel& Label() const { return *label_; }
    void SetNDEingeschaltet(bool on) override;
    int32_t ActiveColor() const override;
    void SetActiveColor(int32_t colour) override;
    void ShowStepInputs(int32_t colour, bool on) final;
    TStepValue<TLedDisplayInputs>* StepInputs() final { return &stepInputs_; }
    void ApplyStepValue(TStepMark& value) override;
    // The label's caption: the text (text of the Unformatted kind, else the number text), a
    // blank and the unit shown (one more blank under AutoRange without a prefix), "," as ".",
    // all blanks when unlit.
    std::string BuildCaption() const;

    void SetBisteTransparent(bool on) override;
    void SetHintergrundFarbe(int32_t colour) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    void Paint(QPainter& canvas) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QRect RefreshChild() override;
    // The label is hidden and painted here, over the element's picture: as a see-through window
    // of its own it would make the toolkit repaint the element under it apart, at a cost that
    // grows with the elements on the page.
    void PaintOnWindow(QPainter& canvas) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The label's look from the element's transparency and background colour (both setters and
    // the construction call it).
    void ApplyLabelLook();
    // Hands the label the colour set last and the caption.
    void UpdateLabel();
    // The part of the label (in its coordinates) that shows `after` differently from `before`.
    QRect ChangedCells(const std::string& before, const std::string& after) const;
    // The inside of the label's bevel, where its cells start (in the label's coordinates).
    QRect LabelInside() const;
    mutable QRect labelInside_;
    mutable QSize labelInsideSize_{-1, -1};
    mutable bool labelInsideSeeThrough_ = false;
    // A caption the paint handed the label (not the refresh) shows on the whole label at the
    // next refresh unless this paint showed it there.
    void ShowLabelChangedInPaint(const QPainter& canvas);
    // Paints only the label's cells in the part repainted when that lies within them (whether it
    // did).
    bool PaintCellsOnly(QPainter& canvas);
    // While the display brings its label up to date itself, a change of the label's face is only
    // noted.
    bool updatingLabel_ = false;
    bool painting_ = false;  // a label face changed while painting is painted by this paint
    bool labelFaceChanged_ = false;

    TKitLEDLabel* label_;
    // The step's colour and lit state, applied at the refresh (or when the caption is asked for).
    void TakeStepInputs() const;

    // The lit segments' colour set last (the label takes it at the refresh).
    int32_t activeColour_ = 0xFFFFFF;
    bool colourPending_ = false;
    TStepValue<TLedDisplayInputs> stepInputs_{this, TLedDisplayInputs{0xFFFFFF, true}};
};

class TTDisplay : public TNumDisplay {
    Q_OBJECT
    NEMRIX_CLASS(TTDisplay, TNumDisplay)

public:
    explicit TTDisplay(QWidget* parent = nullptr);
};

}  // namespace nemrix
