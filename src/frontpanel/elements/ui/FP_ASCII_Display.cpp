/*
 * Turns a stream of bytes into lines of text and brings a read-only memo up to date with them.
 * Bytes come in through PutChar or wait in stepBytes_, and PutByte applies both kinds to lines_.
 * Changes to the text are only noted in the three view fields; ShowChanges later hands them to the
 * memo in one go, so many bytes cost one update. The getters and ClearText take waiting bytes
 * first, which keeps everything in the order of arrival. The font and record helpers at the top
 * serve text fields in general.
 */
#include "frontpanel/elements/ui/FP_ASCII_Display.h"

#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "platform/Fonts.h"
#include "platform/ui/SystemBeep.h"
#include "uikit/KitBevel.h"
#include "uikit/ui/KitMemo.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 5;
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kReturn = 13, kClear = 18;

}  // namespace

QFont TextFieldFont(const std::string& name, int height, uint8_t style) {
    // A negative height is the pixel size itself, a positive one is reduced to four fifths, and 0
    // gives 11: -11 becomes 11 and 20 becomes 16.
    const int pixels = height < 0 ? -height : (height > 0 ? std::max(1, height * 4 / 5) : 11);
    QFont font = platform::MakeFont(FromCp1252(name), std::max(1, pixels), (style & 1) != 0, (style & 2) != 0);
    font.setUnderline((style & 4) != 0);
    font.setStrikeOut((style & 8) != 0);
    return font;
}

void TakeDialogFont(const QFont& font, const QFont& before, std::string& name, int& height, uint8_t& style) {
    // The name changes only when another family was chosen, so a stored name that the font reports
    // differently survives an unrelated edit.
    if (font.family() != before.family()) name = ToCp1252(font.family());
    if (font.pixelSize() > 0) {
        height = -font.pixelSize();
    } else if (font.pointSizeF() > 0) {
        // Points are converted at 96 dots per inch, so 12 points become 16 pixels and are stored
        // as -16. The minus sign marks a character height, as TextFieldFont expects.
        height = -std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    }
    style = static_cast<uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                 (font.strikeOut() ? 8 : 0));
}

// Colours and font are copies, so the rows change nothing in the element until EditProperties
// applies them. Before keeps the starting font for TakeDialogFont to compare with.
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

// The order and width of the fields must stay the same as in Read. The font height goes out as a
// 16-bit value.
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
    // Read-only (the element writes through its lines), tabs and returns wanted, scroll bars when
    // the text does not fit, no themes, no 3D look, no frame of its own.
    memo_ = new TKitMemo(this);
    memo_->SetReadOnly(true);
    memo_->SetBoolProp(1, true);
    memo_->SetBoolProp(2, true);
    memo_->SetCtlXP(false);
    memo_->SetCtl3D(false);
    memo_->Bevel()->SetMode(TKitBevelMode::bmStandard);
    memo_->Bevel()->SetStandardStyle(TKitBorderStyle::lsNone);
    memo_->SetScrollBars(TKitMemoScrollBarKind::skAuto);
    // Both colours are given to the memo directly because SetFontColor and SetFieldColor return
    // early when the colour equals the field's initial value.
    memo_->SetFontColor(static_cast<TColor>(fontColor_));
    memo_->SetMemoColor(static_cast<TColor>(fieldColor_));
    memo_->OnDblClick = [this](QObject*) { RunTimeEdit(); };
    // Keys stay with the panel (its hotkeys and elements) until the user clicks into the text.
    memo_->setFocusPolicy(Qt::ClickFocus);
    SetHintergrundFarbe(0x09EAB7);
    resize(160, 64);
    Hint = "ASCII-Display";
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The position in this list corresponds to the action number: HotkeyAction clears the text for
    // 1, the second entry.
    HotkeyActions = {" ---", "= CLR"};
    ApplyFont();
    AlignMemo();
}

void TASCII_Display::AlignMemo() { memo_->setGeometry(InsideRect()); }

void TASCII_Display::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignMemo();
}

// =============================================================================== text

void TASCII_Display::LinesChangedFrom(std::size_t line) {
    // npos is the largest value, so the first change always replaces it; after that the smallest
    // line number wins.
    viewDirtyFrom_ = std::min(viewDirtyFrom_, line);
    MarkChanged(QRect());
}

