/*
 * A numeric counter holds its count in count_, which a component's step can also change directly,
 * and shows it in a child digit box. Changes made here go through SyncTrack, so that the track
 * knows maximum and preset, then TakeCountBack, then CountChanged. CountChanged only sets a flag
 * and asks for a refresh; RefreshChanged later compares the digits and repaints the cells that
 * differ. FitWidth derives font and width from the height and runs whenever size or digit count
 * changes.
 */
#include "frontpanel/elements/ui/FP_COUNTER.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/ui/PictureCache.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;
constexpr char kCountKey[] = "Count";

// "ARIAL" bold with a cell height in pixels (the character takes the part without the leading).
QFont DigitFont(int cellHeight) {
    QFont font = platform::MakeFont(QStringLiteral("ARIAL"));
    font.setBold(true);
    // A cell 23 pixels high gives a 20 pixel font. The lower limit of 1 is there because Qt takes
    // no pixel size of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight / 1.15))));
    return font;
}

// A whole decimal number of at most the text's length, or nothing.
bool ParseInteger(const std::string& text, int32_t& value) {
    long long v = 0;
    // On failure value stays untouched, so the caller must look at the result before using it.
    if (TFP_Element::TextToWhole(text, v) != std::errc() || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// =============================================================================== TZiffern

TZiffern::TZiffern(TCounter& owner) : QWidget(&owner), owner_(owner) {
    // The box only displays; mouse events pass through it to the counter it lies on.
    setEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int TZiffern::CellX(int i) const {
    // Each edge is rounded from the full width, so rounding errors do not add up and neighbouring
    // cells meet without a gap. A width of 50 with 4 digits gives edges 0, 12, 25, 38 and 50, so
    // the cells are 12 or 13 wide.
    return static_cast<int>(std::nearbyint(static_cast<double>(width()) / CStellen * i));
}

std::string TZiffern::ShownDigits(int32_t count, int digits) {
    const std::string text = std::to_string(count);
    const int length = static_cast<int>(text.size());
    std::string shown;
    for (int i = 0; i < digits; ++i) {
        // Lines the text up at the right. Count 42 in 4 cells starts at -2, giving two zeros and
        // then "42"; count 12345 starts at 1 and shows "2345".
        const int at = i + length - digits;
        shown += at >= 0 ? text[static_cast<std::size_t>(at)] : '0';
    }
    return shown;
}

void TZiffern::UpdateDigits() {
    std::string digits = std::to_string(owner_.Count());
    if (static_cast<int>(digits.size()) < CStellen) digits.insert(0, static_cast<std::size_t>(CStellen) - digits.size(), '0');
    // On the first call, or after digits were added, there is no old character for every cell, so
    // the whole box is marked.
    if (static_cast<int>(LastDigits.size()) < CStellen) {
        owner_.InvalidateDigits(QRect(x(), y(), width(), height()));
    } else {
        for (int i = 0; i < CStellen; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            // From 0041 to 0042 only the last cell is marked; from 0099 to 0100 the last three
            // are.
            if (at >= digits.size() || at >= LastDigits.size() || digits[at] != LastDigits[at]) {
                // The cell is shifted by the box's position because InvalidateDigits expects
                // coordinates of the counter, not of the box.
                owner_.InvalidateDigits(QRect(x() + CellX(i), y(), CellX(i + 1) - CellX(i), height()));
            }
        }
    }
    LastDigits = digits;
}

void TZiffern::paintEvent(QPaintEvent*) {
    TFP_Element::CountPaint();
    QPainter p(this);
    const std::string shown = ShownDigits(owner_.Count(), CStellen);
    if (!Transparent) {
        // Each cell from the pictures of the digits: the cell's background, the digit and, but for
        // the last cell, the panel-coloured line at its right edge that parts it from the next.
        const std::string fontKey = font().key().toStdString();
        for (int i = 0; i < CStellen; ++i) {
            const QRect cell(CellX(i), 0, CellX(i + 1) - CellX(i), height());
            if (cell.width() <= 0 || cell.height() <= 0) continue;
            const char digit = shown[static_cast<std::size_t>(i)];
            const bool parted = i + 1 < CStellen;
            // The key has to hold everything CellPicture draws with, or a cell would show an
            // outdated shared picture. A cell without a parting line carries -1 in place of the
            // panel colour.
            TPictureKey key{0x5A494646, digit, cell.width(), cell.height(), owner_.HintergrundFarbe, ZiffernFarbe,
                            parted ? PanelColor() : -1};
            key.Add(fontKey);
            p.drawImage(cell.topLeft(), SharedPicture(key, [&] { return CellPicture(cell.size(), digit, parted); }));
        }
        return;
    }
    // A transparent box draws its digits directly, since the shared pictures carry a filled
    // background.
    p.setFont(font());
    const QColor background = ColorFromBGR(static_cast<uint32_t>(owner_.HintergrundFarbe));
    const QFontMetrics fm(font());
    for (int i = 0; i < CStellen; ++i) {
        const QRect cell(CellX(i), 0, CellX(i + 1) - CellX(i), height());
        if (!Transparent) p.fillRect(cell, background);
        const char digit = shown[static_cast<std::size_t>(i)];
        p.setPen(ColorFromBGR(ZiffernFarbe));
        p.drawText(CellX(i) + 1, fm.ascent(), QString(QLatin1Char(digit)));
        if (!Transparent && i > 0) {
            p.setPen(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
            p.drawLine(CellX(i) - 1, 0, CellX(i) - 1, height());
        }
    }
}

QImage TZiffern::CellPicture(const QSize& size, char digit, bool parted) const {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(ColorFromBGR(static_cast<uint32_t>(owner_.HintergrundFarbe)));
    QPainter p(&picture);
    p.setFont(font());
    p.setPen(ColorFromBGR(ZiffernFarbe));
    p.drawText(1, QFontMetrics(font()).ascent(), QString(QLatin1Char(digit)));
    // Drawn last, so that neither the background nor the digit covers the line.
    if (parted) {
        p.setPen(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
        p.drawLine(size.width() - 1, 0, size.width() - 1, size.height());
    }
    return picture;
}

// =============================================================================== TCounter

TCounter::TCounter() {
    box_ = new TZiffern(*this);
    SetBevelOuter(bvLowered);
    SetBevelInner(bvLowered);
    HintergrundFarbe = 0;
    Hint = ByLanguage("Z\xE4hler", "Counter", "Compteur");
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyAction(sender); });
    // The position is the action number HotkeyAction switches on, so both must keep the same
    // order.
    HotkeyActions = {" ---", "= NUL", "= RST", "= INC", "= DEC"};
    resize(width(), 32);
    // Fills LastDigits, so that the first change of the count is compared cell by cell.
    box_->UpdateDigits();
}

int32_t TCounter::Maximum() const {
    int32_t max = 9;
    // Four digits run 9, 99, 999, 9999. SetCStellen allows no more than 8 digits, and 99999999
    // still fits an int32.
    for (int i = 1; i < box_->CStellen; ++i) max = max * 10 + 9;
    return max;
}

void TCounter::SyncTrack() {
    // A component's step counts on the track alone and cannot ask the digit box, so both limits
    // are copied into it.
    TCounterTrack& t = count_.Edit();
    t.Maximum = Maximum();
    t.Preset = box_->Vorgabe;
}

void TCounter::SetCount(int32_t value) {
    SyncTrack();
    // An equal value ends here, before TakeCountBack, so a component's value attached to the count
    // stays attached.
    if (value == Count()) return;
    if (TakeCountBack().SetCount(value)) CountChanged();
}

TCounterTrack& TCounter::TakeCountBack() {
    count_.Release();
    return count_.Edit();
}

void TCounter::CountChanged() {
    // The digits are compared at the refresh: a new count is only stored.
    if (!digitsStale_) {
        digitsStale_ = true;
        MarkChanged(QRect());
    }
}

void TCounter::ApplyStepValue(TStepMark&) {
    // The step counted already.
    SyncTrack();
    CountChanged();
}

void TCounter::RefreshChanged(const QRect& part) {
    QRect area = part;
    if (digitsStale_) {
        digitsStale_ = false;
        // While this flag is set InvalidateDigits gathers rectangles instead of calling
        // MarkChanged, which would ask for a new refresh in the middle of this one. The gathered
        // area then joins the part to be repainted.
        collectingDigits_ = true;
        collectedDigits_ = QRect();
        box_->UpdateDigits();
        collectingDigits_ = false;
        area |= collectedDigits_;
    }
    TFP_Element::RefreshChanged(area);
}

void TCounter::CountUp() {
    SyncTrack();
    if (TakeCountBack().CountUp()) CountChanged();
}

void TCounter::CountDown() {
    SyncTrack();
    if (TakeCountBack().CountDown()) CountChanged();
}

void TCounter::SetCStellen(int digits) {
    box_->CStellen = std::clamp(digits, 1, 8);
    // Setting the present count goes no further than SyncTrack, which gives the track the new
    // maximum.
    SetCount(Count());
    FitWidth();
}

void TCounter::HotkeyAction(THotkey* sender) {
    switch (sender->Action) {
        case 1: SetCount(0); break;
        case 2: SetCount(box_->Vorgabe); break;
        case 3: CountUp(); break;
        case 4: CountDown(); break;
        default: break;
    }
}

void TCounter::FitWidth() {
    // The resize below can lead back here through resizeEvent; the flag stops that nested call.
    if (fitting_) return;
    fitting_ = true;
    const int inset = FrameInset();
    // The order matters: the box's height sets the font, the font sets the digit width, and that
    // sets the counter's width. The box is then laid out again to fill the new width. With a digit
    // advance of 16, 4 digits and an inset of 2, the counter becomes 18 * 4 + 4 - 1 = 75 wide.
    box_->setGeometry(inset, inset, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
    box_->setFont(DigitFont(box_->height()));
    const int digitWidth = QFontMetrics(box_->font()).horizontalAdvance(QLatin1Char('5')) + 2;
    resize(digitWidth * box_->CStellen + 2 * inset - 1, height());
    box_->setGeometry(inset, inset, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
    fitting_ = false;
    update();
}

void TCounter::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    FitWidth();
}

void TCounter::InvalidateDigits(const QRect& rect) {
    if (collectingDigits_) {
        collectedDigits_ |= rect;
    } else {
        MarkChanged(rect);
    }
}

void TCounter::ResetToDefault() { SetCount(box_->Vorgabe); }

void TCounter::SetBisteTransparent(bool on) {
    TFP_Element::SetBisteTransparent(on);
    // The box paints itself and reads its own flag, so the setting is passed on.
    if (box_ != nullptr) box_->Transparent = on;
}

void TCounter::SaveSettings(TIniFile& ini, const std::string& prefix) {
    ini.WriteInteger(prefix + "." + ElementName, kCountKey, Count());
    update();
}

bool TCounter::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string section = prefix + "." + ElementName;
    update();
    if (checkOnly) return ini.ValueExists(section, kCountKey);
    // Without a stored count the preset is taken.
    SetCount(ini.ReadInteger(section, kCountKey, box_->Vorgabe));
    return true;
}

void TCounter::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, box_->CStellen);
    WriteRawInt32(writer, box_->Vorgabe);
    WriteRawInt16(writer, height());
    WriteRawInt16(writer, width());
    writer.WriteInteger(static_cast<int32_t>(box_->ZiffernFarbe));
}

void TCounter::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int digits = ReadRawInt16(reader);
    // The preset is stored before SetCStellen and SetCount run, because both pass it to the track
    // through SyncTrack. The record holds no count, so the counter starts at its preset.
    box_->Vorgabe = ReadRawInt32(reader);
    SetCStellen(digits);
    SetCount(box_->Vorgabe);
    const int h = ReadRawInt16(reader);
    const int w = ReadRawInt16(reader);
    // Older records end before the digit colour; reading it there would run into whatever follows.
    // They get white.
    box_->ZiffernFarbe = version >= 40 ? static_cast<uint32_t>(reader.ReadInteger()) : 0xFFFFFF;
    // The height is what lasts: the resize event leads to FitWidth, which works out the width anew
    // from it.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    box_->update();
}

