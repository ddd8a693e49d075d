#include "frontpanel/ui/FP_Element.h"

#include <QBuffer>
#include <QChildEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/stream/DecimalText.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/model/Iobt.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "frontpanel/ui/ElementPictures.h"
#include "frontpanel/ui/FP_Designer.h"
#include "uikit/KitStartup.h"
#include "platform/FileName.h"
#include "platform/SafeSave.h"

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

// ---- the display refresh

namespace {

constexpr int kFrameMilliseconds = 16;

// A repaint the refresh asks for.
struct TRefreshRepaint {
    QWidget* Parent;
    TFP_Element* Element;
    QRect Area;  // in the parent's coordinates
};

struct TRefreshList {
    std::vector<TFP_Element*> Marked;  // nullptr: an element destroyed while marked
    std::vector<TRefreshRepaint>* Repaints = nullptr;  // while a refresh runs
    QTimer* Timer = nullptr;
    bool Automatic = true;
    long long Builds = 0;
    long long Paints = 0;
};

TRefreshList& RefreshList() {
    static TRefreshList list;
    return list;
}

void ScheduleRefresh() {
    TRefreshList& list = RefreshList();
    if (!list.Automatic || QCoreApplication::instance() == nullptr) return;
    if (list.Timer == nullptr) {
        list.Timer = new QTimer(QCoreApplication::instance());
        list.Timer->setSingleShot(true);
        list.Timer->setTimerType(Qt::PreciseTimer);
        list.Timer->setInterval(kFrameMilliseconds);
        QObject::connect(list.Timer, &QTimer::timeout, [] { TFP_Element::RefreshChangedElements(); });
    }
    if (!list.Timer->isActive()) list.Timer->start();
}

// Step values queued by the step are applied by their elements at the refresh.
[[maybe_unused]] const bool kStepMarkHooks = [] {
    TStepMarkHooks hooks;
    hooks.Taken = [](TStepMark& value) {
        if (value.Owner() != nullptr) value.Owner()->ApplyStepValue(value);
    };
    hooks.First = [] { ScheduleRefresh(); };
    SetStepMarkHooks(hooks);
    return true;
}();

}  // namespace

bool TFP_Element::ChangeMarked() const {
    TakeStepMarks();
    return markSlot_ >= 0;
}

void TFP_Element::ApplyStepValue(TStepMark&) { MarkChanged(); }

void TFP_Element::EnterMark(const QRect& part, bool whole) {
    if (markSlot_ >= 0) {
        markedPart_ |= part;
        markedWhole_ = markedWhole_ || whole;
        return;
    }
    TRefreshList& list = RefreshList();
    markSlot_ = static_cast<int>(list.Marked.size());
    list.Marked.push_back(this);
    markedWhole_ = whole;
    markedPart_ = part;
    if (list.Marked.size() == 1) ScheduleRefresh();
}

void TFP_Element::RefreshChangedElements() {
    TakeStepMarks();
    TRefreshList& list = RefreshList();
    // Taken out first: an element that marks itself again while refreshing waits for the next
    // refresh.
    std::vector<TFP_Element*> marked;
    marked.swap(list.Marked);
    std::vector<TRefreshRepaint> repaints;
    repaints.reserve(marked.size());
    list.Repaints = &repaints;
    for (TFP_Element* element : marked) {
        if (element == nullptr) continue;
        element->markSlot_ = -1;
        const QRect part = element->markedWhole_ ? element->rect() : element->markedPart_;
        element->markedWhole_ = false;
        element->markedPart_ = QRect();
        element->RefreshChanged(part);
    }
    list.Repaints = nullptr;
    if (list.Marked.empty()) {
        marked.clear();
        marked.swap(list.Marked);  // the buffer serves the next frame
    }
    // Many changed neighbours on one page repaint as one rectangle of the page: the toolkit's
    // cost of a repaint grows with the siblings of every widget repainted on its own. Only when
    // the changed elements fill most of the rectangle, and never for an opaque element (the
    // page's repaint leaves those out).
    constexpr std::size_t kGroupMinimum = 16;
    std::stable_sort(repaints.begin(), repaints.end(), [](const TRefreshRepaint& a, const TRefreshRepaint& b) {
        return std::less<>()(a.Parent, b.Parent);
    });
    for (std::size_t first = 0; first < repaints.size();) {
        std::size_t end = first;
        QRect bounds;
        long long changedArea = 0;
        bool groupable = repaints[first].Parent != nullptr;
        while (end < repaints.size() && repaints[end].Parent == repaints[first].Parent) {
            const TRefreshRepaint& r = repaints[end];
            bounds |= r.Area;
            changedArea += static_cast<long long>(r.Element->width()) * r.Element->height();
            groupable = groupable && !r.Element->testAttribute(Qt::WA_OpaquePaintEvent);
            ++end;
        }
        const long long boundsArea = static_cast<long long>(bounds.width()) * bounds.height();
        if (groupable && end - first >= kGroupMinimum && 2 * changedArea >= boundsArea) {
            repaints[first].Parent->update(bounds);
        } else {
            for (std::size_t i = first; i < end; ++i) {
                repaints[i].Element->update(repaints[i].Area.translated(-repaints[i].Element->pos()));
            }
        }
        first = end;
    }
}

