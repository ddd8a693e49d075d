// The words the analogue components' property dialogs show in each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_AD_Wandler.h"
#include "components/analog/BT_Analog_Delay.h"
#include "components/analog/BT_DA_Wandler.h"
#include "components/analog/BT_Differenzierer.h"
#include "components/analog/BT_Mittelwert.h"
#include "components/analog/BT_PD_Regler.h"
#include "components/analog/BT_Random.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"

using namespace nemrix;
using nemrix::test::ScopedLanguage;
using nemrix::test::TScriptedPresenter;

namespace {

// One case pairs a factory with three caption lists indexed by language number. A listed caption
// only has to be present in the dialog, so rows the dialog shows beyond these are not reported.
struct DialogWords {
    const char* component;
    std::function<std::unique_ptr<TBauteil>()> make;
    // German, English, French: rows every language's dialog holds.
    std::vector<std::string> rows[3];
};

// Gives the factories of different component classes one signature, so that they all fit the same
// std::function; the derived pointer converts to the base pointer on return.
template <class T>
std::unique_ptr<TBauteil> Make() {
    return NewObject<T>();
}

}  // namespace

TEST(AnalogDialogWords, RowsShowTheWordsOfEachLanguage) {
    RegisterAnalogComponents();
    // The captions are single-byte text, with umlauts and accents as hex escapes. "d\xB4" and
    // "echantillonage" are separate literals because a hex escape takes in every hex digit that
    // follows, and the "ec" would otherwise become part of it.
    const DialogWords cases[] = {
        {"analog delay",
         Make<TBT_AnalogDelay>,
         {{"Verz\xF6gerung [x CLK]"}, {"Delay [x CLK]"}, {"D\xE9lais [x CLK]"}}},
        {"random",
         Make<TBTRandom>,
         {{"Bereich [min]", "Bereich [max]"}, {"Range [min]", "Range [max]"}, {"Gamme [min]", "Gamme [max]"}}},
        {"ADC", Make<TBTADC>, {{"Bereich [min/max]"}, {"Range [min/max]"}, {"Gamme [min/max]"}}},
        {"DAC", Make<TBTDAC>, {{"Bereich [min/max]"}, {"Range [min/max]"}, {"Gamme [min/max]"}}},
        {"differentiator",
         Make<TBTDifferenzierer>,
         {{"Abtastrate", "Filter", "Aktivieren"},
          {"Sample rate", "Filter", "Enable"},
          {"Taux d\xB4" "echantillonage", "Filtre", "Activer"}}},
        {"PD controller",
         Make<TBT_PD_Regler>,
         {{"Abtastrate", "Aktivieren"}, {"Sample rate", "Enable"}, {"Taux d\xB4" "echantillonage", "Activer"}}},
        {"moving average",
         Make<TBTMittelwert>,
         {{"Abtastrate"}, {"Sample rate"}, {"Taux d\xB4" "echantillonage"}}},
    };
    for (const DialogWords& c : cases) {
        for (int language = 0; language < 3; ++language) {
            SCOPED_TRACE(std::string(c.component) + ", language " + std::to_string(language));
            // Set before the component is made, so that its construction and its dialog both run
            // in this language.
            ScopedLanguage scoped(language);
            TScriptedPresenter presenter;
            presenter.Result = 2;
            auto component = c.make();
            component->EditProperties();
            // With a new presenter in each pass, the count of 1 belongs to this component alone.
            // ASSERT stops here if no dialog came up, as there would be no captions to search.
            ASSERT_EQ(presenter.Calls, 1);
            for (const std::string& row : c.rows[language]) {
                EXPECT_NE(std::find(presenter.RowCaptions.begin(), presenter.RowCaptions.end(), row),
                          presenter.RowCaptions.end())
                    << row;
            }
        }
    }
}
