/*
 * Turns a component library into a vertical strip of entries that can be painted and clicked.
 * LoadFile empties the palette, ReadStream creates the entries by class name, and Relayout gives
 * them positions and records one bottom mark per entry. The marks run parallel to the entry list
 * and drive ItemAt and both button tests, so they have to be rebuilt whenever entries, width or
 * TextOnly change. MouseDown uses those tests to choose between help, manufacturer information and
 * handing out a stream of the clicked entry.
 */
#include "core/palette/Bibo.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/board/BT_Makro.h"
#include "core/files/FileErrors.h"
#include "core/board/BT_Textlabel.h"
#include "core/model/Bauteil.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "core/model/PinNeeds.h"
#include "core/stream/ObjectStream.h"
#include "core/files/ProjectFile.h"
#include "platform/FileName.h"
#include "core/text/formats.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// The help topic of a palette entry: a component's or a text label's; none for other objects.
int HelpContextOf(const TBauteil& entry) {
    if (const auto* component = dynamic_cast<const TIOBauteil*>(&entry)) return component->HelpContext;
    if (const auto* text = dynamic_cast<const TText*>(&entry)) return text->HelpContext;
    return 0;
}

TPaletteHardwareHooks& HardwareHooks() {
    static TPaletteHardwareHooks hooks;
    return hooks;
}

// Logical units, because Paint scales the painter: at zoom 5 a caption of 44 units comes out 44 *
// 80 / 254, about 14 device pixels high.
constexpr int kCaptionHeight = 44;
constexpr int kButtonSize = 45;

QFont CaptionFont() {
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    font.setPixelSize(kCaptionHeight);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

QColor Bgr(uint32_t colour) { return ColorFromBGR(colour); }

// Text with its top edge at y (the platform's text origin is the top-left corner).
void TextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QPoint(x, y + QFontMetrics(painter.font()).ascent()), text);
}

TRect OuterRect(const TBauteil& entry) {
    TRect r;
    entry.GetOuterRect(r);
    return r;
}

}  // namespace

void SetPaletteHardwareHooks(TPaletteHardwareHooks hooks) { HardwareHooks() = std::move(hooks); }
const TPaletteHardwareHooks& PaletteHardwareHooks() { return HardwareHooks(); }

std::string HardwareDriverClass(const TBauteil& object) {
    const TPaletteHardwareHooks& hooks = HardwareHooks();
    if (!hooks.DriverClass || !hooks.IsHardware || !hooks.IsHardware(object)) return {};
    return hooks.DriverClass(object);
}

TBibo::TBibo() = default;
TBibo::~TBibo() = default;

// Each hook is tested before its call because an empty std::function throws when called. Without
// IsOlderDevice the answer is false, so all hardware then counts as current.
bool TBibo::IsOlderHardware(const TBauteil& entry) {
    const auto& hooks = HardwareHooks();
    return hooks.IsHardware && hooks.IsOlderDevice && hooks.IsHardware(entry) && hooks.IsOlderDevice(entry);
}

bool TBibo::IsCurrentHardware(const TBauteil& entry) {
    const auto& hooks = HardwareHooks();
    return hooks.IsHardware && hooks.IsHardware(entry) && !IsOlderHardware(entry);
}

// ---- mapping

int TBibo::PixelsPer254() const { return static_cast<int>(std::nearbyint(Zoom * 16.0)); }

// Rounds to the nearest pixel, so a round trip can lose a unit: at zoom 5, 45 units give 14
// pixels, and ToLogical(14) gives 44.
int TBibo::ToDevice(int logical) const {
    return static_cast<int>(std::nearbyint(double(logical) * PixelsPer254() / 254.0));
}

int TBibo::ToLogical(int device) const {
    const int ppl = PixelsPer254();
    if (ppl <= 0) return 0;
    return static_cast<int>(std::nearbyint(double(device) * 254.0 / ppl));
}

void TBibo::SetControlWidth(int pixels) { logicalWidth_ = ToLogical(std::max(0, pixels)); }

// ---- loading

