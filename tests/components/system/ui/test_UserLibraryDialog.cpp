// The user-library dialog's widgets over its model: the texts of the three languages, the path
// label, the listing and the configure button.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/TestSupport.h"
#include "components/system/DLG_DLL.h"
#include "components/system/ui/UserLibraryDialog.h"

namespace nemrix {
namespace {

TEST(UserLibraryDialog, ShowsTheModelInEachLanguage) {
    struct Case {
        int language;
        const char* caption;
        const char* fileGroup;
        const char* functions;
        const char* import;
        const char* configure;
        const char* cancel;
        const char* noFile;
    };
    // The expected texts are UTF-8 and go through QString::fromUtf8 before they are compared,
    // which matters for the umlauts and accents a caption may hold.
    const Case cases[] = {
        {0, "DLL-Import", "DLL-Datei", "Importierte Funktionen", "&DLL importieren...", "&Einstellungen...",
         "&Abbrechen", "Keine DLL-Datei geladen."},
        {1, "DLL import", "DLL file", "Imported functions", "&Import DLL...", "&Configure...", "&Cancel",
         "No DLL file loaded."},
        {2, "Import DLL", "Fichier DLL", "Fonctions import\u00e9es", "&Importer DLL...", "&Configurer...", "&Annuler",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the model and form are built, and both are new in each turn,
        // so no text is left over from the language before.
        test::ScopedLanguage language(c.language);
        // The arrays start at zero and are declared before the model, so they outlive it.
        TBTDLL::ExtendedArray ext{};
        TBTDLL::DoubleArray dbl{};
        TDLLDlg model("", ext, dbl);
        // The model is prepared first, then ShowModel carries its state to the widgets.
        model.FormShow();
        TDLLForm form(model);
        form.ShowModel();
        EXPECT_EQ(form.size(), QSize(369, 246));
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        // The lookup goes by object name and gives null when no child matches, so renaming a
        // widget in the form would crash the test here rather than fail an expectation.
        EXPECT_EQ(form.findChild<QGroupBox*>("GroupBox2")->title(), QString::fromUtf8(c.fileGroup));
        EXPECT_EQ(form.findChild<QGroupBox*>("GroupBox1")->title(), QString::fromUtf8(c.functions));
        EXPECT_EQ(form.ImportButton()->text(), QString::fromUtf8(c.import));
        EXPECT_EQ(form.ConfigureButton()->text(), QString::fromUtf8(c.configure));
        EXPECT_EQ(form.findChild<QPushButton*>("CancelBtn")->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(form.PathLabel()->text(), QString::fromUtf8(c.noFile));
        // With no library loaded there is nothing to configure, so the button must be disabled.
        EXPECT_FALSE(form.ConfigureButton()->isEnabled());
        EXPECT_TRUE(form.findChild<QPushButton*>("OKBtn")->isDefault());
        EXPECT_TRUE(form.Memo()->isReadOnly());
    }
}

}  // namespace
}  // namespace nemrix