int TCounter::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18050);
    TPropScrollbox& page = dialog.Page();
    int digits = box_->CStellen;
    std::string preset = std::to_string(box_->Vorgabe);
    uint32_t colour = box_->ZiffernFarbe;
    int32_t background = HintergrundFarbe;
    page.AddSpinRow(Translate("Stellen"), digits, 1, 8, 64);
    page.AddEditRow(Translate("Vorgabe"), preset, 8, 64);
    page.AddColorRow(Translate("Farbe"), colour);
    if (!BackgroundFollowsPanel) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishPropertyDialog(dialog);
    // A preset that is no whole number keeps the old one and is reported; the rest is taken.
    int32_t value = 0;
    // After a cancel the text is not parsed, and taken stays true so that nothing is reported.
    const bool taken = result != 1 || ParseInteger(preset, value);
    if (result == 1) {
        if (taken) box_->Vorgabe = value;
        box_->ZiffernFarbe = colour;
        SetHintergrundFarbe(background);
        SetCStellen(digits);
        if (userEdit) SetCount(box_->Vorgabe);
        // SetCount ignores an equal value, so the count is moved up by one and back to get past
        // that test.
        SetCount(Count() + 1);
        SetCount(Count() - 1);
    }
    box_->update();
    update();
    if (!taken) ReportRefusedRows({{Translate("Vorgabe"), preset, {}}});
    return result;
}

}  // namespace nemrix
