#include "frontpanel/elements/ui/FP_ASCII_Display.h"

#include <QFontInfo>
#include <algorithm>

#include "core/Codepage.h"
#include "core/ObjectStream.h"
#include "core/Props.h"
#include "core/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "platform/Fonts.h"
#include "platform/ui/SystemBeep.h"
#include "uikit/ui/KitMemo.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 5;
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13, kClear = 18;

uint8_t StyleBits(const QFont& f) {
    return static_cast<uint8_t>((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) |
                                (f.strikeOut() ? 8 : 0));
}

// The memo is writable only while the element changes its text.
class TWritable {
public:
    explicit TWritable(TKitMemo& memo) : memo_(memo) { memo_.SetReadOnly(false); }
    ~TWritable() { memo_.SetReadOnly(true); }
    TWritable(const TWritable&) = delete;
    TWritable& operator=(const TWritable&) = delete;

private:
    TKitMemo& memo_;
};

}  // namespace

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
    for (int i = 0; i < kHotkeyCount; ++i) {
        auto hotkey = std::make_unique<THotkey>();
        hotkey->OnKeyDown = [this](THotkey* sender) { HotkeyAction(sender); };
        Hotkeys.push_back(std::move(hotkey));
    }
    HotkeyActions = {" ---", "= CLR"};
    ApplyFont();
    AlignMemo();
}

void TASCII_Display::AlignMemo() {
    const int i = FrameInset();
    memo_->setGeometry(i, i, std::max(0, width() - 2 * i), std::max(0, height() - 2 * i));
}

void TASCII_Display::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignMemo();
}

// =============================================================================== text

void TASCII_Display::PutChar(uint8_t code) {
    TWritable writable(*memo_);
    TKitMemoStrings& memoLines = memo_->GetLines();
    if (lines_.empty()) {
        lines_.emplace_back();
        memoLines.Add(QString());
    }
    std::string line = lines_.back();
    switch (code) {
        case kBell: platform::SystemBeep(); break;
        case kBackspace:
            if (!line.empty()) line.pop_back();
            break;
        case kLineFeed: break;
        case kReturn:
            lines_.emplace_back();
            memoLines.Add(QString());
            if (lines_.size() > kMaxLines) {
                lines_.erase(lines_.begin());
                memoLines.Delete(0);
            }
            return;
        case kClear:
            ClearText();
            return;
        default: line.push_back(static_cast<char>(code)); break;
    }
    if (line == lines_.back()) return;
    lines_.back() = line;
    memoLines.SetLine(static_cast<int>(lines_.size()) - 1, FromCp1252(line));
}

void TASCII_Display::ClearText() {
    TWritable writable(*memo_);
    lines_.clear();
    memo_->GetLines().Clear();
}

void TASCII_Display::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) ClearText();
}

// =============================================================================== look

void TASCII_Display::SetFontColor(int32_t colour) {
    fontColor_ = colour;
    memo_->SetFontColor(colour);
}

void TASCII_Display::ApplyFont() {
    const int pixels = FontHeight < 0 ? -FontHeight : (FontHeight > 0 ? std::max(1, FontHeight * 4 / 5) : 11);
    QFont font = platform::MakeFont(FromCp1252(FontName), std::max(1, pixels), (FontStyle & 1) != 0,
                                    (FontStyle & 2) != 0);
    font.setUnderline((FontStyle & 4) != 0);
    font.setStrikeOut((FontStyle & 8) != 0);
    memo_->setFont(font);
}

void TASCII_Display::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    if (memo_ != nullptr && memo_->Color() != colour) memo_->SetMemoColor(colour);
}

void TASCII_Display::PaintToBitmap(QImage& bitmap) { PaintWithChildren(*this, bitmap); }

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
    writer.WriteInteger(int32_t{width()});
    writer.WriteInteger(int32_t{height()});
    writer.WriteString(FontName);
    writer.WriteInteger(int32_t{static_cast<int16_t>(FontHeight)});
    WriteRawByte(writer, FontStyle);
    WriteRawInt32(writer, fontColor_);
    WriteRawInt32(writer, memo_->Color());
}

void TASCII_Display::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = reader.ReadInteger();
    const int h = reader.ReadInteger();
    FontName = reader.ReadString();
    FontHeight = static_cast<int16_t>(reader.ReadInteger());
    FontStyle = static_cast<uint8_t>(ReadRawByte(reader) & 0x0F);
    const int32_t fontColour = ReadRawInt32(reader);
    const int32_t memoColour = ReadRawInt32(reader);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    AlignMemo();
    ApplyFont();
    if (fontColour >= 0) SetFontColor(fontColour);
    if (memoColour >= 0) memo_->SetMemoColor(memoColour);
}

// =============================================================================== dialog

int TASCII_Display::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(0);
    TPropScrollbox& page = dialog.Page();
    int32_t text = fontColor_;
    int32_t background = HintergrundFarbe;
    QFont font = memo_->font();
    const QFont before = font;
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Text"), text);
    const bool ownBackground = !BackgroundFollowsPanel && !GetBisteTransparent();
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddCaptionRow(Translate("Schriftart"));
    page.AddFontNameRow(Translate("Schriftart"), font);
    page.AddFontStyleRow(Translate("Stil"), font);
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    SetFontColor(text);
    if (ownBackground) SetHintergrundFarbe(background);
    if (font.family() != before.family()) FontName = ToCp1252(font.family());
    if (font.pixelSize() > 0) {
        FontHeight = -font.pixelSize();
    } else if (font.pointSizeF() > 0) {
        FontHeight = -std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    }
    FontStyle = StyleBits(font);
    ApplyFont();
    update();
    return result;
}

}  // namespace nemrix
