/*
 * Makes the component libraries, the .bib files with the palette's entries, out of the registered
 * classes. The plan starts with the files of the group table, gives each class that can make an
 * entry to the file named for it in a fixed list, and puts the remaining ones into two general
 * files. The writer then creates one object per planned class and streams these objects into the
 * file. Both steps use the same test, CreateEntry, to decide whether a class has an entry. The
 * registry must be filled before either is called, since the classes to place are found through
 * it.
 */
#include "app/ComponentLibraries.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/board/BT_Makro.h"
#include "core/palette/Bibo.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "core/palette/LibraryGroups.h"
#include "core/stream/ObjectStream.h"
#include "hardware/framework/Io_ports.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The palette places of the component and driver classes, in the order of their entries. A new
// class is added to the list of its group here.
const std::vector<TLibraryFileInfo>& PlacedClasses() {
    // Built on the first call and shared afterwards. Names must match the registry and the group
    // table exactly: a class that makes no entry is skipped, and the classes of a file that the
    // group table lacks are left for the general files. A class listed twice keeps its first
    // usable place. Being listed also matters beyond the order, since IsDriverBase lets a listed
    // base class through.
    static const std::vector<TLibraryFileInfo> placed = {
        {"gatter.bib", {"TBTAnd", "TBTOr", "TBTNand", "TBTNor", "TBTExor", "TBTInverter"}},
        {"flipflop.bib", {"TBTRSFF", "TBTRSFFZ", "TBTRSFFF", "TBTJKFF", "TBTDFFZ", "TBTDFFF"}},
        {"timer.bib",
         {"TBTTaktgeber", "TBTTaktgeber_ES", "TBTHiTakt", "TBTVCO", "TBTMonoFlop", "TBTMonoFlopDyn", "TBTOnOffDelay",
          "TBTVerzoegerung", "TBTPowerOnReset"}},
        {"zaehler.bib", {"TBTCNT4", "TBTCNT8", "TBTCNT16", "TBTCNT4D", "TBTCNTLD", "TBTCNTL", "TBTCNTL8", "TBTCNTL16"}},
        {"register.bib", {"TBTREG2", "TBTREG4", "TBTREG8", "TBTREG16", "TBTREG2_T", "TBTREG4_T", "TBTREG8_T", "TBTREG16_T"}},
        {"schieber.bib", {"TBTSREG", "TBTSREG8", "TBTSREG16", "TBTSREGL", "TBTSREGL8", "TBTSREGL16"}},
        {"mux.bib", {"TBTMUX2", "TBTMUX4", "TBTMUX8", "TBTMUX16", "TBTDMUX2", "TBTDMUX4", "TBTDMUX8", "TBTDMUX16"}},
        {"ramrom.bib", {"TBTRAM", "TBTROM"}},
        {"arithm.bib", {"TBTADD2", "TBTADD4", "TBTADD8", "TBTVGL4", "TBTVGL8"}},
        // "digital.bib" is in the group table but in no menu: nothing is placed there.
        {"dekoder.bib", {"TBTAdressdekoder", "TBTBCDDekoder", "TBTSeg7Decoder"}},
        {"wandler.bib",
         {"TBTADC", "TBTDAC", "TSerai18", "TSerai18_API", "TSerai610", "TSerai610_API", "TSerai812", "TSerai812_API"}},
        {"Conrad.bib", {"T8KanalInterface", "T8KanalInterface_API"}},
        {"Math.bib", {"TBTAdd", "TBTSub", "TBTMul", "TBTDiv", "TBTFormel", "TBTMath", "TBTPolynom"}},
        {"Regler.bib", {"TBT_P_Regler", "TBT_PI_Regler", "TBT_PD_Regler", "TBT_PID_Regler", "TBTIntegrierer",
                        "TBTDifferenzierer", "TBTPT1", "TBTPT2", "TBTDT1", "TBT_2_Punkt_Regler"}},
        {"Quellen.bib", {"TBTFest", "TBTFktGenerator", "TBTPulse", "TBTRampenGenerator", "TBTRandom"}},
        {"analog.bib", {"TBT_Spiel", "TBT_Totzone", "TBT_Inkretment", "TBT_AnalogDelay", "TBTMittelwert",
                        "TBTKorrekturtabelle", "TBTSample", "TBTMesswertRecorder", "TBTSampler"}},
        {"Vergleicher.bib", {"TBTRangeCheck", "TBTAnalogVgl"}},
        {"Verstaerker.bib", {"TBTVerstaerker", "TBTGain", "TBTOffset", "TBTLimiter"}},
        {"AMUX.bib", {"TBTAnalogMux", "TBTAnalogDemux", "TBTRelais", "TBTRelais_2"}},
        {"Masse.bib", {"TBTMasse", "TBTVcc", "TBTTestpunkt"}},
        {"Strings.bib",
         {"TBT_Str_Fest", "TBT_Str_Value", "TBTStrPlus", "TBTStrCopy", "TBTStrReplace", "TBTStrCompare", "TBTStrChr",
          "TBTStrASCII", "TBTStrInsert", "TBTStrLength", "TBTStrPos", "TBTStrTrim", "TBTStrUpper", "TBTStrIndex",
          "TBTStrDelete", "TBTStrFormat", "TBTStrParts", "TBTStrBuffer", "TBTStrMux", "TBTStrHold", "TBTStrCRC", "TBTStrEdit", "TBTStrDisplay",
          "TBTStrInfo"}},
        {"diverses.bib", {"TBTPin", "TBTJump", "TBTJumpTarget", "TBTStop", "TBTFPActivate", "TBTDLL", "TBTEXE",
                          "TBTEXEPARAM", "TBTEmailSenden", "TBtSendMessage", "TBTAudioTrigger", "TBTSound",
                          "TBTBustreiber", "TBT_I2C_Master"}},
        {"ports.bib", {"TLPTInterface", "TwPort", "TrPort", "TwPort16", "TrPort16", "T8255Interface", "TLCD"}},
        {"hardware.bib", {"TTCP", "TPureTCP", "TJoystick", "TGamePad"}},
        {"com.bib",
         {"TComByteSenden", "TComBytefolgeSenden", "TComZahlSenden", "TComStringSenden", "TComByteEmpfangen",
          "TComZahlEmpfangen", "TComStringEmpfangen", "TComControl", "TCOM_D"}},
        {"ModbusTCP.bib",
         {"TModbus_ReadCoils", "TModbus_ReadDiscreteInputs", "TModbus_ReadRegs", "TModbus_ReadInputRegs",
          "TModbus_WriteSingleCoil", "TModbus_WriteSingleReg", "TModbus_WriteCoils", "TModbus_WriteRegs"}},
        {"ModbusRTU.bib",
         {"TModbusRTU_ReadCoils", "TModbusRTU_ReadDiscreteInputs", "TModbusRTU_ReadRegs", "TModbusRTU_ReadInputRegs",
          "TModbusRTU_WriteSingleCoil", "TModbusRTU_WriteSingleReg", "TModbusRTU_WriteCoils", "TModbusRTU_WriteRegs"}},
        {"Velleman.bib", {"TK8055", "TK8061", "TK8000", "TK8000N", "TK8056"}},
        {"CodeMercs.bib", {"TWarrior", "TWarrior56"}},
        {"fischertechnik.bib", {"TRoboInterface", "TFT_Intelligent", "TFT_IntelligentExtension"}},
        {"Quancom.bib",
         {"TQuancom_USBREL8", "TQuancom_ReadDI", "TQuancom_WriteDO", "TQuancom_WriteDA", "TQuancom_ReadAD"}},
        {"bmc.bib", {"TBMCMEMPIO", "TBMCUSBPIO", "TBMCMEMADDA", "TBMC_USB_AD12", "TBMCMEMADFO", "TBMC_PC20",
                     "TBMC_LIBADX", "TBMC_AD25A", "TBMC_Device", "TAD16f"}},
        {"meilhaus.bib",
         {"TME4600", "TME1400", "TME1000", "TME630", "TME94", "TME95", "TME96", "TME8100", "TME8254",
          "TIDSInterface", "TPMD1008", "TPMD1208LS", "TPMD1208FS", "TPMD1408FS", "TPMD1608", "TPMD1024",
          "TPMD_31xx", "TPMD_Temp", "TPMD_RL5201", "TPMD_RL5203", "TPMD_RLTempAI"}},
        {"labjack.bib", {"TLabJack_U12", "TLabJack_UE9", "TLabJack_UE9_Timer_Counter", "TLabJack_U3", "TLabJack_U6"}},
        {"DataTranslation.bib", {"TOpenLayer_AD", "TOpenLayer_DA", "TOpenLayer_DOUT", "TOpenLayer_DIN", "TOpenLayer_CT"}},
        {"HW_Andere.bib",
         {"TMotech_LPS305", "TVoltcraft_Digi35CPU", "TVoltcraft_MXG9810A", "TNetAVRTCP", "TCompuLab", "TSios",
          "TCompulab_USB", "TSerai812_USB", "TSuper4Rel", "TTop16",
          "TVoltcraft_AD_USB3", "TVoltcraft_AD_USB4", "TWasco", "TRavar_USB_IO24", "TIR365RF",
          "TETDL_ReadDI", "TETDL_WriteDO", "TETDL_ReadAI", "TEasyBus", "TCH341A",
          "TBK1856D", "TDLP_IO8", "TDLP_IOR4", "TChromoFlex", "TIBP", "TUserInterface"}},
        {"Teracom.bib", {"TCW100", "TCW110", "TCW180", "TCW121"}},
        {"OPC.bib", {"TOPC_DA2_ReadClient", "TOPC_DA2_WriteClient"}},
        {"kolter.bib", {"TAD12LC", "TOpto3", "TADGVT", "TDAC4", "TPCIAnalogkarte", "TDAC416", "TPCIDigitalkarte",
                        "TCounter1", "TVModul", "TVModulUSB", "TxcomUSB", "TVModulAD", "TVModulADUSB", "TMini_AD",
                        "TMini_Counter", "TMini_DAC", "TMini_IO", "TMini_Proto", "TOpto4Out", "TOpto4In"}},
        {"relais.bib", {"TSerRelais", "TRelaiskarte", "TWatchdogRel"}},
        {"elv.bib", {"TELVInterface", "TCSI7002", "TPIO32", "TELVAnalyser", "TCSI7001", "TADA8", "TADA162",
                     "TUIO88", "TUAD8", "TUDA7", "TELV_SLA1", "TELV_BAT", "TM232", "TIO88", "TWettersensor", "TADS12", "TADS12_API", "TLTC2400",
                     "TELV_CSI8"}},
        {"Hygrosens.bib",
         {"THygrotecInterface", "THT_Temp16", "THT_Feuchte", "THT_Wetter", "THT_USB_REL", "THT_USB_32In32Out",
          "THT_USB_8841"}},
        {"MIDI.bib", {"TMIDIInterface", "TMIDIReceiveInterface", "TMIDIThruInterface"}},
        {"dmm.bib",
         {"TDMMInterface", "TDMMStringInterface", "THID_DMM", "TSartoriusInterface", "TP500", "TLCR4080", "TAN80",
          "TPCEInterface", "TTrumeter"}},
        {"Volqur.bib", {"TVolqurFreq", "TVOLQUR_CALVIR", "TVOLQUR_Multi", "TVOLQUR_Incr", "TVOLQUR_DAC", "TVOLQUR_ADC",
                        "TVOLQUR_ADC_PT100", "TVOLQUR_Sudrik", "TUSBVEXO7", "TVolqurRelais"}},
        {"Toradex.bib", {"TOak_Feuchte", "TOak_Pressure", "TOak_Lux", "TOak_Distance", "TOak_Motion", "TOak_420mA",
                         "TOak_Tilt", "TOak_Acc", "TOak_MagR", "TOak_Relais", "TOak_10V", "TOak_OptoIn", "TOak_DIO"}},
        {"Htronic.bib", {"THTronic_USB_Modul", "THTronic_BT_Modul", "THTronic_HB627", "THTronic_HB628"}},
        {"modulbus.bib", {"TAD210", "TWR64", "TRD30", "TRelInt"}},
        {"phidgets.bib", {"TPhidgets_IFK", "TPhidgets_ACCEL", "TPhidgets_TEMP", "TPhidgets_RFID", "TPhidgets_Servo",
                          "TPhidgets_Encoder"}},
        {"Deditec.bib", {"TDEDITEC_ReadDI", "TDEDITEC_WriteDO", "TDEDITEC_WriteDA", "TDEDITEC_ReadAD", "TDEDITEC_Timeout"}},
        {"bedien_d.bib", {"TBTSchalter", "TBTTaster", "TBTDPoti", "TBTDSlider", "TBTHexInput", "TBTRaendel",
                          "TBTTastatur", "TBTAuswahlliste"}},
        {"bedien_a.bib", {"TBTAnalogSchalter", "TBTAnalogTaster", "TBTAnalogSchalter2", "TBTAnalogTaster2", "TBTPoti",
                          "TBTSlider", "TBTJoyst", "TBTNumEingabe",
                          "TBTSetliste"}},
        {"anzeigen.bib", {"TBTLed", "TBTDuoLED", "TBTRGB_LED", "TBTLedBar", "TBTLeuchtbalken", "TBTCounter", "TBTZeiger",
                          "TBTNumDisplay", "TBTLEDDisplay", "TBTTextDisplay", "TBTHexDisplay", "TBT7Segment", "TBTLampe",
                          "TBTASCII_Display", "TBTBrowser", "TBTProjektor", "TBTMediaPlayer"}},
        {"Schreiber.bib", {"TBTGraf", "TBTXY", "TBTTabelle", "TBT_Analyser", "TBT_Scope", "TBTStiftplotter"}},
        {"uhren.bib",
         {"TBTStopUhr", "TBTSchaltUhr", "TBTTagesSchaltuhr", "TBTWochenSchaltuhr", "TBTSysTime", "TBTSysDate",
          "TBTTrigger", "TBTFreqCount"}},
        {"Files.bib", {"TBTFileRead", "TBTFileWrite", "TBTFileReadLine"}},
        {"DDE.bib", {"TBT_DDE_Server", "TBT_DDE_Client", "TBT_DDE_Client_Poke"}},
        {"Hotkeys.bib", {"TBTHotkey_Empfangen", "TBTHotkey_Senden"}},
    };
    return placed;
}

