/*
 * Builds the dialog around a TProjectPackager it does not own: the constructor makes the widgets
 * and hooks itself into the packager, Prepare fills in the proposed target, and BuildPackage
 * starts the work with the texts of the two edit fields. The packager reports back through its
 * callbacks, one to show the status lines and one to let the user choose files. CompilierenClick
 * ties both objects together for one modal run. Prepare has to come before browsing, because the
 * folder name appended to a browsed folder is set there.
 */
#include "app/Compiler.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/system/FileCommon.h"
#include "core/files/ProjectFile.h"
#include "core/model/OutsideActions.h"
#include "core/files/Startup.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/Main.h"
#include "platform/ProgramLauncher.h"
#include "uikit/ui/KitBrowseDlg.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The texts are written in UTF-8 and decoded that way after the language is picked.
QString Text(const char* german, const char* english, const char* french) {
    return QString::fromUtf8(ByLanguage(german, english, french));
}

// An empty folder stays empty; a slash added to it would turn it into the root folder.
QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

}  // namespace

// Shows one row per file and reads the ticks back by row number. The rows stay unsorted, so row i
// belongs to files[i], and the original path is returned instead of the displayed text converted
// back.
std::vector<std::string> ChoosePackageFiles(const std::vector<std::string>& files, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PackageFiles"));
    dialog.setWindowTitle(QStringLiteral("Compiler"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel(Text("Das Projekt nennt diese Dateien. Nur angekreuzte kommen ins Paket:",
                                  "The project names these files. Only ticked ones go into the package:",
                                  "Le projet désigne ces fichiers. Seuls ceux cochés vont dans le paquet :"),
                             &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("Files"));
    list->setMinimumWidth(560);
    for (const std::string& file : files) {
        auto* item = new QListWidgetItem(PathToQ(file), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A project from elsewhere offers only what lies in its own or the data folder.
        const bool offered = OutsideActionsAllowed() || InReadPlace(file);
        // This is just the start value: the row stays checkable, so the user may still add the
        // file.
        item->setCheckState(offered ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
    std::vector<std::string> chosen;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) chosen.push_back(files[static_cast<std::size_t>(i)]);
    }
    return chosen;
}

// Creates the widgets, then wires the buttons and the packager. The packager is held by reference
// and gets callbacks that point to this dialog, so it must outlive the dialog and must not build
// any more once the dialog is gone.
TCompiler::TCompiler(TProjectPackager& packager, QWidget* parent) : QDialog(parent), packager_(packager) {
    setObjectName(QStringLiteral("Compiler"));
    setWindowTitle(QStringLiteral("Compiler"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    auto* layout = new QVBoxLayout(this);

    Label5 = new QLabel(Text("Der Compiler macht aus Ihrem Projekt ein eigenständiges Programm, das auch ohne "
                             "Tessoran lauffähig ist...",
                             "The compiler creates an executable file from your project, that can be run without "
                             "having Tessoran installed.",
                             "Le compilateur créé un fichier exécutable à partir de votre projet, lequel pourra être "
                             "lancé sans avoir besoin de disposer de Tessoran."),
                        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    layout->addWidget(Label5);

    Label1 = new QLabel(Text("Das Projekt wird in diesen Ordner compiliert. Der Ordner wird ggf. angelegt.",
                             "The project is compiled to this directory. The directory will be created, if necessary.",
                             "Le projet est compilé dans ce répertoire. Le répertoire sera créé, si nécessaire."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    auto* pathRow = new QHBoxLayout;
    CompilePath = new QLineEdit(this);
    CompilePath->setObjectName(QStringLiteral("CompilePath"));
    CompilePath->setMinimumWidth(380);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);  // a tool button: Return still compiles
    pathRow->addWidget(CompilePath, 1);
    pathRow->addWidget(SpeedButton1);
    layout->addLayout(pathRow);

    Label2 = new QLabel(Text("Name der ausführbaren Datei: (ohne Endung)", "Name of executable file. (without extension)",
                             "Nom du fichier exécutable. (sans extension)"),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);
    auto* nameRow = new QHBoxLayout;
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    ExtensionLabel = new QLabel(QString(), this);
    ExtensionLabel->setObjectName(QStringLiteral("Label3"));
    nameRow->addWidget(FileEdit, 1);
    nameRow->addWidget(ExtensionLabel);
    layout->addLayout(nameRow);

    Label4 = new QLabel(QStringLiteral("Status:"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(Label4);
    StatusLines = new QListWidget(this);
    StatusLines->setObjectName(QStringLiteral("StatusLines"));
    StatusLines->setMinimumHeight(200);
    layout->addWidget(StatusLines, 1);

    auto* buttons = new QHBoxLayout;
    CancelBtn = new QPushButton(Text("&Schliessen", "&Close", "&Fermer"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CompileBtn = new QPushButton(Text("&Compilieren", "C&ompile", "C&ompiler"), this);
    CompileBtn->setObjectName(QStringLiteral("CompileBtn"));
    CompileBtn->setDefault(true);
    StartBtn = new QPushButton(Text("Compilieren + &Starten", "Compile + &Run", "Compiler + &Exécuter"), this);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    buttons->addWidget(CompileBtn);
    buttons->addWidget(StartBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CompileBtn, &QPushButton::clicked, this, [this] { BuildPackage(false); });
    connect(StartBtn, &QPushButton::clicked, this, [this] { BuildPackage(true); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { BrowseClick(); });

    packager_.Owner = this;
    packager_.LinesChanged = [this] { ShowLines(); };
    // Called by the packager with the files to offer; the choice opens as a further modal dialog
    // above this one.
    packager_.ChooseFiles = [this](const std::vector<std::string>& files) { return ChoosePackageFiles(files, this); };
    // The default start passes no arguments and uses the program's own folder as working folder,
    // so /p/out/lamp runs in /p/out.
    Launch = [](const QString& program) {
        int64_t pid = 0;
        return platform::StartDetachedProgram(program, {}, &pid, QFileInfo(program).path());
    };
}

// Help events are taken first; the base class gets those that HandleHelpEvent did not use.
bool TCompiler::event(QEvent* event) {
    if (HandleHelpEvent(event, kHelpContext)) return true;
    return QDialog::event(event);
}

void TCompiler::Prepare(const std::string& projectFile, const QString& projectsFolder, const QString& programFolder) {
    const QString base = projectsFolder.isEmpty() ? programFolder : projectsFolder;
    CompilePath->setText(TProjectPackager::ProposedFolder(base, projectFile));
    // Cuts the base off the proposal to get the bare folder name: with base /p and the proposal
    // /p/compilation_lamp/, mid(3) leaves compilation_lamp/ and the chop takes the slash.
    // WithSlash counts the separator whether or not the base was given with one. This relies on
    // ProposedFolder putting its folder straight below the base and ending it with a slash.
    FolderName = CompilePath->text().mid(WithSlash(base).size());
    FolderName.chop(1);
    FileEdit->setText(TProjectPackager::ProposedName(projectFile));
    packager_.ClearStatusLines();
}

// With the FolderName compilation_lamp, the folder /media/stick gives the target
// /media/stick/compilation_lamp/.
void TCompiler::ApplyBrowsedFolder(const QString& folder) {
    CompilePath->setText(WithSlash(folder) + FolderName + QLatin1Char('/'));
}

void TCompiler::BrowseClick() {
    const QString target = CompilePath->text().trimmed();
    // cleanPath drops the closing slash first. Without that, absolutePath of /p/compilation_lamp/
    // would be that folder itself and not /p, which holds it. An empty field gives an empty start
    // folder.
    const QString holder = target.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(target)).absolutePath();
    TKitBrowseDlg browse(this);
    browse.SetSelectedFolder(holder);
    if (!browse.Execute()) return;
    // The folder that holds the target, confirmed untouched: the target stays as it is. A folder
    // the user chose, that one too, takes the package's folder name.
    if (!browse.ChosenByUser()) return;
    ApplyBrowsedFolder(browse.SelectedFolder());
}

void TCompiler::BuildPackage(bool start) {
    const QString program = packager_.BuildPackage(CompilePath->text(), FileEdit->text());
    // An empty path means that there is no program to start. Launch is tested as well, because
    // calling an empty std::function throws.
    if (start && !program.isEmpty() && Launch) Launch(program);
}

// Brings the list widget into step with the packager's lines: rows whose text differs are
// rewritten, missing ones appended. With 5 rows shown and 2 lines left, the widget is cleared and
// both lines are added anew.
void TCompiler::ShowLines() {
    const QStringList& lines = packager_.StatusLines();
    // Lines only grow or change at the end while packaging; a cleared list starts again.
    if (StatusLines->count() > lines.size()) StatusLines->clear();
    for (int i = 0; i < lines.size(); ++i) {
        if (i < StatusLines->count()) {
            if (StatusLines->item(i)->text() != lines[i]) StatusLines->item(i)->setText(lines[i]);
        } else {
            StatusLines->addItem(lines[i]);
        }
    }
    if (StatusLines->count() > 0) StatusLines->scrollToBottom();
}

// The packager is declared before the dialog, so it is destroyed after it and the dialog's
// reference stays valid. Its front panel and status text callback are set before exec, since a
// build can start as soon as the dialog is shown.
void CompilierenClick(TForm1& form, TFrontplatte* frontPanel) {
    TProjectPackager packager(form.Projects(), QCoreApplication::applicationFilePath(), SettingsLocation());
    packager.FrontPanel = frontPanel;
    packager.SetStatusText = [&form](const std::string& text) { form.SetStatusText(text); };
    TCompiler dialog(packager, &form);
    dialog.Prepare(form.Projects().ProjectFileName(), PathToQ(TProjectFiles::ProjectsFolder()),
                   PathToQ(form.ProgramFolder()));
    dialog.exec();
}

}  // namespace nemrix
