// The front-panel page: creation by class name, the design block, element data, duplication,
// panels and parking, nesting and visibility, the settings fan-outs, transparency and the grid.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using fptest::TTenKeys;

class FPDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fptest::RegisterTestElements();
        savedState_ = FrontPanelState();
        savedCascade_ = DefaultPositionCascade();
        FrontPanelState() = TFrontPanelState{};
    }
    void TearDown() override {
        FrontPanelState() = savedState_;
        DefaultPositionCascade() = savedCascade_;
        SetRunningFlag(false);
    }

    template <class T>
    T* Add(TDesign& page, QPoint at = QPoint(10, 10)) {
        auto* e = dynamic_cast<T*>(page.AddElement(T::ClassInfo().Name()));
        e->move(at);
        return e;
    }

private:
    TFrontPanelState savedState_;
    QPoint savedCascade_;
};

QByteArray DesignBlockBytes(TDesignLink& page) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        page.WriteDesignBlock(&buffer, writer);
    }
    return buffer.data();
}

void ReadDesignBlockBytes(TDesignLink& page, const QByteArray& bytes, uint8_t version) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    page.ReadDesignBlock(&buffer, reader, version);
}

TEST_F(FPDesignerTest, AddElementByClassName) {
    TDesign page;
    page.SetAktiveFrontplatte(1);
    TFP_Element* a = page.AddElement("TTenKeys");
    TFP_Element* b = page.AddElement("ttenkeys");  // names are compared without case
    EXPECT_EQ(a->parentWidget(), &page);
    EXPECT_EQ(a->ElementNumber, 1);
    EXPECT_EQ(b->ElementNumber, 2);
    EXPECT_TRUE(a->userEdit);
    // The page edits: the element lets the page take the mouse and takes no focus, but keeps its
    // look (it stays enabled).
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(a->EditedOnPage());
    EXPECT_TRUE(a->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(a->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(a->FrontplattenNR, 1);
    EXPECT_TRUE(a->ShowHint);
    EXPECT_FALSE(page.AddElement("TBeschriftung")->ShowHint);
    EXPECT_THROW(page.AddElement("TNoSuchThing"), EClassNotFound);
    EXPECT_THROW(page.AddElement("TPersistent"), ENotAnElement);
    EXPECT_EQ(page.Elements.size(), 3u);
    page.DeleteElement(a);
    EXPECT_EQ(page.IndexOfElement(b), 0);
}

TEST_F(FPDesignerTest, DesignBlockWritesOnlyDecorations) {
    TDesign page;
    // Unpublished, so that the page's published flag is the same without them.
    Add<TTenKeys>(page)->PublishOnWeb = false;
    auto* label = Add<TBeschriftung>(page, QPoint(20, 30));
    label->Hint = "Titel";
    Add<TTenKeys>(page)->PublishOnWeb = false;
    page.SetBorderWidth(2);
    page.SetBevelOuter(TFP_Element::bvRaised);
    page.HintergrundFarbe = 0x123456;
    page.WebSortOrder = 4;
    page.HtmlHead = {"h"};
    const QByteArray bytes = DesignBlockBytes(page);
    EXPECT_EQ(uint8_t(bytes[0]), uint8_t(StreamTag::Int8));
    EXPECT_EQ(uint8_t(bytes[1]), 1);  // one decoration

    TDesign copy;
    copy.ElementNumber = 9;
    ReadDesignBlockBytes(copy, bytes, 45);
    ASSERT_EQ(copy.Elements.size(), 1u);
    TFP_Element* read = copy.Elements[0]->Element;
    EXPECT_EQ(read->ClassName(), "TBeschriftung");
    EXPECT_EQ(read->pos(), QPoint(20, 30));
    EXPECT_EQ(read->Hint, "Titel");
    EXPECT_EQ(copy.BorderWidth(), 2);
    EXPECT_EQ(copy.BevelOuter(), TFP_Element::bvRaised);
    EXPECT_EQ(copy.HintergrundFarbe, 0x123456);
    EXPECT_EQ(copy.HtmlHead, std::vector<std::string>{"h"});
    EXPECT_EQ(DesignBlockBytes(copy), bytes);

    // Older files: below 40 nothing follows the decorations and the page keeps its look; between
    // 40 and 42 the look follows without the web fields, and the sort order is the page's number.
    auto oldBlock = [](bool look) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        TWriter w(&b);
        w.WriteInteger(int32_t{0});
        if (look) {
            for (int32_t v : {2, 1, 0, 2, 0x123456, 0x654321}) w.WriteInteger(v);
            w.WriteBoolean(false);
            w.WriteBoolean(false);
        }
        return bytes;
    };
    TDesign v39;
    ReadDesignBlockBytes(v39, oldBlock(false), 39);
    EXPECT_EQ(v39.BorderWidth(), 0);
    EXPECT_EQ(v39.BevelOuter(), TFP_Element::bvNone);
    EXPECT_EQ(v39.HintergrundFarbe, kDefaultPanelColor);
    TDesign v42;
    v42.ElementNumber = 6;
    v42.HtmlHead = {"kept"};
    ReadDesignBlockBytes(v42, oldBlock(true), 42);
    EXPECT_EQ(v42.BorderWidth(), 2);
    EXPECT_EQ(v42.BevelOuter(), TFP_Element::bvRaised);
    EXPECT_EQ(v42.HintergrundFarbe, 0x123456);
    EXPECT_EQ(v42.Color(), 0x654321);
    EXPECT_FALSE(v42.BackgroundFollowsPanel);
    EXPECT_EQ(v42.WebSortOrder, 6);
    EXPECT_EQ(v42.HtmlHead, std::vector<std::string>{"kept"});
}

TEST_F(FPDesignerTest, DesignBlockThatFailsLeavesThePage) {
    TDesign source;
    Add<TBeschriftung>(source);
    Add<TBeschriftung>(source);
    const QByteArray good = DesignBlockBytes(source);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray renamed = good;
    renamed.replace(QByteArray("TBeschriftung"), QByteArray("TFooNotThere"));
    auto block = [](int32_t count, const char* className) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        TWriter w(&b);
        w.WriteInteger(count);
        w.WriteString(className);
        w.WriteInteger(int32_t{0});
        w.WriteInteger(int32_t{0});
        return bytes;
    };
    for (const Case& c : {Case{"unknown", renamed}, Case{"cut", good.left(good.size() - 3)},
                          Case{"count", block(100000, "TBeschriftung")}, Case{"not an element", block(1, "TPersistent")}}) {
        SCOPED_TRACE(c.name);
        TDesign page;
        Add<TTenKeys>(page);
        page.SetBorderWidth(1);
        const QByteArray before = DesignBlockBytes(page);
        EXPECT_THROW(ReadDesignBlockBytes(page, c.bytes, 45), EReadError);
        EXPECT_EQ(page.Elements.size(), 1u);
        EXPECT_EQ(DesignBlockBytes(page), before);
    }
}