// The general files for classes without a place. Both must be in the group table:
// PlanComponentLibraries looks them up with operator[], which for an unknown name would give index
// 0, the first file of the plan.
constexpr char kDefaultComponentFile[] = "diverses.bib";
constexpr char kDefaultDriverFile[] = "hardware.bib";

// The common root TIOInterface does not count as a driver. The test compares addresses, so it
// relies on one TClassInfo object per class.
bool IsDriverClass(const TClassInfo& cls) {
    return cls.InheritsFrom(TIOInterface::ClassInfo()) && &cls != &TIOInterface::ClassInfo();
}

// Looks through the lists until the name turns up, whether or not the file is in the group table.
bool IsPlaced(const std::string& name) {
    for (const TLibraryFileInfo& file : PlacedClasses()) {
        if (std::find(file.ClassNames.begin(), file.ClassNames.end(), name) != file.ClassNames.end()) return true;
    }
    return false;
}

// A driver class that another registered driver derives from is a common base, not a device,
// unless it has a palette place of its own (the parallel port, on which the ELV port devices build;
// MIDI OUT, the base of MIDI IN and MIDI THRU).
bool IsDriverBase(const TClassInfo& cls) {
    // Has to come before the search for children: TMIDIInterface, for instance, is listed under
    // MIDI.bib and so keeps its entry even with classes derived from it.
    if (IsPlaced(cls.Name())) return false;
    for (const TClassInfo* other : ClassRegistry().Classes()) {
        // Looks at direct children; one registered class that names cls as its parent is enough.
        if (other != &cls && other->Parent() == &cls) return true;
    }
    return false;
}

