#include "uikit/ui/KitBrowseDlg.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHostAddress>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

#include "uikit/KitDraw.h"
#include "uikit/KitUtils.h"
#include "uikit/ui/KitDialogRunner.h"

namespace nemrix {

namespace {

QString Location(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QDir::homePath() : path;
}

QString Trimmed(const QString& path) {
    QString p = path.trimmed();
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

}  // namespace

QString KitSystemFolderPath(TKitSystemFolders folder) {
    using F = TKitSystemFolders;
    QString path;
    switch (folder) {
        case F::bfoDesktop:
        case F::bfoDesktopDirectory:
        case F::bfoCommonDesktopDirectory: path = Location(QStandardPaths::DesktopLocation); break;
        case F::bfoPersonal: path = Location(QStandardPaths::DocumentsLocation); break;
        case F::bfoCommonMusic: path = Location(QStandardPaths::MusicLocation); break;
        case F::bfoCommonPictures: path = Location(QStandardPaths::PicturesLocation); break;
        case F::bfoCommonVideos: path = Location(QStandardPaths::MoviesLocation); break;
        case F::bfoTemplates: path = QDir::home().filePath(QStringLiteral("Templates")); break;
        case F::bfoProfile: path = QDir::homePath(); break;
        case F::bfpProfiles: path = QFileInfo(QDir::homePath()).absolutePath(); break;
        case F::bfoAppData: path = Location(QStandardPaths::GenericConfigLocation); break;
        case F::bfoFonts: path = Location(QStandardPaths::FontsLocation); break;
        default: break;  // the computer, and what Linux has no folder for: the whole file system
    }
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        // A named folder that does not exist shows the home folder it would lie in.
        path = path.isEmpty() ? QStringLiteral("/") : QDir::homePath();
    }
    return path;
}

bool KitIsComputerName(const QString& name) {
    if (name.isEmpty() || name.size() > 253) return false;
    QHostAddress address;
    if (address.setAddress(name)) return true;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    QString host = name;
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& l : labels)
        if (!label.match(l).hasMatch()) return false;
    // An all-digit dotted name is a malformed address, not a host.
    static const QRegularExpression digits(QStringLiteral("^[0-9.]+$"));
    return !digits.match(host).hasMatch();
}

// The folder tree. Qt's views make their first row current when they take the focus without one;
// here only the user's click or key (or the program's selection, the start folder among it) makes
// a folder current, so the dialog does not open with OK enabled on a folder nobody chose.
class TKitFolderTree : public QTreeView {
public:
    using QTreeView::QTreeView;

    // Called once the tree has taken a new size (its rows laid out for it).
    std::function<void()> Resized;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTreeView::resizeEvent(event);
        if (Resized) Resized();
    }

    void focusInEvent(QFocusEvent* event) override {
        if (currentIndex().isValid() || selectionModel() == nullptr) {
            QTreeView::focusInEvent(event);
            return;
        }
        const QSignalBlocker quiet(selectionModel());
        QTreeView::focusInEvent(event);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
};

