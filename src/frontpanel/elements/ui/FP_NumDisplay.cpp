#include "frontpanel/elements/ui/FP_NumDisplay.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/ui/PictureCache.h"
#include "platform/Fonts.h"
#include "uikit/KitLED.h"
#include "uikit/ui/KitLEDLabel.h"

namespace nemrix {

namespace {

constexpr std::size_t kFontNameLength = 31;
constexpr char kUnitRedrawAll[] = "\xA7\xA7\xA7\xA7\xA7\xA7\xA7";  // no unit ever looks like it


// A character of the text as shown (ASCII as it is, the rest through the code page).
QChar ShownChar(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) return QChar(code);
    const QString shown = FromCp1252(std::string(1, c));
    return shown.isEmpty() ? QChar() : shown[0];
}

uint8_t StyleBits(const QFont& f) {
    return static_cast<uint8_t>((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) |
                                (f.strikeOut() ? 8 : 0));
}

}  // namespace

// =============================================================================== TNumDisplay

TNumDisplay::TNumDisplay(QWidget* parent) : TFP_Element(parent) {
    HintergrundFarbe = 0xC0C0C0;
    SetSolidUnlessTransparent(true);
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    DisplayFont = platform::MakeFont(QStringLiteral("Arial"), 20, true);
    resize(160, 32);
    // Through the setter, as the dialog sets it: the unit shown and the number text follow.
    SetNDEinheit("V");
    Hint = ByLanguage("Anzeige", "Display", "Afficheur");
    setFocusPolicy(Qt::NoFocus);
}

void TNumDisplay::SetNDUserText(const std::string& text) {
    ndUserText_.Store(text);
    ndUserText_.Unqueue();
    ApplyUserText();
}

void TNumDisplay::ApplyUserText() {
    lastUnit_ = kUnitRedrawAll;
    lastNumberText_.clear();
    RequestUpdate(rect());
}

void TNumDisplay::SetNDValue(double value) {
    if (value == ndValue_.Value()) return;
    ndValue_.Store(value);
    ApplyStepValue(ndValue_);
}

void TNumDisplay::ApplyStepValue(TStepMark& value) {
    if (ndUserText_.Is(value)) {
        ApplyUserText();
        return;
    }
    textStale_ = true;
    cellsPending_ = true;
    MarkChanged(QRect());
}

void TNumDisplay::FormatText() const {
    // A value the step set since the refresh is not formatted yet either.
    if (!textStale_ && !ndValue_.Queued()) return;
    textStale_ = false;
    const double value = ndValue_.Value();
    double shown = value;
    unitShown_ = ndEinheit_;
    if (AutoRange) ApplyAutoRange(value, ndEinheit_, shown, unitShown_);
    numberText_ = Format.FormatValue(shown);
}

const std::string& TNumDisplay::NumberText() const {
    FormatText();
    return numberText_;
}

const std::string& TNumDisplay::UnitShown() const {
    FormatText();
    return unitShown_;
}

bool TNumDisplay::PictureState(TPictureKey& key) const {
    const bool drawsText = ndEingeschaltet_ && !labelDrawnByChild_;
    if (drawsText && !InTextMode()) return false;
    key.Add(drawsText);
    if (drawsText) {
        key.Add(DisplayText()).Add(DisplayFont.key().toStdString()).Add(FontColor).Add(Alignment);
    }
    return true;
}

void TNumDisplay::RefreshChanged(const QRect& part) {
    QRect all = part;
    if (cellsPending_) {
        gathered_ = &all;
        UpdateDisplay();
        gathered_ = nullptr;
    }
    all |= RefreshChild();
    TFP_Element::RefreshChanged(all);
}

QRect TNumDisplay::RefreshChild() { return QRect(); }

void TNumDisplay::SetNDEingeschaltet(bool on) {
    if (on == ndEingeschaltet_) return;
    ndEingeschaltet_ = on;
    // The whole display repaints: the cells are brought up to date at the refresh.
    textStale_ = true;
    cellsPending_ = true;
    RequestUpdate(rect());
}

