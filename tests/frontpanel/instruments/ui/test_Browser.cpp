// The web browser: its component's step (navigation on a new address and on edges, the requests
// handed to the view through the GUI thread's queue, busy state, address and title read back, the
// run start, script addresses), and its element with a test view: the view made on every parent,
// the record, the dialog, the web link line and the element's picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <sstream>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/BT_Browser.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FakeWebView.h"
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"
#include "frontpanel/instruments/ui/FP_WebBrowser.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/TestElements.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::FakeWebViews;
using test::TTestSource;

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// Runs the calls queued in the GUI thread (the requests' hand-over to the view).
void Deliver() { QCoreApplication::sendPostedEvents(); }

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
    }

    // The component fed by a source (output 0 the "$URL" text, 1 … 5 the edge inputs, all high),
    // and its element on a window, as the coupling links them.
    void Build(bool wireEdges = true) {
        src = &h.Add<TTestSource>(6);
        src->SetText(0, "");
        for (int i = 1; i < 6; ++i) src->Set(i, 5);
        browser = &h.Add<TBTBrowser>();
        h.Connect(*src, 0, *browser, 0);
        if (wireEdges) {
            for (int i = 1; i < 6; ++i) h.Connect(*src, i, *browser, i);
        }
        element = new TFP_Browser;
        element->setParent(&window);
        element->LinkedComponent = browser;
        browser->SetFrontElement(element);
        views.Log.clear();
    }
    // The element goes before the circuit: it unlinks itself from its component.
    void TearDown() override { delete element; }

    test::ScopedLanguage german{0};
    FakeWebViews views;
    QWidget window;
    CircuitHarness h;
    TTestSource* src = nullptr;
    TBTBrowser* browser = nullptr;
    TFP_Browser* element = nullptr;  // owned by the window
};

// ---- the component's step

TEST_F(BrowserTest, StepsNavigateOnNewAddressesAndEdgesAndFollowTheBusyView) {
    Build();
    element->Home = "http://home/";
    enum { RFR = 1, NAV = 2, FWD = 4, BCK = 8, HME = 16, HIGH = 31 };
    struct Step {
        const char* url;       // the "$URL" text
        int levels;            // the edge inputs that are high
        bool deliver;          // the queued requests reach the view before the step
        bool busy;             // the view during the step
        const char* location;  // its address and title while busy
        const char* title;
        const char* calls;     // what the view was asked (delivery before the step, then the step)
        double bsy;
        const char* name;      // "$NME" and "$URL" after the step
        const char* address;
    };
    const Step steps[] = {
        // An empty text does nothing; the first levels are only remembered.
        {"", HIGH, false, false, "", "", "", 0, "", ""},
        // A new text navigates in the next step, without an edge: the request is queued.
        {"http://a/", HIGH, false, false, "", "", "", 5, "", ""},
        // While it is pending, an edge waits (its level is not even remembered).
        {"http://a/", HIGH & ~NAV, false, false, "", "", "", 0, "", ""},
        // The view takes it; now the NAV edge is seen: the same text again (kind 2).
        {"http://a/", HIGH & ~NAV, true, false, "", "", "navigate http://a/", 5, "", ""},
        // The view loads: address and the address as name (empty title), busy.
        {"http://a/", HIGH & ~NAV, true, true, "http://a/", "", "navigate http://a/", 5, "http://a/", "http://a/"},
        {"http://a/", HIGH & ~NAV, false, true, "http://a/1", "Eins", "", 5, "Eins", "http://a/1"},
        // Done loading: outputs stay; HME, RFR, FWD, BCK fall together: home (queued), then the
        // reload ends the step, FWD and BCK wait.
        {"http://a/", HIGH & ~(RFR | FWD | BCK | HME), false, false, "", "", "reload", 5, "Eins", "http://a/1"},
        {"http://a/", HIGH & ~(RFR | FWD | BCK | HME), false, false, "", "", "", 0, "Eins", "http://a/1"},
        {"http://a/", HIGH & ~(RFR | FWD | BCK | HME), true, false, "", "", "navigate http://home/,forward", 5, "Eins",
         "http://a/1"},
        {"http://a/", HIGH & ~(RFR | FWD | BCK | HME), false, false, "", "", "back", 5, "Eins", "http://a/1"},
        {"http://a/", HIGH & ~(RFR | FWD | BCK | HME), false, false, "", "", "", 0, "Eins", "http://a/1"},
        // A script address is no navigation: as an empty text, which ends every step early.
        {"javascript:alert(1)", HIGH, true, false, "", "", "", 0, "Eins", "http://a/1"},
        {"javascript:alert(1)", HIGH & ~NAV, true, false, "", "", "", 0, "Eins", "http://a/1"},
        {"", HIGH & ~NAV, true, false, "", "", "", 0, "Eins", "http://a/1"},
        // A new text navigates again.
        {"http://b/", HIGH & ~NAV, false, false, "", "", "", 5, "Eins", "http://a/1"},
        // The NAV level that fell while the steps ended early is an edge now.
        {"http://b/", HIGH & ~NAV, true, false, "", "", "navigate http://b/", 5, "Eins", "http://a/1"},
        {"http://b/", HIGH & ~NAV, true, false, "", "", "navigate http://b/", 0, "Eins", "http://a/1"},
    };
    h.Start();
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        src->SetText(0, s.url);
        for (int bit = 0; bit < 5; ++bit) src->Set(bit + 1, (s.levels >> bit) & 1 ? 5 : 0);
        views.Log.clear();
        if (s.deliver) Deliver();
        test::FakeWebView& view = *views.Last();
        view.BusyNow = s.busy;
        view.Url = QString::fromUtf8(s.location);
        view.Title = QString::fromUtf8(s.title);
        h.Step();
        EXPECT_EQ(Joined(views.Log), s.calls) << "step " << n;
        EXPECT_EQ(h.Out(*browser, 0), s.bsy) << "step " << n;
        EXPECT_EQ(h.OutText(*browser, 1), s.name) << "step " << n;
        EXPECT_EQ(h.OutText(*browser, 2), s.address) << "step " << n;
    }
    // What the view showed while loading became the element's current address.
    EXPECT_EQ(element->Current, "http://a/1");
}