void TBibo::Clear() {
    // LastMacro points into entries_, so it must be dropped before the entries are destroyed.
    LastMacro = nullptr;
    entries_.clear();
    marks_.clear();
}

void TBibo::LoadFile(const std::string& fileName) {
    FileName = fileName;
    Clear();
    QFile file;
    QString reason;
    if (!OpenRegularForReading(file, fileName, reason)) {
        throw EFOpenError(QStringLiteral("Datei \"") + PathToQ(fileName) +
                          FromCp1252("\" kann nicht ge\xF6" "ffnet werden. ") + reason);
    }
    try {
        ReadStream(&file);
    } catch (...) {
        // The entries read before the error stay in the palette.
        MoveOlderDevicesToEnd();
        Relayout();
        throw;
    }
    // ReadStream laid the entries out in file order; the move changes that order, so positions and
    // marks have to be computed again.
    MoveOlderDevicesToEnd();
    Relayout();
}

void TBibo::SetEntries(TEntryList entries) {
    Clear();
    entries_ = std::move(entries);
    Relayout();
}

void TBibo::ReadStream(QIODevice* stream) {
    stream->seek(0);
    if (stream->size() > 1) {
        // Hardware drivers keep their pins while the palette reads them; stored captions are
        // ignored, so every entry shows its class's name in the current language.
        TLibraryLoadingScope loading;
        TReader reader(stream);
        if (OnReadHeader) {
            // The hook must leave the reader at the entry count and set LibraryVersion, which
            // every ReadFromStream call below receives.
            OnReadHeader(stream, reader);
        } else {
            LibraryVersion = ReadFileHeader(reader);
        }
        const int32_t count = reader.ReadInteger();
        for (int32_t i = 0; i < count; ++i) {
            const std::string className = reader.ReadString();
            std::unique_ptr<TBauteil> entry = CreateBoardObject(className);
            entry->ReadFromStream(stream, reader, LibraryVersion);
            if (auto* component = dynamic_cast<TIOBauteil*>(entry.get())) CheckReadPins(*component);
            // Stored only after its record was read in full: if reading throws, the unfinished
            // entry is destroyed and the earlier ones remain.
            entries_.push_back(std::move(entry));
        }
    }
    Relayout();
}

// Walks from the back, so moving an entry to the end leaves the indices still to visit unchanged.
// Older devices end up in reverse order: A (old), B, C (old) becomes B, C, A, and a second run
// would give B, A, C.
void TBibo::MoveOlderDevicesToEnd() {
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        if (!IsOlderHardware(*entries_[i])) continue;
        std::unique_ptr<TBauteil> entry = std::move(entries_[i]);
        entries_.erase(entries_.begin() + i);
        entries_.push_back(std::move(entry));
    }
}

// On entry y is the top of this entry, on return the top of the next. With y = 20 and an outer
// height of 100 the mark is 20 + 100 + 75 = 195 and the next entry starts at 240; in text-only
// mode an entry takes 99 units, with no gap after the mark.
void TBibo::LayoutEntry(TBauteil& entry, int& y) {
    auto* component = dynamic_cast<TIOBauteil*>(&entry);
    const TRect outer = OuterRect(entry);
    // Centred, then shifted right by 20: a width of 400 and an entry 100 wide give 200 - 50 + 20 =
    // 170, or 200 for a component with both inputs and outputs.
    int x = logicalWidth_ / 2 - outer.Width() / 2 + 20;
    if (component != nullptr && component->InputCount > 0 && component->OutputCount > 0) x += 30;
    entry.X = x;
    entry.Y = y;
    if (component != nullptr) component->LayoutPins();
    if (TextOnly) {
        y += 99;
        marks_.push_back(y);
    } else {
        y += OuterRect(entry).Height() + 75;
        marks_.push_back(y);
        y += 45;
    }
    if (component != nullptr) {
        for (auto& pin : component->Inputs) pin->WireAttached = true;
        for (auto& pin : component->Outputs) pin->WireAttached = true;
    }
}