void TASCII_Display::PutChar(uint8_t code) {
    // Bytes the step left are older than this one and must reach the lines first.
    TakeStepBytes();
    PutByte(code);
}

void TASCII_Display::ApplyStepValue(TStepMark&) { TakeStepBytes(); }

void TASCII_Display::TakeStepBytes() const {
    if (stepBytes_.Value().Count == 0) return;
    auto* self = const_cast<TASCII_Display*>(this);
    TAsciiStepBytes& bytes = self->stepBytes_.Edit();
    const int n = std::clamp(bytes.Count, 0, TAsciiStepBytes::kCapacity);
    // The count is reset before the bytes are put, so a call that comes back here meanwhile finds
    // nothing and takes no byte twice.
    bytes.Count = 0;
    self->stepBytes_.Unqueue();
    for (int i = 0; i < n; ++i) self->PutByte(bytes.Bytes[i]);
}

void TASCII_Display::PutByte(uint8_t code) {
    // Any first byte opens a line, even one that adds no text. A return on an empty display
    // therefore leaves two empty lines.
    if (lines_.empty()) {
        lines_.emplace_back();
        LinesChangedFrom(0);
    }
    std::string& line = lines_.back();
    switch (code) {
        case kBell: platform::SystemBeep(); return;
        case kBackspace:
            // Backspace stops at the start of the line and does not join it to the one before.
            if (line.empty()) return;
            line.pop_back();
            break;
        case kLineFeed: return;
        case kReturn:
            // Adding a line may move the strings, so the reference line must not be used after
            // this.
            lines_.emplace_back();
            LinesChangedFrom(lines_.size() - 1);
            if (lines_.size() > kMaxLines) {
                lines_.erase(lines_.begin());
                ++dropped_;
                ++viewDropped_;
                if (viewDirtyFrom_ != std::string::npos && viewDirtyFrom_ > 0) --viewDirtyFrom_;
            }
            return;
        case kClear:
            ClearLines();
            return;
        default: line.push_back(static_cast<char>(code)); break;
    }
    LinesChangedFrom(lines_.size() - 1);
}

void TASCII_Display::ClearText() {
    TakeStepBytes();
    ClearLines();
}

void TASCII_Display::ClearLines() {
    // A display with a line (even an empty one) was written to since it was last cleared.
    if (lines_.empty()) return;
    // Cleared lines count as dropped, so the numbering behind DroppedLines goes on: 500 dropped
    // and 3 cleared make 503.
    dropped_ += static_cast<long long>(lines_.size());
    lines_.clear();
    viewCleared_ = true;
    // The memo will be refilled as a whole after a clearing, so earlier drops no longer matter to
    // it.
    viewDropped_ = 0;
    viewDirtyFrom_ = 0;
    MarkChanged(QRect());
}

void TASCII_Display::RefreshChanged(const QRect&) {
    // The memo repaints what it changed itself.
    ShowChanges();
}