void TNumDisplay::SetNDEinheit(const std::string& unit) {
    // Called after every change of the format too: a component attached to the value looks
    // again whether the display takes numbers.
    ndValue_.Release();
    ndEinheit_ = unit.substr(0, kUnitLength);
    ComputeCellWidth();
    UpdateDisplay();
}

void TNumDisplay::SetNDFormat(uint8_t flags) {
    Format.Flags = flags;
    ndValue_.Release();
    RequestUpdate(rect());
    UpdateDisplay();
}

void TNumDisplay::SetNDVorKomma(int digits) {
    ndVorKomma_ = std::min(digits, 12);
    ComputeCellWidth();
}

void TNumDisplay::SetNDNachKomma(int digits) {
    ndNachKomma_ = std::min(digits, 12);
    ComputeCellWidth();
}

void TNumDisplay::ComputeCellWidth() {
    const QFontMetrics m(DisplayFont);
    int widest = 0;
    for (char c = '0'; c <= '9'; ++c) {
        widest = std::max(widest, static_cast<int>(std::trunc(m.horizontalAdvance(QLatin1Char(c)) * 1.1)));
    }
    if (Format.Flags & fmHexadecimal) {
        for (char c = 'A'; c <= 'F'; ++c) widest = std::max(widest, m.horizontalAdvance(QLatin1Char(c)));
    }
    zellbreite_ = widest;
    plusWidth_ = m.horizontalAdvance(QLatin1Char('+'));
}

void TNumDisplay::ApplyAutoRange(double v, const std::string& u, double& scaled, std::string& unitShown) {
    const double a = std::fabs(v);
    scaled = v / 1e-12;
    unitShown = "p" + u;
    if (!(a < 1e-9)) {
        scaled = v / 1e-9;
        unitShown = "n" + u;
    }
    if (!(a < 1e-6)) {
        scaled = v / 1e-6;
        unitShown = "\xB5" + u;
    }
    if (!(a < 0.001)) {
        scaled = v / 0.001;
        unitShown = "m" + u;
    }
    if (a >= 1) {
        scaled = v;
        unitShown = u;
    }
    if (a >= 1000) {
        scaled = v / 1e3;
        unitShown = "k" + u;
    }
    if (a >= 1e6) {
        scaled = v / 1e6;
        unitShown = "M" + u;
    }
    if (a >= 1e9) {
        scaled = v / 1e9;
        unitShown = "G" + u;
    }
    if (a <= 1e-12) {
        scaled = 0;
        unitShown = u;
    }
}

void TNumDisplay::RequestUpdate(const QRect& area) {
    // Of a character's cell only the pixels that its old or its new character covers change.
    const QRect part = cellInk_ != nullptr ? area & *cellInk_ : area;
    if (gathered_ != nullptr) {
        *gathered_ |= part;
    } else {
        MarkChanged(part);
    }
}

void TNumDisplay::UpdateDisplay() {
    const int m = FrameInset();
    const int h = height();
    const int z = zellbreite_;
    cellsPending_ = false;
    textStale_ = true;  // the unit, the format or the range may have changed
    FormatText();
    if (labelDrawnByChild_) {
        // The child shows the text: it finds what changed at the refresh.
        if (numberText_ != lastNumberText_ || unitShown_ != lastUnit_) RequestUpdate(QRect());
        lastNumberText_ = numberText_;
        lastUnit_ = unitShown_;
        return;
    }

    int x = m - (3 * z) / 4;
    const QRect inside(QPoint(m, m), QPoint(width() - m - 1, h - m - 1));
    constexpr int kNoBaseline = std::numeric_limits<int>::min();
    int baseline = kNoBaseline;
    if (numberText_.size() == lastNumberText_.size()) {
        const int w = static_cast<int>(std::nearbyint(1.5 * z));
        for (std::size_t i = 0; i < numberText_.size(); ++i) {
            const char c = numberText_[i];
            x += c == '+' ? 2 * z - plusWidth_ : z;
            if (c != lastNumberText_[i]) {
                if (baseline == kNoBaseline) baseline = Baseline();
                const int cellX = c == '+' ? x - (z - plusWidth_) : x;
                const QRect ink =
                    (CharExtent(lastNumberText_[i], cellX, baseline) | CharExtent(c, cellX, baseline)) & inside;
                cellInk_ = &ink;
                RequestUpdate(QRect(QPoint(x - w, m), QPoint(x + w, h - m - 1)));
                cellInk_ = nullptr;
            }
            if (c == '+') x -= z - plusWidth_;
        }
    } else {
        RequestUpdate(inside);
    }
    if (unitShown_ != lastUnit_) RequestUpdate(QRect(QPoint(x + 2 * z, m), QPoint(width() - m - 1, h - m - 1)));
    lastNumberText_ = numberText_;
    lastUnit_ = unitShown_;
}

