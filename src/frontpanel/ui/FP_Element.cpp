#include "frontpanel/ui/FP_Element.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/Codepage.h"
#include "core/GrundBT.h"
#include "core/IniFile.h"
#include "core/Iobt.h"
#include "core/ObjectStream.h"
#include "core/PinValueText.h"
#include "core/Props.h"
#include "core/Translator.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "frontpanel/ui/FP_Designer.h"

namespace nemrix {

namespace {

constexpr int kCascadeStep = 32;
constexpr int kCascadeLimit = 161;

int16_t ReadInt16(TReader& reader) {
    uint8_t bytes[2];
    reader.Read(bytes, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void WriteInt16(TWriter& writer, int value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    writer.Write(bytes, 2);
}

}  // namespace

TFrontPanelState& FrontPanelState() {
    static TFrontPanelState state;
    return state;
}

QWidget* HiddenPanel() {
    if (FrontPanelState().HiddenPanel != nullptr) return FrontPanelState().HiddenPanel;
    // Never shown and never freed: elements parked on it belong to their pages.
    static QWidget* own = [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("HiddenPanel"));
        return w;
    }();
    return own;
}

QPoint& DefaultPositionCascade() {
    static QPoint cascade(0, 0);
    return cascade;
}

void NextDefaultPosition() {
    QPoint& p = DefaultPositionCascade();
    p.rx() += kCascadeStep;
    if (p.x() >= kCascadeLimit) {
        p.rx() = kCascadeStep;
        p.ry() += kCascadeStep;
        if (p.y() >= kCascadeLimit) p = QPoint(kCascadeStep, kCascadeStep);
    }
}

// =============================================================================== construction

TFP_Element::TFP_Element(QWidget* parent)
    : QWidget(parent), HintergrundFarbe(PanelColor()), color_(PanelColor()) {
    QPoint& cascade = DefaultPositionCascade();
    cascade.rx() = std::max(cascade.x(), kCascadeStep);
    cascade.ry() = std::max(cascade.y(), kCascadeStep);
    move(cascade);
    NextDefaultPosition();
    resize(100, 41);  // a panel's size before the descendant sets its own
    setFocusPolicy(Qt::ClickFocus);
}

TFP_Element::~TFP_Element() {
    if (LinkedComponent != nullptr && LinkedComponent->FrontElement == this) LinkedComponent->FrontElement = nullptr;
}

bool TFP_Element::IsParked() const { return parentWidget() != nullptr && parentWidget() == HiddenPanel(); }

// =============================================================================== the panel

void TFP_Element::SetBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    update();
}

void TFP_Element::SetBevelWidth(int width) {
    bevelWidth_ = std::max(1, width);
    update();
}

void TFP_Element::SetBevelInner(int kind) {
    bevelInner_ = kind;
    update();
}

void TFP_Element::SetBevelOuter(int kind) {
    bevelOuter_ = kind;
    update();
}

void TFP_Element::SetColor(int32_t colour) {
    color_ = colour;
    update();
}

int TFP_Element::FrameInset() const {
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    return inset;
}

int TFP_Element::AspectWidth(int height, int inset, long double ratio) {
    return static_cast<int>(std::nearbyint(static_cast<long double>(height - 2 * inset) * ratio)) + 2 * inset;
}

void TFP_Element::ApplyAspectRatio() {
    const long double ratio = AspectRatio();
    if (ratio > 0) resize(std::max(0, AspectWidth(height(), FrameInset(), ratio)), height());
}

// =============================================================================== record

void TFP_Element::WriteToStream(QIODevice*, TWriter& writer) {
    writer.WriteInteger(ElementNumber);
    writer.WriteBoolean(GetBisteTransparent());
    writer.WriteInteger(static_cast<int32_t>(static_cast<int64_t>(FrontplattenNR) - 10000));
    WriteInt16(writer, width());
    WriteInt16(writer, height());
    writer.WriteString(Hint);
    writer.WriteBoolean(RuntimeEditable);
    writer.WriteInteger(int32_t{borderWidth_});
    writer.WriteInteger(int32_t{bevelWidth_});
    writer.WriteInteger(int32_t{bevelInner_});
    writer.WriteInteger(int32_t{bevelOuter_});
    writer.WriteInteger(HintergrundFarbe);
    writer.WriteInteger(color_);
    writer.WriteBoolean(ColorFollowsPanel);
    writer.WriteBoolean(BackgroundFollowsPanel);
    for (const auto& hotkey : Hotkeys) hotkey->WriteToStream(writer);
    writer.WriteInteger(WebSortOrder);
    writer.WriteBoolean(IsPublished());
    writer.WriteBoolean(WebTitle);
    WriteTextLines(writer, HtmlHead);
    WriteTextLines(writer, HtmlFoot);
}

void TFP_Element::ReadFromStream(QIODevice*, TReader& reader, int version) {
    ElementNumber = reader.ReadInteger();
    SetBisteTransparent(reader.ReadBoolean());
    if (version < 3) return;

    const int32_t panel = reader.ReadInteger();
    if (panel < 0) {
        SetFrontplattenNR(static_cast<int32_t>(static_cast<int64_t>(panel) + 10000));
        const int w = ReadInt16(reader);
        const int h = ReadInt16(reader);
        // A negative size is kept out of every geometry: it becomes 0.
        setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    } else {
        SetFrontplattenNR(panel);
    }
    Hint = reader.ReadString();
    RuntimeEditable = reader.ReadBoolean();
    if (version < 40) return;

    SetBorderWidth(reader.ReadInteger());
    SetBevelWidth(reader.ReadInteger());
    SetBevelInner(reader.ReadInteger());
    SetBevelOuter(reader.ReadInteger());
    HintergrundFarbe = reader.ReadInteger();
    SetColor(reader.ReadInteger());
    ColorFollowsPanel = reader.ReadBoolean();
    BackgroundFollowsPanel = reader.ReadBoolean();
    for (const auto& hotkey : Hotkeys) hotkey->ReadFromStream(reader, version);
    if (version < 43) {
        WebSortOrder = ElementNumber;
        return;
    }
    WebSortOrder = reader.ReadInteger();
    PublishOnWeb = reader.ReadBoolean();
    WebTitle = reader.ReadBoolean();
    ReadTextLines(reader, HtmlHead);
    ReadTextLines(reader, HtmlFoot);
}

// =============================================================================== dialogs

int TFP_Element::EditProperties() { return 0; }

TPropDialog& TFP_Element::BeginPropertyDialog(int helpContext) {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = FromCp1252(Hint);
    dialog.HelpContext = helpContext;
    return dialog;
}

int TFP_Element::FinishPropertyDialog(TPropDialog& dialog) {
    TPropScrollbox& page = dialog.Page();
    if (!Hotkeys.empty()) {
        page.AddCaptionRow(Translate("Hotkeys"));
        const std::vector<std::string>* actions = HotkeyActions.empty() ? nullptr : &HotkeyActions;
        for (std::size_t i = 0; i < Hotkeys.size(); ++i) {
            page.AddHotkeyRow(Translate("Hotkey") + " " + std::to_string(i + 1), *Hotkeys[i], actions);
        }
    }
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, 190);
    if (userEdit) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), RuntimeEditable);
    return dialog.ShowModal();
}

