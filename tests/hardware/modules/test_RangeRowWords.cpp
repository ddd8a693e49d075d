// The range rows of the module cards' property pages in each language.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/modules/IO_Kolter_DAC416.h"
#include "hardware/modules/IO_Kolter_ISA.h"
#include "hardware/modules/IO_Kolter_PCI_Analog.h"
#include "hardware/modules/IO_VModulAD.h"
#include "hardware/modules/PortCardFixture.h"

namespace nemrix::hwtest {
namespace {

// Checks that the range row on four cards' property pages is captioned in the language set when
// the page is built. A table pairs a maker for each card with its caption suffix, and the test
// opens and closes a page for every card and language. The language index is global, so the
// fixture puts it back to 0 for later tests.
class RangeRowWordsTest : public PortCardTest {
protected:
    void TearDown() override {
        SetLanguageIndex(0);
        PortCardTest::TearDown();
    }
};

struct RangeRow {
    const char* driver;
    std::function<std::unique_ptr<TIOInterface>()> make;
    const char* suffix;  // what follows the word in the row's caption
};

// Gives the table one function type for unrelated driver classes, handing ownership of the new
// driver to the caller.
template <class T>
std::unique_ptr<TIOInterface> Make() {
    return std::make_unique<T>();
}

TEST_F(RangeRowWordsTest, RangeRowsSayRangeInEachLanguage) {
    const RangeRow rows[] = {
        {"Kolter ADGVT", Make<TADGVT>, ""},
        {"Kolter PCI analogue card", Make<TPCIAnalogkarte>, " [Jumper]"},
        {"Kolter PCI DAC", Make<TDAC416>, ""},
        {"VModul AD", Make<TMini_AD>, " [Jumper]"},
    };
    const char* words[] = {"Bereich", "Range", "Gamme"};
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    for (const RangeRow& row : rows) {
        for (int language = 0; language < 3; ++language) {
            SCOPED_TRACE(std::string(row.driver) + ", language " + std::to_string(language));
            SetLanguageIndex(language);
            // Made after the language is set, and anew for each language, so no words from the
            // previous round can remain.
            auto driver = row.make();
            driver->CreateConfigDialog();
            driver->getKonfigData();
            EXPECT_NE(FindRow(driver->ConfigPage(), std::string(words[language]) + row.suffix), nullptr);
            driver->FreeConfigDialog();
        }
    }
}

}  // namespace
}  // namespace nemrix::hwtest
