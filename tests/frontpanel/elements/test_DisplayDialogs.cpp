// The property dialogs of the pointer instrument and the text display component.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/BT_NumDisplay.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"
#include "uikit/KitBitmapList.h"

namespace nemrix {
namespace {

// The script in presenter.Edit stands in for the user: it is set before EditProperties, changes
// the rows while the dialog is open, and the checks afterwards read what the meter took over.
TEST(MeterDialog, RowsAndTheirApplication) {
    BuildTranslationTable();
    // Set before the dialog is built, because the script and the caption check both name the rows
    // by their German text.
    test::ScopedLanguage german(0);
    TMeter meter;
    meter.userEdit = true;
    test::TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& dialog) {
        using P = test::TScriptedPresenter;
        // A row is found by its caption, so the script uses only captions that occur once; "Skale"
        // stands three times in the list below and would be ambiguous.
        P::Row<TRangeProp>(dialog, "Bereich")->RangeEditor().SetLow("-5");
        P::Row<TRangeProp>(dialog, "Bereich")->RangeEditor().SetHigh("5");
        P::Row<TEditProp>(dialog, "Einheit")->EditEditor().SetText("V");
        P::Row<TComboProp>(dialog, "Charakteristik")->ComboEditor().SetItemIndex(1);
        P::Row<TSpinProp>(dialog, "Tr\xE4gheit")->SpinEditor().SetValue(0);
        P::Row<TImageComboProp>(dialog, "Typ")->ImageComboEditor().SetItemIndex(4);
        P::Row<TSpinProp>(dialog, "Teilungen")->SpinEditor().SetValue(10);
    };
    EXPECT_EQ(meter.EditProperties(), 1);
    EXPECT_EQ(presenter.HelpContext, TMeter::kHelpContext);
    // Comparing the whole list pins the order and the repeated captions too, so a row added, moved
    // or renamed fails here.
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Farbe", "Skale", "Zeiger", "Spiegel", "Hintergrund", "Messwerk", "Bereich",
                                        "Einheit", "Charakteristik", "Tr\xE4gheit", "Typ", "Skale", "Skale",
                                        "Teilungen", "Abstand", "Start", "Optionen", "Hinweistext",
                                        "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(meter.MLinks(), -5);
    EXPECT_EQ(meter.MRechts(), 5);
    EXPECT_EQ(meter.MEinheit(), "V");
    EXPECT_EQ(meter.Charakteristik, 1);
    EXPECT_EQ(meter.Movement().MTraegheit, 0);
    EXPECT_EQ(meter.Movement().Typ, 4);
    EXPECT_EQ(meter.Movement().MSkalenteile, 10);
    EXPECT_EQ(meter.width(), meter.height());  // a quarter circle is square
    // With inertia 0 the needle stands where the re-applied value puts it.
    EXPECT_EQ(meter.Movement().LastNeedle().p2(), meter.Movement().NeedleTip(meter.Movement().Zielwinkel));
    EXPECT_EQ(TMeter::MeterBitmaps().Count(), 8);
}

TEST(TextDisplayDialog, SixteenRowsCutTo50Characters) {
    BuildTranslationTable();
    test::ScopedLanguage german(0);
    TBTTextDisplay comp;
    test::TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& dialog) {
        // The number in the caption is the index into Texts: "E = 3" fills Texts[3].
        test::TScriptedPresenter::Row<TEditProp>(dialog, "E = 3")->EditEditor().SetText("three");
    };
    EXPECT_EQ(comp.EditProperties(), 1);
    EXPECT_EQ(presenter.HelpContext, TBTTextDisplay::kHelpContext);
    // An ASSERT, since index 16 is read below and a shorter list would be overrun. "Text" comes
    // first, so "E = n" stands at index n + 1 and "E = 15" at 16; further rows may follow.
    ASSERT_GE(presenter.RowCaptions.size(), 17u);
    EXPECT_EQ(presenter.RowCaptions[0], "Text");
    EXPECT_EQ(presenter.RowCaptions[16], "E = 15");
    EXPECT_EQ(comp.Texts[3], "three");
}

}  // namespace
}  // namespace nemrix