std::string TNumDisplay::DisplayText() const {
    return FormatUnformatted() ? Format.DecorateText(ndUserText_.Value()) : ndUserText_.Value();
}

void TNumDisplay::SetBisteTransparent(bool on) { TFP_Element::SetBisteTransparent(on); }

void TNumDisplay::SetHintergrundFarbe(int32_t colour) {
    if (colour == HintergrundFarbe) return;
    HintergrundFarbe = colour;
    update();
}

void TNumDisplay::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    ComputeCellWidth();
}

QImage TNumDisplay::Gradient() const {
    // The gradient as the fill draws it, kept for displays of that size and colour.
    const int m = FrameInset();
    const int w = width();
    const int h = height();
    const uint32_t bg = static_cast<uint32_t>(HintergrundFarbe);
    return SharedPicture(TPictureKey{0x47524144, w, h, m, bg}, [&] {
        QImage picture(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        FillGradientRect(&p, TRect{m, m, w - m, h - m}, bg, ScaleColor(bg, 0.92), true, true);
        return picture;
    });
}

int TNumDisplay::Baseline() const {
    return FrameInset() + height() / 10 - 2 + QFontMetrics(DisplayFont).ascent();
}

std::vector<TNumDisplay::TTextDraw> TNumDisplay::NumberDraws() const {
    std::vector<TTextDraw> draws;
    draws.reserve(numberText_.size() + 1);
    const int z = zellbreite_;
    int x = FrameInset() - (3 * z) / 4;
    for (const char c : numberText_) {
        x += z;
        if (c == '+') {
            draws.push_back({x + z - plusWidth_, std::string(1, c)});
        } else if (c == ',' || c == '.') {
            draws.push_back({x + z / 4, std::string(1, c)});
        } else {
            draws.push_back({x, std::string(1, c)});
        }
    }
    draws.push_back({x + 2 * z, unitShown_});
    return draws;
}

QRect TNumDisplay::CharExtent(char c, int x, int baseline) {
    // Where NumberDraws draws the character of a cell.
    const int z = zellbreite_;
    if (c == '+') x += z - plusWidth_;
    if (c == ',' || c == '.') x += z / 4;
    return glyphs_.Extent(ShownChar(c), DisplayFont).translated(x, baseline);
}

QRect TNumDisplay::DrawExtent(const TTextDraw& draw, int baseline) {
    if (draw.Text.size() == 1) return glyphs_.Extent(ShownChar(draw.Text[0]), DisplayFont).translated(draw.X, baseline);
    const QString shown = FromCp1252(draw.Text);
    if (shown.size() == 1) return glyphs_.Extent(shown[0], DisplayFont).translated(draw.X, baseline);
    // A text runs from its start to the right (a slanted first letter a little to the left).
    return QRect(QPoint(draw.X - zellbreite_ - 4, 0), QPoint(std::max(draw.X, width()) + 4, height()));
}

void TNumDisplay::DrawText(QPainter& canvas, const TTextDraw& draw, int baseline) {
    if (draw.Text.size() == 1) {
        glyphs_.Draw(canvas, draw.X, baseline, ShownChar(draw.Text[0]), DisplayFont);
        return;
    }
    const QString shown = FromCp1252(draw.Text);
    if (shown.size() == 1) {
        glyphs_.Draw(canvas, draw.X, baseline, shown[0], DisplayFont);
    } else {
        canvas.drawText(draw.X, baseline, shown);
    }
}

void TNumDisplay::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    FormatText();
    const int m = FrameInset();
    const int w = width();
    const int h = height();
    const QRect inside(QPoint(m, m), QPoint(w - m - 1, h - m - 1));
    if (!GetBisteTransparent() && !BackgroundFollowsPanel && !inside.isEmpty()) {
        canvas.drawImage(inside.topLeft(), Gradient(), inside);
    }
    if (!ndEingeschaltet_ || labelDrawnByChild_) return;
    // On the element's window the paint event names the part repainted (the cells that
    // changed): characters wholly outside it are not drawn, and within the inside the text needs
    // no clip of its own. Into a picture, everything.
    const bool onWindow = canvas.device() == this && !PaintArea().isNull();
    const QRect area = onWindow ? PaintArea() : rect();
    const bool clip = !RepaintsOnlyWithin(canvas, inside);
    if (clip) {
        canvas.save();
        canvas.setClipRect(inside);
    }
    canvas.setFont(DisplayFont);
    canvas.setPen(ColorFromBGR(static_cast<uint32_t>(FontColor)));
    canvas.setBrush(Qt::NoBrush);
    const int baseline = Baseline();
    if (InTextMode()) {
        const QFontMetrics metrics(DisplayFont);
        const std::string text = DisplayText();
        const int tw = metrics.horizontalAdvance(FromCp1252(text));
        const int iw = metrics.horizontalAdvance(QLatin1Char('I'));
        int x = w / 2 - tw / 2;
        if (Alignment == taLeft) x = m + iw;
        if (Alignment == taRight) x = w - m - tw - iw;
        DrawText(canvas, TTextDraw{x, text}, baseline);
    } else {
        for (const TTextDraw& draw : NumberDraws()) {
            if (DrawExtent(draw, baseline).intersects(area)) DrawText(canvas, draw, baseline);
        }
    }
    if (clip) canvas.restore();
}