std::size_t TFP_Element::ChangedElementCount() {
    TakeStepMarks();
    std::size_t n = 0;
    for (const TFP_Element* element : RefreshList().Marked) n += element != nullptr ? 1 : 0;
    return n;
}

void TFP_Element::SetAutomaticRefresh(bool on) {
    TRefreshList& list = RefreshList();
    list.Automatic = on;
    if (!on && list.Timer != nullptr) list.Timer->stop();
    if (on && !list.Marked.empty()) ScheduleRefresh();
}

bool TFP_Element::AutomaticRefresh() { return RefreshList().Automatic; }

void TFP_Element::CountPictureBuild() { ++RefreshList().Builds; }
long long TFP_Element::PictureBuildCount() { return RefreshList().Builds; }
void TFP_Element::CountPaint() { ++RefreshList().Paints; }
long long TFP_Element::PaintCount() { return RefreshList().Paints; }

void TFP_Element::RefreshChanged(const QRect& part) {
    const QRect area = part & rect();
    if (area.isEmpty() || !isVisible()) return;
    std::vector<TRefreshRepaint>* repaints = RefreshList().Repaints;
    if (repaints == nullptr) {
        update(area);  // called outside a refresh
        return;
    }
    repaints->push_back({parentWidget(), this, area.translated(pos())});
}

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
    if (markSlot_ >= 0) {
        std::vector<TFP_Element*>& marked = RefreshList().Marked;
        if (static_cast<std::size_t>(markSlot_) < marked.size() && marked[std::size_t(markSlot_)] == this) {
            marked[std::size_t(markSlot_)] = nullptr;
        }
    }
    if (LinkedComponent != nullptr && LinkedComponent->FrontElement == this) LinkedComponent->FrontElement = nullptr;
}

bool TFP_Element::IsParked() const { return parentWidget() != nullptr && parentWidget() == HiddenPanel(); }

// =============================================================================== the panel

void TFP_Element::LayOutInsideFrame() {
    // What the element lays out by its size inside the frame (its controls, pictures kept by
    // size) is laid out again, as after a change of its size: as a reader's bounds do.
    QResizeEvent event(size(), size());
    QCoreApplication::sendEvent(this, &event);
}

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
    if (ratio > 0) resize(std::max(0, AspectWidth(height(), AspectInset(), ratio)), height());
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
    return Default_Dlg(Hint, helpContext);
}

void TFP_Element::AddHotkeys(int count, const THotkey::TEvent& down, const THotkey::TEvent& up) {
    for (int i = 0; i < count; ++i) {
        auto hotkey = std::make_unique<THotkey>();
        hotkey->OnKeyDown = down;
        hotkey->OnKeyUp = up;
        Hotkeys.push_back(std::move(hotkey));
    }
}

QRect TFP_Element::InsideRect() const {
    const int i = FrameInset();
    return QRect(i, i, std::max(0, width() - 2 * i), std::max(0, height() - 2 * i));
}