// A palette entry of the class, or nullptr when the class makes none (base classes without a
// palette name, macros, classes that are no board components).
std::unique_ptr<TBauteil> CreateEntry(const TClassInfo& cls) {
    // The tests on the class come first, so that an object is made only for a class that has
    // passed them.
    if (!cls.CanCreate()) return nullptr;
    const bool component = cls.InheritsFrom(TIOBauteil::ClassInfo());
    // The driver tests concern classes that do not descend from TIOBauteil: such a class must be a
    // driver and not a mere base.
    if (!component && (!IsDriverClass(cls) || IsDriverBase(cls))) return nullptr;
    if (cls.InheritsFrom(TMakro::ClassInfo())) return nullptr;
    std::unique_ptr<TBauteil> entry;
    try {
        // A real object is created. If that throws a std::exception, this class is left out and
        // the rest of the plan goes on.
        entry = CreateComponentByName(cls.Name());
    } catch (const std::exception&) {
        return nullptr;
    }
    auto* io = dynamic_cast<TIOBauteil*>(entry.get());
    // The cast also gives null when nothing was created. On either failure the object, if there is
    // one, is destroyed on return.
    if (io == nullptr || io->GetTypeName().empty()) return nullptr;
    return entry;
}

}  // namespace

// Works in three passes: the files, then the listed classes in list order, then the leftovers in
// registry order. The names in a file keep the order in which they were added, so changing a pass
// moves palette entries. A file that gets no class stays in the plan with an empty list.
std::vector<TLibraryFileInfo> PlanComponentLibraries(std::vector<std::string>* unplaced) {
    // Every file of the group table, in table order, once.
    std::vector<TLibraryFileInfo> plan;
    std::map<std::string, std::size_t> byFile;
    for (const TLibraryGroup& group : BuildLibraryGroupTable()) {
        if (byFile.count(group.FileName) != 0) continue;
        // Taken before the push_back, the size is the position the new element gets: 0 for the
        // first file, 1 for the second. An index stays valid when the vector grows, which a
        // pointer would not.
        byFile[group.FileName] = plan.size();
        plan.push_back({group.FileName, {}});
    }

    std::set<std::string> creatable;
    std::map<std::string, bool> isDriver;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        // The entry made for this test is destroyed at once; the writer creates its own later.
        // Noting the name and the driver kind here spares the later passes from creating objects
        // again.
        if (CreateEntry(*cls) == nullptr) continue;
        creatable.insert(cls->Name());
        isDriver[cls->Name()] = IsDriverClass(*cls);
    }

    std::set<std::string> done;
    for (const TLibraryFileInfo& placed : PlacedClasses()) {
        auto file = byFile.find(placed.FileName);
        if (file == byFile.end()) continue;
        for (const std::string& name : placed.ClassNames) {
            // done lets the first listing win: a name that turns up again, here or in the last
            // pass, is not added a second time.
            if (creatable.count(name) == 0 || done.count(name) != 0) continue;
            // If gatter.bib were the first row of the group table, byFile would give 0, and
            // TBTAnd, TBTOr and the other creatable gates would go to plan[0] in this order.
            plan[file->second].ClassNames.push_back(name);
            done.insert(name);
        }
    }
    // Classes without a place: into the general hardware or miscellaneous group.
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        const std::string& name = cls->Name();
        if (creatable.count(name) == 0 || done.count(name) != 0) continue;
        const std::string target = isDriver[name] ? kDefaultDriverFile : kDefaultComponentFile;
        // The class goes behind the listed ones of that file, which the pass before has already
        // added.
        plan[byFile[target]].ClassNames.push_back(name);
        done.insert(name);
        // Names are appended; the caller's vector is not emptied first.
        if (unplaced != nullptr) unplaced->push_back(name);
    }
    return plan;
}