void TNumDisplay::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawShortString(writer, ToCp1252(DisplayFont.family()), kFontNameLength);
    WriteRawInt16(writer, -DisplayFont.pixelSize());
    WriteRawByte(writer, StyleBits(DisplayFont));
    WriteRawInt32(writer, FontColor);
    WriteRawInt32(writer, HintergrundFarbe);
    WriteRawByte(writer, AutoRange ? 1 : 0);
    WriteRawShortString(writer, ndEinheit_, kUnitLength);
    WriteRawByte(writer, Format.Flags);
    WriteRawInt16(writer, ndVorKomma_);
    WriteRawInt16(writer, ndNachKomma_);
    const int m = FrameInset();
    WriteRawInt16(writer, width() - 2 * m);
    WriteRawInt16(writer, height() - 2 * m);
    Format.WriteToStream(writer);
    writer.WriteInteger(int32_t{Alignment});
}

void TNumDisplay::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const std::string fontName = ReadRawShortString(reader, kFontNameLength);
    const int fontHeight = ReadRawInt16(reader);
    const uint8_t style = ReadRawByte(reader);
    const int32_t fontColor = ReadRawInt32(reader);
    const int32_t background = ReadRawInt32(reader);
    AutoRange = ReadRawByte(reader) != 0;
    const std::string unit = ReadRawShortString(reader, kUnitLength);
    Format.Flags = ReadRawByte(reader);
    ndVorKomma_ = std::clamp<int>(ReadRawInt16(reader), 0, 12);
    ndNachKomma_ = std::clamp<int>(ReadRawInt16(reader), 0, 12);
    Format.Digits = ndVorKomma_;
    Format.Decimals = ndNachKomma_;
    const int clientWidth = ReadRawInt16(reader);
    const int clientHeight = ReadRawInt16(reader);
    if (version >= 40) {
        Format.ReadFromStream(reader, version);
        Alignment = std::clamp(reader.ReadInteger(), 0, 2);
    }
    QFont font = platform::MakeFont(FromCp1252(fontName), std::max(1, std::abs(fontHeight)), (style & 1) != 0,
                                    (style & 2) != 0);
    font.setUnderline((style & 4) != 0);
    font.setStrikeOut((style & 8) != 0);
    DisplayFont = font;
    if (fontColor >= 0) FontColor = fontColor;
    if (background >= 0) SetHintergrundFarbe(background);
    ComputeCellWidth();
    SetNDEinheit(unit);
    const int m = FrameInset();
    setGeometry(x(), y(), std::max(0, clientWidth) + 2 * m, std::max(0, clientHeight) + 2 * m);
}