int TFP_Element::FinishPropertyDialog(TPropDialog& dialog, const std::function<void(TPropScrollbox& page)>& optionRows,
                                      TElementOptions options) {
    TPropScrollbox& page = dialog.Page();
    if (!Hotkeys.empty()) {
        page.AddCaptionRow(Translate("Hotkeys"));
        const std::vector<std::string>* actions = HotkeyActions.empty() ? nullptr : &HotkeyActions;
        for (std::size_t i = 0; i < Hotkeys.size(); ++i) {
            page.AddHotkeyRow(Translate("Hotkey") + " " + std::to_string(i + 1), *Hotkeys[i], actions);
        }
    }
    page.AddCaptionRow(Translate("Optionen"));
    if (optionRows) optionRows(page);
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, options.HintWidth);
    if (userEdit && options.RuntimeEditRow) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), RuntimeEditable);
    return dialog.ShowModal();
}

// =============================================================================== web output

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string RectCoordsText(const QRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," + std::to_string(r.x() + r.width()) + "," +
           std::to_string(r.y() + r.height());
}

std::string PointCoordsText(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

namespace {

const char kTitleTableStart[] =
    "</BR><table border=\"0\" width=\"100%\" bgcolor=#CCCCCC><colgroup><col width=\"40\"><col width=\"100\">"
    "<col width=\"150\"></colgroup><tr>";
const char kTitleTableEnd[] = "</tr></table></BR>";

std::string TitleCell(const std::string& text) {
    return "<th><div align=\"left\"><FONT SIZE=\"2\">" + HtmlEscape(text) + "</div></th>";
}

}  // namespace

std::string TFP_Element::GetWebName() const {
    std::string name = FullName;
    const std::string root = FrontPanelState().RootPageName + ".";
    for (std::size_t at = name.find(root); at != std::string::npos; at = name.find(root, at)) name.erase(at, root.size());
    return name;
}

std::string TFP_Element::DetailsQuery(int action) const {
    return "ClientNo=" + std::to_string(FrontPanelState().WebClientNo) + "&FPLNo=" + std::to_string(FrontplattenNR) +
           "&Control=" + UrlEncode(GetWebName()) + "&Action=" + std::to_string(action);
}

std::string TFP_Element::DetailsHref(int action) const { return "HREF=\"/Details?" + DetailsQuery(action) + "\""; }

std::string TFP_Element::ImageLink(const std::string& file, const std::string& alt, int action) const {
    return "<A " + DetailsHref(action) + "><IMG BORDER=\"0\" SRC=\"" + HtmlEscape(file) + "\" Alt=\"" +
           HtmlEscape(alt) + "\"></A> ";
}

std::string TFP_Element::ImageMapRect(int action, const QRect& rect, const std::string& name) const {
    return "<area shape=\"rect\" coords=\"" + RectCoordsText(rect) + "\" " + DetailsHref(action) + "alt=\"" +
           HtmlEscape(name) + "\" title=\"" + HtmlEscape(name) + "\">";
}

std::string TFP_Element::ImageMapPoly(int action, const QPoint (&points)[3], const std::string& name) const {
    return "<area shape=\"poly\" coords=\"" + PointCoordsText(points[0]) + "," + PointCoordsText(points[1]) + "," +
           PointCoordsText(points[2]) + "\" " + DetailsHref(action) + "alt=\"" + HtmlEscape(name) + "\" title=\"" +
           HtmlEscape(name) + "\">";
}

std::string TFP_Element::SnapshotName() const {
    std::string name = GetWebName();
    std::replace(name.begin(), name.end(), ':', ' ');
    return MakeValidFileName(name);
}

std::string TFP_Element::WebPictureName() const {
    return std::to_string(FrontPanelState().WebClientNo) + "." + SnapshotName();
}

std::string TFP_Element::WebPictureLink() const {
    // The element's name is a text: the address carries its UTF-8 form, as the file is named.
    return "/TempFiles/" + UrlEncode(FromCp1252(WebPictureName()).toUtf8().toStdString()) + ".jpg";
}

namespace {
int snapshotPainting = 0;
}  // namespace

bool TFP_Element::PaintingSnapshot() { return snapshotPainting > 0; }

TElementPictureScope::TElementPictureScope() { ++snapshotPainting; }
TElementPictureScope::~TElementPictureScope() { --snapshotPainting; }

void TFP_Element::SaveSnapshot() {
    const std::string& folder = FrontPanelState().WebRootFolder;
    if (folder.empty()) return;  // no web server folder: nothing to publish into
    QImage bitmap;
    {
        const TElementPictureScope picture;
        PaintToBitmap(bitmap);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.save(&buffer, "JPG")) return;
    // The picture's name is an engine text (the element's web name): its characters go whole. The
    // companion serves the file while it is replaced: it is renamed into place whole, and only as a
    // file of the folder itself, never through a link that stands under its name.
    platform::SaveIntoFolder(PathToQ(folder + "TempFiles"), PathToQ(PathFromText(WebPictureName()) + ".JPG"), jpeg,
                             false);
}

void TFP_Element::WriteWebTitle(TWebPage& page) {
    page.push_back(kTitleTableStart);
    if (RunningFlag()) {
        page.push_back(TitleCell(""));
        page.push_back(TitleCell(""));
    } else {
        page.push_back(TitleCell(ElementName));
        if (LinkedComponent != nullptr) page.push_back(TitleCell(LinkedComponent->GetCaption()));
    }
    page.push_back(TitleCell(Hint));
    page.push_back(kTitleTableEnd);
}

void TFP_Element::WriteWebBlock(TWebPage& page) {
    if (WebTitle) WriteWebTitle(page);
    page.insert(page.end(), HtmlHead.begin(), HtmlHead.end());
    WriteWebImage(page);
    page.insert(page.end(), HtmlFoot.begin(), HtmlFoot.end());
}

void TFP_Element::WriteWebImage(TWebPage& page) {
    SaveSnapshot();
    page.push_back(ImageLink(WebPictureLink(), Hint, 1));
    WriteWebImageMap(page);
}

void TFP_Element::WriteWebDetails(TWebPage& page) {
    WriteWebTitle(page);
    page.insert(page.end(), HtmlHead.begin(), HtmlHead.end());
    // The picture as the element is now (after an action the page was asked for).
    SaveSnapshot();
    page.push_back("<meta http-equiv=\"refresh\" content=\"3\"><img src=\"" + HtmlEscape(WebPictureLink()) +
                   "\" Alt=\"" + HtmlEscape(Hint) + "\"> ");
    WriteWebImageMap(page);
    page.insert(page.end(), HtmlFoot.begin(), HtmlFoot.end());
}

void TFP_Element::WriteWebImageMap(TWebPage&) {}

void TFP_Element::WebAction(int code) {
    if (code == 1) SaveSnapshot();
}

void TFP_Element::SetWebValue(const std::string&) {}

std::string TFP_Element::WebControlName() const {
    return "Client" + std::to_string(FrontPanelState().WebClientNo) + ".FPL" + std::to_string(FrontplattenNR) + "." +
           HtmlEscape(GetWebName());
}

void TFP_Element::WriteWebSelect(TWebPage& page, const std::vector<std::string>& items, int current, int listWidth,
                                 const std::string& listHint, char prefix) const {
    const auto width = static_cast<long long>(std::nearbyint(listWidth * 1.5));
    page.push_back("<select style=\"width:" + std::to_string(width) + "px;\" name=\"" + WebControlName() + "\">");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string value = HtmlEscape(std::string(1, prefix)) + std::to_string(i);
        const bool selected = static_cast<int>(i) == current;
        page.push_back("<option VALUE=\"" + value + (selected ? "\"selected>" : "\">") + HtmlEscape(items[i]));
    }
    page.push_back("</select> " + HtmlEscape(listHint) + "</BR>");
}

