#include "frontpanel/elements/ui/FP_ASCII_Display.h"

#include <QFontInfo>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "platform/Fonts.h"
#include "platform/ui/SystemBeep.h"
#include "uikit/ui/KitMemo.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 5;
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13, kClear = 18;

}  // namespace

QFont TextFieldFont(const std::string& name, int height, uint8_t style) {
    const int pixels = height < 0 ? -height : (height > 0 ? std::max(1, height * 4 / 5) : 11);
    QFont font = platform::MakeFont(FromCp1252(name), std::max(1, pixels), (style & 1) != 0, (style & 2) != 0);
    font.setUnderline((style & 4) != 0);
    font.setStrikeOut((style & 8) != 0);
    return font;
}

void TakeDialogFont(const QFont& font, const QFont& before, std::string& name, int& height, uint8_t& style) {
    if (font.family() != before.family()) name = ToCp1252(font.family());
    if (font.pixelSize() > 0) {
        height = -font.pixelSize();
    } else if (font.pointSizeF() > 0) {
        height = -std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    }
    style = static_cast<uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                 (font.strikeOut() ? 8 : 0));
}

TTextFieldRows::TTextFieldRows(TFP_Element& element, int32_t text, const QFont& font)
    : Text(text),
      Background(element.HintergrundFarbe),
      Font(font),
      Before(font),
      OwnBackground(!element.BackgroundFollowsPanel && !element.GetBisteTransparent()) {}

void TTextFieldRows::Add(TPropScrollbox& page) {
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Text"), Text);
    if (OwnBackground) page.AddColorRow(Translate("Hintergrund"), Background);
    page.AddCaptionRow(Translate("Schriftart"));
    page.AddFontNameRow(Translate("Schriftart"), Font);
    page.AddFontStyleRow(Translate("Stil"), Font);
}

void TTextFieldTail::Write(TWriter& writer) const {
    writer.WriteInteger(int32_t{Width});
    writer.WriteInteger(int32_t{Height});
    writer.WriteString(FontName);
    writer.WriteInteger(int32_t{static_cast<int16_t>(FontHeight)});
    WriteRawByte(writer, FontStyle);
    WriteRawInt32(writer, FontColor);
    WriteRawInt32(writer, Background);
}

TTextFieldTail TTextFieldTail::Read(TReader& reader) {
    TTextFieldTail tail;
    tail.Width = std::max(0, static_cast<int>(reader.ReadInteger()));
    tail.Height = std::max(0, static_cast<int>(reader.ReadInteger()));
    tail.FontName = reader.ReadString();
    tail.FontHeight = static_cast<int16_t>(reader.ReadInteger());
    tail.FontStyle = static_cast<uint8_t>(ReadRawByte(reader) & 0x0F);
    tail.FontColor = ReadRawInt32(reader);
    tail.Background = ReadRawInt32(reader);
    return tail;
}

TASCII_Display::TASCII_Display() {
    SetBevelInner(bvLowered);
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetBevelWidth(3);
    memo_ = new TKitMemo(this);
    memo_->SetCtl3D(false);
    memo_->SetCtlXP(false);
    memo_->SetScrollBars(TKitMemoScrollBarKind::skAuto);
    memo_->SetBoolProp(1, true);
    memo_->SetBoolProp(2, true);
    memo_->SetReadOnly(true);
    memo_->Bevel()->SetMode(TKitBevelMode::bmStandard);
    memo_->Bevel()->SetStandardStyle(TKitBorderStyle::lsNone);
    memo_->SetFontColor(fontColor_);
    memo_->OnDblClick = [this](QObject*) { RunTimeEdit(); };
    SetHintergrundFarbe(0x09EAB7);
    resize(160, 64);
    Hint = "ASCII-Display";
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    HotkeyActions = {" ---", "= CLR"};
    ApplyFont();
    AlignMemo();
}

void TASCII_Display::AlignMemo() {
    memo_->setGeometry(InsideRect());
}

void TASCII_Display::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignMemo();
}

// =============================================================================== text

void TASCII_Display::LinesChangedFrom(std::size_t line) {
    memoDirtyFrom_ = std::min(memoDirtyFrom_, line);
    MarkChanged(QRect());
}

