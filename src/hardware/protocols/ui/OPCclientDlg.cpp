/*
 * Builds the property dialog's widgets and ties them to the state and logic inherited from
 * TOPCclientForm. User actions write a state field or call a handler of the form, and StateChanged
 * copies the state back into the widgets. While it does so, updating_ is set, so that the signals
 * caused by the copying are not taken for user input. The form's show, browse and server selection
 * handlers run through Guarded, which reports their exceptions. InstallOPCclientDialog registers a
 * maker that creates a new dialog on each call.
 */
#include "hardware/protocols/ui/OPCclientDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ListTexts.h"
#include "core/ui/ScreenFit.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitBrowseDlg.h"

namespace nemrix {

namespace {

QStringList ToQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) list.append(FromCp1252(text));
    return list;
}

// The list shows the texts and the selection; its rows keep their items.
void ShowList(QListWidget& list, const std::vector<std::string>& texts, int current) {
    ShowListTexts(list, ToQStrings(texts));
    if (list.currentRow() != current) list.setCurrentRow(current);
    // Current row and selection are separate in a list view, so an index below 0, meaning none,
    // also needs the highlight removed.
    if (current < 0) list.clearSelection();
}

}  // namespace

// Widgets are created and filled first and connected afterwards, so the initial values set here do
// not reach the form's fields. The last two calls then bring in the captions and the form's state.
TOPCclientDlg::TOPCclientDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OPCclientDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    resize(kWidth, kHeight);

    HostGroup = new QGroupBox(this);
    HostEdit = new QLineEdit(HostGroup);
    HostEdit->setObjectName(QStringLiteral("HostEdit"));
    BrowseBtn = new QPushButton(HostGroup);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    auto* hostLayout = new QHBoxLayout(HostGroup);
    hostLayout->addWidget(HostEdit, 1);
    hostLayout->addWidget(BrowseBtn);

    ServerGroup = new QGroupBox(this);
    cbServers = new QComboBox(ServerGroup);
    cbServers->setObjectName(QStringLiteral("cbServers"));
    cbServers->setEditable(true);
    // Enter in the edit field would otherwise add the typed name as an entry, and the box's
    // indexes would no longer match Servers.
    cbServers->setInsertPolicy(QComboBox::NoInsert);
    NoticeLabel = new QLabel(ServerGroup);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    NoticeLabel->setWordWrap(true);
    auto* serverLayout = new QVBoxLayout(ServerGroup);
    serverLayout->addWidget(cbServers);
    serverLayout->addWidget(NoticeLabel);

    RateGroup = new QGroupBox(this);
    seUpdateRate = new QSpinBox(RateGroup);
    seUpdateRate->setObjectName(QStringLiteral("seUpdateRate"));
    // The range comes before the value: a spin box starts with 0 to 99 and clamps whatever is set
    // to its present range.
    seUpdateRate->setRange(kMinUpdateRate, kMaxUpdateRate);
    seUpdateRate->setSingleStep(kUpdateRateStep);
    seUpdateRate->setValue(TOPC_DA2_Client::kDefaultUpdateRate);
    RateUnit = new QLabel(RateGroup);
    auto* rateLayout = new QHBoxLayout(RateGroup);
    rateLayout->addWidget(seUpdateRate, 1);
    rateLayout->addWidget(RateUnit);

    ItemsGroup = new QGroupBox(this);
    lbItems = new QListWidget(ItemsGroup);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    auto* itemsLayout = new QVBoxLayout(ItemsGroup);
    itemsLayout->addWidget(lbItems);

    UsedGroup = new QGroupBox(this);
    lbUsedItems = new QListWidget(UsedGroup);
    lbUsedItems->setObjectName(QStringLiteral("lbUsedItems"));
    AddBtn = new QPushButton(UsedGroup);
    DelBtn = new QPushButton(UsedGroup);
    ClearBtn = new QPushButton(UsedGroup);
    UpBtn = new QPushButton(UsedGroup);
    DownBtn = new QPushButton(UsedGroup);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    auto* usedButtons = new QVBoxLayout;
    for (QPushButton* button : {AddBtn, DelBtn, ClearBtn, UpBtn, DownBtn}) {
        // A focused auto-default button takes over the Enter key in a dialog. Turned off here,
        // Enter stays with OKBtn after one of these has been used.
        button->setAutoDefault(false);
        usedButtons->addWidget(button);
    }
    usedButtons->addStretch(1);
    auto* usedLayout = new QHBoxLayout(UsedGroup);
    usedLayout->addWidget(lbUsedItems, 1);
    usedLayout->addLayout(usedButtons);

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    BrowseBtn->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);

    auto* grid = new QGridLayout;
    grid->addWidget(HostGroup, 0, 0);
    grid->addWidget(RateGroup, 0, 1);
    grid->addWidget(ServerGroup, 1, 0, 1, 2);
    grid->addWidget(ItemsGroup, 2, 0);
    grid->addWidget(UsedGroup, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);

    PCDlg = new TKitBrowseDlg(this);
    PCDlg->StartFolder = TKitSystemFolders::bfoNetwork;
    PCDlg->Options = doBrowseForComputer | doShowPath;

    // textEdited is emitted for the user's typing but not for setText, so this handler needs no
    // updating_ test.
    connect(HostEdit, &QLineEdit::textEdited, this, [this](const QString& text) { HostText = ToCp1252(text); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseBtnClick(); }); });
    // Unlike textEdited, editTextChanged also comes from clear, setCurrentIndex and setEditText.
    // Without the test, StateChanged would overwrite ServerText with texts that appear only in
    // passing.
    connect(cbServers, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!updating_) ServerText = ToCp1252(text);
    });
    // activated is emitted only when the user picks an entry, even the one already current, so
    // updating_ is not needed here.
    connect(cbServers, &QComboBox::activated, this, [this](int index) {
        Guarded([this, index] { SelectServer(index, true); });
    });
    connect(seUpdateRate, &QSpinBox::valueChanged, this, [this](int value) {
        if (!updating_) UpdateRate = value;
    });
    // Filling the list or setting its row in StateChanged also changes the current row; only a
    // change from outside that copying is a selection.
    connect(lbItems, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!updating_) SelectItem(row);
    });
    connect(lbItems, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The clicked row is selected explicitly so that AddBtnClick acts on it, even where
        // currentRowChanged was not emitted because the row was already current.
        SelectItem(lbItems->row(item));
        AddBtnClick();
    });
    connect(lbUsedItems, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!updating_) SelectUsedItem(row);
    });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    // Nothing is collected from the widgets on OK: the handlers above have kept the form's fields
    // up to date all along.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    ApplyLanguage();
    StateChanged();
}

