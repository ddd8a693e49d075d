/*
 * Edits a Calvir configuration in a dialog: channel modes, limits, sensor scaling and reference
 * voltage are changed in config_, uploaded over a COM port and kept in files. The channel combo
 * picks the record that Current returns, and the edit handlers write straight into it. ShowChannel
 * carries the record back to the controls with showing_ set, so that the handlers it triggers
 * store nothing. UpdateVisibility picks the groups that suit the mode, while UpdateLabels renews
 * the derived texts, the line list and the module picture. The language texts must be filled in
 * before a saved configuration is read, because the memory combo gets its entries there.
 */
#include "hardware/modules/ui/CalvirConfigForm.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/files/Startup.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_Com.h"
#include "platform/Locale.h"
#include "platform/SafeSave.h"
#include "uikit/ui/KitSpinEdit.h"
#include "platform/FileName.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

constexpr int kStreamBuffer = 20000;
constexpr int kProgressStep = 5;
// 1 << 20 is 1048576 bytes. LoadFromFile checks the size before readAll, so a large file chosen by
// mistake is not pulled into memory; a file of exactly this size still passes.
constexpr qint64 kMaxFileSize = 1 << 20;  // a configuration is a few hundred bytes

bool German(int language) { return language == 0; }

QString Q(const std::string& text) { return FromCp1252(text); }

// German or English (English also for French).
QString GE(int language, const char* german, const char* english) { return Q(German(language) ? german : english); }

// Indices from kCalvirLines on are the difference channels. The others go through Translate, which
// is why the constructor sees to the translation table before the first texts are made.
std::string ChannelEntry(int index) {
    if (index >= kCalvirLines) return "DIFF " + TChannelData::LineName(index);
    return Translate("Kanal") + " " + TChannelData::LineName(index);
}

std::string AlarmLine(int index) {
    return index >= kCalvirLines ? "DIFF " + TChannelData::LineName(index) : TChannelData::LineName(index);
}

// Every item of a combo replaced, the selected index kept.
void Refill(QComboBox* combo, const QStringList& items) {
    const int index = combo->currentIndex();
    // Without the blocker, clear and addItems would emit currentIndexChanged and run the change
    // handlers for a choice nobody made.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // On the first fill the old index is -1, so entry 0 is selected; an index past the end of a
    // shorter new list falls back to 0 as well.
    combo->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
}

// Numbers are typed and shown with the locale's decimal separator.
double ParsedOr(const QString& text, double fallback) {
    QString plain = text.trimmed();
    plain.replace(FromCp1252(platform::DecimalSeparator()), QStringLiteral("."));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Up to twelve significant digits without trailing zeros, in the form ParsedOr reads back: 2.50 is
// shown as 2,5 where the separator is a comma.
QString PlainNumber(double value) {
    return QString::number(value, 'g', 12).replace(QLatin1Char('.'), FromCp1252(platform::DecimalSeparator()));
}

// A QPointer turns null when the dialog is destroyed, so CalvirConfigDlg can tell a deleted dialog
// from a living one and make a new one.
QPointer<TCalvirConfigForm> g_calvirDlg;

}  // namespace

// ===================================================================================== picture

TCalvirModuleView::TCalvirModuleView(QWidget* parent) : QWidget(parent) {
    // The default configuration gives the widget a picture and a size before the form sets the
    // real one.
    SetPicture(CalvirPicture(TCalvirConfig(), 0));
}

// The picture is stored first because the widget's size is read from it. The update call is needed
// too, since setFixedSize alone brings no repaint when the new picture has the same size as the
// old.
void TCalvirModuleView::SetPicture(TCalvirPicture picture) {
    picture_ = std::move(picture);
    setFixedSize(picture_.Size);
    update();
}

void TCalvirModuleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCalvirPicture(painter, picture_);
}

// ===================================================================================== creation

