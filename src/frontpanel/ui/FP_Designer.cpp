#include "frontpanel/ui/FP_Designer.h"

#include <QBuffer>
#include <QPainter>
#include <QTabBar>
#include <algorithm>

#include "core/GrundBT.h"
#include "core/ObjectStream.h"
#include "core/ProjectFile.h"
#include "core/Schaltung.h"
#include "core/Translator.h"

namespace nemrix {

namespace {

constexpr const char* kDecorationClasses[] = {"TBeschriftung", "TFlaeche", "TRahmen", "TLogo", "TSkale"};

std::string Format1(const char* pattern, const std::string& value) {
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

ENotAnElement::ENotAnElement(const std::string& className)
    : EReadError(Format1(ByLanguage("Klasse %s ist kein Frontplattenelement", "Class %s is no front panel element",
                                    "La classe %s n'est pas un \xE9l\xE9ment du panneau de contr\xF4le"),
                         className)) {}

// =============================================================================== life cycle

TDesign::TDesign(QWidget* parent) : TFP_Element(parent) {
    setGeometry(0, 0, 60, 90);
    BackgroundFollowsPanel = true;
}

TDesign::~TDesign() {
    // The page owns its elements wherever they are parked.
    while (!Elements.empty()) {
        TFP_Element* element = Elements.back()->Element;
        Elements.pop_back();
        delete element;
    }
}

void TDesign::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// =============================================================================== elements

TFP_Element* TDesign::AddElement(const std::string& className) {
    const TClassInfo& cls = FindClass(className);
    if (!cls.InheritsFrom(TFP_Element::ClassInfo()) || !cls.CanCreate()) throw ENotAnElement(className);
    std::unique_ptr<TPersistent> object = cls.Create();
    auto* element = dynamic_cast<TFP_Element*>(object.get());
    if (element == nullptr) throw ENotAnElement(className);
    object.release();
    return AddElement(std::unique_ptr<TFP_Element>(element));
}

TFP_Element* TDesign::AddElement(std::unique_ptr<TFP_Element> owned) {
    auto cell = std::make_unique<TElementCell>();
    TFP_Element* element = owned.release();
    cell->Element = element;
    Elements.push_back(std::move(cell));
    element->holder_ = this;
    element->setParent(this);
    element->setEnabled(!isEditing_);
    element->userEdit = true;
    element->SetFrontplattenNR(aktiveFrontplatte_);
    element->ElementNumber = static_cast<int32_t>(Elements.size());
    if (IsDecorElement(element)) element->ShowHint = false;
    element->setVisible(ShownOnPage(element));
    element->raise();
    return element;
}

void TDesign::DeleteElement(TFP_Element* element) {
    const int index = IndexOfElement(element);
    if (index < 0) return;
    Elements.erase(Elements.begin() + index);
    delete element;
}

void TDesign::DeleteDecorElements() {
    for (int i = static_cast<int>(Elements.size()) - 1; i >= 0; --i) {
        if (i < static_cast<int>(Elements.size()) && IsDecorElement(Elements[std::size_t(i)]->Element)) {
            DeleteElement(Elements[std::size_t(i)]->Element);
        }
    }
}

int TDesign::IndexOfElement(const TFP_Element* element) const {
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        if (Elements[i]->Element == element) return static_cast<int>(i);
    }
    return -1;
}

bool TDesign::IsDecorElement(const TFP_Element* element) {
    if (element == nullptr) return false;
    const std::string name = element->ClassName();
    return std::any_of(std::begin(kDecorationClasses), std::end(kDecorationClasses),
                       [&name](const char* decoration) { return name == decoration; });
}

void TDesign::RenumberElements() {
    for (std::size_t i = 0; i < Elements.size(); ++i) Elements[i]->Element->ElementNumber = static_cast<int32_t>(i + 1);
}

void TDesign::SortByZOrder() {
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    std::stable_sort(Elements.begin(), Elements.end(), [](const auto& a, const auto& b) {
        return a->Element->ElementNumber < b->Element->ElementNumber;
    });
    for (const auto& cell : Elements) cell->Element->raise();
    setUpdatesEnabled(updates);
}

QRect TDesign::GetElementsBounds() {
    QRect bounds(0, 0, 0, 0);
    bool first = true;
    for (const auto& cell : Elements) {
        const QRect r = cell->Element->geometry();
        bounds = first ? r : bounds.united(r);
        first = false;
    }
    return bounds;
}

TFP_Element* TDesign::DuplicateElement(TFP_Element* element) {
    if (IndexOfElement(element) < 0) return nullptr;
    TFP_Element* copy = AddElement(element->ClassName());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        element->WriteToStream(&buffer, writer);
    }
    buffer.seek(0);
    {
        TReader reader(&buffer);
        copy->ReadFromStream(&buffer, reader, 255);
    }
    copy->move(element->pos() + QPoint(4, 4));
    copy->raise();
    RenumberElements();
    return copy;
}

// =============================================================================== panels and visibility

bool TDesign::ShownOnPage(const TFP_Element* element) {
    const auto* page = dynamic_cast<const TDesign*>(element);
    return page == nullptr || page->isVisible_;
}

void TDesign::SetFrontplattenNR(int32_t number) {
    FrontplattenNR = number;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->SetFrontplattenNR(number);
}

void TDesign::SetAktiveFrontplatte(int32_t number) {
    aktiveFrontplatte_ = number;
    for (const auto& cell : Elements) {
        if (auto* page = dynamic_cast<TDesign*>(cell->Element)) page->SetAktiveFrontplatte(number);
    }
    if (HolderPage() == nullptr) ShowPanel(number);
}

void TDesign::ShowPanel(int32_t number) {
    QWidget* parking = HiddenPanel();
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        if (element->FrontplattenNR != number) {
            if (element->parentWidget() != parking) element->setParent(parking);
        } else if (element->parentWidget() != this) {
            element->setParent(this);
            element->setVisible(ShownOnPage(element));
        }
    }
    SortByZOrder();
}