TEST_F(BrowserTest, RunStartNavigatesAgainAndDropsAPendingRequest) {
    Build();
    src->SetText(0, "http://a/");
    h.Start();
    h.Step();
    ASSERT_NE(browser->Worker(), nullptr);
    EXPECT_FALSE(browser->Worker()->Finished());
    h.Stop();
    // The stop repeats the start: the request never reaches the view.
    Deliver();
    EXPECT_EQ(Joined(views.Log), "");
    EXPECT_EQ(browser->Worker(), nullptr);
    EXPECT_EQ(browser->LastUrl(), "");
    h.Start();
    h.Step();
    Deliver();
    EXPECT_EQ(Joined(views.Log), "navigate http://a/");
    // A request whose element goes is finished: nothing waits for it.
    h.Step();
    src->SetText(0, "http://b/");
    h.Step();
    ASSERT_NE(browser->Worker(), nullptr);
    const TNavigateThread* pending = browser->Worker();
    delete element;
    element = nullptr;
    EXPECT_TRUE(pending->Finished());
    Deliver();
    EXPECT_EQ(Joined(views.Log), "navigate http://a/");
    h.Step();  // no element: nothing happens
}

TEST_F(BrowserTest, UnconnectedEdgeInputsNeverActAndNoViewMeansNoStep) {
    Build(false);
    src->SetText(0, "http://a/");
    h.Start();
    for (int i = 0; i < 6; ++i) {
        h.Step();
        Deliver();
    }
    EXPECT_EQ(Joined(views.Log), "navigate http://a/");
    EXPECT_EQ(h.Out(*browser, 0), 0.0L);

    // Without a view the step does nothing at all.
    element->setParent(nullptr);
    EXPECT_FALSE(element->HasView());
    src->SetText(0, "http://c/");
    h.Step();
    Deliver();
    EXPECT_EQ(browser->LastUrl(), "http://a/");
    delete element;
    element = nullptr;
}

TEST_F(BrowserTest, PinsTypeNameAndCompanion) {
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        TBTBrowser component;
        component.AfterConstruction();
        EXPECT_EQ(component.GetTypeName(), "Browser");
        EXPECT_EQ(component.TypeTag, "www");
        EXPECT_EQ(component.HelpContext, 18088);
        EXPECT_EQ(component.ElementClassName, "TFP_Browser");
    }
    TBTBrowser component;
    std::vector<std::string> in, out;
    for (const auto& pin : component.Inputs) in.push_back(pin->PinLabel);
    for (const auto& pin : component.Outputs) out.push_back(pin->PinLabel);
    EXPECT_EQ(in, (std::vector<std::string>{"$URL", "|RFR", "|NAV", "|FWD", "|BCK", "|HME"}));
    EXPECT_EQ(out, (std::vector<std::string>{"/BSY", "$NME", "$URL"}));
    EXPECT_TRUE(component.Inputs[0]->IsTextPin());
    EXPECT_TRUE(component.Outputs[1]->IsTextPin());
    EXPECT_TRUE(component.Outputs[2]->IsTextPin());
    EXPECT_FALSE(component.Outputs[0]->IsTextPin());
}