// The dialog window: built for one Execute.
class TKitBrowseDlgWindow : public QDialog {
public:
    TKitBrowseDlgWindow(TKitBrowseDlg& owner, QWidget* parent) : QDialog(parent), owner_(owner) {
        setObjectName(QStringLiteral("KitBrowseDlg"));
        setWindowModality(Qt::ApplicationModal);
        const TKitBrowseDlgOptions o = owner.Options;
        computer_ = (o & doBrowseForComputer) != 0;
        printer_ = !computer_ && (o & doBrowseForPrinter) != 0;
        setWindowTitle(owner.CaptionTitle.isEmpty()
                           ? (computer_ ? KitDialogText("Computer suchen", "Browse for Computer", "Rechercher un ordinateur")
                              : printer_ ? KitDialogText("Drucker suchen", "Browse for Printer", "Rechercher une imprimante")
                                         : KitDialogText("Ordner suchen", "Browse for Folder", "Rechercher un dossier"))
                           : owner.CaptionTitle);
        auto* layout = new QVBoxLayout(this);
        caption_ = new QLabel(owner.Caption, this);
        caption_->setObjectName(QStringLiteral("CaptionLabel"));
        caption_->setWordWrap(true);
        caption_->setVisible(!owner.Caption.isEmpty());
        layout->addWidget(caption_);
        status_ = new QLabel(this);
        status_->setObjectName(QStringLiteral("StatusLabel"));
        status_->setVisible((o & (doStatusText | doShowPath)) != 0 || computer_);
        layout->addWidget(status_);

        if (computer_) {
            auto* label = new QLabel(KitDialogText("Computername:", "Computer name:", "Nom de l\u2019ordinateur :"), this);
            layout->addWidget(label);
            name_ = new QLineEdit(this);
            name_->setObjectName(QStringLiteral("ComputerEdit"));
            label->setBuddy(name_);
            layout->addWidget(name_);
            layout->addStretch(1);
            connect(name_, &QLineEdit::textChanged, this, [this](const QString& name) {
                ok_->setEnabled(!name.trimmed().isEmpty());
            });
        } else if (printer_) {
            printers_ = new QListWidget(this);
            printers_->setObjectName(QStringLiteral("PrinterList"));
            printers_->addItems(QPrinterInfo::availablePrinterNames());
            layout->addWidget(printers_, 1);
            connect(printers_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
                ok_->setEnabled(!name.isEmpty());
            });
        } else {
            files_ = new QFileSystemModel(this);
            QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
            if (o & doShowFiles) filter |= QDir::Files;
            files_->setFilter(filter);
            files_->setReadOnly(false);
            root_ = KitSystemFolderPath(owner.StartFolder);
            files_->setRootPath(root_);
            auto* tree = new TKitFolderTree(this);
            tree->Resized = [this] { KeepChoiceInView(); };
            tree_ = tree;
            tree_->setObjectName(QStringLiteral("FolderTree"));
            tree_->setModel(files_);
            tree_->setRootIndex(files_->index(root_));
            for (int c = 1; c < files_->columnCount(); ++c) tree_->hideColumn(c);
            tree_->header()->hide();
            layout->addWidget(tree_, 1);
            if (o & doAllowEdit) {
                edit_ = new QLineEdit(this);
                edit_->setObjectName(QStringLiteral("FolderEdit"));
                layout->addWidget(edit_);
            }
            connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this](const QModelIndex& current) {
                        if (!programs_) UsersView();
                        SelectionChanged(current);
                    });
            // A click on the folder that is current already chooses it as well.
            connect(tree_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
                if (!initialized_ || !index.isValid() || index != tree_->currentIndex()) return;
                UsersView();
                ok_->setEnabled(true);
            });
            // The user's scrolling (bar, wheel) and opening or closing of folders take the view
            // over; the tree opening the chosen folder's parents is the program's.
            for (QScrollBar* bar : {tree_->verticalScrollBar(), tree_->horizontalScrollBar()})
                connect(bar, &QAbstractSlider::actionTriggered, this, [this] { following_ = false; });
            connect(tree_, &QTreeView::expanded, this, [this] { if (!programs_) following_ = false; });
            connect(tree_, &QTreeView::collapsed, this, [this] { if (!programs_) following_ = false; });
            // The folders load in the background and change while the dialog is open: rows come,
            // go and are sorted before the chosen folder, and each time it is brought back into
            // view until the user moves the view himself.
            connect(files_, &QAbstractItemModel::rowsInserted, this, [this] { KeepChoiceInView(); });
            connect(files_, &QAbstractItemModel::rowsRemoved, this, [this] { KeepChoiceInView(); });
            connect(files_, &QAbstractItemModel::rowsMoved, this, [this] { KeepChoiceInView(); });
            connect(files_, &QAbstractItemModel::layoutChanged, this, [this] { KeepChoiceInView(); });
            connect(files_, &QAbstractItemModel::modelReset, this, [this] { KeepChoiceInView(); });
            connect(files_, &QFileSystemModel::directoryLoaded, this, [this] { KeepChoiceInView(); });
        }

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("Buttons"));
        ok_ = buttons->button(QDialogButtonBox::Ok);
        if (tree_ != nullptr && (o & doNewGUI) && !(o & doNewGUINoNewFolderBtn)) {
            newFolder_ = buttons->addButton(KitDialogText("&Neuer Ordner", "&Make New Folder", "&Nouveau dossier"),
                                            QDialogButtonBox::ActionRole);
            newFolder_->setObjectName(QStringLiteral("NewFolderButton"));
            connect(newFolder_, &QPushButton::clicked, this, [this] { MakeNewFolder(); });
        }
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { Confirm(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(360, computer_ ? 170 : 400);
    }

    // The browse callback's start: title, status, selection, OK, placement, OnInit. A start
    // folder is chosen already (one that does not exist yet by its nearest folder that does): OK
    // takes it as it is; one outside the tree leaves OK to the user's choice.
    void Initialize() {
        if (!owner_.statusText_.isEmpty()) ShowStatus(owner_.statusText_);
        started_ = !owner_.selectedFolder_.isEmpty() && Select(owner_.selectedFolder_);
        ok_->setEnabled((owner_.Options & doEnableOK) != 0 || started_);
        initialized_ = true;
        Place();
        if (owner_.OnInit) owner_.OnInit(&owner_);
    }

    void ShowStatus(const QString& text) { status_->setText(text); }

    // The program's choice of a folder: the folder itself when the tree shows it (below its root;
    // a file only with doShowFiles), else the nearest folder above it that the tree shows; for a
    // folder that does not exist yet an untouched OK then answers it as it was asked for.
    // Whether a folder became the current one.
    bool Select(const QString& folder) {
        if (tree_ == nullptr) return false;  // a computer or a printer is chosen by name
        const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        const QModelIndex index = Shown(path);
        asked_.clear();
        if (!index.isValid()) return false;
        {
            const QScopedValueRollback<bool> ours(programs_, true);
            tree_->setCurrentIndex(index);
        }
        userChose_ = false;
        following_ = true;
        if (!QFileInfo::exists(path)) asked_ = path;
        KeepChoiceInView();
        return true;
    }

    QString CurrentPath() const {
        return tree_ != nullptr ? files_->filePath(tree_->currentIndex()) : QString();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        if (tree_ != nullptr) KeepChoiceInView();
    }

private:
    // The folder the tree shows for a path: the path's own row, or for a path that does not
    // exist (or a file among the folders) the row of the nearest folder above it; none outside
    // the tree's root.
    QModelIndex Shown(QString path) const {
        for (;;) {
            const QFileInfo info(path);
            if (info.isDir() || ((owner_.Options & doShowFiles) && info.exists())) break;
            const QString above = info.path();
            if (above == path) return {};
            path = above;
        }
        const QModelIndex index = files_->index(path);
        if (!index.isValid()) return {};
        if (tree_->rootIndex() == QModelIndex()) return index;
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            if (above == tree_->rootIndex()) return index;
        return {};
    }

    // The user moved the view or the choice himself: the tree no longer follows the chosen folder,
    // and OK answers what he chose.
    void UsersView() {
        if (!initialized_) return;
        following_ = false;
        userChose_ = true;
    }

    // The chosen folder's row brought back into view (centred) when it is not wholly in view,
    // while the tree follows it.
    void KeepChoiceInView() {
        if (!following_ || tree_ == nullptr) return;
        const QModelIndex current = tree_->currentIndex();
        if (!current.isValid()) return;
        const QRect row = tree_->visualRect(current);
        const QRect view = tree_->viewport()->rect();
        if (row.isValid() && row.top() >= view.top() && row.bottom() <= view.bottom()) return;
        const QScopedValueRollback<bool> ours(programs_, true);
        tree_->scrollTo(current, QAbstractItemView::PositionAtCenter);
    }

    void Place() {
        if (owner_.Position == TKitDlgPosition::bpCustom) return;
        const TRect reference = KitReferenceRect(static_cast<int>(owner_.RelatePos));
        const QSize size = frameGeometry().size().expandedTo(this->size());
        const TRect window = Rect(0, 0, size.width(), size.height());
        move(KitPlaceWindow(window, reference, static_cast<int>(owner_.Position), KitReferenceRect(0)));
    }

    void SelectionChanged(const QModelIndex& current) {
        const QString path = files_->filePath(current);
        if (edit_ != nullptr) edit_->setText(files_->fileName(current));
        if (initialized_) ok_->setEnabled(current.isValid());
        if ((owner_.Options & doShowPath) || owner_.OnSelectionChanged) {
            if (owner_.Options & doShowPath)
                owner_.SetStatusText(QString::fromStdString(KitShortenPath(path.toStdString(), 40)));
            if (owner_.OnSelectionChanged) owner_.OnSelectionChanged(&owner_, this, path);
        }
    }

    void MakeNewFolder() {
        QString parent = CurrentPath();
        if (parent.isEmpty()) parent = root_;
        const QString base = KitDialogText("Neuer Ordner", "New Folder", "Nouveau dossier");
        QDir dir(parent);
        QString name = base;
        for (int n = 2; dir.exists(name) && n < 1000; ++n) name = base + QStringLiteral(" (%1)").arg(n);
        if (!dir.mkdir(name)) {
            ShowStatus(KitDialogText("Der Ordner kann nicht angelegt werden.", "The folder cannot be created.",
                                     "Impossible de cr\u00e9er le dossier."));
            return;
        }
        if (Select(dir.filePath(name))) userChose_ = true;
    }

    void Confirm() {
        if (computer_) {
            const QString name = name_->text().trimmed();
            if (!KitIsComputerName(name)) {
                ShowStatus(KitDialogText("Ung\u00fcltiger Computername.", "Invalid computer name.",
                                         "Nom d\u2019ordinateur non valide."));
                return;
            }
            owner_.selectedFolder_.clear();
            owner_.displayName_ = name;
            owner_.chosenByUser_ = true;
            accept();
            return;
        }
        if (printer_) {
            if (printers_->currentItem() == nullptr) return;
            owner_.selectedFolder_.clear();
            owner_.displayName_ = printers_->currentItem()->text();
            owner_.chosenByUser_ = true;
            accept();
            return;
        }
        const QModelIndex current = tree_->currentIndex();
        // Untouched, a folder that does not exist yet stays as it was asked for.
        QString path = !userChose_ && !asked_.isEmpty() && current.isValid() ? asked_ : CurrentPath();
        bool chosen = userChose_ || !started_;
        if (edit_ != nullptr) {
            const QString typed = edit_->text().trimmed();
            if (!typed.isEmpty() && !(current.isValid() && typed == files_->fileName(current))) {
                const QString base = current.isValid() ? path : root_;
                const QString candidate = QDir::cleanPath(QDir(base).absoluteFilePath(typed));
                const QFileInfo info(candidate);
                if (!(info.isDir() || ((owner_.Options & doShowFiles) && info.exists()))) {
                    bool cancel = false;
                    if (owner_.OnValidate) owner_.OnValidate(&owner_, typed, cancel);
                    if (!cancel) reject();
                    return;
                }
                path = candidate;
                chosen = true;
            }
        }
        if (path.isEmpty()) return;
        owner_.chosenByUser_ = chosen;
        owner_.selectedFolder_ = Trimmed(path);
        owner_.displayName_ = QFileInfo(owner_.selectedFolder_).fileName();
        if (owner_.displayName_.isEmpty()) owner_.displayName_ = owner_.selectedFolder_;
        accept();
    }

    TKitBrowseDlg& owner_;
    bool computer_ = false, printer_ = false, initialized_ = false;
    // A start folder was chosen when the dialog opened.
    bool started_ = false;
    // The program (not the user) is moving the tree; the tree keeps the chosen folder in view; the
    // user has chosen a folder since the program's last choice.
    bool programs_ = false, following_ = false, userChose_ = false;
    // The folder the program asked for when it does not exist yet (its nearest folder is chosen).
    QString asked_;
    QString root_;
    QLabel* caption_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QListWidget* printers_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    QTreeView* tree_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* newFolder_ = nullptr;
};