void TNumDisplay::AddNumberRows(TPropScrollbox& page, TFormat& format, std::string& unit) {
    page.AddCaptionRow(Translate("Anzeige"));
    page.AddFormatRow(Translate("Format"), format);
    page.AddEditRow(Translate("Einheit"), unit, 10, 64);
    page.AddCheckRow("AutoRange", AutoRange);
}

int TNumDisplay::EditProperties() {
    const bool text = qobject_cast<TTDisplay*>(this) != nullptr;
    TPropDialog& dialog = BeginPropertyDialog(text ? kTextHelpContext : kHelpContext);
    TPropScrollbox& page = dialog.Page();
    int fontColor = FontColor;
    int background = HintergrundFarbe;
    QFont font = DisplayFont;
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Text"), fontColor);
    const bool ownBackground = !GetBisteTransparent() && !BackgroundFollowsPanel;
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddCaptionRow(Translate("Schriftart"));
    page.AddFontNameRow(Translate("Schriftart"), font);
    page.AddFontStyleRow(Translate("Stil"), font);
    // Left, centre, right in the list; left 0, right 1, centre 2 in the element.
    static constexpr int kListOfAlignment[3] = {0, 2, 1};
    static constexpr int kAlignmentOfList[3] = {taLeft, taCenter, taRight};
    int alignment = kListOfAlignment[std::clamp(Alignment, 0, 2)];
    std::string unit = ndEinheit_;
    TFormat format = Format;
    // The text display offers the text's alignment; a numeric display keeps its number rows
    // whatever its format, so that an unformatted one can be given a number format again.
    if (Textmodus) {
        page.AddComboRow(Translate("Ausrichtung"), alignment,
                         {Translate("Links"), Translate("Mitte"), Translate("Rechts")}, 80);
    } else {
        AddNumberRows(page, format, unit);
    }
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    FontColor = fontColor;
    if (ownBackground) HintergrundFarbe = background;
    DisplayFont = font;
    Format = format;
    Alignment = kAlignmentOfList[std::clamp(alignment, 0, 2)];
    // A text display shows no unit: it keeps the one it has.
    if (!text) SetNDEinheit(unit);
    update();
    return result;
}

// =============================================================================== TLEDDisplay

namespace {

// The LED display's label: hidden, painted by the display, which repaints its area when the
// label's face changes.
class TDisplayLEDLabel : public TKitLEDLabel {
public:
    TDisplayLEDLabel(QWidget* owner, std::function<void()> faceChanged)
        : TKitLEDLabel(owner), faceChanged_(std::move(faceChanged)) {}
    void FaceChanged(QObject* sender) override {
        TKitLEDLabel::FaceChanged(sender);
        if (!Loading() && faceChanged_) faceChanged_();
    }

private:
    std::function<void()> faceChanged_;
};

}  // namespace

TLEDDisplay::TLEDDisplay(QWidget* parent)
    : TNumDisplay(parent), label_(new TDisplayLEDLabel(this, [this] {
          if (updatingLabel_ || painting_) {
              labelFaceChanged_ = true;
          } else {
              update(label_->geometry());
          }
      })) {
    label_->hide();
    Textmodus = true;
    Format.Digits = 4;
    labelDrawnByChild_ = true;
    SetNDEinheit(NDEinheit());
    label_->setGeometry(FrameInset(), FrameInset(), width() - 2 * FrameInset(), height() - 2 * FrameInset());
    label_->SetTransparent(true);
    label_->setEnabled(true);
    label_->OnDblClick = [this] { RunTimeEdit(); };
    label_->SetBevelBorderInnerWidth(3);
    ApplyLabelLook();
    label_->LED()->SetColorProp(0, activeColour_);
    label_->LED()->SetColorProp(1, 0x808080);
    label_->LED()->SetByteProp(3, 5);
    label_->LED()->SetByteProp(1, 8);
}