// ---- the element

TEST_F(BrowserTest, TheViewIsMadeInsideTheFrameWheneverTheElementGetsAParent) {
    TFP_Browser e;
    EXPECT_EQ(e.size(), QSize(200, 200));
    EXPECT_EQ(e.minimumSize(), QSize(16, 16));
    EXPECT_EQ(e.Hint, "Browser");
    EXPECT_EQ(e.Home, "about:blank");
    EXPECT_TRUE(e.BackgroundFollowsPanel);
    EXPECT_FALSE(e.HasView());
    e.SetBorderWidth(3);
    e.SetBevelOuter(TFP_Element::bvRaised);
    e.SetBevelWidth(2);
    ASSERT_EQ(e.FrameInset(), 5);

    QWidget first, second;
    e.setParent(&first);
    ASSERT_TRUE(e.HasView());
    EXPECT_EQ(views.Last()->parentWidget(), &e);
    EXPECT_EQ(views.Last()->geometry(), QRect(5, 5, 190, 190));
    // An empty current address became the home address.
    EXPECT_EQ(e.Current, "about:blank");
    EXPECT_EQ(Joined(views.Log), "navigate about:blank");

    // Resizing leaves the view as it is; a new parent makes a new view at the new size.
    e.resize(300, 100);
    EXPECT_EQ(views.Last()->geometry(), QRect(5, 5, 190, 190));
    e.Current = "http://x/";
    e.setParent(&second);
    EXPECT_EQ(views.Alive(), 1);
    EXPECT_EQ(views.Last()->geometry(), QRect(5, 5, 290, 90));
    EXPECT_EQ(Joined(views.Log), "navigate about:blank,navigate http://x/");
    e.setParent(nullptr);
    EXPECT_EQ(views.Alive(), 0);
    EXPECT_FALSE(e.HasView());
}

TEST(BrowserElement, WithoutAViewFactoryTheElementShowsItsFrameOnly) {
    QWidget window;
    TFP_Browser e;
    e.setParent(&window);
    EXPECT_FALSE(e.HasView());
    EXPECT_FALSE(e.ViewBusy());
    EXPECT_EQ(e.LocationUrl(), "");
    e.Navigate("http://a/");
    e.Reload();
    e.GoBack();
    e.GoForward();
    QImage picture;
    e.PaintToBitmap(picture);
    EXPECT_EQ(picture.size(), QSize(200, 200));
}

TEST_F(BrowserTest, RecordRoundTripsAndReadingRecreatesTheViewAtTheStoredAddress) {
    QWidget page;
    TFP_Browser e;
    e.setParent(&page);
    e.resize(320, 240);
    e.Home = "http://home/";
    e.Current = "http://stored/page";
    const QByteArray bytes = fptest::RecordBytes(e);
    // The tail: width, height, home, current.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        TFP_Browser base;
        TReader reader(&buffer);
        base.TFP_Element::ReadFromStream(&buffer, reader, 45);
        EXPECT_EQ(reader.ReadInteger(), 320);
        EXPECT_EQ(reader.ReadInteger(), 240);
        EXPECT_EQ(reader.ReadString(), "http://home/");
        EXPECT_EQ(reader.ReadString(), "http://stored/page");
        EXPECT_EQ(reader.BytesLeft(), 0);
    }

    TFP_Browser copy;
    copy.setParent(&page);
    views.Log.clear();
    ASSERT_TRUE(fptest::ReadRecord(copy, bytes, 45));
    EXPECT_EQ(copy.size(), QSize(320, 240));
    EXPECT_EQ(copy.Home, "http://home/");
    EXPECT_EQ(copy.Current, "http://stored/page");
    EXPECT_EQ(Joined(views.Log), "navigate http://stored/page");
    EXPECT_EQ(fptest::RecordBytes(copy), bytes);

    // Sizes no element can have are brought within the record's range.
    QByteArray huge;
    TFP_Browser other;
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TWriter writer(&out);
        e.TFP_Element::WriteToStream(&out, writer);
        writer.WriteInteger(-5);
        writer.WriteInteger(2'000'000'000);
        writer.WriteString("h");
        writer.WriteString("");
        writer.FlushBuffer();
        huge = out.data();
    }
    ASSERT_TRUE(fptest::ReadRecord(other, huge, 45));
    EXPECT_EQ(other.width(), 16);
    EXPECT_EQ(other.height(), 32767);
}