void TBibo::Relayout() {
    marks_.clear();
    int y = TextOnly ? 0 : 20;
    for (auto& entry : entries_) LayoutEntry(*entry, y);
    height_ = ToDevice(y);
}

// ---- hit tests

int TBibo::ItemAt(int /*x*/, int y) const {
    // Marks grow downwards, so the first one beyond y belongs to the entry hit. With a first mark
    // of 195 at zoom 5, pixel 61 is unit 194 and hits entry 0, while pixel 62 is unit 197 and goes
    // to the next entry. The size check keeps the result a valid index into entries_.
    const int ly = ToLogical(y);
    for (std::size_t i = 0; i < marks_.size() && i < entries_.size(); ++i) {
        if (marks_[i] > ly) return int(i);
    }
    return -1;
}

bool TBibo::HitHelpButton(int x, int y) const {
    const int i = ItemAt(x, y);
    if (i < 0) return false;
    const int lx = ToLogical(x);
    const int ly = ToLogical(y);
    const int m = marks_[i];
    // A square at the left edge ending at the mark: for mark 195, x 0 to 44 and y 150 to 194. The
    // information button is the square above, y 105 to 149; the half-open ranges keep the two
    // apart.
    return lx >= 0 && lx < kButtonSize && ly >= m - kButtonSize && ly < m;
}

bool TBibo::HitInfoButton(int x, int y) const {
    const int i = ItemAt(x, y);
    if (i < 0) return false;
    const int lx = ToLogical(x);
    const int ly = ToLogical(y);
    const int m = marks_[i];
    return lx >= 0 && lx < kButtonSize && ly >= m - 2 * kButtonSize && ly < m - kButtonSize;
}

std::string TBibo::ItemCaption(const TIOBauteil& entry) {
    const std::string name = entry.GetTypeName();
    const std::size_t cr = name.find('\r');
    if (cr == std::string::npos) return name;
    return name.substr(0, cr) + " " + name.substr(cr + 1, 255);
}

// ---- painting

void TBibo::Paint(QPainter& painter, QSize size, bool enabled) {
    if (LayoutOnly) return;
    painter.save();
    const double scale = PixelsPer254() / 254.0;
    painter.scale(scale, scale);

    const TRect area{0, 0, std::max(logicalWidth_, ToLogical(size.width())) + 1, ToLogical(size.height()) + 1};
    if (enabled) {
        FillGradientRect(&painter, area, kBackgroundColor, ScaleColor(kBackgroundColor, 0.91), false, true);
    } else {
        painter.fillRect(QRect(area.Left, area.Top, area.Width(), area.Height()), Bgr(kDisabledColor));
    }

    Relayout();
    const QFont captionFont = CaptionFont();
    int y = TextOnly ? 0 : 20;
    for (auto& entry : entries_) {
        if (TextOnly) {
            // Together with the 4 added below this makes the 99 units that LayoutEntry gives a
            // text-only entry.
            y += 95;
        } else {
            painter.save();
            entry->Paint(&painter);
            painter.restore();
            const TRect outer = OuterRect(*entry);
            // Taken from the laid-out Y instead of summed up, so the gap between entries is
            // already included.
            y = outer.Bottom + entry->Y - outer.Top + 75;
        }
        y += 4;
        painter.setPen(QPen(Bgr(kGreyColor), 3));
        painter.drawLine(0, y, logicalWidth_, y);

        painter.setFont(captionFont);
        painter.setBackgroundMode(Qt::TransparentMode);
        const bool older = IsOlderHardware(*entry);
        painter.setPen(older ? Bgr(kGreyColor) : QColor(Qt::black));
        const auto* component = dynamic_cast<const TIOBauteil*>(entry.get());
        const std::string caption = component != nullptr ? component->GetTypeName() : std::string();
        const QFontMetrics metrics(captionFont);
        auto centred = [&](const std::string& line, int top) {
            const QString text = FromCp1252(line);
            // The 40 units taken off shift the text left by 20: width 400 and text 160 start at
            // 100 instead of 120.
            TextAt(painter, (logicalWidth_ - metrics.horizontalAdvance(text) - 40) / 2, top, text);
        };
        const std::size_t cr = caption.find('\r');
        if (cr == std::string::npos) {
            centred(caption, y - 70);
        } else {
            centred(caption.substr(0, cr), y - 85);
            centred(caption.substr(cr + 1, 250), y - 50);
        }

        // Help button.
        QFont buttonFont = platform::MakeFont(QStringLiteral("Arial"));
        buttonFont.setPixelSize(40);
        buttonFont.setBold(true);
        buttonFont.setItalic(true);
        painter.setFont(buttonFont);
        painter.setPen(QPen(Bgr(kGreyColor), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, y - kButtonSize, kButtonSize, kButtonSize));
        TextAt(painter, 14, y - kButtonSize, QStringLiteral("?"));
        // Information button of current hardware.
        if (IsCurrentHardware(*entry)) {
            painter.drawRect(QRect(0, y - 2 * kButtonSize, kButtonSize, kButtonSize));
            TextAt(painter, 20, y - 2 * kButtonSize, QStringLiteral("i"));
        }
    }
    painter.restore();
}