TCalvirConfigForm::TCalvirConfigForm(bool standalone, QWidget* parent) : QDialog(parent), standalone_(standalone) {
    setModal(true);
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);

    ChannelGroup = new QGroupBox(this);
    auto* channelGrid = new QGridLayout(ChannelGroup);
    channel_combo = new QComboBox(ChannelGroup);
    ModeLabel = new QLabel(ChannelGroup);
    Mode_Combo = new QComboBox(ChannelGroup);
    NameLabel = new QLabel(ChannelGroup);
    Name_Edit = new QLineEdit(ChannelGroup);
    Name_Edit->setMaxLength(kCalvirNameLength);
    channelGrid->addWidget(channel_combo, 0, 0, 1, 2);
    channelGrid->addWidget(ModeLabel, 1, 0);
    channelGrid->addWidget(Mode_Combo, 1, 1);
    channelGrid->addWidget(NameLabel, 2, 0);
    channelGrid->addWidget(Name_Edit, 2, 1);
    left->addWidget(ChannelGroup);

    AlarmGroup = new QGroupBox(this);
    auto* alarmGrid = new QGridLayout(AlarmGroup);
    ConditionLabel = new QLabel(AlarmGroup);
    Alarm_Combo = new QComboBox(AlarmGroup);
    cbAlarmMode = new QComboBox(AlarmGroup);
    cbAlarmMode->addItems({QStringLiteral("Normal"), QStringLiteral("Blink")});
    alarmGrid->addWidget(ConditionLabel, 0, 0);
    alarmGrid->addWidget(Alarm_Combo, 0, 1);
    alarmGrid->addWidget(cbAlarmMode, 1, 1);
    left->addWidget(AlarmGroup);

    LimitsGroup = new QGroupBox(this);
    auto* limitsGrid = new QGridLayout(LimitsGroup);
    HighLabel = new QLabel(LimitsGroup);
    LowLabel = new QLabel(LimitsGroup);
    High_Edit = new QLineEdit(LimitsGroup);
    Low_Edit = new QLineEdit(LimitsGroup);
    HighUnitLabel = new QLabel(LimitsGroup);
    LowUnitLabel = new QLabel(LimitsGroup);
    HighLimitLabel = new QLabel(LimitsGroup);
    LowLimitLabel = new QLabel(LimitsGroup);
    for (QLabel* grey : {HighLimitLabel, LowLimitLabel}) grey->setStyleSheet(QStringLiteral("color: grey"));
    limitsGrid->addWidget(HighLabel, 0, 0);
    limitsGrid->addWidget(High_Edit, 0, 1);
    limitsGrid->addWidget(HighUnitLabel, 0, 2);
    limitsGrid->addWidget(HighLimitLabel, 0, 3);
    limitsGrid->addWidget(LowLabel, 1, 0);
    limitsGrid->addWidget(Low_Edit, 1, 1);
    limitsGrid->addWidget(LowUnitLabel, 1, 2);
    limitsGrid->addWidget(LowLimitLabel, 1, 3);
    left->addWidget(LimitsGroup);

    SensorGroup = new QGroupBox(this);
    auto* sensorGrid = new QGridLayout(SensorGroup);
    UnitLabel = new QLabel(SensorGroup);
    FactorLabel = new QLabel(SensorGroup);
    OffsetLabel = new QLabel(SensorGroup);
    RangeLabel = new QLabel(SensorGroup);
    SensUnit_Edit = new QLineEdit(SensorGroup);
    SensUnit_Edit->setMaxLength(kCalvirUnitLength);
    Factor_Edit = new QLineEdit(SensorGroup);
    Offset_Edit = new QLineEdit(SensorGroup);
    LowRangeLabel = new QLabel(SensorGroup);
    HighRangeLabel = new QLabel(SensorGroup);
    sensorGrid->addWidget(UnitLabel, 0, 0);
    sensorGrid->addWidget(SensUnit_Edit, 0, 1);
    sensorGrid->addWidget(FactorLabel, 1, 0);
    sensorGrid->addWidget(Factor_Edit, 1, 1);
    sensorGrid->addWidget(OffsetLabel, 2, 0);
    sensorGrid->addWidget(Offset_Edit, 2, 1);
    sensorGrid->addWidget(RangeLabel, 3, 0);
    sensorGrid->addWidget(LowRangeLabel, 3, 1);
    sensorGrid->addWidget(HighRangeLabel, 3, 2);
    left->addWidget(SensorGroup);

    ReferenceGroup = new QGroupBox(QStringLiteral("VREF"), this);
    auto* referenceRow = new QHBoxLayout(ReferenceGroup);
    VRefCombo = new QComboBox(ReferenceGroup);
    // The position in this list is what ReferenceSelection stores. VRefComboChange and ShowChannel
    // compare it with 1 and 2 by number, so the order must stay as it is.
    VRefCombo->addItems({QStringLiteral("VREF = External "), QStringLiteral("VREF = Internal 1.1V"),
                         QStringLiteral("VREF = VCC")});
    VrefSpin = new TKitSpinEdit(ReferenceGroup);
    // The value is in millivolts: UpdateLabels divides it by 1000, so 1 .. 5500 means 0.001 .. 5.5
    // V.
    VrefSpin->SetMinValue(1);
    VrefSpin->SetMaxValue(5500);
    VrefSpin->SetValue(5000);
    referenceRow->addWidget(VRefCombo);
    referenceRow->addWidget(VrefSpin);
    left->addWidget(ReferenceGroup);
    left->addStretch();

    // The module's picture with its pin row beside the line list and the connector-pin list.
    ModuleGroup = new QGroupBox(this);
    auto* moduleRow = new QHBoxLayout(ModuleGroup);
    top->addWidget(ModuleGroup);
    ModulePicture = new TCalvirModuleView(ModuleGroup);
    moduleRow->addWidget(ModulePicture, 0, Qt::AlignTop);
    auto* middle = new QVBoxLayout;
    moduleRow->addLayout(middle);
    SelectLabel = new QLabel(ModuleGroup);
    lbChannelSelect = new TKitClickList(ModuleGroup);
    PinList = new QListWidget(ModuleGroup);
    for (const std::string& pin : CalvirConnectorPins()) PinList->addItem(Q(pin));
    PinList->setEnabled(false);
    ProgressBar = new QProgressBar(ModuleGroup);
    // OnProgress in DoUpload adds one step for each call, so 26 calls fill the bar: 26 * 5 = 130.
    ProgressBar->setRange(0, 26 * kProgressStep);
    ProgressBar->hide();
    middle->addWidget(SelectLabel);
    middle->addWidget(lbChannelSelect);
    middle->addWidget(PinList);
    middle->addWidget(ProgressBar);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    UploadBtn = new QPushButton(this);
    com_Spin = new TKitSpinEdit(this);
    com_Spin->SetMinValue(1);
    com_Spin->SetMaxValue(TSerialInterface::kMaxComNumber);
    com_Spin->SetValue(kDefaultCom);
    ConnectLabel = new QLabel(QStringLiteral("Connect?"), this);
    ConnectLabel->setStyleSheet(QStringLiteral("color: red"));
    ConnectLabel->hide();
    LanguageLabel = new QLabel(this);
    cbSprache = new QComboBox(this);
    cbSprache->addItems({QStringLiteral("Deutsch"), QStringLiteral("English")});
    // Set before the signals are connected, so it does not run cbSpracheChange. Any language other
    // than German is shown as English.
    cbSprache->setCurrentIndex(LanguageIndex() == 0 ? 0 : 1);
    cbMemSel = new QComboBox(this);
    LoadBtn = new QPushButton(this);
    SaveBtn = new QPushButton(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    auto* comRow = new QHBoxLayout;
    comRow->addWidget(new QLabel(QStringLiteral("COM"), this));
    comRow->addWidget(com_Spin);
    comRow->addWidget(ConnectLabel);
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(LanguageLabel);
    languageRow->addWidget(cbSprache);
    right->addLayout(languageRow);
    right->addLayout(comRow);
    right->addWidget(cbMemSel);
    right->addWidget(UploadBtn);
    right->addSpacing(12);
    right->addWidget(LoadBtn);
    right->addWidget(SaveBtn);
    right->addStretch();
    right->addWidget(OKBtn);
    right->addWidget(CancelBtn);

    OnMessage = [this](const QString& caption, const QString& text) {
        KitMessageBox(this, QMessageBox::Warning, caption, text);
    };
    // An empty string means that nothing was chosen; LoadBtnClick and SaveBtnClick then return
    // without touching a file or the configuration.
    OnChooseFile = [this](bool save) {
        const QString folder = PathToQ(SettingsLocation().WriteBase());
        const QString filter = QStringLiteral("CALVIRCONFIG [*.CALVIR] (*.CALVIR *.calvir)");
        QFileDialog dialog(this, QString(), folder, filter);
        // A name typed without an extension gets this one when saving.
        dialog.setDefaultSuffix(QStringLiteral("CALVIR"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };

    connect(channel_combo, &QComboBox::currentIndexChanged, this, [this] { channel_comboChange(); });
    connect(cbMemSel, &QComboBox::currentIndexChanged, this, [this] { channel_comboChange(); });
    lbChannelSelect->OnClick = [this] { lbChannelSelectClick(); };
    // The activated signal comes only from a choice by the user, so setting the index in
    // ShowChannel cannot run Mode_ComboChange and overwrite the channel with mode defaults.
    connect(Mode_Combo, &QComboBox::activated, this, [this] { Mode_ComboChange(); });
    connect(Name_Edit, &QLineEdit::textChanged, this, [this] { Name_EditChange(); });
    connect(High_Edit, &QLineEdit::textChanged, this, [this] { High_EditChange(); });
    connect(Low_Edit, &QLineEdit::textChanged, this, [this] { Low_EditChange(); });
    connect(Factor_Edit, &QLineEdit::textChanged, this, [this] { Factor_EditChange(); });
    connect(Offset_Edit, &QLineEdit::textChanged, this, [this] { Offset_EditChange(); });
    connect(SensUnit_Edit, &QLineEdit::textChanged, this, [this] { SensUnit_EditChange(); });
    connect(Alarm_Combo, &QComboBox::currentIndexChanged, this, [this] { Alarm_ComboChange(); });
    connect(cbAlarmMode, &QComboBox::currentIndexChanged, this, [this] { cbAlarmModeChange(); });
    connect(VRefCombo, &QComboBox::currentIndexChanged, this, [this] { VRefComboChange(); });
    VrefSpin->OnChange = [this](QObject*) { VrefSpinChange(); };
    com_Spin->OnChange = [this](QObject*) { com_SpinChange(); };
    connect(cbSprache, &QComboBox::currentIndexChanged, this, [this] { cbSpracheChange(); });
    connect(UploadBtn, &QPushButton::clicked, this, [this] { UploadBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });

    // FormCreate
    if (standalone_ && !TranslationTableExists()) {
        // ApplyLanguage needs the table through ChannelEntry, so it is built first. Only a table
        // built here is marked for the destructor to free; one that was already there is left
        // alone.
        BuildTranslationTable();
        ownsTable_ = true;
    }
    // This must precede ReadRecent: cbMemSel has no entries until ApplyLanguage fills it, and a
    // stored choice of EEPROM would find nothing to select.
    ApplyLanguage();
    ReadRecent();
    UpdateVisibility();
    ShowChannel();
}

// The flag keeps the dialog from freeing a table that other code set up and may still use.
TCalvirConfigForm::~TCalvirConfigForm() {
    if (ownsTable_) FreeTranslationTable();
}

// The caption handed in is ignored; ApplyLanguage sets the window title in the chosen language.
void TCalvirConfigForm::SetFormCaption(const QString&) {}

// The result is 1 when the dialog was accepted and 2 for every other way of closing it.
int TCalvirConfigForm::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }

int TCalvirConfigForm::ComNumber() const { return com_Spin->Value(); }

void TCalvirConfigForm::SetComNumber(int com) { com_Spin->SetValue(com); }

void TCalvirConfigForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// LoadFromFile sets cbSprache with its signals blocked, so a language read from a file takes
// effect here, through the explicit call of cbSpracheChange.
void TCalvirConfigForm::FormShow() {
    cbSpracheChange();
    UpdateVisibility();
    ShowChannel();
}

// An empty combo reports -1; that and any index out of range become 0, so Current can index the
// channel array without a check of its own.
int TCalvirConfigForm::SelectedChannel() const {
    const int index = channel_combo->currentIndex();
    return index >= 0 && index < kCalvirChannels ? index : 0;
}

// The reference points into config_, so an assignment through it changes the configuration at
// once. It follows the channel combo and must be fetched again after the selection changes.
TChannelData& TCalvirConfigForm::Current() { return config_.Channels[static_cast<std::size_t>(SelectedChannel())]; }

// ===================================================================================== texts

std::vector<std::string> TCalvirConfigForm::ModeNames() {
    // The position of a name is the mode number that Mode_ComboChange stores, so both languages
    // must list the modes in the same order.
    if (German(LanguageIndex())) {
        return {"Deaktiviert", "DS18B20 Temp.-Sensor", "Digitaleingang", "Digitalausgang", "Alarmausgang",
                "ADC Sensoreingang"};
    }
    return {"Disabled", "DS18B20 temp. sensor", "Digital input", "Digital output", "Alarm output", "ADC sensor input"};
}

std::string TCalvirConfigForm::FixedText(double value) {
    // The text is cut at 63 characters for huge values, and never runs past the buffer. If
    // snprintf wrote no point, the text stays as it is; otherwise 3.14159 becomes 3,14 with a
    // comma as separator.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    const std::size_t point = s.find('.');
    if (point != std::string::npos) s.replace(point, 1, platform::DecimalSeparator());
    return s;
}

void TCalvirConfigForm::ApplyLanguage() {
    const int l = LanguageIndex();
    setWindowTitle(GE(l, "Kivra /Calvir - Konfiguration", "Kivra /Calvir - Configuration"));
    ChannelGroup->setTitle(GE(l, "Kanal", "Channel"));
    AlarmGroup->setTitle(GE(l, "Alarmausgang", "Alarm output"));
    LimitsGroup->setTitle(GE(l, "Grenzwerte", "Limits"));
    SensorGroup->setTitle(GE(l, "Sensoranpassung", "Sensor"));
    ModeLabel->setText(GE(l, "Modus:", "Mode:"));
    NameLabel->setText(QStringLiteral("Name:"));
    ConditionLabel->setText(GE(l, "Bedingung:", "Condition:"));
    HighLabel->setText(GE(l, "HOCH", "HIGH"));
    LowLabel->setText(GE(l, "TIEF", "LOW"));
    UnitLabel->setText(GE(l, "Einheit:", "Unit:"));
    FactorLabel->setText(GE(l, "Faktor:", "Factor:"));
    OffsetLabel->setText(QStringLiteral("Offset:"));
    SelectLabel->setText(GE(l, "Auswwahl:", "Select:"));
    // The literal is split after \xFC because the following b and e are hexadecimal digits and
    // would otherwise be taken into the escape.
    UploadBtn->setText(GE(l, "Konfiguration zum Ger\xE4t \xFC" "bertragen", "Upload configuration to device"));
    CancelBtn->setText(GE(l, "Abbrechen", "Cancel"));
    LoadBtn->setText(GE(l, "Konfiguration aus Datei laden...", "Load configuration from file..."));
    SaveBtn->setText(GE(l, "Konfiguration in Datei speichern...", "Save configuration to file..."));
    LanguageLabel->setText(GE(l, "Sprache:", "Language:"));
    RangeLabel->setText(GE(l, "Bereich:", "Range:"));
    Refill(cbMemSel, {GE(l, "Tempor\xE4r in RAM \xFC" "bertragen", "Upload temporary to RAM"),
                      GE(l, "Dauerhaft in EEPROM \xFC" "bertragen", "Upload permanent to EEPROM")});
    QStringList channels;
    for (int i = 0; i < kCalvirChannels; ++i) channels << Q(ChannelEntry(i));
    Refill(channel_combo, channels);
    QStringList alarms;
    const char* const suffixes[3] = {German(l) ? " ist hoch" : " is high", German(l) ? " ist tief" : " is low",
                                     German(l) ? " ist hoch oder tief" : " is high or low"};
    // The index in this list is stored as AlarmCondition, so it equals suffix * kCalvirChannels +
    // channel. Channel 2 with the second suffix, low, is entry kCalvirChannels + 2. Changing the
    // loop order would change the meaning of saved configurations.
    for (const char* suffix : suffixes) {
        for (int i = 0; i < kCalvirChannels; ++i) alarms << Q(AlarmLine(i) + suffix);
    }
    Refill(Alarm_Combo, alarms);
    // The mode names and the line list are made in ShowChannel and UpdateLabels, so they take on
    // the new language only through this call.
    ShowChannel();
}

void TCalvirConfigForm::cbSpracheChange() {
    // The index is set first because ApplyLanguage, ModeNames and the message texts read it back
    // through LanguageIndex.
    SetLanguageIndex(cbSprache->currentIndex() == 0 ? 0 : 1);
    ApplyLanguage();
}

// ===================================================================================== channel

void TCalvirConfigForm::FillModeCombo() {
    const std::vector<std::string> names = ModeNames();
    // Channels 0 .. 5 are not offered the last mode in the list; channels from 6 on get all of
    // them.
    const int count = SelectedChannel() >= 6 ? kCalvirModes : kCalvirModes - 1;
    QStringList items;
    for (int i = 0; i < count; ++i) items << Q(names[static_cast<std::size_t>(i)]);
    const QSignalBlocker block(Mode_Combo);
    Mode_Combo->clear();
    Mode_Combo->addItems(items);
}

void TCalvirConfigForm::ShowChannel() {
    // The flag also stops a nested call: setting a control below fires its change handler, which
    // must neither store a half-shown channel nor start the display again.
    if (showing_) return;
    showing_ = true;
    FillModeCombo();
    const TChannelData& c = Current();
    // A mode that this channel is not offered is shown as entry 0, while the stored value stays
    // unchanged until the user picks a mode.
    Mode_Combo->setCurrentIndex(c.Mode < Mode_Combo->count() ? c.Mode : 0);
    Name_Edit->setText(Q(c.Name));
    High_Edit->setText(PlainNumber(c.HighLimit));
    Low_Edit->setText(PlainNumber(c.LowLimit));
    Alarm_Combo->setCurrentIndex(c.AlarmCondition);
    cbAlarmMode->setCurrentIndex(c.AlarmMode);
    Factor_Edit->setText(PlainNumber(c.Factor));
    Offset_Edit->setText(PlainNumber(c.Offset));
    SensUnit_Edit->setText(Q(c.Unit));
    HighUnitLabel->setText(Q(c.Unit));
    LowUnitLabel->setText(Q(c.Unit));
    VRefCombo->setCurrentIndex(c.ReferenceSelection);
    // Selection 1 is the internal reference with its fixed voltage, so the value cannot be edited.
    // VRefComboChange applies the same rule.
    VrefSpin->setEnabled(c.ReferenceSelection != 1);
    VrefSpin->SetValue(c.ReferenceVoltage);
    // The flag must be cleared before UpdateLabels, which returns at once while it is set.
    showing_ = false;
    UpdateLabels();
}

void TCalvirConfigForm::UpdateVisibility() {
    // These three may still be disabled from a difference channel shown before, so they are
    // enabled again first.
    Mode_Combo->setEnabled(true);
    Name_Edit->setEnabled(true);
    SensorGroup->setEnabled(true);
    // Everything that depends on the mode is hidden first, and the branches below then show only
    // what applies. A line with a digital input, for instance, ends up with none of these groups.
    for (QWidget* w : std::initializer_list<QWidget*>{AlarmGroup, LimitsGroup, SensorGroup, ReferenceGroup,
                                                       HighLimitLabel, LowLimitLabel}) {
        w->setVisible(false);
    }
    const int index = SelectedChannel();
    const int mode = Current().Mode;
    if (index < kCalvirLines) {
        LimitsGroup->setVisible(mode == kCalvirTemperature || mode == kCalvirAnalogIn);
        SensorGroup->setVisible(mode == kCalvirTemperature || mode == kCalvirAnalogIn);
        AlarmGroup->setVisible(mode == kCalvirAlarmOut);
        ReferenceGroup->setVisible(mode == kCalvirAnalogIn);
        HighLimitLabel->setVisible(mode == kCalvirTemperature || mode == kCalvirAnalogIn);
        LowLimitLabel->setVisible(mode == kCalvirTemperature || mode == kCalvirAnalogIn);
    } else {
        // A difference channel has no mode or name to edit here. Its limits can be changed, while
        // the sensor scaling is shown for information only.
        Mode_Combo->setEnabled(false);
        Name_Edit->setEnabled(false);
        LimitsGroup->setVisible(true);
        SensorGroup->setVisible(true);
        SensorGroup->setEnabled(false);
        HighLimitLabel->setVisible(true);
        LowLimitLabel->setVisible(true);
    }
}

void TCalvirConfigForm::UpdateLabels() {
    // While ShowChannel fills the controls, their handlers would come here for each one; a single
    // call at its end does the work for the whole channel.
    if (showing_) return;
    const TChannelData& c = Current();
    const QString unit = Q(c.DefaultUnit());
    // Limits are held in the scaled unit the user enters. ToSensor takes them back to the sensor's
    // own quantity, which is why the default unit stands here and not the channel's unit.
    const auto limit = [&](double value) {
        QString text = Q(FixedText(c.ToSensor(value))) + QLatin1Char(' ') + unit;
        if (c.Mode == kCalvirAnalogIn) {
            // Four hexadecimal digits, padded with zeros: a raw value of 512 reads 0200h.
            const auto raw = static_cast<uint16_t>(c.ToRaw(value));
            text += QStringLiteral(" = ") + QString::number(raw, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                    QLatin1Char('h');
        }
        return text;
    };
    HighLimitLabel->setText(limit(c.HighLimit));
    LowLimitLabel->setText(limit(c.LowLimit));
    if (c.Mode == kCalvirTemperature || c.Mode == kCalvirAnalogIn) {
        // The ends of the sensor's range go the other way, through FromSensor, into the channel's
        // unit. A temperature sensor spans -55 .. 125; an analogue input spans 0 up to the
        // reference, so 5000 mV gives 5.0.
        const double high = c.Mode == kCalvirTemperature ? 125.0 : c.ReferenceVoltage / 1000.0;
        const double low = c.Mode == kCalvirTemperature ? -55.0 : 0.0;
        HighRangeLabel->setText(Q(FixedText(c.FromSensor(high)) + " " + c.Unit));
        LowRangeLabel->setText(Q(FixedText(c.FromSensor(low)) + " " + c.Unit));
    } else {
        HighRangeLabel->clear();
        LowRangeLabel->clear();
    }
    const std::vector<std::string> names = ModeNames();
    // Clearing the list loses the current row, so it is kept here and set again after the refill.
    // With nothing selected it is -1, and stays so.
    const int row = lbChannelSelect->currentRow();
    lbChannelSelect->clear();
    // The lines are listed from the highest down, so line i stands in row kCalvirLines - 1 - i.
    // channel_comboChange and lbChannelSelectClick rely on this same mapping.
    for (int i = kCalvirLines - 1; i >= 0; --i) {
        const uint8_t mode = config_.Channels[static_cast<std::size_t>(i)].Mode;
        // A mode number beyond the known ones takes the name of mode 0, which keeps the index
        // within names.
        lbChannelSelect->addItem(Q(ChannelEntry(i) + " - " + names[mode < kCalvirModes ? mode : 0]));
    }
    lbChannelSelect->setCurrentRow(row);
    // The lists are as wide as the longest entry a line can have in the language shown.
    const QFontMetrics metrics(lbChannelSelect->font());
    int widest = 0;
    for (int i = 0; i < kCalvirLines; ++i) {
        for (const std::string& name : names) {
            widest = std::max(widest, metrics.horizontalAdvance(Q(ChannelEntry(i) + " - " + name)));
        }
    }
    // Frame, scroll bar and a margin of 8 pixels are added to the text width, so the longest entry
    // is not cut off even when the scroll bar shows.
    lbChannelSelect->setMinimumWidth(widest + 8 + 2 * lbChannelSelect->frameWidth() +
                                     lbChannelSelect->verticalScrollBar()->sizeHint().width());
    ModulePicture->SetPicture(CalvirPicture(config_, SelectedChannel()));
}

// ===================================================================================== handlers

void TCalvirConfigForm::channel_comboChange() {
    if (showing_) return;
    UpdateVisibility();
    ShowChannel();
    const int index = SelectedChannel();
    lbChannelSelect->setCurrentRow(index < kCalvirLines ? kCalvirLines - 1 - index : -1);
    config_.UpdatePairs();
}

void TCalvirConfigForm::lbChannelSelectClick() {
    const int row = lbChannelSelect->currentRow();
    // Setting the combo runs channel_comboChange, which does the rest. A click on the line already
    // selected changes no index and therefore has no effect.
    if (row >= 0 && row < kCalvirLines) channel_combo->setCurrentIndex(kCalvirLines - 1 - row);
}

void TCalvirConfigForm::Mode_ComboChange() {
    if (showing_) return;
    TChannelData& c = Current();
    // The max turns the -1 of an empty combo into mode 0 instead of 255 after the cast.
    c.Mode = static_cast<uint8_t>(std::max(0, Mode_Combo->currentIndex()));
    // The new mode must be stored before its defaults are applied. The pairs are updated before
    // the display, so the labels and the picture are drawn from the finished configuration.
    c.ApplyModeDefaults();
    config_.UpdatePairs();
    UpdateVisibility();
    ShowChannel();
}

void TCalvirConfigForm::Name_EditChange() {
    // Code page 1252 has one byte per character, so the cut by bytes counts characters and cannot
    // split one.
    if (!showing_) Current().Name = ToCp1252(Name_Edit->text()).substr(0, kCalvirNameLength);
}

void TCalvirConfigForm::High_EditChange() {
    if (showing_) return;
    // This runs at each keystroke. While the field is empty or holds only a minus sign, the
    // default limit is stored, but the typed text is left as it is.
    Current().HighLimit = ParsedOr(High_Edit->text(), Current().DefaultHighLimit());
    UpdateLabels();
}

void TCalvirConfigForm::Low_EditChange() {
    if (showing_) return;
    Current().LowLimit = ParsedOr(Low_Edit->text(), Current().DefaultLowLimit());
    UpdateLabels();
}

void TCalvirConfigForm::Factor_EditChange() {
    if (showing_) return;
    // Unreadable text counts as factor 1, which leaves the scaling neutral; Offset_EditChange uses
    // 0 for the same purpose.
    Current().Factor = static_cast<float>(ParsedOr(Factor_Edit->text(), 1.0));
    UpdateLabels();
}

void TCalvirConfigForm::Offset_EditChange() {
    if (showing_) return;
    Current().Offset = static_cast<float>(ParsedOr(Offset_Edit->text(), 0.0));
    UpdateLabels();
}

void TCalvirConfigForm::SensUnit_EditChange() {
    // The unit labels beside the limits are set before the guard, so they follow the field even
    // while ShowChannel fills it.
    HighUnitLabel->setText(SensUnit_Edit->text());
    LowUnitLabel->setText(SensUnit_Edit->text());
    if (showing_) return;
    Current().Unit = ToCp1252(SensUnit_Edit->text()).substr(0, kCalvirUnitLength);
    UpdateLabels();
}

void TCalvirConfigForm::Alarm_ComboChange() {
    // Without the check, the -1 of an empty selection would be stored as 255 by the cast.
    if (!showing_ && Alarm_Combo->currentIndex() >= 0) Current().AlarmCondition = static_cast<uint8_t>(Alarm_Combo->currentIndex());
}

void TCalvirConfigForm::cbAlarmModeChange() {
    if (!showing_ && cbAlarmMode->currentIndex() >= 0) Current().AlarmMode = static_cast<uint8_t>(cbAlarmMode->currentIndex());
}

void TCalvirConfigForm::VRefComboChange() {
    if (showing_) return;
    const int selection = std::max(0, VRefCombo->currentIndex());
    Current().ReferenceSelection = static_cast<uint8_t>(selection);
    VrefSpin->setEnabled(selection != 1);
    // The internal reference is 1.1 V, hence 1100 mV, and VCC starts at 5000 mV but stays
    // editable. An external reference keeps the value last entered.
    if (selection == 1) VrefSpin->SetValue(1100);
    if (selection == 2) VrefSpin->SetValue(5000);
    // The voltage is read back from the spin box, so the stored value matches the one shown in all
    // three cases.
    Current().ReferenceVoltage = VrefSpin->Value();
    UpdateLabels();
}

void TCalvirConfigForm::VrefSpinChange() {
    if (showing_) return;
    Current().ReferenceVoltage = VrefSpin->Value();
    UpdateLabels();
}

// The hint belongs to the port tried last, so it goes away as soon as another one is chosen.
void TCalvirConfigForm::com_SpinChange() { ConnectLabel->hide(); }

// ===================================================================================== upload

bool TCalvirConfigForm::DoUpload() {
    // The hint stays until the device gives a first sign of progress. If the upload fails before
    // that, it remains visible after the return.
    ConnectLabel->show();
    ProgressBar->setValue(0);
    ProgressBar->show();
    // The callback captures this dialog and is therefore removed again once the upload is over.
    // Calling repaint draws the bar at once instead of waiting for the event loop.
    config_.OnProgress = [this] {
        ConnectLabel->hide();
        ProgressBar->setValue(ProgressBar->value() + kProgressStep);
        ProgressBar->repaint();
    };
    TCate comm;
    comm.SetBaudRate(TBaudRate::__57600);
    comm.SetDatabits(TDataBits::_8);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
    comm.SetMultimeter(false);
    bool ok = false;
    try {
        // The COM number is used directly as the TPort value. Choosing the port lies inside the
        // try as well, so a std::exception there counts as a failed upload and still reaches the
        // clean-up below.
        comm.SetPort(static_cast<TPort>(com_Spin->Value()));
        // Entry 1 of the memory combo is the permanent upload to EEPROM, entry 0 the temporary one
        // to RAM.
        ok = config_.Upload(comm, cbMemSel->currentIndex() == 1);
    } catch (const std::exception&) {
        ok = false;
    }
    // Reached after success and after a caught failure alike, so the port is given up either way.
    comm.SetPort(NoPort);
    ProgressBar->hide();
    config_.OnProgress = nullptr;
    return ok;
}

void TCalvirConfigForm::UploadBtnClick() { DoUpload(); }

void TCalvirConfigForm::OKBtnClick() {
    if (standalone_) {
        // In the standalone dialog, OK means upload. A failure leaves the dialog open and the
        // recent file unwritten, so the user can correct the port and try again; otherwise OK just
        // accepts the edited configuration.
        if (!DoUpload()) {
            const int l = LanguageIndex();
            OnMessage(German(l) ? QStringLiteral("Upload") : QStringLiteral("Upload!"),
                      GE(l, "\xDC" "bertragung zum Ger\xE4t fehlgeschlagen!", "Upload to device failed"));
            return;
        }
    }
    WriteRecent();
    accept();
}

void TCalvirConfigForm::CancelBtnClick() { reject(); }

// ===================================================================================== files

std::string TCalvirConfigForm::SaveToFile(const std::string& path) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        TWriter writer(&buffer, kStreamBuffer);
        config_.WriteRecords(writer);
        // Port, language and memory choice follow the records in this order, and LoadFromFile
        // reads them back in the same one.
        writer.WriteInteger(static_cast<int32_t>(com_Spin->Value()));
        writer.WriteInteger(static_cast<int32_t>(cbSprache->currentIndex()));
        writer.WriteInteger(static_cast<int32_t>(cbMemSel->currentIndex()));
        // The writer holds data in its own buffer; without the flush, buffer.data() could lack the
        // end.
        writer.FlushBuffer();
    } catch (const std::exception& e) {
        return e.what();
    }
    platform::SafeSaveFile file(PathToQ(path));
    // The chain stops at the first step that fails, so Commit is reached only after a complete
    // Write.
    if (!file.Open() || !file.Write(buffer.data()) || !file.Commit()) return ToCp1252(file.ErrorString());
    return {};
}