// The web rows and output come with the web publishing of the front panel.
void TFP_Element::AddWebPage() {}
int TFP_Element::ShowWebDialog() { return 0; }
void TFP_Element::ApplyWebDialog() {}
void TFP_Element::WriteWebBlock(TWebPage&) {}
void TFP_Element::WriteWebDetails(TWebPage&) {}
void TFP_Element::WriteWebImage(TWebPage&) {}
void TFP_Element::WriteWebTitle(TWebPage&) {}
void TFP_Element::WriteWebImageMap(TWebPage&) {}
void TFP_Element::WebAction(int) {}
void TFP_Element::SetWebValue(const std::string&) {}

void TFP_Element::EditFrameAndBackground() {
    TPanelLook look;
    look.Transparent = GetBisteTransparent();
    look.Inner = bevelInner_;
    look.Outer = bevelOuter_;
    look.BorderWidth = borderWidth_;
    look.BevelWidth = bevelWidth_;
    look.FrameColor = color_;
    look.BackgroundColor = HintergrundFarbe;
    look.FrameFollowsPanel = ColorFollowsPanel;
    look.BackgroundFollowsPanel = BackgroundFollowsPanel;
    const QString caption = PanelDlgCaption() + QStringLiteral(" - ") + FromCp1252(Hint) + QLatin1Char(' ') +
                            FromCp1252(ElementName);
    if (EditPanelLook(caption, look)) {
        SetBisteTransparent(look.Transparent);
        SetBevelInner(look.Inner);
        SetBevelOuter(look.Outer);
        SetBorderWidth(look.BorderWidth);
        SetBevelWidth(look.BevelWidth);
        BackgroundFollowsPanel = look.BackgroundFollowsPanel;
        SetHintergrundFarbe(look.BackgroundColor);
        ColorFollowsPanel = look.FrameFollowsPanel;
        SetColor(look.FrameColor);
    }
    update();
}