namespace {

// The colour and lit state and the number go back to the element together: a component keeps
// its number attached only while its colour is.
void ReleaseStepInputs(TStepValue<TLedDisplayInputs>& inputs, TStepValue<double>* number) {
    inputs.Release();
    if (number != nullptr) number->Release();
}

}  // namespace

void TLEDDisplay::SetNDEingeschaltet(bool on) {
    if (on != stepInputs_.Value().On) ReleaseStepInputs(stepInputs_, StepNumber());  // as SetActiveColor
    stepInputs_.Edit().On = on;
    TNumDisplay::SetNDEingeschaltet(on);
}

int32_t TLEDDisplay::ActiveColor() const { return stepInputs_.Value().Colour; }

void TLEDDisplay::SetActiveColor(int32_t colour) {
    // A colour other than the one held comes from elsewhere than the step of the component the
    // value is attached to: that component keeps which inputs gave the colour it holds, and looks
    // its value up again.
    if (colour != stepInputs_.Value().Colour) ReleaseStepInputs(stepInputs_, StepNumber());
    stepInputs_.Edit().Colour = colour;
    if (colour == activeColour_) return;
    // The label takes the colour at the refresh.
    activeColour_ = colour;
    colourPending_ = true;
    MarkChanged();
}

void TLEDDisplay::ShowStepInputs(int32_t colour, bool on) {
    if (colour != activeColour_) SetActiveColor(colour);
    if (on != NDEingeschaltet()) SetNDEingeschaltet(on);
}

void TLEDDisplay::ApplyStepValue(TStepMark& value) {
    if (!stepInputs_.Is(value)) {
        TNumDisplay::ApplyStepValue(value);
        return;
    }
    const TLedDisplayInputs inputs = stepInputs_.Value();
    ShowStepInputs(inputs.Colour, inputs.On);
}

void TLEDDisplay::TakeStepInputs() const {
    if (!stepInputs_.Queued()) return;
    auto* self = const_cast<TLEDDisplay*>(this);
    self->stepInputs_.Unqueue();
    self->ApplyStepValue(self->stepInputs_);
}

void TLEDDisplay::UpdateLabel() {
    if (colourPending_) {
        colourPending_ = false;
        label_->LED()->SetColorProp(0, activeColour_);
    }
    label_->SetCaption(BuildCaption());
}

std::string TLEDDisplay::BuildCaption() const {
    TakeStepInputs();
    std::string caption = (FormatUnformatted() ? DisplayText() : NumberText()) + " " + UnitShown();
    if (AutoRange && UnitShown() == NDEinheit()) caption += " ";
    for (char& c : caption) {
        if (c == ',') c = '.';
        if (!NDEingeschaltet()) c = ' ';
    }
    return caption;
}

void TLEDDisplay::SetBisteTransparent(bool on) {
    TNumDisplay::SetBisteTransparent(on);
    ApplyLabelLook();
}

void TLEDDisplay::SetHintergrundFarbe(int32_t colour) {
    TNumDisplay::SetHintergrundFarbe(colour);
    ApplyLabelLook();
}

void TLEDDisplay::ApplyLabelLook() {
    // The label stays see-through as it is made: between its segments the element's own look
    // shows, its background or, when the element is transparent, what lies under it. So the
    // look follows from the element's transparency and colour alone, whichever road set them (a
    // file, the frame dialog, the property dialog) and in whatever order.
    label_->SetTransparent(true);
    label_->SetColor(HintergrundFarbe);
    label_->SetBevelBorderColor(HintergrundFarbe);
}

void TLEDDisplay::resizeEvent(QResizeEvent* event) {
    TNumDisplay::resizeEvent(event);
    const int m = FrameInset();
    label_->setGeometry(m, m, std::max(0, width() - 2 * m), std::max(0, height() - 2 * m));
}

