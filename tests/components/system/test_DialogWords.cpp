// The words the system components' property dialogs show in each language.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"

using namespace nemrix;
using nemrix::test::ScopedLanguage;
using nemrix::test::TScriptedPresenter;

namespace {

// One row of the table: the label for the failure trace, a factory and the expected captions. The
// language number indexes `rows`, so rows[0] is German and rows[2] French.
struct DialogWords {
    const char* component;
    std::function<std::unique_ptr<TBauteil>()> make;
    // German, English, French: the dialog's first rows, in order.
    std::vector<std::string> rows[3];
};

// Returns the base pointer, so that factories for different component types fit the one
// std::function field.
template <class T>
std::unique_ptr<TBauteil> Make() {
    return NewObject<T>();
}

}  // namespace

TEST(SystemDialogWords, RowsShowTheWordsOfEachLanguage) {
    // The captions are single-byte Latin-1. A literal is split after an escape when a hex digit
    // follows: "\xE4fix" in one piece would take the f into the escape.
    const DialogWords cases[] = {
        {"measurement recorder",
         Make<TBTMesswertRecorder>,
         {{"Kan\xE4le", "Dateipr\xE4" "fix", "Datei \xFC" "berschreiben", "Zeit aufzeichnen", "Datum aufzeichnen",
           "Format"},
          {"Channels", "File prefix", "Overwrite file", "Record time", "Record date", "Format"},
          {"Canaux", "Fichier pr\xE9" "fixe", "R\xE9-\xE9" "criture fichier", "Enregistre heure", "Enregistre date",
           "Format"}}},
        {"sampler",
         Make<TBTSampler>,
         {{"Kan\xE4le", "Abtastrate [ms]", "Wiedergabeschleife", "Aufzeichnung in Datei", "Datei [*.smp]"},
          {"Channels", "Sample rate [ms]", "Loop playback", "Record to file", "File [*.smp]"},
          {"Canaux", "Taux d\xB4" "echantillonage [ms]", "Lecture en boucle", "Enregistrement dans fichier",
           "Fichier [*.smp]"}}},
    };
    for (const DialogWords& c : cases) {
        for (int language = 0; language < 3; ++language) {
            SCOPED_TRACE(std::string(c.component) + ", language " + std::to_string(language));
            ScopedLanguage scoped(language);
            // A new presenter for each language, so that one call means this dialog was shown
            // once.
            TScriptedPresenter presenter;
            presenter.Result = 2;
            auto component = c.make();
            component->EditProperties();
            ASSERT_EQ(presenter.Calls, 1);
            const std::vector<std::string>& expected = c.rows[language];
            // This must hold before the range below is built, because begin() plus the expected
            // size would otherwise run past the end. Further rows are allowed and not compared, so
            // a dialog may grow at its end.
            ASSERT_GE(presenter.RowCaptions.size(), expected.size());
            EXPECT_EQ(std::vector<std::string>(presenter.RowCaptions.begin(),
                                               presenter.RowCaptions.begin() + static_cast<long>(expected.size())),
                      expected);
        }
    }
}