std::string TCalvirConfigForm::LoadFromFile(const std::string& path) {
    QFile file(PathToQ(path));
    if (!file.open(QIODevice::ReadOnly)) return ToCp1252(file.errorString());
    if (file.size() > kMaxFileSize) {
        return ToCp1252(GE(LanguageIndex(), "Die Datei enth\xE4lt keine Calvir-Konfiguration.",
                           "The file holds no Calvir configuration."));
    }
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    // The file is read into a separate configuration and taken over only when its records were
    // complete. A damaged file thus leaves the one being edited as it was.
    TCalvirConfig read;
    int32_t com = kDefaultCom, language = 0, memory = 0;
    try {
        TReader reader(&buffer, kStreamBuffer);
        read.ReadRecords(reader);
        // A file that ends after the records is still accepted. The three numbers count only
        // together: if the second or third is missing, all of them take their defaults.
        try {
            const int32_t c = reader.ReadInteger();
            const int32_t l = reader.ReadInteger();
            const int32_t m = reader.ReadInteger();
            com = c;
            language = l;
            memory = m;
        } catch (const EReadError&) {
            com = kDefaultCom;
            language = memory = 0;
        }
    } catch (const std::exception&) {
        return ToCp1252(GE(LanguageIndex(), "Die Datei enth\xE4lt keine Calvir-Konfiguration.",
                           "The file holds no Calvir configuration."));
    }
    config_.AssignFrom(read);
    com_Spin->SetValue(com);
    {
        // The choices are taken as they stand; the language applies when the dialog shows.
        const QSignalBlocker blockLanguage(cbSprache);
        // A change here would otherwise run channel_comboChange before the new configuration has
        // been shown.
        const QSignalBlocker blockMemory(cbMemSel);
        // Only 1 selects English; any other number in the file gives German, so the combo never
        // loses its selection.
        cbSprache->setCurrentIndex(language == 1 ? 1 : 0);
        cbMemSel->setCurrentIndex(memory == 1 ? 1 : 0);
    }
    UpdateVisibility();
    ShowChannel();
    return {};
}