void TASCII_Display::PutChar(uint8_t code) {
    if (lines_.empty()) {
        lines_.emplace_back();
        LinesChangedFrom(0);
    }
    std::string& line = lines_.back();
    switch (code) {
        case kBell: platform::SystemBeep(); return;
        case kBackspace:
            if (line.empty()) return;
            line.pop_back();
            break;
        case kLineFeed: return;
        case kReturn:
            lines_.emplace_back();
            LinesChangedFrom(lines_.size() - 1);
            if (lines_.size() > kMaxLines) {
                lines_.erase(lines_.begin());
                ++memoDropped_;
                if (memoDirtyFrom_ != std::string::npos && memoDirtyFrom_ > 0) --memoDirtyFrom_;
            }
            return;
        case kClear:
            ClearText();
            return;
        default: line.push_back(static_cast<char>(code)); break;
    }
    LinesChangedFrom(lines_.size() - 1);
}

void TASCII_Display::ClearText() {
    if (lines_.empty() && (memoCleared_ || memo_->GetLines().GetCount() == 0)) return;  // cleared already
    lines_.clear();
    memoCleared_ = true;
    memoDropped_ = 0;
    memoDirtyFrom_ = 0;
    MarkChanged(QRect());
}

void TASCII_Display::SyncMemo() const {
    if (!memoCleared_ && memoDropped_ == 0 && memoDirtyFrom_ == std::string::npos) return;
    TKitMemoStrings& memoLines = memo_->GetLines();
    if (memoCleared_) memoLines.Clear();
    for (std::size_t i = 0; i < memoDropped_ && memoLines.GetCount() > 0; ++i) memoLines.Delete(0);
    const std::size_t from = std::min(memoDirtyFrom_, lines_.size());
    for (std::size_t i = from; i < lines_.size(); ++i) {
        const QString text = FromCp1252(lines_[i]);
        if (static_cast<int>(i) < memoLines.GetCount()) {
            memoLines.SetLine(static_cast<int>(i), text);
        } else {
            memoLines.Add(text);
        }
    }
    while (memoLines.GetCount() > static_cast<int>(lines_.size())) memoLines.Delete(memoLines.GetCount() - 1);
    memoCleared_ = false;
    memoDropped_ = 0;
    memoDirtyFrom_ = std::string::npos;
}

TKitMemo& TASCII_Display::Memo() const {
    SyncMemo();
    return *memo_;
}

void TASCII_Display::RefreshChanged(const QRect&) {
    // The memo repaints what it changed itself.
    SyncMemo();
}

void TASCII_Display::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) ClearText();
}

// =============================================================================== look

void TASCII_Display::SetFontColor(int32_t colour) {
    fontColor_ = colour;
    memo_->SetFontColor(colour);
}

void TASCII_Display::ApplyFont() { memo_->setFont(TextFieldFont(FontName, FontHeight, FontStyle)); }

void TASCII_Display::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    if (memo_ != nullptr && memo_->Color() != colour) memo_->SetMemoColor(colour);
}

void TASCII_Display::PaintToBitmap(QImage& bitmap) {
    SyncMemo();
    PaintWithChildren(*this, bitmap);
}

// =============================================================================== web

void TASCII_Display::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    // The bytes come from the circuit, often from hardware: shown as text, never as markup.
    for (const std::string& line : lines_) page.push_back(HtmlEscape(line) + "</BR>");
    page.push_back("</BR>");
}

// =============================================================================== record

void TASCII_Display::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    TTextFieldTail{width(), height(), FontName, FontHeight, FontStyle, fontColor_, memo_->Color()}.Write(writer);
}

void TASCII_Display::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const TTextFieldTail tail = TTextFieldTail::Read(reader);
    FontName = tail.FontName;
    FontHeight = tail.FontHeight;
    FontStyle = tail.FontStyle;
    setGeometry(x(), y(), tail.Width, tail.Height);
    AlignMemo();
    ApplyFont();
    if (tail.FontColor >= 0) SetFontColor(tail.FontColor);
    if (tail.Background >= 0) memo_->SetMemoColor(tail.Background);
}

// =============================================================================== dialog

int TASCII_Display::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(0);
    TTextFieldRows rows(*this, fontColor_, memo_->font());
    rows.Add(dialog.Page());
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    SetFontColor(rows.Text);
    if (rows.OwnBackground) SetHintergrundFarbe(rows.Background);
    TakeDialogFont(rows.Font, rows.Before, FontName, FontHeight, FontStyle);
    ApplyFont();
    update();
    return result;
}

}  // namespace nemrix