TEST_F(BrowserTest, DialogSetsTheHomeAndOkMakesItTheCurrentAddress) {
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        TFP_Browser e;
        e.Current = "http://now/";
        int help = 0;
        std::vector<std::string> rows;
        auto edit = [&](int result, const std::string& home) {
            return elemtest::ScopedPresenter([&, result, home](TPropDialog& d) {
                help = d.HelpContext;
                rows.clear();
                for (TProp* row : d.Page().Rows()) rows.push_back(row->Caption());
                auto* url = elemtest::FindRow<TEditProp>(d, "URL");
                EXPECT_NE(url, nullptr);
                if (url == nullptr) return 2;
                EXPECT_EQ(url->EditEditor().EditWidth(), 200);
                EXPECT_EQ(url->EditEditor().Text().toStdString(), "about:blank");
                url->EditEditor().SetText(QString::fromStdString(home));
                return result;
            });
        };
        {
            auto cancel = edit(2, "http://other/");
            EXPECT_EQ(e.EditProperties(), 2);
        }
        EXPECT_EQ(help, 18088);
        EXPECT_EQ(rows, (std::vector<std::string>{"HOME", "URL"}));
        EXPECT_EQ(e.Home, "about:blank");
        EXPECT_EQ(e.Current, "http://now/");
        {
            auto ok = edit(1, "http://home/");
            EXPECT_EQ(e.EditProperties(), 1);
        }
        EXPECT_EQ(e.Home, "http://home/");
        EXPECT_EQ(e.Current, "http://home/");
        e.Home = "about:blank";
    }
}

TEST_F(BrowserTest, DoubleClickOpensTheDialogOnlyWhenEditable) {
    TFP_Browser e;
    int shown = 0;
    elemtest::ScopedPresenter presenter([&](TPropDialog&) {
        ++shown;
        return 2;
    });
    const auto doubleClick = [&] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&e, &event);
    };
    doubleClick();
    EXPECT_EQ(shown, 0);
    e.RuntimeEditable = true;
    doubleClick();
    EXPECT_EQ(shown, 1);
    e.RuntimeEditable = false;
    e.userEdit = true;
    doubleClick();
    EXPECT_EQ(shown, 2);
}

TEST_F(BrowserTest, TheWebPageHoldsTheBrowsersLinkAndNeverTheMediaPlayer) {
    platform::FakeMediaSystem media;
    TDesign page;
    auto* web = static_cast<TFP_Browser*>(page.AddElement("TFP_Browser"));
    page.AddElement("TMediPlayer");
    web->WebTitle = false;
    web->Current = "http://127.0.0.1:8/1?a=1&b=\"2\"";
    views.Last()->Title = QStringLiteral("<b>Eins</b>");
    TWebPage lines;
    page.WritePageElements(-1, std::string(), lines);
    EXPECT_EQ(lines, (TWebPage{"<A HREF=\"http://127.0.0.1:8/1?a=1&amp;b=&quot;2&quot;\">&lt;b&gt;Eins&lt;/b&gt;</A>"}));
    // Without a title the address names the link.
    views.Last()->Title.clear();
    lines.clear();
    web->WriteWebImage(lines);
    EXPECT_EQ(lines, (TWebPage{"<A HREF=\"http://127.0.0.1:8/1?a=1&amp;b=&quot;2&quot;\">http://127.0.0.1:8/1?a=1&amp;b=&quot;2&quot;</A>"}));
}

TEST_F(BrowserTest, PicturesOfTheElementTakeWhatTheViewShows) {
    QWidget page;
    TFP_Browser e;
    e.SetBorderWidth(4);
    e.setParent(&page);
    views.Last()->Shows = QColor(0, 0, 255);
    QImage picture;
    e.PaintToBitmap(picture);
    ASSERT_EQ(picture.size(), QSize(200, 200));
    EXPECT_EQ(picture.pixelColor(100, 100), QColor(0, 0, 255));
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(0, 0, 255));
    // The frame stays the element's.
    EXPECT_NE(picture.pixelColor(1, 1), QColor(0, 0, 255));
}

}  // namespace
}  // namespace nemrix