// The widgets, PCDlg included, are children of the dialog or of its groups and are deleted with it
// by Qt.
TOPCclientDlg::~TOPCclientDlg() = default;

// Sets the window title too, so a caption given through SetFormCaption lasts only until the next
// call of this method.
void TOPCclientDlg::ApplyLanguage() {
    const TOPCclientTexts t = OPCclientTexts();
    setWindowTitle(FromCp1252(t.Caption));
    HostGroup->setTitle(FromCp1252(t.HostGroup));
    ServerGroup->setTitle(FromCp1252(t.ServerGroup));
    RateGroup->setTitle(FromCp1252(t.RateGroup));
    RateUnit->setText(FromCp1252(t.RateUnit));
    ItemsGroup->setTitle(FromCp1252(t.ItemsGroup));
    UsedGroup->setTitle(FromCp1252(t.UsedGroup));
    BrowseBtn->setText(FromCp1252(t.Browse));
    AddBtn->setText(FromCp1252(t.Add));
    DelBtn->setText(FromCp1252(t.Delete));
    ClearBtn->setText(FromCp1252(t.Clear));
    UpBtn->setText(FromCp1252(t.Up));
    DownBtn->setText(FromCp1252(t.Down));
    OKBtn->setText(FromCp1252(t.Ok));
    CancelBtn->setText(FromCp1252(t.Cancel));
}