void TDesign::SetisEditing(bool on) {
    isEditing_ = on;
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        element->setEnabled(!on);
        element->userEdit = on;
        if (auto* page = dynamic_cast<TDesign*>(element)) page->SetisEditing(on);
    }
}

void TDesign::SetisVisible(bool on) {
    isVisible_ = on;
    // A root page is shown by its window, never as a window of its own.
    if (parentWidget() != nullptr) setVisible(on);
    for (const auto& cell : Elements) {
        if (auto* page = dynamic_cast<TDesign*>(cell->Element)) page->SetisVisible(on && !ContainsOnlyDesigns(page));
    }
}

bool TDesign::ContainsOnlyDesigns(const TDesign* page) {
    return std::all_of(page->Elements.begin(), page->Elements.end(), [](const auto& cell) {
        const auto* nested = dynamic_cast<const TDesign*>(cell->Element);
        return nested != nullptr && ContainsOnlyDesigns(nested);
    });
}

TDesign* TDesign::RootDesign() {
    TDesign* page = this;
    while (page->HolderPage() != nullptr) page = page->HolderPage();
    return page;
}

// =============================================================================== transparency

void TDesign::UpdateTransparentElements() {
    ResizePending = false;
    for (const auto& cell : Elements) {
        if (cell->Element->GetBisteTransparent()) cell->Element->hide();
    }
    update();
    for (const auto& cell : Elements) {
        TFP_Element* element = cell->Element;
        if (element->GetBisteTransparent()) {
            element->CaptureBackground();
            element->setVisible(ShownOnPage(element) && element->FrontplattenNR == aktiveFrontplatte_);
            update();
        }
        if (auto* page = dynamic_cast<TDesign*>(element)) page->UpdateTransparentElements();
    }
}

