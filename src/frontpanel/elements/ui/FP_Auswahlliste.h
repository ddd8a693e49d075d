#pragma once
// TAuswahlliste: the selection list, a drop-down list of texts defined at design time. The
// operator picks one; the element keeps the chosen index in SelectedIndex for its component. The
// list's height decides the element's height, so only the width can be sized.
//
// Record tail: Integer n, n Strings (the texts), raw 4-byte text colour, raw 4-byte background
// colour, Integer default index.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontpanel/elements/SelectionFaces.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TKitComboBox;

// The index a web form sent: a decimal index of one of `count` entries, or nothing.
std::optional<int> WebListIndex(const std::string& text, int count);

// The web form of a list element: the form opener, the select with one option per item (the
// selected one marked), the submit button and the form's end. Every text is escaped.
struct TWebListForm {
    std::string FormOpener;  // the complete opener line
    int Width = 0;           // the select's width in pixels
    int32_t FontColor = 0;   // the select's text colour
    int32_t ListColor = 0;   // the select's background
    std::optional<std::string> Value;  // the select's Value attribute, when it has one
    std::vector<std::string> Items;
    int Selected = -1;
};
void WriteWebListForm(const TFP_Element& element, TWebPage& page, const TWebListForm& form);
// The image map block over the whole element with action 1.
void WriteWholeElementMap(TFP_Element& element, TWebPage& page);
// The entry a list's hotkey picks by its action (1 the first, 2 the last, 3 the default, 4 the
// next, 5 the previous one); nothing where the action leaves the selection as it is.
std::optional<int> ListHotkeyIndex(int action, int current, int count, int defaultIndex);

class TAuswahlliste : public TFP_Element, public TSelectionListFace {
    NEMRIX_CLASS(TAuswahlliste, TFP_Element)

public:
    static constexpr int kDropDownCount = 16;

    TAuswahlliste();

    TKitComboBox& List() const { return *list_; }
    // The texts (Windows-1252).
    std::vector<std::string> Texts() const;
    void SetTexts(const std::vector<std::string>& texts);

    int32_t ZeichenFarbe() const { return zeichenFarbe_; }
    void SetZeichenFarbe(int32_t colour);
    int DefaultIndex = 0;
    int SelectedIndex = -1;
    std::function<void()> OnPropertiesChanged;

    // Selects the index in the list (outside the texts: no selection) and takes SelectedIndex.
    void Select(int index);
    void HotkeyAction(THotkey* sender);

    // TSelectionListFace
    int SelectedIndexValue() const override { return SelectedIndex; }
    std::string CurrentText() const override;
    std::vector<std::string> ItemTexts() const override { return Texts(); }
    void SetOnPropertiesChanged(std::function<void()> handler) override { OnPropertiesChanged = std::move(handler); }
    void SetDropDownCount(int count) override;
    int DropDownCount() const { return dropDownCount_; }

    void SetHintergrundFarbe(int32_t colour) override;
    void Paint(QPainter& canvas) override;
    bool GetBisteHSkalierbar() const override { return true; }
    bool GetBisteVSkalierbar() const override { return false; }
    int EditProperties() override;
    void ResetToDefault() override;
    bool SettingsAreRunValues() const override { return true; }
    void SaveSettings(TIniFile& ini, const std::string& prefix) override;
    bool LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) override;
    void WriteWebDetails(TWebPage& page) override;
    void WriteWebImage(TWebPage& page) override;
    void SetWebValue(const std::string& text) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The list fills the inside of the frame; the element's height follows the list's.
    void Relayout();
    void TakeSelectedIndex();

    TKitComboBox* list_ = nullptr;
    int32_t zeichenFarbe_ = 0x00FF00;
    bool relayouting_ = false;
    int dropDownCount_ = kDropDownCount;
};

}  // namespace nemrix