bool TFP_Element::CanPublishOnWeb(TFP_Element& element) {
    if (element.IsPublished()) return true;
    element.PublishOnWeb = true;
    const bool can = element.IsPublished();
    element.PublishOnWeb = false;
    return can;
}

QRect TFP_Element::ControlRectToClient(const QWidget& child) const {
    return QRect(mapFromGlobal(child.mapToGlobal(QPoint(0, 0))), child.size());
}

void TFP_Element::AddWebPage() {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = FromCp1252(Hint);
    TPropScrollbox& page = dialog.Page();
    page.AddCaptionRow("Web");
    page.AddCheckRow(Translate("Ver\xF6" "ffentlichen"), PublishOnWeb);
    page.AddCheckRow(Translate("Titel"), WebTitle);
    page.AddSpinRow(Translate("Sortierung"), WebSortOrder, -1, 10000, 60);
    page.AddMemoRow("HTML (" + Translate("Kopf") + ")", HtmlHead, 250, 150);
    page.AddMemoRow("HTML (" + Translate("Fuss") + ")", HtmlFoot, 250, 150);
}

int TFP_Element::ShowWebDialog() {
    TPropDialog& dialog = Default_Dlg();
    dialog.HelpContext = 48100;
    const int result = dialog.ShowModal();
    if (result == 1) ApplyWebDialog();
    return result;
}