void TLEDDisplay::Paint(QPainter& canvas) {
    TNumDisplay::Paint(canvas);
    // The label is painted over the element's look on its window (PaintOnWindow).
    updatingLabel_ = true;
    labelFaceChanged_ = false;
    UpdateLabel();
    updatingLabel_ = false;
    ShowLabelChangedInPaint(canvas);
}

void TLEDDisplay::ShowLabelChangedInPaint(const QPainter& canvas) {
    // The refresh repaints the cells that differ from the caption it handed over last: a caption
    // that a paint took first (a value set since) and did not show on the whole label is shown
    // by the next refresh.
    if (!labelFaceChanged_) return;
    labelFaceChanged_ = false;
    if (canvas.device() == this && PaintArea().contains(label_->geometry())) return;
    MarkChanged(label_->geometry());
}

QRect TLEDDisplay::RefreshChild() {
    // The label shows the caption in the active colour; its area repaints when either changed:
    // for a new caption of the same length only the cells whose character changed.
    updatingLabel_ = true;
    labelFaceChanged_ = false;
    const bool colourChanged = colourPending_;
    const std::string before = label_->Caption();
    UpdateLabel();
    updatingLabel_ = false;
    if (!labelFaceChanged_) return QRect();
    if (colourChanged) return label_->geometry();
    return ChangedCells(before, label_->Caption()).translated(label_->pos()) & label_->geometry();
}

QRect TLEDDisplay::ChangedCells(const std::string& before, const std::string& after) const {
    const TKitLED& led = *label_->LED();
    const QRect whole = label_->rect();
    // Cells of one line, each a kept picture drawn within its cell: a character changes its
    // cell only. Anything else (lines, control characters, a blinking or drawn-over face) changes
    // the whole label.
    const auto plain = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; });
    };
    if (before.size() != after.size() || !plain(before) || !plain(after) || !led.CellsArePictures() ||
        led.Blinking() || label_->Style() != TKitLEDStyle::lsString) {
        return whole;
    }
    const QRect inner = LabelInside();
    QRect cells;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        cells |= QRect(inner.left() + static_cast<int>(i) * led.CellWidth(), inner.top(), led.CellWidth(),
                       led.CellHeight());
    }
    // The label's paint clips its cells at the inside.
    return cells & inner;
}

QRect TLEDDisplay::LabelInside() const {
    // The bevel's inside as the label's paint works it out (drawn into a scratch picture once
    // per size of the label).
    if (labelInsideSize_ != label_->size() || labelInsideSeeThrough_ != label_->Transparent()) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter p(&scratch);
        labelInside_ = label_->Bevel()->PaintBevel(p, label_->ClientRect(), label_->Transparent()).ToQRect();
        labelInsideSize_ = label_->size();
        labelInsideSeeThrough_ = label_->Transparent();
    }
    return labelInside_;
}

void TLEDDisplay::paintEvent(QPaintEvent* event) {
    // The panel's colours followed at the paint reach the label too; this paint shows them.
    painting_ = true;
    TNumDisplay::paintEvent(event);
    painting_ = false;
}