TEST_F(FPDesignerTest, ElementDataCarriesThePosition) {
    TDesign page;
    auto* e = Add<TTenKeys>(page, QPoint(33, 44));
    e->FrontplattenNR = 2;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        page.WriteElementData(e, &buffer, writer);
        TTenKeys stranger;
        page.WriteElementData(&stranger, &buffer, writer);  // not on the page: nothing
    }
    TDesign other;
    other.SetFrontplattenNR(3);
    auto* copy = Add<TTenKeys>(other);
    buffer.seek(0);
    {
        TReader reader(&buffer);
        other.ReadElementData(copy, &buffer, 45, reader);
    }
    EXPECT_EQ(buffer.pos(), buffer.size());
    EXPECT_EQ(copy->pos(), QPoint(33, 44));
    // A memory stream: the element lands on the page's own panel number.
    EXPECT_EQ(copy->FrontplattenNR, 3);
}

TEST_F(FPDesignerTest, DuplicateElement) {
    TDesign page;
    auto* a = Add<TTenKeys>(page, QPoint(50, 60));
    a->resize(70, 20);
    a->FrontplattenNR = 1;
    a->ElementName = "PT1";
    a->SetBevelOuter(TFP_Element::bvLowered);
    Add<TTenKeys>(page);
    TFP_Element* copy = page.DuplicateElement(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pos(), QPoint(54, 64));
    EXPECT_EQ(copy->size(), QSize(70, 20));
    EXPECT_EQ(copy->FrontplattenNR, 1);
    EXPECT_EQ(copy->BevelOuter(), TFP_Element::bvLowered);
    EXPECT_TRUE(copy->ElementName.empty());
    EXPECT_EQ(page.IndexOfElement(copy), 2);
    std::vector<int> numbers;
    for (const auto& cell : page.Elements) numbers.push_back(cell->Element->ElementNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
}

TEST_F(FPDesignerTest, ActivePanelParksTheOthers) {
    TDesign root;
    auto* on0 = Add<TTenKeys>(root);
    on0->FrontplattenNR = 0;
    auto* on2 = Add<TTenKeys>(root);
    on2->FrontplattenNR = 2;
    auto* nested = dynamic_cast<TDesign*>(root.AddNestedPage());
    nested->FrontplattenNR = 2;
    auto* inner = Add<TTenKeys>(*nested);
    inner->FrontplattenNR = 0;

    root.SetAktiveFrontplatte(2);
    EXPECT_EQ(on0->parentWidget(), HiddenPanel());
    EXPECT_TRUE(on0->IsParked());
    EXPECT_EQ(on2->parentWidget(), &root);
    EXPECT_EQ(nested->parentWidget(), &root);
    EXPECT_EQ(nested->AktiveFrontplatte(), 2);
    EXPECT_EQ(inner->parentWidget(), nested);  // nested pages reparent nothing

    root.SetAktiveFrontplatte(0);
    EXPECT_EQ(on0->parentWidget(), &root);
    EXPECT_FALSE(on0->isHidden());
    EXPECT_EQ(on2->parentWidget(), HiddenPanel());
}

TEST_F(FPDesignerTest, NestedPagesAreVisibleOnlyWithRealElements) {
    TDesign root;
    auto* outer = root.AddNestedPage();
    auto* outerPage = dynamic_cast<TDesign*>(outer);
    auto* empty = dynamic_cast<TDesign*>(outer->AddNestedPage());
    outer->ShowWhenHoldingElements();
    EXPECT_TRUE(TDesign::ContainsOnlyDesigns(outerPage));
    EXPECT_FALSE(outerPage->GetisVisible());
    EXPECT_TRUE(outerPage->isHidden());

    Add<TTenKeys>(*empty);
    outer->ShowWhenHoldingElements();
    EXPECT_TRUE(outerPage->GetisVisible());
    EXPECT_FALSE(outerPage->isHidden());
    EXPECT_TRUE(empty->GetisVisible());

    // Run mode enables every element, nested pages' elements included.
    root.SetisEditing(false);
    EXPECT_TRUE(empty->Elements[0]->Element->isEnabled());
    EXPECT_FALSE(empty->Elements[0]->Element->EditedOnPage());
    EXPECT_FALSE(empty->Elements[0]->Element->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(empty->Elements[0]->Element->userEdit);
}

TEST_F(FPDesignerTest, SectionsAndSettingsFanOut) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    TDesign root;
    root.ElementName = "Frontplatte";
    auto* pt1 = Add<TTenKeys>(root);
    pt1->ElementName = "PT1";
    auto* macroPage = dynamic_cast<TDesign*>(root.AddNestedPage());
    macroPage->ElementName = "Makro 1: M";
    auto* inner = Add<TTenKeys>(*macroPage);
    inner->ElementName = "PT2";

    EXPECT_FALSE(root.MatchesSection("MainModul", ""));
    EXPECT_EQ(pt1->FullName, "MainModul.Frontplatte.PT1");
    EXPECT_EQ(inner->FullName, "MainModul.Frontplatte.Makro 1: M.PT2");
    EXPECT_TRUE(root.MatchesSection("MainModul", "MainModul.Frontplatte.Makro 1: M.PT2"));

    pt1->Value = 1.5;
    inner->Value = 2.5;
    root.SaveSettings(ini, "MainModul");
    EXPECT_EQ(ini.ReadString("MainModul.Frontplatte.PT1", "Value", ""), "1.5");
    EXPECT_EQ(ini.ReadString("MainModul.Frontplatte.Makro 1: M.PT2", "Value", ""), "2.5");
    EXPECT_TRUE(root.LoadSettings(ini, "MainModul", true));
    ini.DeleteKey("MainModul.Frontplatte.PT1", "Value");
    EXPECT_FALSE(root.LoadSettings(ini, "MainModul", true));
    inner->Value = 0;
    EXPECT_TRUE(root.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(inner->Value, 2.5);

    root.ResetToDefault();
    EXPECT_EQ(pt1->ResetCount, 1);
    EXPECT_EQ(inner->ResetCount, 1);
    pt1->Hotkeys[0]->Key = 'K';
    inner->Hotkeys[0]->Key = 'K';
    root.HotkeyDown('K', 0);
    EXPECT_EQ(pt1->Fired + inner->Fired, 0);  // action 0
    EXPECT_TRUE(pt1->Hotkeys[0]->Pressed);
    EXPECT_TRUE(inner->Hotkeys[0]->Pressed);
}

TEST_F(FPDesignerTest, TextsOfThePage) {
    struct Case {
        int language;
        const char* caption;
    };
    for (const Case c : {Case{0, "Frontplatte 3"}, Case{1, "Front panel 3"}, Case{2, "Panneau de contr\xF4le 3"}}) {
        test::ScopedLanguage language(c.language);
        EXPECT_EQ(TDesign::GetPanelCaption(2), c.caption);
    }
    EXPECT_EQ(TDesign::FileTitleUpper("/data/pump.prj"), "PUMP");
    EXPECT_EQ(TDesign::FileTitleUpper("anlage"), "ANLAGE");
}

TEST_F(FPDesignerTest, PublishedWhenAnElementIs) {
    TDesign page;
    EXPECT_FALSE(page.IsPublished());
    Add<TBeschriftung>(page);
    EXPECT_FALSE(page.IsPublished());
    Add<TTenKeys>(page);
    EXPECT_TRUE(page.IsPublished());
    TDesign root;
    root.SettingsEvent = [] {};
    EXPECT_TRUE(root.IsPublished());
}

QImage Grab(TFP_Element& e) {
    QImage image;
    e.PaintToBitmap(image);
    return image;
}

TEST_F(FPDesignerTest, TransparencyShowsWhatLiesBelow) {
    TDesign root;
    root.resize(200, 200);
    auto* fill = fptest::MakeFilled(Add<TBeschriftung>(root, QPoint(10, 10)), 0x0000FF);
    fill->resize(50, 50);
    auto* glass = Add<TTenKeys>(root, QPoint(40, 40));
    glass->resize(40, 40);
    glass->SetBisteTransparent(true);
    root.UpdateTransparentElements();
    const QImage background = glass->BackgroundBitmap;
    ASSERT_EQ(background.size(), QSize(40, 40));
    EXPECT_EQ(background.pixelColor(5, 5), QColor(0xFF, 0, 0));    // over the decoration
    EXPECT_EQ(background.pixelColor(30, 30), ColorFromBGR(kDefaultPanelColor));  // the page
    EXPECT_EQ(Grab(*glass).pixelColor(5, 5), QColor(0xFF, 0, 0));

    // Parked, a transparent element paints like an opaque one.
    glass->FrontplattenNR = 1;
    root.SetAktiveFrontplatte(0);
    ASSERT_TRUE(glass->IsParked());
    glass->SetBisteTransparent(false);
    const QImage opaque = Grab(*glass);
    glass->SetBisteTransparent(true);
    EXPECT_EQ(Grab(*glass), opaque);
}

TEST_F(FPDesignerTest, GridUnderTheElements) {
    TDesign root;
    root.setGeometry(5, 3, 64, 48);
    const QColor grid(0x80, 0x80, 0x80);
    const QColor panel = ColorFromBGR(kDefaultPanelColor);
    auto lines = [&](TDesign& page) {
        const QImage image = Grab(page);
        // ox = -(5 mod 16) = -5, oy = -(3 mod 16) = -3.
        return image.pixelColor(11, 20) == grid && image.pixelColor(20, 13) == grid &&
               image.pixelColor(20, 20) == panel;
    };
    FrontPanelState().GridStep = 16;
    FrontPanelState().GridVisible = true;
    EXPECT_TRUE(lines(root));

    FrontPanelState().GridStep = 1;
    EXPECT_FALSE(lines(root));
    FrontPanelState().GridStep = 16;
    FrontPanelState().GridVisible = false;
    EXPECT_FALSE(lines(root));
    FrontPanelState().GridVisible = true;
    FrontPanelState().RuntimeMode = true;
    EXPECT_FALSE(lines(root));
    FrontPanelState().RuntimeMode = false;
    SetRunningFlag(true);
    EXPECT_FALSE(lines(root));
    SetRunningFlag(false);
    auto* nested = dynamic_cast<TDesign*>(root.AddNestedPage());
    nested->setGeometry(5, 3, 64, 48);
    EXPECT_FALSE(lines(*nested));
}

}  // namespace
}  // namespace nemrix
