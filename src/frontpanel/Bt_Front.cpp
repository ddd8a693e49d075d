/*
 * Ties each front-panel component class to its element class through a static table and supplies
 * drawing helpers for instrument symbols. After construction a component looks up its own class
 * name and copies the row's element class, tag and help context into its fields. Its hint text
 * later asks the element for an addition through the coupling hooks. A class without a row keeps
 * the defaults its constructors set.
 */
#include "frontpanel/Bt_Front.h"

#include <QPainter>

#include "core/board/BoardHooks.h"
#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

// The table is built on the first call and not changed afterwards, so references to it and row
// pointers from FindCompanion stay valid while the program runs.
const std::vector<TCompanionRow>& CompanionTable() {
    // Component names are unique, element classes are not: six components share TSchalter and two
    // share TTDisplay, so a row can't be found from its element class. The three tags follow the
    // argument order of ByLanguage; TBTSchalter gets "S", "SW" or "IN".
    static const std::vector<TCompanionRow> table = {
        {"TBTLed", "TPLed", {"LED", "LED", "LED"}, 18005},
        {"TBTDuoLED", "TDuoLED", {"DLED", "DLED", "DLED"}, 18010},
        {"TBTRGB_LED", "TRGBLED", {"RGB", "RGB", "RGB"}, 18012},
        {"TBTLampe", "TPLampe", {"LA", "LA", "LA"}, 18015},
        {"TBTLedBar", "TLEDBAR", {"LB", "LB", "LB"}, 18020},
        {"TBTLeuchtbalken", "TLeuchtbalken", {"LE", "LE", "LE"}, 18025},
        {"TBTNumDisplay", "TNumDisplay", {"ND", "ND", "ND"}, 18030},
        {"TBTTextDisplay", "TTDisplay", {"TD", "TD", "TD"}, 18035},
        {"TBTHexDisplay", "THexDisplay", {"HD", "HD", "HD"}, 18040},
        {"TBTStrDisplay", "TTDisplay", {"$DSP", "$DSP", "$DSP"}, 18042},
        {"TBT7Segment", "T7Segment", {"7Seg", "7Seg", "7Seg"}, 18045},
        {"TBTCounter", "TCounter", {"CO", "CO", "CO"}, 18050},
        {"TBTZeiger", "TMeter", {"M", "M", "M"}, 18055},
        {"TBTTabelle", "TTabelle", {"TAB", "TAB", "TAB"}, 18060},
        {"TBTGraf", "TFPGraf", {"YT", "YT", "YT"}, 18065},
        {"TBTXY", "TFPXY", {"XY", "XY", "XY"}, 18070},
        {"TBT_Scope", "TFP_Scope", {"SCP", "SCP", "SCP"}, 18075},
        {"TBT_Analyser", "TFP_Analyser", {"AN", "AN", "AN"}, 18080},
        {"TBTStiftplotter", "TStiftplotter", {"PLOT", "PLOT", "PLOT"}, 18081},
        {"TBTProjektor", "TProjektor", {"PJ", "PJ", "PJ"}, 18085},
        {"TBTMediaPlayer", "TMediPlayer", {"MPL", "MPL", "MPL"}, 18087},
        {"TBTBrowser", "TFP_Browser", {"www", "www", "www"}, 18088},
        {"TBTASCII_Display", "TASCII_Display", {"ASCII", "ASCII", "ASCII"}, 18090},
        {"TBTSchalter", "TSchalter", {"S", "SW", "IN"}, 18100},
        {"TBTTaster", "TSchalter", {"T", "PB", "BP"}, 18105},
        {"TBTDPoti", "TDPoti", {"DPT", "DPT", "DPT"}, 18110},
        {"TBTDSlider", "TDSlider", {"DSR", "DSR", "DSR"}, 18115},
        {"TBTHexInput", "THexInput", {"HI", "HI", "HI"}, 18120},
        {"TBTAuswahlliste", "TAuswahlliste", {"LI", "LI", "LI"}, 18125},
        {"TBTTastatur", "TTastatur", {"KB", "KB", "KB"}, 18130},
        {"TBTRaendel", "TFPRaendel", {"RDL", "RDL", "RDL"}, 18135},
        {"TBTSetliste", "TSetliste", {"SL", "SL", "SL"}, 18140},
        {"TBTPoti", "TPoti", {"PT", "PT", "PT"}, 18150},
        {"TBTSlider", "TSlider", {"SR", "SR", "SR"}, 18155},
        {"TBTNumEingabe", "TNumEingabe", {"NE", "NI", "EN"}, 18160},
        {"TBTAnalogTaster", "TSchalter", {"TB", "PBB", "BP"}, 18165},
        {"TBTAnalogSchalter", "TSchalter", {"SB", "SWB", "CM"}, 18165},
        {"TBTAnalogTaster2", "TSchalter", {"TA", "PBA", "PBA"}, 18170},
        {"TBTAnalogSchalter2", "TSchalter", {"SA", "SWA", "INA"}, 18170},
        {"TBTJoyst", "TFPJoystick", {"JST", "JST", "JST"}, 18175},
        {"TBTStrEdit", "TFP_Str_Edit", {"$EDT", "$EDT", "$EDT"}, 18180},
        {"TBTStopUhr", "TStopUhr", {"Stp", "Stp", "Stp"}, 18200},
        {"TBTSchaltUhr", "TSchaltUhr", {"Ti", "Ti", "Ti"}, 18205},
        {"TBTTagesSchaltuhr", "TTagesSchaltuhr", {"DTi", "DTi", "DTi"}, 18210},
        {"TBTWochenSchaltuhr", "TWochenSchaltuhr", {"WTi", "WTi", "WTi"}, 18215},
    };
    return table;
}