void TASCII_Display::ShowChanges() {
    TakeStepBytes();
    const bool cleared = viewCleared_;
    const std::size_t dropped = viewDropped_, from = viewDirtyFrom_;
    // The notes are copied and reset before the memo is touched, so a change noted during the
    // update is kept for the next one.
    viewCleared_ = false;
    viewDropped_ = 0;
    viewDirtyFrom_ = std::string::npos;
    if (!cleared && dropped == 0 && from == std::string::npos) return;
    TKitMemoStrings& lines = memo_->GetLines();
    // The rows that change are repainted, the scroll bar once.
    memo_->BeginLinesChange();
    // As a terminal: a view that shows the last row follows the text (also when the first line
    // goes); one the user scrolled up stays on the rows it shows.
    const bool follow = memo_->ShowsLastRow();
    // An empty memo cannot tell no line from one empty line: it takes the lines as a whole text.
    const int shown = cleared ? 0 : lines.GetCount();
    // When no shown row survives, the text is set as a whole. Line breaks go only between lines,
    // so no extra empty row appears at the end.
    if (shown == 0 || dropped >= static_cast<std::size_t>(shown)) {
        QString text;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (i > 0) text += QStringLiteral("\r\n");
            text += FromCp1252(lines_[i]);
        }
        memo_->SetText(text);
        memo_->SetCaretPos(memo_->TextLength() + 1);
    } else {
        memo_->SetViewHeld(true);
        // Drops come first because from already counts in the shortened list. Example: 500 rows
        // are shown, and text plus a return arrive in the last line. That gives dropped 1 and from
        // 498; one row is deleted, kept is 499, row 498 is replaced and row 499 is added.
        for (std::size_t k = 0; k < dropped; ++k) lines.Delete(0);
        const std::size_t kept = static_cast<std::size_t>(shown) - dropped;
        for (std::size_t i = std::min(from, kept); i < lines_.size(); ++i) {
            const QString line = FromCp1252(lines_[i]);
            if (i < kept) lines.SetLine(static_cast<int>(i), line);
            else lines.Add(line);
        }
        memo_->SetViewHeld(false);
        if (follow) {
            memo_->SetCaretPos(memo_->TextLength() + 1);
            memo_->ScrollCaret();
        }
    }
    // The element's own changes are no edits to take back (and would pile up for as long as the
    // display receives text).
    memo_->EmptyUndoBuffer();
    memo_->EndLinesChange();
}

void TASCII_Display::HotkeyAction(THotkey* sender) {
    if (sender->Action == 1) ClearText();
}

// =============================================================================== look

void TASCII_Display::SetFontColor(int32_t colour) {
    if (fontColor_ == colour) return;
    fontColor_ = colour;
    memo_->SetFontColor(static_cast<TColor>(colour));
}

void TASCII_Display::SetFieldColor(int32_t colour) {
    if (fieldColor_ == colour) return;
    fieldColor_ = colour;
    memo_->SetMemoColor(static_cast<TColor>(colour));
}

void TASCII_Display::ApplyFont() {
    // The built font is kept because EditProperties starts its font rows from it.
    textFont_ = TextFieldFont(FontName, FontHeight, FontStyle);
    memo_->setFont(textFont_);
}

void TASCII_Display::SetHintergrundFarbe(int32_t colour) {
    TFP_Element::SetHintergrundFarbe(colour);
    // The field follows the element's background, but memo_ is null until the constructor has
    // created it.
    if (memo_ != nullptr) SetFieldColor(colour);
}

void TASCII_Display::PaintToBitmap(QImage& bitmap) {
    // The memo must show the waiting text before it is painted as a child; the rectangle passed
    // here is ignored.
    RefreshChanged(rect());
    PaintWithChildren(*this, bitmap);
}

// =============================================================================== web

void TASCII_Display::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    // The bytes come from the circuit, often from hardware: shown as text, never as markup.
    for (const std::string& line : Lines()) page.push_back(HtmlEscape(line) + "</BR>");
    page.push_back("</BR>");
}

// =============================================================================== record

void TASCII_Display::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    TTextFieldTail{width(), height(), FontName, FontHeight, FontStyle, fontColor_, fieldColor_}.Write(writer);
}

void TASCII_Display::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const TTextFieldTail tail = TTextFieldTail::Read(reader);
    FontName = tail.FontName;
    FontHeight = tail.FontHeight;
    FontStyle = tail.FontStyle;
    setGeometry(x(), y(), tail.Width, tail.Height);
    // Qt delays the resize event of a widget that is not visible, so the memo is aligned here.
    AlignMemo();
    ApplyFont();
    // The colours come after the base part, so the record's own field colour has the last word. A
    // negative value leaves the present colour.
    if (tail.FontColor >= 0) SetFontColor(tail.FontColor);
    if (tail.Background >= 0) SetFieldColor(tail.Background);
}

// =============================================================================== dialog

int TASCII_Display::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(0);
    TTextFieldRows rows(*this, fontColor_, textFont_);
    rows.Add(dialog.Page());
    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    SetFontColor(rows.Text);
    // Without a background of its own the element showed no row for it, so the colour is left
    // alone.
    if (rows.OwnBackground) SetHintergrundFarbe(rows.Background);
    TakeDialogFont(rows.Font, rows.Before, FontName, FontHeight, FontStyle);
    ApplyFont();
    update();
    return result;
}

}  // namespace nemrix
