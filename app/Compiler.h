#pragma once
// The dialog "Compiler": the user picks the folder and the program name of the package, builds it
// ("&Compilieren") and may start the copy at once ("Compilieren + &Starten"); the status list shows
// every step of the package builder.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "app/ProjectPackage.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace nemrix {

class TForm1;
class TFrontplatte;

// The files of a package the user ticks among those the project names (modal; all unticked ones
// stay out).
std::vector<std::string> ChoosePackageFiles(const std::vector<std::string>& files, QWidget* parent);

class TCompiler : public QDialog {
public:
    static constexpr int kHelpContext = 45000;

    TCompiler(TProjectPackager& packager, QWidget* parent = nullptr);

    QLabel* Label5;     // the introduction
    QLabel* Label1;
    QLineEdit* CompilePath;
    QToolButton* SpeedButton1;  // folder browse
    QLabel* Label2;
    QLineEdit* FileEdit;
    QLabel* ExtensionLabel;  // empty: Linux programs carry no extension
    QLabel* Label4;
    QListWidget* StatusLines;
    QPushButton* CancelBtn;
    QPushButton* CompileBtn;
    QPushButton* StartBtn;

    // "compilation_" + the project title in lower case: added to every folder chosen by browsing.
    QString FolderName;

    // Starts the built copy (its path; its folder is the working folder); true when it started.
    // Tests put their own in place of the program start.
    std::function<bool(const QString& program)> Launch;

    // The proposal for the project file (Windows-1252, empty: not saved) below the projects folder,
    // or the program folder when none is set; the status list is emptied.
    void Prepare(const std::string& projectFile, const QString& projectsFolder, const QString& programFolder);
    // A folder chosen by browsing: it + FolderName becomes the target folder.
    void ApplyBrowsedFolder(const QString& folder);
    // "SpeedButton1": the folder dialog, starting at the folder that holds the target (chosen, so
    // that an untouched OK keeps the target).
    void BrowseClick();
    // The two build buttons; start runs the copy after a successful build.
    void BuildPackage(bool start);

protected:
    bool event(QEvent* event) override;

private:
    void ShowLines();

    TProjectPackager& packager_;
};

// "&Compilieren...": the dialog for the main window's project, shown modally.
void CompilierenClick(TForm1& form, TFrontplatte* frontPanel);

}  // namespace nemrix