void TCalvirConfigForm::LoadBtnClick() {
    const QString path = OnChooseFile(false);
    if (path.isEmpty()) return;
    const std::string error = LoadFromFile(PathFromQ(path));
    if (!error.empty()) OnMessage(windowTitle(), Q(error));
}

void TCalvirConfigForm::SaveBtnClick() {
    const QString path = OnChooseFile(true);
    if (path.isEmpty()) return;
    const std::string error = SaveToFile(PathFromQ(path));
    if (!error.empty()) OnMessage(windowTitle(), Q(error));
}

// The returned error text is dropped: without a readable recent file, the dialog simply starts
// with the configuration it has.
void TCalvirConfigForm::ReadRecent() { LoadFromFile(SettingsLocation().ReadPath(kRecentFile)); }

// An error is not reported here either, so a failed write does not keep OK from closing the
// dialog.
void TCalvirConfigForm::WriteRecent() { SaveToFile(SettingsLocation().WritePath(kRecentFile)); }

// ===================================================================================== instance

TCalvirConfigForm* CalvirConfigDlg() {
    if (!g_calvirDlg) {
        // With standalone false, OK does not upload and no translation table is built here; the
        // table must already exist.
        g_calvirDlg = new TCalvirConfigForm(false, nullptr);
        // The dialog has no parent to delete it, so it is tied to the end of the application,
        // which widgets must not outlive. If it is destroyed earlier, Qt drops the connection.
        if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_calvirDlg.data(), &QObject::deleteLater);
    }
    return g_calvirDlg.data();
}

void InstallCalvirDialog() {
    // The maker hands out the one shared dialog on each call, so its configuration carries over
    // from one use to the next.
    SetCalvirFormMaker([]() -> TCalvirForm* { return CalvirConfigDlg(); });
}

}  // namespace nemrix
