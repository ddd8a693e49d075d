#pragma once
// TSetliste: the set list. It lists the settings files ("*.EST", any case) of the project folder
// by name; clicking an entry loads that file through the front-panel window, leaving the window's
// position and size alone, so a running project can switch between stored sets of panel values.
// Leaving the list clears its selection, so clicking the same entry again loads it again.
//
// Record tail: Integer text colour, Integer default index.
#include <QListWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontpanel/elements/SelectionFaces.h"
#include "frontpanel/ui/FP_Element.h"
#include "uikit/ui/KitClickList.h"
#include "uikit/ui/KitFieldLeave.h"

namespace nemrix {

// The list box: a click on an entry or a keyboard move raises OnClick, losing the focus OnExit.
// Selecting by program raises nothing.
class TSetListBox : public TKitClickList {
    Q_OBJECT
public:
    explicit TSetListBox(QWidget* parent);
    std::function<void()> OnExit;
    std::function<void()> OnDblClick;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TKitFieldLeave fieldLeave_{this, [this] {
        if (OnExit) OnExit();
    }};
};

class TSetliste : public TFP_Element, public TSetListFace {
    NEMRIX_CLASS(TSetliste, TFP_Element)

public:
    TSetliste();

    TSetListBox& List() const { return *list_; }
    // The entries shown (Windows-1252).
    std::vector<std::string> Entries() const;
    int32_t TextColor() const { return textColor_; }
    int32_t ListColor() const { return listColor_; }
    void SetTextColor(int32_t colour);
    int DefaultIndex = 0;

    // Selects the entry (outside the entries: no selection); loads nothing.
    void Select(int index);
    // The list's click: loads the selected entry's settings file, then refills the list.
    void LoadSelected();
    // Focus leaves the list: no entry selected.
    void ClearSelection();
    void HotkeyAction(THotkey* sender);

    // TSetListFace
    void FillList() override;
    int SelectedSet() const override { return list_->currentRow(); }
    std::string SelectedSetName() const override;

    void SetHintergrundFarbe(int32_t colour) override;
    bool GetBisteHSkalierbar() const override { return true; }
    bool GetBisteVSkalierbar() const override { return true; }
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
    void AlignList();
    void ApplyColours();

    TSetListBox* list_ = nullptr;
    std::vector<QString> files_;  // the file of each entry, under its own spelling
    int32_t textColor_ = 0x00FF00;
    int32_t listColor_ = 0;  // the list box's colour
};

}  // namespace nemrix