// Stops at the first failure and returns false, with the reason in errorText if one was passed.
// Files committed before that stay replaced, so a failed run can leave new and old libraries side
// by side. The plan fills unplaced before the first file is written, so it is complete even when a
// write fails; if the folder cannot be created, it is left as it was.
bool WriteComponentLibraries(const std::string& folder, QString* errorText, std::vector<std::string>* unplaced) {
    std::string base = folder;
    // The file names are appended directly to base, so it needs the closing slash. mkpath also
    // succeeds when the folder already exists.
    if (!base.empty() && base.back() != '/') base += '/';
    if (!QDir().mkpath(PathToQ(base))) {
        if (errorText != nullptr) *errorText = QStringLiteral("cannot create ") + PathToQ(base);
        return false;
    }
    for (const TLibraryFileInfo& file : PlanComponentLibraries(unplaced)) {
        // entries owns the objects, and pointers lends them to the writer in the same order. Both
        // live for one file, so the objects of one library are destroyed before those of the next
        // are made.
        std::vector<std::unique_ptr<TBauteil>> entries;
        std::vector<TBauteil*> pointers;
        for (const std::string& name : file.ClassNames) {
            std::unique_ptr<TBauteil> entry = CreateEntry(FindClass(name));
            // The class passed this test during planning, but the object is created anew here and
            // that may still fail.
            if (entry == nullptr) continue;
            // Has to stand before the move, after which entry is null.
            pointers.push_back(entry.get());
            entries.push_back(std::move(entry));
        }
        // QSaveFile writes to a temporary file and puts it in place of the old library on commit,
        // so an error before that leaves the old file as it was.
        QSaveFile out(PathToQ(base + file.FileName));
        if (!out.open(QIODevice::WriteOnly)) {
            if (errorText != nullptr) *errorText = out.fileName() + QStringLiteral(": ") + out.errorString();
            return false;
        }
        try {
            // Runs with an empty list too, so a planned file without classes is still written.
            WriteLibraryStream(&out, pointers);
        } catch (const std::exception& error) {
            out.cancelWriting();
            // The exception's bytes are decoded as Windows-1252, whereas Qt's errorString is a
            // QString already.
            if (errorText != nullptr) *errorText = PathToQ(file.FileName) + QStringLiteral(": ") + FromCp1252(error.what());
            return false;
        }
        // Errors of buffered writes may show up only here, so a library counts as written once
        // commit has returned true.
        if (!out.commit()) {
            if (errorText != nullptr) *errorText = out.fileName() + QStringLiteral(": ") + out.errorString();
            return false;
        }
    }
    return true;
}

}  // namespace nemrix