// Scans the rows in order and compares with case, so a name that differs only in case gives
// nullptr. Callers must test for that.
const TCompanionRow* FindCompanion(const std::string& componentClass) {
    for (const TCompanionRow& row : CompanionTable()) {
        if (componentClass == row.Component) return &row;
    }
    return nullptr;
}

// This help context is the fallback; AfterConstruction replaces it when the class has a row.
TBTFront::TBTFront() {
    SetBodyColors(0xEAEAEA, 0xCAA0A0);
    HelpContext = kHelpContext;
}

// The lookup needs the class name of the finished object, since virtual calls made inside a
// constructor don't reach derived classes yet. The row overwrites a tag or help context set in a
// derived constructor, and it is applied before the base method runs, so that the base works with
// the final values.
void TBTFront::AfterConstruction() {
    if (const TCompanionRow* row = FindCompanion(ClassName())) {
        ElementClassName = row->ElementClass;
        TypeTag = ByLanguage(row->Tag[0], row->Tag[1], row->Tag[2]);
        HelpContext = row->HelpContext;
    }
    TGrundBT::AfterConstruction();
}

// The element's text is asked for only when there is an element and the hook is set. An empty
// answer adds nothing, which avoids a bare pair of quotes.
std::string TBTFront::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    const TElementCouplingHooks& coupling = ElementCouplingHooks();
    if (FrontElement != nullptr && coupling.ElementHint) {
        const std::string hint = coupling.ElementHint(*this);
        if (!hint.empty()) text += "\r\"" + hint + "\"";
    }
    return text;
}

std::vector<std::string> TBTFront::PackageFiles() { return {}; }

// Drawing into a rectangle with top-left alignment makes (x, y) the corner of the text; the point
// form of drawText would take y as the baseline. The text is read as Latin-1. Font, pen and brush
// stay changed afterwards, so a caller that needs its own must set them again.
void DrawInstrumentCaption(QPainter* canvas, const char* text, int height, int x, int y) {
    canvas->setFont(platform::MakeFont(QStringLiteral("Arial"), height, true, true));
    canvas->setPen(ColorFromBGR(0x808080));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawText(QRect(x, y, 400, 60), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(text));
}

// The barbs are end points in the painter's coordinates, not offsets from the head.
void DrawArrow(QPainter* canvas, QPoint tail, QPoint head, QPoint barb1, QPoint barb2) {
    canvas->drawLine(tail, head);
    canvas->drawLine(head, barb1);
    canvas->drawLine(head, barb2);
}

}  // namespace nemrix