// Qt does not support exceptions thrown out of a slot or event handler through its event loop, so
// everything is caught here. The handler ends at the point of the error and the dialog stays open.
template <class F>
void TOPCclientDlg::Guarded(F&& handler) {
    try {
        handler();
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

// Returns 1 for OK and 2 for every other way of closing, such as Cancel or Escape.
int TOPCclientDlg::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void TOPCclientDlg::SetFormCaption(const QString& caption) { setWindowTitle(caption); }

// When the browser is cancelled the result is false and name keeps its old content.
bool TOPCclientDlg::BrowseForComputer(std::string& name) {
    if (!PCDlg->Execute()) return false;
    name = ToCp1252(PCDlg->DisplayName());
    return true;
}

void TOPCclientDlg::StateChanged() {
    // A handler that reports a change while the widgets are being filled returns here, which
    // prevents recursion. Below, most widgets are set only where they differ from the state, as a
    // needless set could disturb what the user is doing.
    if (updating_) return;
    updating_ = true;
    const QString host = FromCp1252(HostText);
    // setText moves the cursor to the end, so writing back an equal text would disturb typing in
    // the middle of the name.
    if (HostEdit->text() != host) HostEdit->setText(host);
    const QStringList servers = ToQStrings(Servers);
    QStringList shown;
    for (int i = 0; i < cbServers->count(); ++i) shown.append(cbServers->itemText(i));
    // The entries are rebuilt only when the servers have changed, because clear also drops the
    // current index and the edit text.
    if (shown != servers) {
        cbServers->clear();
        cbServers->addItems(servers);
    }
    // The order is entries, index, text. Filling an empty box can select its first entry, so the
    // index follows the entries; setting the index replaces the edit text, so the text comes last.
    // With ServerIndex -1 and a typed name, the index step empties the field and the next step
    // puts the name back.
    if (cbServers->currentIndex() != ServerIndex) cbServers->setCurrentIndex(ServerIndex);
    const QString server = FromCp1252(ServerText);
    if (cbServers->currentText() != server) cbServers->setEditText(server);
    NoticeLabel->setText(FromCp1252(Notice));
    NoticeLabel->setVisible(!Notice.empty());
    // A rate outside the spin box's range is shown clamped, while UpdateRate keeps its value
    // because updating_ blocks the signal.
    if (seUpdateRate->value() != UpdateRate) seUpdateRate->setValue(UpdateRate);
    ShowList(*lbItems, Items, ItemIndex);
    ShowList(*lbUsedItems, UsedItems, UsedIndex);
    AddBtn->setEnabled(AddEnabled);
    DelBtn->setEnabled(DelEnabled);
    ClearBtn->setEnabled(ClearEnabled);
    UpBtn->setEnabled(UpEnabled);
    DownBtn->setEnabled(DownEnabled);
    updating_ = false;
}

void TOPCclientDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. FormShow is skipped then, so it runs only when the program shows the dialog.
    if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

bool TOPCclientDlg::event(QEvent* event) {
    // Help events are offered to the help handler first; those it does not take go the normal way
    // through QDialog.
    if (HandleHelpEvent(event, TOPC_DA2_Client::kHelpContext)) return true;
    return QDialog::event(event);
}

void InstallOPCclientDialog() {
    SetOPCclientFormMaker([]() -> std::unique_ptr<TOPCclientForm> {
        // The parent is looked up at each call, so a new dialog belongs to whichever one is active
        // at that moment.
        return std::make_unique<TOPCclientDlg>(ActiveDialogParent());
    });
}

}  // namespace nemrix
