#include "frontpanel/instruments/BT_Tabelle.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

constexpr int kInitialInputs = 3;  // one channel, "|Add", "/RST"

// The time and date texts of a row, formatted once per distinct second: they show neither
// milliseconds nor anything else that changes within a second while the pictures and names in
// force stay the same.
struct TRowStamp {
    int64_t Day = std::numeric_limits<int64_t>::min();
    int Second = -1;
    int64_t EpochSecond = std::numeric_limits<int64_t>::min();  // of the wall time read last
    platform::LocaleSettings Locale;
    std::string Time;
    std::string Date;
};

int64_t EpochSecond(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

bool SameLocale(const platform::LocaleSettings& a, const platform::LocaleSettings& b) {
    return a.longTimeFormat == b.longTimeFormat && a.shortDateFormat == b.shortDateFormat && a.names == b.names;
}

// The stamp of a row taken now.
const TRowStamp& RowStampNow() {
    static TRowStamp stamp;
    const platform::Clock& clock = platform::GetClock();
    platform::LocaleSettings locale = platform::CurrentLocale();
    // The system clock's time since the epoch is read without the time zone: within the second
    // of the last stamp the texts stay, and the local time is not worked out again.
    if (dynamic_cast<const platform::SystemClock*>(&clock) != nullptr &&
        EpochSecond(QDateTime::currentMSecsSinceEpoch()) == stamp.EpochSecond && SameLocale(locale, stamp.Locale)) {
        return stamp;
    }
    const QDateTime now = clock.Now();
    const QDate date = now.date();
    const QTime time = now.time();
    const int64_t day = date.toJulianDay();
    const int second = time.msecsSinceStartOfDay() / 1000;
    stamp.EpochSecond = EpochSecond(now.toMSecsSinceEpoch());
    if (day != stamp.Day || second != stamp.Second || !SameLocale(locale, stamp.Locale)) {
        stamp.Time = ToCp1252(platform::FormatLongTime(time));
        stamp.Date = ToCp1252(platform::FormatShortDate(date));
        stamp.Day = day;
        stamp.Second = second;
        stamp.Locale = std::move(locale);
    }
    return stamp;
}

std::vector<std::string> ChannelCountItems() {
    std::vector<std::string> items;
    for (int i = 1; i <= kTableMaxChannels; ++i) items.push_back(std::to_string(i));
    return items;
}

}  // namespace

TBTTabelle::TBTTabelle() {
    SetInputCount(kInitialInputs);
    SetOutputCount(0);
    ElementClassName = "TTabelle";
    TypeTag = "TAB";
    HelpContext = kHelpContext;
    HasDialog = true;
}

TBTTabelle::~TBTTabelle() {
    // The element may outlive its component: its hotkey must not call into it.
    if (TTabelleOps* e = Element()) e->SetOnAdd({});
}

std::string TBTTabelle::GetTypeName() const { return ByLanguage("Tabelle", "Table", "Table"); }

int TBTTabelle::ChannelCount() {
    if (TTabelleOps* e = Element()) return e->Table().Kanal();
    return std::max(1, static_cast<int>(Inputs.size()) - 2);
}

void TBTTabelle::NameInputPins() {
    const int n = static_cast<int>(Inputs.size());
    for (int i = 0; i < n; ++i) {
        std::string label;
        if (i == n - 1) {
            label = "/RST";
        } else if (i == n - 2) {
            label = "|Add";
        } else {
            label = "E";
            label += std::to_string(i + 1);
        }
        Inputs[static_cast<std::size_t>(i)]->PinLabel = label;
    }
}

// =============================================================================== run

void TBTTabelle::SimStart() {
    if (TTabelleOps* e = Element()) {
        e->Clear();
        e->SetOnAdd([this] { AddRow(); });
    }
    PrevAdd = false;
}

void TBTTabelle::SimStop() {
    // The base stop repeats the start: the table is emptied again, and shown so at once.
    TBTFront::SimStop();
    if (TTabelleOps* e = Element()) e->RefreshDisplay();
}

void TBTTabelle::Calculate() {
    const int n = static_cast<int>(Inputs.size());
    const bool add = GetInputBool(n - 2);
    if (!GetInputBool(n - 1)) {
        if (TTabelleOps* e = Element()) {
            e->Clear();
            e->TableChanged();
        }
    } else if (PrevAdd && !add) {
        AddRow();
    }
    PrevAdd = add;
}

bool TBTTabelle::OpenInputReadsHigh(int i) const {
    return i >= static_cast<int>(Inputs.size()) - 2 && TBTFront::OpenInputReadsHigh(i);
}

void TBTTabelle::AddRow() {
    TTabelleOps* e = Element();
    if (e == nullptr) return;
    TValueTable& table = e->Table();
    const int n = table.Kanal();
    cells_.resize(static_cast<std::size_t>(std::max(n, 0)) + 2);
    // The decimal symbol in force, read once for the row; each cell formatted into its buffer.
    const std::string separator = platform::DecimalSeparator();
    for (int c = 0; c < n; ++c) {
        const TFormat& format = table.Formats[static_cast<std::size_t>(std::min(c, kTableFormats - 1))];
        std::string& cell = cells_[static_cast<std::size_t>(c)];
        if (format.Flags & fmUnformatted) {
            cell = format.DecorateText(GetInputText(c));
        } else {
            format.FormatValueInto(static_cast<double>(GetInputValue(c)), separator, cell);
        }
    }
    const TRowStamp& stamp = RowStampNow();
    cells_[static_cast<std::size_t>(n)] = stamp.Time;
    cells_[static_cast<std::size_t>(n) + 1] = stamp.Date;
    table.TakeRow(cells_);
    e->TableChanged();
}

// =============================================================================== dialog, symbol

int TBTTabelle::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), kHelpContext);
    int index = ChannelCount() - 1;
    // The channel count changes the pins: not during a run.
    const bool structure = StructureRowsAllowed();
    if (structure) dialog.Page().AddComboRow(Translate("Kan\xE4le"), index, ChannelCountItems(), 64);
    const int result = dialog.ShowModal();
    if (structure && index >= 0 && index < kTableMaxChannels) {
        if (TTabelleOps* e = Element()) e->SetKanal(index + 1);
        SetInputCount(index + 1 + 2);
    }
    return result;
}

void TBTTabelle::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    const QRect table(cx - 30, cy - 25, 60, 50);
    const QColor pen = SymbolColor(*this);
    canvas->save();
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->fillRect(table, Qt::white);
    canvas->fillRect(QRect(table.left(), table.top(), table.width(), 10), pen);
    canvas->setPen(QPen(ColorFromBGR(0xC0C0C0), 1));
    for (int y = table.top() + 20; y < table.bottom(); y += 10) canvas->drawLine(table.left(), y, table.right(), y);
    canvas->drawLine(cx - 9, table.top() + 10, cx - 9, table.bottom());
    canvas->setPen(QPen(Qt::black, 2));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawRect(table);
    canvas->restore();
}

}  // namespace nemrix