// ---- mouse

void TBibo::WriteEntryStream(int i, QIODevice* stream) {
    TBauteil& entry = *entries_.at(std::size_t(i));
    const int oldX = entry.X;
    const int oldY = entry.Y;
    // The record contains the position, which must be 0, 0 in the stream, while the palette needs
    // its own values back; hence the restore on both the normal and the failing path.
    entry.X = 0;
    entry.Y = 0;
    try {
        TWriter writer(stream);
        writer.WriteInteger(int32_t(1));
        writer.WriteString(entry.ClassName());
        entry.WriteToStream(stream, writer);
        writer.WriteBoolean(false);
        writer.FlushBuffer();
    } catch (...) {
        entry.X = oldX;
        entry.Y = oldY;
        throw;
    }
    entry.X = oldX;
    entry.Y = oldY;
}

void TBibo::MouseDown(int x, int y, TPaletteButton button) {
    const int i = ItemAt(x, y);
    if (i < 0) return;
    TBauteil& entry = *entries_[i];
    // Both buttons are tested before the stream is built and react to any mouse button. The
    // information square acts for current hardware only; on other entries a click there selects
    // the entry.
    if (HitHelpButton(x, y)) {
        ShowHelpContext(HelpContextOf(entry));
        return;
    }
    if (HitInfoButton(x, y) && IsCurrentHardware(entry)) {
        if (HardwareHooks().ShowManufacturerInfo) HardwareHooks().ShowManufacturerInfo(entry);
        return;
    }
    LastMacro = nullptr;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    WriteEntryStream(i, &stream);
    // Rewound so that the hook can read from the start. The buffer is local: an owner that needs
    // the data later must copy it.
    stream.seek(0);
    if (entry.InheritsFrom(TMakro::ClassInfo())) {
        LastMacro = &entry;
        if (button == TPaletteButton::Left && OnMacroClick) OnMacroClick(&stream);
    } else if (button == TPaletteButton::Left && OnItemClick) {
        OnItemClick(&stream);
    }
}

// ---- writing libraries

int32_t LibraryEntryCount(const std::string& fileName) {
    QFile file;
    QString reason;
    if (!OpenRegularForReading(file, fileName, reason)) return -1;
    if (file.size() <= 1) return 0;
    try {
        TReader reader(&file);
        ReadFileHeader(reader);
        // A negative count makes ReadStream read no entries, so it is reported as 0 here.
        return std::max<int32_t>(0, reader.ReadInteger());
    } catch (const std::exception&) {
        return -1;
    }
}

// Borrows the entries, which must not be null, and writes at the stream's current position.
void WriteLibraryStream(QIODevice* stream, const std::vector<TBauteil*>& entries) {
    TWriter writer(stream);
    WriteFileHeader(writer);
    writer.WriteInteger(int32_t(entries.size()));
    for (TBauteil* entry : entries) {
        writer.WriteString(entry->ClassName());
        entry->WriteToStream(stream, writer);
    }
    writer.FlushBuffer();
}

}  // namespace nemrix