TKitBrowseDlg::TKitBrowseDlg(QObject* owner) : TKitCustomComponent(owner) {}

TKitBrowseDlg::~TKitBrowseDlg() { Destroying(); }

void TKitBrowseDlg::SetStatusText(const QString& text) {
    if (text == statusText_) return;
    statusText_ = text;
    if (auto* window = static_cast<TKitBrowseDlgWindow*>(dialog_.data())) window->ShowStatus(text);
}

void TKitBrowseDlg::SetSelectedFolder(const QString& folder) {
    if (folder == selectedFolder_) return;
    selectedFolder_ = folder;
    if (auto* window = static_cast<TKitBrowseDlgWindow*>(dialog_.data())) window->Select(folder);
}

bool TKitBrowseDlg::Execute() {
    if (dialog_ != nullptr) return false;  // already open
    QWidget* parent = nullptr;
    if (auto* w = qobject_cast<QWidget*>(Owner())) parent = w->window();
    if (parent == nullptr) parent = QApplication::activeWindow();
    displayName_.clear();
    chosenByUser_ = false;
    TKitBrowseDlgWindow window(*this, parent);
    dialog_ = &window;
    window.Initialize();
    const bool confirmed = KitRunDialog(window) == QDialog::Accepted;
    dialog_ = nullptr;
    return confirmed;
}

}  // namespace nemrix
