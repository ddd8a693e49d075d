#pragma once
// The design block of a front-panel page, and what the circuit side needs of a page.
//
// A page writes its decorations and its own look into project files, macro files and macro
// records as the design block:
//   Integer count of decorations; per decoration String class name, Integer Left, Integer Top and
//   the element record; Integers BorderWidth, BevelWidth, BevelInner, BevelOuter,
//   HintergrundFarbe, Color; Booleans ColorFollowsPanel, BackgroundFollowsPanel; Integer
//   WebSortOrder; Boolean published; Boolean WebTitle; Integer n + n Strings HtmlHead; Integer m
//   + m Strings HtmlFoot.
// Readers of version 40 and later read the frame and colours, of version 43 and later also the
// web fields; between 40 and 42 WebSortOrder becomes the page's element number.
//
// The decorations themselves (their classes and records) belong to the front panel; the codec
// hands each one to a callback.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QIODevice;

namespace nemrix {

class TWriter;
class TReader;

constexpr int32_t kDefaultPanelColor = 0xD8E9EC;  // $00BBGGRR

// The page's own values in the design block, with the defaults of a new page.
struct TDesignLook {
    int32_t BorderWidth = 0;
    int32_t BevelWidth = 1;
    int32_t BevelInner = 0;  // 0 none, 1 lowered, 2 raised
    int32_t BevelOuter = 0;
    int32_t HintergrundFarbe = kDefaultPanelColor;
    int32_t Color = kDefaultPanelColor;
    bool ColorFollowsPanel = true;
    bool BackgroundFollowsPanel = true;
    int32_t WebSortOrder = 0;
    bool PublishOnWeb = true;  // written as the value of IsPublished
    bool WebTitle = true;
    std::vector<std::string> HtmlHead;
    std::vector<std::string> HtmlFoot;

    friend bool operator==(const TDesignLook&, const TDesignLook&) = default;
};

// What a design block read carried besides the decorations.
enum class TDesignBlockContent {
    DecorationsOnly,  // version below 40
    Look,             // 40 .. 42: frame and colours; WebSortOrder := element number
    LookAndWeb,       // 43 and later
};

// Writes one decoration: String class name, Integer Left, Integer Top and its element record.
using TWriteDecoration = std::function<void(int index)>;
// Creates a decoration of the named class on the page and reads Integer Left, Integer Top and its
// record into it. Throws the class registry's error for an unknown class.
using TReadDecoration = std::function<void(const std::string& className)>;

// Integer n, then n Strings (the HtmlHead and HtmlFoot lists of pages and elements). The reader
// clears the list first and refuses a count that the bytes left cannot hold.
void WriteTextLines(TWriter& writer, const std::vector<std::string>& lines);
void ReadTextLines(TReader& reader, std::vector<std::string>& lines);

// published: the value of the page's IsPublished (written in place of look.PublishOnWeb).
void WriteDesignBlock(TWriter& writer, int decorationCount, const TWriteDecoration& writeDecoration,
                      const TDesignLook& look, bool published);

// look holds the page's current values on entry; the fields the version carries are replaced
// (HtmlHead and HtmlFoot are cleared before they are read). elementNumber is the page's
// ElementNumber, which becomes WebSortOrder for versions 40 to 42.
TDesignBlockContent ReadDesignBlock(TReader& reader, uint8_t version, const TReadDecoration& readDecoration,
                                    TDesignLook& look, int32_t elementNumber);

// ---------------------------------------------------------------------------------------------
// A front-panel page as the circuit side sees it: a macro's own page (TMakro.MacroPage) and the
// page that holds it. The front panel's page class implements it; TDesignModel below is the page
// of a board that runs without a front panel.
class TDesignLink {
public:
    virtual ~TDesignLink() = default;

    // Values of the macro record.
    virtual int32_t GetElementNumber() const = 0;
    virtual void SetElementNumber(int32_t number) = 0;
    virtual bool GetTransparent() const = 0;
    virtual void SetTransparent(bool on) = 0;
    virtual int32_t GetLeft() const = 0;
    virtual int32_t GetTop() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual int32_t GetFrontplattenNR() const = 0;
    virtual void SetFrontplattenNR(int32_t number) = 0;
    virtual std::string GetElementName() const = 0;
    virtual void SetElementName(const std::string& name) = 0;

    // Before the macro record is written: the page leaves the selection of the page holding it,
    // and its own elements are numbered 1..n in list order.
    virtual void PrepareForWriting() = 0;
    // After the macro record was read: the holding page orders its elements by their numbers.
    virtual void SortHoldingPageByZOrder() = 0;
    // The transparent elements capture their background again.
    virtual void UpdateTransparentElements() = 0;

    // The page's design block.
    virtual void WriteDesignBlock(QIODevice* stream, TWriter& writer) = 0;
    virtual void ReadDesignBlock(QIODevice* stream, TReader& reader, uint8_t version) = 0;

    // Nesting (a macro's page lies on the page of the board that holds the macro).
    // A new page on this page, owned by it and holding the active panel number of the root page;
    // nullptr when this page cannot hold pages.
    virtual TDesignLink* AddNestedPage() { return nullptr; }
    // Deletes a page that AddNestedPage made, with everything on it.
    virtual void DeleteNestedPage(TDesignLink* page) {}
    // The page orders its elements by their numbers.
    virtual void SortByZOrder() {}
    // The page takes the extent of its elements plus 12 as its size and orders its elements.
    virtual void FitToElements() {}
    // The page is visible exactly when it holds an element other than pages.
    virtual void ShowWhenHoldingElements() {}
    // The selected elements go to the front of their page.
    virtual void BringSelectedToFront() {}
    // The page goes with its whole project: it leaves the screen, and the elements deleted from
    // now on (those of the components freed first, the macros' pages) leave the page's lists at
    // once and are destroyed with the page, all in one pass.
    virtual void BeginFreeing() {}
};

// A page without a front panel: it keeps the values of its macro record and its design block and
// holds no elements (a design block with decorations cannot be read onto it: their classes are
// those of the front panel).
class TDesignModel : public TDesignLink {
public:
    int32_t ElementNumber = 0;
    bool Transparent = false;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 60;
    int32_t Height = 90;
    int32_t FrontplattenNR = 0;
    std::string ElementName;
    TDesignLook Look;

    int32_t GetElementNumber() const override { return ElementNumber; }
    void SetElementNumber(int32_t number) override { ElementNumber = number; }
    bool GetTransparent() const override { return Transparent; }
    void SetTransparent(bool on) override { Transparent = on; }
    int32_t GetLeft() const override { return Left; }
    int32_t GetTop() const override { return Top; }
    int32_t GetWidth() const override { return Width; }
    int32_t GetHeight() const override { return Height; }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    int32_t GetFrontplattenNR() const override { return FrontplattenNR; }
    void SetFrontplattenNR(int32_t number) override { FrontplattenNR = number; }
    std::string GetElementName() const override { return ElementName; }
    void SetElementName(const std::string& name) override { ElementName = name; }
    void PrepareForWriting() override {}
    void SortHoldingPageByZOrder() override {}
    void UpdateTransparentElements() override {}
    void WriteDesignBlock(QIODevice* stream, TWriter& writer) override;
    // Throws "Klasse %s nicht gefunden" for the first decoration.
    void ReadDesignBlock(QIODevice* stream, TReader& reader, uint8_t version) override;
};

}  // namespace nemrix