QImage TDesign::RenderBelow(const TFP_Element& element) {
    QImage image(std::max(1, element.width()), std::max(1, element.height()), QImage::Format_RGB32);
    image.fill(ColorFromBGR(static_cast<uint32_t>(PanelColor())));
    {
        QPainter p(&image);
        p.translate(-element.pos());
        Paint(p);
    }
    const QRect area = element.geometry();
    for (const auto& cell : Elements) {
        TFP_Element* below = cell->Element;
        if (below == &element) break;
        if (below->parentWidget() != this || below->isHidden() || !below->geometry().intersects(area)) continue;
        below->render(&image, below->pos() - element.pos(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

// =============================================================================== circuit stream

void TDesign::WriteElementData(TFP_Element* element, QIODevice* stream, TWriter& writer) {
    if (IndexOfElement(element) < 0) return;
    writer.WriteInteger(int32_t{element->x()});
    writer.WriteInteger(int32_t{element->y()});
    element->WriteToStream(stream, writer);
}

void TDesign::ReadElementData(TFP_Element* element, QIODevice* stream, int version, TReader& reader) {
    const int32_t left = reader.ReadInteger();
    const int32_t top = reader.ReadInteger();
    element->move(left, top);
    element->ReadFromStream(stream, reader, version);
    if (!TPlatine::IsFileStream(stream)) element->SetFrontplattenNR(FrontplattenNR);
}

TDesignLook TDesign::Look() const {
    TDesignLook look;
    look.BorderWidth = BorderWidth();
    look.BevelWidth = BevelWidth();
    look.BevelInner = BevelInner();
    look.BevelOuter = BevelOuter();
    look.HintergrundFarbe = HintergrundFarbe;
    look.Color = Color();
    look.ColorFollowsPanel = ColorFollowsPanel;
    look.BackgroundFollowsPanel = BackgroundFollowsPanel;
    look.WebSortOrder = WebSortOrder;
    look.PublishOnWeb = PublishOnWeb;
    look.WebTitle = WebTitle;
    look.HtmlHead = HtmlHead;
    look.HtmlFoot = HtmlFoot;
    return look;
}

void TDesign::WriteDesignBlock(QIODevice* stream, TWriter& writer) {
    std::vector<TFP_Element*> decorations;
    for (const auto& cell : Elements) {
        if (IsDecorElement(cell->Element)) decorations.push_back(cell->Element);
    }
    nemrix::WriteDesignBlock(
        writer, static_cast<int>(decorations.size()),
        [&](int i) {
            TFP_Element* decoration = decorations[std::size_t(i)];
            writer.WriteString(decoration->ClassName());
            WriteElementData(decoration, stream, writer);
        },
        Look(), IsPublished());
}

void TDesign::ReadDesignBlock(QIODevice* stream, TReader& reader, uint8_t version) {
    TDesignLook look = Look();
    const std::size_t before = Elements.size();
    TDesignBlockContent content;
    try {
        content = nemrix::ReadDesignBlock(
            reader, version,
            [&](const std::string& className) {
                TFP_Element* element = AddElement(className);
                ReadElementData(element, stream, version, reader);
            },
            look, ElementNumber);
    } catch (...) {
        // A block that fails part-way leaves the page as it was.
        while (Elements.size() > before) DeleteElement(Elements.back()->Element);
        throw;
    }
    if (content == TDesignBlockContent::DecorationsOnly) return;
    SetBorderWidth(look.BorderWidth);
    SetBevelWidth(look.BevelWidth);
    SetBevelInner(look.BevelInner);
    SetBevelOuter(look.BevelOuter);
    HintergrundFarbe = look.HintergrundFarbe;
    SetColor(look.Color);
    ColorFollowsPanel = look.ColorFollowsPanel;
    BackgroundFollowsPanel = look.BackgroundFollowsPanel;
    WebSortOrder = look.WebSortOrder;
    if (content != TDesignBlockContent::LookAndWeb) return;
    PublishOnWeb = look.PublishOnWeb;
    WebTitle = look.WebTitle;
    HtmlHead = std::move(look.HtmlHead);
    HtmlFoot = std::move(look.HtmlFoot);
}

void TDesign::PrepareForWriting() { RenumberElements(); }

void TDesign::SortHoldingPageByZOrder() {
    if (HolderPage() != nullptr) HolderPage()->SortByZOrder();
}

TDesignLink* TDesign::AddNestedPage() {
    auto page = NewObject<TDesign>();
    page->aktiveFrontplatte_ = RootDesign()->aktiveFrontplatte_;
    return static_cast<TDesign*>(AddElement(std::move(page)));
}

void TDesign::DeleteNestedPage(TDesignLink* page) {
    if (auto* nested = dynamic_cast<TDesign*>(page)) DeleteElement(nested);
}

void TDesign::FitToElements() {
    const QRect bounds = GetElementsBounds();
    resize(bounds.width() + 12, bounds.height() + 12);
    SortByZOrder();
}

void TDesign::ShowWhenHoldingElements() { SetisVisible(!ContainsOnlyDesigns(this)); }

// =============================================================================== texts

std::string TDesign::GetPanelCaption(int tabCount) {
    return std::string(ByLanguage("Frontplatte ", "Front panel ", "Panneau de contr\xF4le ")) +
           std::to_string(tabCount + 1);
}

std::string TDesign::GetPanelCaption() const { return GetPanelCaption(TabControl != nullptr ? TabControl->count() : 0); }

std::string TDesign::FileTitleUpper(const std::string& fileName) {
    std::string name = projectfile::FileName(fileName);
    const std::string ext = projectfile::FileExt(name);
    name.resize(name.size() - ext.size());
    return projectfile::Upper(name);
}

// =============================================================================== element operations

void TDesign::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const TFrontPanelState& state = FrontPanelState();
    const int step = state.GridStep;
    if (!state.GridVisible || step < 2 || HolderPage() != nullptr || state.RuntimeMode || RunningFlag()) return;
    canvas.save();
    canvas.setPen(QPen(ColorFromBGR(static_cast<uint32_t>(state.GridColor)), 1, Qt::SolidLine));
    const int ox = -(x() % step);
    const int oy = -(y() % step);
    for (int i = 0; i <= width() / step + 1; ++i) {
        const int gx = i * step + ox;
        canvas.drawLine(gx, 0, gx, height());
    }
    for (int i = 0; i <= height() / step + 1; ++i) {
        const int gy = i * step + oy;
        canvas.drawLine(0, gy, width(), gy);
    }
    canvas.restore();
}

void TDesign::ResetToDefault() {
    for (const auto& cell : Elements) cell->Element->ResetToDefault();
}

void TDesign::ClearContent() {
    for (const auto& cell : Elements) cell->Element->ClearContent();
}

void TDesign::SaveSettings(TIniFile& ini, const std::string& prefix) {
    const std::string p = prefix + (ElementName.empty() ? "" : ".") + ElementName;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->SaveSettings(ini, p);
}

bool TDesign::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const std::string p = prefix + (ElementName.empty() ? "" : ".") + ElementName;
    bool result = true;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) {
        if (!(*it)->Element->LoadSettings(ini, p, checkOnly)) result = false;
    }
    return result;
}

bool TDesign::MatchesSection(const std::string& prefix, const std::string& section) {
    const std::string p = prefix + (ElementName.empty() ? "" : ".") + ElementName;
    FullName = p;
    bool found = false;
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) {
        if ((*it)->Element->MatchesSection(p, section)) found = true;
    }
    return found;
}

void TDesign::HotkeyDown(uint16_t key, uint8_t shift) {
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->HotkeyDown(key, shift);
}

void TDesign::HotkeyUp(uint16_t key, uint8_t shift) {
    for (auto it = Elements.rbegin(); it != Elements.rend(); ++it) (*it)->Element->HotkeyUp(key, shift);
}

bool TDesign::IsPublished() const {
    if (SettingsEvent) return true;
    return std::any_of(Elements.begin(), Elements.end(), [](const auto& cell) { return cell->Element->IsPublished(); });
}

// =============================================================================== registration

void RegisterFrontPanelBase() {
    RegisterClass<TFP_Element>();
    RegisterClass<TDesign>();
}

std::unique_ptr<TDesignLink> CreateRootPage() {
    std::unique_ptr<TDesign> page = NewObject<TDesign>();
    page->setObjectName(QStringLiteral("RootPage"));
    return std::unique_ptr<TDesignLink>(page.release());
}

}  // namespace nemrix