void TLEDDisplay::PaintOnWindow(QPainter& canvas) {
    // A caption not handed over yet (an element whose picture was kept before it got a value)
    // is shown now.
    updatingLabel_ = true;
    labelFaceChanged_ = false;
    UpdateLabel();
    ShowLabelChangedInPaint(canvas);
    if (PaintCellsOnly(canvas)) {
        updatingLabel_ = false;
        return;
    }
    // As the toolkit paints a child window: from the label's corner, inside the label, the
    // painter set up from the label.
    canvas.save();
    canvas.translate(label_->pos());
    canvas.setClipRect(label_->rect(), Qt::IntersectClip);
    canvas.setPen(QPen(label_->palette().brush(label_->foregroundRole()), 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackground(label_->palette().brush(label_->backgroundRole()));
    canvas.setFont(label_->font());
    label_->PaintOnto(canvas);
    canvas.restore();
    updatingLabel_ = false;
}

bool TLEDDisplay::PaintCellsOnly(QPainter& canvas) {
    // A repaint within the label's cells (those the refresh found changed) draws only the cells
    // it reaches, each as the label's paint draws it there; anything else takes the label's paint.
    TKitLED& led = *label_->LED();
    const std::string& caption = label_->Caption();
    const bool plain =
        std::all_of(caption.begin(), caption.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; });
    if (!plain || label_->Loading() || label_->Designing() || !led.CellsArePictures() || led.Blinking() ||
        label_->Style() != TKitLEDStyle::lsString || led.GetColorProp(2) != label_->Color() || led.CellWidth() <= 0) {
        return false;
    }
    const QRect inner = LabelInside().translated(label_->pos());
    if (!RepaintsOnlyWithin(canvas, inner)) return false;
    const int cell = led.CellWidth();
    const QRect area = PaintArea();
    const int first = std::max(0, (area.left() - inner.left()) / cell);
    const int last = std::min(static_cast<int>(caption.size()) - 1, (area.right() - inner.left()) / cell);
    canvas.save();
    canvas.setClipRect(inner, Qt::IntersectClip);
    if (!label_->Transparent()) canvas.fillRect(inner, KitColor(label_->Color()));
    if (first <= last) {
        const int left = inner.left() + first * cell;
        led.DrawLEDText(&canvas, Rect(left, inner.top(), inner.right() + 1, inner.bottom() + 1), true,
                        label_->isEnabled(), caption.substr(static_cast<std::size_t>(first),
                                                            static_cast<std::size_t>(last - first + 1)),
                        label_->Transparent());
    }
    canvas.restore();
    return true;
}

void TLEDDisplay::WriteToStream(QIODevice* stream, TWriter& writer) {
    TNumDisplay::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{label_->LED()->GetByteProp(2)});
    writer.WriteInteger(int32_t{label_->LED()->GetByteProp(3)});
    writer.WriteInteger(int32_t{label_->LED()->GetByteProp(1)});
    writer.WriteInteger(int32_t{label_->LED()->GetColorProp(1)});
}

void TLEDDisplay::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TNumDisplay::ReadFromStream(stream, reader, version);
    const int thickness = reader.ReadInteger();
    const int vert = reader.ReadInteger();
    const int horz = reader.ReadInteger();
    const int32_t inactive = reader.ReadInteger();
    // The property page offers 1 ... 255; a size of 0 would make the digits vanish.
    label_->LED()->SetByteProp(2, std::clamp(thickness, 1, 255));
    label_->LED()->SetByteProp(3, std::clamp(vert, 1, 255));
    label_->LED()->SetByteProp(1, std::clamp(horz, 1, 255));
    label_->LED()->SetColorProp(1, inactive);
}

int TLEDDisplay::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    int inactive = label_->LED()->GetColorProp(1);
    int background = HintergrundFarbe;
    int vert = label_->LED()->GetByteProp(3);
    int horz = label_->LED()->GetByteProp(1);
    int thick = label_->LED()->GetByteProp(2);
    std::string unit = NDEinheit();
    TFormat format = Format;
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Inaktive Segmente"), inactive);
    const bool ownBackground = !GetBisteTransparent() && !BackgroundFollowsPanel;
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddCaptionRow("LED");
    page.AddSpinRow(Translate("H\xF6he"), vert, 1, 255, 64);
    page.AddSpinRow(Translate("Breite"), horz, 1, 255, 64);
    page.AddSpinRow(Translate("Dicke"), thick, 1, 255, 64);
    AddNumberRows(page, format, unit);
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    if (ownBackground) SetHintergrundFarbe(background);
    label_->LED()->SetColorProp(1, inactive);
    label_->LED()->SetByteProp(3, vert);
    label_->LED()->SetByteProp(1, horz);
    label_->LED()->SetByteProp(2, thick);
    Format = format;
    SetNDEinheit(unit);
    update();
    return result;
}

// =============================================================================== TTDisplay

TTDisplay::TTDisplay(QWidget* parent) : TNumDisplay(parent) {
    Textmodus = true;
    SetNDUserText(Translate("Text"));
}

}  // namespace nemrix