// =============================================================================== transparency

void TFP_Element::CaptureBackground() {
    if (holder_ != nullptr && parentWidget() == holder_) {
        BackgroundBitmap = holder_->RenderBelow(*this);
    } else {
        // Nothing of the program lies under an element that is not on a page.
        BackgroundBitmap = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        BackgroundBitmap.fill(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
    }
}

void TFP_Element::SetBisteTransparent(bool on) {
    transparent_ = on;
    update();
}

bool TFP_Element::GetBisteTransparent() const { return transparent_; }

// =============================================================================== other operations

void TFP_Element::ResetToDefault() {}
void TFP_Element::ClearContent() {}
bool TFP_Element::GetBisteHSkalierbar() const { return true; }
bool TFP_Element::GetBisteVSkalierbar() const { return true; }
void TFP_Element::SetFrontplattenNR(int32_t number) { FrontplattenNR = number; }
void TFP_Element::SaveSettings(TIniFile&, const std::string&) {}
bool TFP_Element::LoadSettings(TIniFile&, const std::string&, bool) { return true; }

bool TFP_Element::MatchesSection(const std::string& prefix, const std::string& section) {
    FullName = prefix + "." + ElementName;
    return FullName == section;
}

long double TFP_Element::AspectRatio() const { return 0.0L; }

void TFP_Element::SetHintergrundFarbe(int32_t colour) {
    if (colour == HintergrundFarbe) return;
    HintergrundFarbe = colour;
    update();
    SetColor(colour);
}

void TFP_Element::HotkeyDown(uint16_t key, uint8_t shift) {
    for (const auto& hotkey : Hotkeys) hotkey->KeyDown(key, shift);
}

void TFP_Element::HotkeyUp(uint16_t key, uint8_t) {
    for (const auto& hotkey : Hotkeys) hotkey->KeyUp(key);
}

void TFP_Element::PaintToBitmap(QImage& bitmap) {
    bitmap = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    Paint(p);
}

bool TFP_Element::IsPublished() const { return PublishOnWeb; }

// =============================================================================== painting

void TFP_Element::Paint(QPainter& canvas) {
    if (GetBisteTransparent() && !IsParked()) {
        canvas.drawImage(0, 0, BackgroundBitmap);
        return;
    }
    if (ColorFollowsPanel && color_ != PanelColor()) color_ = PanelColor();
    // The panel: frame colour, outer bevel, border, inner bevel.
    QRect r(0, 0, width(), height());
    canvas.fillRect(r, ColorFromBGR(static_cast<uint32_t>(color_)));
    DrawBevel(canvas, r, bevelOuter_, bevelWidth_);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    DrawBevel(canvas, r, bevelInner_, bevelWidth_);
    // The background inside the frame.
    const int32_t brush = BackgroundFollowsPanel ? PanelColor() : HintergrundFarbe;
    SetHintergrundFarbe(brush);
    const int inset = FrameInset();
    const QRect inside(inset, inset, width() - 2 * inset, height() - 2 * inset);
    if (inside.width() > 0 && inside.height() > 0) canvas.fillRect(inside, ColorFromBGR(static_cast<uint32_t>(brush)));
}

void TFP_Element::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Paint(p);
}

void TFP_Element::DrawFocusMarker(QPainter& canvas) {
    canvas.save();
    canvas.setPen(Qt::red);
    canvas.setBrush(Qt::red);
    canvas.drawPolygon(QPolygon({QPoint(3, 0), QPoint(5, 5), QPoint(0, 3)}));
    canvas.restore();
}

// =============================================================================== numbers

std::string TFP_Element::FloatToText(long double value) { return LocalizeDecimalSeparator(FormatGeneral(value, 8, 4)); }

long double TFP_Element::TextToFloat(const std::string& text) {
    std::string s = text;
    if (const std::size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
    const std::size_t first = s.find_first_not_of(" \t");
    const std::size_t last = s.find_last_not_of(" \t");
    if (first == std::string::npos) return 0.0L;
    s = s.substr(first, last - first + 1);
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    long double value = 0.0L;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return 0.0L;
    return value;
}

// =============================================================================== mouse and focus

void TFP_Element::RunTimeEdit() {
    if (!userEdit && !RuntimeEditable) return;
    EditProperties();
    update();
}

void TFP_Element::mousePressEvent(QMouseEvent* event) {
    if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TFP_Element::mouseDoubleClickEvent(QMouseEvent*) { RunTimeEdit(); }

void TFP_Element::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TFP_Element::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace nemrix