void TFP_Element::ApplyWebDialog() {}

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
        // Laid out and drawn anew inside the new frame and colours, as an element read from a
        // file is when it takes its bounds.
        LayOutInsideFrame();
    }
    update();
}

// =============================================================================== transparency

void TFP_Element::CaptureBackground() {
    if (holder_ != nullptr && holder_->isAncestorOf(this) && !IsParked()) {
        BackgroundBitmap = holder_->RenderBelow(*this);
    } else {
        // Nothing of the program lies under an element that is not on a page.
        BackgroundBitmap = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        BackgroundBitmap.fill(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
    }
}

void TFP_Element::SetBisteTransparent(bool on) {
    transparent_ = on;
    UpdateOpaquePainting();
    update();
}

void TFP_Element::SetSolidUnlessTransparent(bool on) {
    solidUnlessTransparent_ = on;
    UpdateOpaquePainting();
}

void TFP_Element::UpdateOpaquePainting() {
    setAttribute(Qt::WA_OpaquePaintEvent, solidUnlessTransparent_ && !transparent_);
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

int TFP_Element::AspectInset() const { return FrameInset(); }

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

void TFP_Element::FollowPanelColours() {
    if (ColorFollowsPanel && color_ != PanelColor()) color_ = PanelColor();
    SetHintergrundFarbe(BackgroundFollowsPanel ? PanelColor() : HintergrundFarbe);
}

void TFP_Element::Paint(QPainter& canvas) {
    if (GetBisteTransparent() && !IsParked()) {
        canvas.drawImage(0, 0, BackgroundBitmap);
        return;
    }
    if (ColorFollowsPanel && color_ != PanelColor()) color_ = PanelColor();
    // The panel: frame colour, outer bevel, border, inner bevel. With room inside, each bevel
    // covers its whole ring, so the frame colour fills only the border's ring between them, and
    // the background the inside (each pixel is filled once).
    QRect r(0, 0, width(), height());
    const QColor frame = ColorFromBGR(static_cast<uint32_t>(color_));
    const int inset = FrameInset();
    const QRect inside(inset, inset, width() - 2 * inset, height() - 2 * inset);
    const bool hasInside = inside.width() > 0 && inside.height() > 0;
    // A repaint of a part of the inside (a changed digit, a needle) leaves the frame as it is.
    const bool frameKept = hasInside && RepaintsOnlyWithin(canvas, inside);
    if (frameKept) {
        // nothing of the frame lies in the part repainted
    } else if (!hasInside) {
        canvas.fillRect(r, frame);
    } else {
        // The rings the bevels draw: the outer one at the edge, the inner one inside the border
        // (and inside the outer bevel when that is drawn). A bevel of another kind than lowered
        // or raised takes its room in the inset but draws nothing. The frame colour fills the
        // rest of the inset.
        const auto drawn = [](int kind) { return kind == bvLowered || kind == bvRaised; };
        const auto fillRing = [&](int from, int ringWidth) {
            if (ringWidth <= 0) return;
            const QRect ring = r.adjusted(from, from, -from, -from);
            canvas.fillRect(QRect(ring.left(), ring.top(), ring.width(), ringWidth), frame);
            canvas.fillRect(QRect(ring.left(), ring.bottom() - ringWidth + 1, ring.width(), ringWidth), frame);
            canvas.fillRect(QRect(ring.left(), ring.top() + ringWidth, ringWidth, ring.height() - 2 * ringWidth), frame);
            canvas.fillRect(QRect(ring.right() - ringWidth + 1, ring.top() + ringWidth, ringWidth,
                                  ring.height() - 2 * ringWidth),
                            frame);
        };
        const int outerEnd = drawn(bevelOuter_) ? bevelWidth_ : 0;
        const int innerFrom = outerEnd + borderWidth_;
        const int innerEnd = drawn(bevelInner_) ? innerFrom + bevelWidth_ : innerFrom;
        fillRing(outerEnd, innerFrom - outerEnd);
        fillRing(innerEnd, inset - innerEnd);
    }
    if (!frameKept) {
        DrawBevel(canvas, r, bevelOuter_, bevelWidth_);
        r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
        DrawBevel(canvas, r, bevelInner_, bevelWidth_);
    }
    // The background inside the frame (unless the element covers it with its own picture).
    const int32_t brush = BackgroundFollowsPanel ? PanelColor() : HintergrundFarbe;
    SetHintergrundFarbe(brush);
    if (hasInside && !CoversInside()) canvas.fillRect(inside, ColorFromBGR(static_cast<uint32_t>(brush)));
}

bool TFP_Element::CoversInside() const { return false; }

bool TFP_Element::PictureState(TPictureKey&) const { return false; }

bool TFP_Element::AddLookKey(TPictureKey& key) const {
    const bool showsBelow = GetBisteTransparent() && !IsParked();
    if (showsBelow && (BackgroundBitmap.isNull() || BackgroundBitmap.width() < width() ||
                       BackgroundBitmap.height() < height())) {
        return false;
    }
    key.Add(ClassName());
    for (const int64_t part : {int64_t{width()}, int64_t{height()}, int64_t{showsBelow},
                               showsBelow ? int64_t{BackgroundBitmap.cacheKey()} : int64_t{0}, int64_t{color_},
                               int64_t{HintergrundFarbe}, int64_t{BackgroundFollowsPanel}, int64_t{PanelColor()},
                               int64_t{borderWidth_}, int64_t{bevelWidth_}, int64_t{bevelInner_},
                               int64_t{bevelOuter_}, int64_t{hasFocus() && !PaintingSnapshot()}}) {
        key.Add(part);
    }
    return true;
}

QImage TFP_Element::PaintedPicture() {
    QImage picture(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    picture.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    picture.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // What a painter on the window starts with.
    p.setPen(QPen(palette().brush(QPalette::WindowText), 1));
    p.setBackground(palette().brush(QPalette::Window));
    p.setFont(font());
    Paint(p);
    return picture;
}

bool TFP_Element::RepaintsOnlyWithin(const QPainter& canvas, const QRect& area) const {
    return canvas.device() == this && !paintArea_.isNull() && area.contains(paintArea_);
}

void TFP_Element::paintEvent(QPaintEvent* event) {
    CountPaint();
    // Noted for the paint (and cleared after it, also when a descendant returns early).
    struct TArea {
        QRect& Area;
        ~TArea() { Area = QRect(); }
    } area{paintArea_};
    paintArea_ = event->rect();
    QPainter p(this);
    TPictureKey key;
    if (PictureState(key)) {
        if (!GetBisteTransparent() || IsParked()) FollowPanelColours();
        if (AddLookKey(key)) {
            p.drawImage(0, 0, SharedPicture(key, [this] { return PaintedPicture(); }));
            PaintOnWindow(p);
            return;
        }
    }
    Paint(p);
    PaintOnWindow(p);
}

void TFP_Element::PaintOnWindow(QPainter&) {}

void TFP_Element::DrawFocusMarker(QPainter& canvas) {
    if (PaintingSnapshot()) return;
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
    long double value = 0.0L;
    return ParseDecimal(s, value) ? value : 0.0L;
}

std::errc TFP_Element::TextToWhole(const std::string& text, long long& value) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return std::errc::invalid_argument;
    const std::string s = text.substr(first, last - first + 1);
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    long long v = 0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), v);
    if (error == std::errc::result_out_of_range) {
        value = s[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        return error;
    }
    if (error != std::errc() || end != s.data() + s.size()) return std::errc::invalid_argument;
    value = v;
    return std::errc();
}

std::string TFP_Element::RefusedRowText(const TRefusedRow& row) {
    if (!row.Reason.empty()) return row.Caption + ": '" + row.Text + "': " + row.Reason;
    return row.Caption + ": '" + row.Text + "' " +
           ByLanguage("ist kein g\xFCltiger Integerwert", "is not a valid integer value",
                      "n'est pas une valeur enti\xE8re valide");
}

void TFP_Element::ReportRefusedRows(const std::vector<TRefusedRow>& rows) {
    if (rows.empty()) return;
    std::string text;
    for (const TRefusedRow& row : rows) {
        if (!text.empty()) text += "\n";
        text += RefusedRowText(row);
    }
    HandleApplicationException(std::make_exception_ptr(std::runtime_error(text)));
}

// =============================================================================== mouse and focus

bool TFP_Element::RunTimeEdit() {
    if (!userEdit && !RuntimeEditable) return false;
    EditByUser();
    update();
    return true;
}

int TFP_Element::EditByUser() {
    const TDialogSettingsScope keep;
    return EditProperties();
}

namespace {
int dialogSettingsDepth = 0;
}  // namespace

TDialogSettingsScope::TDialogSettingsScope() : outermost_(dialogSettingsDepth++ == 0) {
    if (outermost_ && FrontPanelState().PictureSettings) before_ = FrontPanelState().PictureSettings();
}

TDialogSettingsScope::~TDialogSettingsScope() {
    --dialogSettingsDepth;
    if (before_ == nullptr || !FrontPanelState().KeepChangedSettings) return;
    try {
        FrontPanelState().KeepChangedSettings(*before_);
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

// =============================================================================== edited on a page

namespace {

constexpr char kEditedOnPage[] = "nemrixEditedOnPage";                // covered while its page edits
constexpr char kFocusBeforeEditing[] = "nemrixFocusPolicyBeforeEditing";  // its own focus policy
constexpr char kOwnMouseTransparency[] = "nemrixOwnMouseTransparency";  // the element's own setting

// Covers the widgets of elements on a page being edited. The element itself lets the mouse
// through (the toolkit then looks past it and everything it holds for the widget under the
// pointer); it and every widget it holds take no focus, and keys, the wheel and the shortcuts of
// what it holds (a button's mnemonic) act no more. Widgets and shortcuts an element creates while
// covered (a dialog changes it) are covered as they come.
class TEditCover : public QObject {
public:
    static TEditCover& Instance() {
        static TEditCover cover;
        return cover;
    }

    static bool Covered(const QObject& object) { return object.property(kEditedOnPage).toBool(); }

    void Cover(QObject& object) {
        if (object.isWidgetType()) {
            auto& widget = static_cast<QWidget&>(object);
            if (widget.isWindow() && !Covered(widget)) return;  // a popup or a dialog of its own
            widget.setProperty(kEditedOnPage, true);
            widget.installEventFilter(this);
            // A widget whose focus goes to another (a drop-down's field to its box) is left as it
            // is: its policy is handed on to that other one.
            if (widget.focusPolicy() != Qt::NoFocus && widget.focusProxy() == nullptr) {
                widget.setProperty(kFocusBeforeEditing, static_cast<int>(widget.focusPolicy()));
                widget.setFocusPolicy(Qt::NoFocus);
            }
            if (widget.hasFocus()) GiveFocusAway(widget);
            // A page placed on the page is covered itself; its elements follow its own editing.
            if (dynamic_cast<const TDesign*>(&widget) != nullptr) return;
        } else {
            // Its shortcuts and actions (and its other helpers: a child object is added before it
            // is constructed as what it is).
            object.setProperty(kEditedOnPage, true);
            object.installEventFilter(this);
            return;
        }
        for (QObject* child : object.children()) Cover(*child);
    }

    void Uncover(QObject& object) {
        if (!Covered(object)) return;
        object.removeEventFilter(this);
        object.setProperty(kEditedOnPage, QVariant());
        if (!object.isWidgetType()) return;
        auto& widget = static_cast<QWidget&>(object);
        const QVariant policy = widget.property(kFocusBeforeEditing);
        if (policy.isValid()) {
            // A policy set meanwhile by the widget's own code stays.
            if (widget.focusPolicy() == Qt::NoFocus && widget.focusProxy() == nullptr) {
                widget.setFocusPolicy(static_cast<Qt::FocusPolicy>(policy.toInt()));
            }
            widget.setProperty(kFocusBeforeEditing, QVariant());
        }
        if (dynamic_cast<const TDesign*>(&widget) != nullptr) return;
        for (QObject* child : widget.children()) Uncover(*child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ChildAdded:
            case QEvent::ChildPolished:
                // A child is added before its own construction sets its focus policy: it is looked
                // at again when it is polished, before it is first shown.
                if (dynamic_cast<const TDesign*>(watched) == nullptr) Cover(*static_cast<QChildEvent*>(event)->child());
                return false;
            case QEvent::FocusIn:
                // The element's own code gave it the focus (a step that takes the focus first).
                if (watched->isWidgetType()) GiveFocusAway(*static_cast<QWidget*>(watched));
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::InputMethod:
                return true;
            default:
                return false;
        }
    }

private:
    // The focus goes to the first widget around that is not covered and takes the focus (the page
    // or the frame that holds the element); with none in the window, nowhere.
    static void GiveFocusAway(QWidget& widget) {
        QWidget* to = widget.parentWidget();
        while (to != nullptr && !to->isWindow() && (Covered(*to) || to->focusPolicy() == Qt::NoFocus)) {
            to = to->parentWidget();
        }
        if (to != nullptr && !to->isWindow()) {
            to->setFocus(Qt::OtherFocusReason);
        } else {
            widget.clearFocus();
        }
    }
};

}  // namespace

void TFP_Element::SetEditedOnPage(bool on) {
    TEditCover& cover = TEditCover::Instance();
    if (on) {
        if (!EditedOnPage()) setProperty(kOwnMouseTransparency, testAttribute(Qt::WA_TransparentForMouseEvents));
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setProperty(kEditedOnPage, true);  // the element itself, whatever kind of window it is
        cover.Cover(*this);
        return;
    }
    if (!EditedOnPage()) return;
    setAttribute(Qt::WA_TransparentForMouseEvents, property(kOwnMouseTransparency).toBool());
    setProperty(kOwnMouseTransparency, QVariant());
    cover.Uncover(*this);
}

bool TFP_Element::EditedOnPage() const { return TEditCover::Covered(*this); }

void TFP_Element::mousePressEvent(QMouseEvent* event) {
    if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

namespace {

// Sees that the release of a press made after a dialog reaches the widget the press reached: the
// toolkit forgets the pressed widget while a modal window is open and hands the release, when it
// comes, to no widget. The release the window receives then goes to `release`, once.
class TReleaseWatch : public QObject {
public:
    TReleaseWatch(QWidget& surface, Qt::MouseButton button, std::function<void(QMouseEvent&)> release)
        : QObject(&surface), surface_(surface), button_(button), release_(std::move(release)) {
        qApp->installEventFilter(this);
    }
    ~TReleaseWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease || ended_) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != button_) return false;
        if (watched == &surface_) {
            ended_ = true;  // the toolkit hands it over itself
            deleteLater();
        } else if (watched->isWindowType()) {
            // The window has it first; whether a widget took it shows once it is delivered.
            const QPointF global = mouse->globalPosition();
            const Qt::KeyboardModifiers modifiers = mouse->modifiers();
            QTimer::singleShot(0, this, [this, global, modifiers] {
                if (ended_) return;
                ended_ = true;
                const QPointF local = surface_.mapFromGlobal(global);
                QMouseEvent let(QEvent::MouseButtonRelease, local, local, global, button_,
                                QGuiApplication::mouseButtons(), modifiers);
                release_(let);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget& surface_;
    Qt::MouseButton button_;
    std::function<void(QMouseEvent&)> release_;
    bool ended_ = false;
};

}  // namespace

void TFP_Element::DoubleClickAsPress(QWidget& surface, QMouseEvent& event,
                                     const std::function<void(QMouseEvent&)>& press,
                                     const std::function<void(QMouseEvent&)>& release) {
    const QPointer<TFP_Element> alive(this);
    const QPointer<QWidget> pressed(&surface);
    const bool edited = event.button() == Qt::LeftButton && RunTimeEdit();
    if (alive != nullptr && press) press(event);
    // The double click ends here: a parent would take it for a double click of its own.
    event.accept();
    if (!edited || alive == nullptr || pressed == nullptr) return;
    if (!release) return;
    if (QGuiApplication::mouseButtons().testFlag(event.button())) {
        new TReleaseWatch(surface, event.button(), release);  // still held: the release is to come
        return;
    }
    QMouseEvent let(QEvent::MouseButtonRelease, event.position(), event.scenePosition(), event.globalPosition(),
                    event.button(), QGuiApplication::mouseButtons(), event.modifiers(), event.pointingDevice());
    release(let);
}

void TFP_Element::mouseDoubleClickEvent(QMouseEvent* event) {
    DoubleClickAsPress(
        *this, *event, [this](QMouseEvent& e) { mousePressEvent(&e); },
        [this](QMouseEvent& e) { mouseReleaseEvent(&e); });
}

void TFP_Element::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TFP_Element::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace nemrix
