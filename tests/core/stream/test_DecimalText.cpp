#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "core/model/BauteilPin.h"
#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "core/stream/IniFile.h"
#include "core/text/PinValueText.h"
#include "frontpanel/elements/ui/FP_NumEingabe.h"
#include "frontpanel/instruments/YtRecording.h"
#include "frontpanel/instruments/ui/KommentarDlg.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/meters/Mm_multi.h"

using namespace nemrix;

namespace {

// Texts that std::from_chars and strtold take but that are no numbers a pin or a record may hold.
const char* const kNonNumbers[] = {"nan", "NaN", "-nan", "inf",      "INF",    "-inf",  "Infinity",
                                   "-Infinity", "iNfInItY", "1e999", "-1e999", "1e5000"};

}  // namespace

TEST(DecimalText, TakesDecimalNumbersOnly) {
    struct Case {
        const char* text;
        bool number;
        long double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5L},   {"-2e3", true, -2000.0L}, {"+7", true, 7.0L},     {".5", true, 0.5L},
        {"5.", true, 5.0L},    {"1E-3", true, 0.001L},   {"0", true, 0.0L},      {"1e-400", true, 1e-400L},
        {"1.7e308", true, 1.7e308L},
        {"", false, 0},        {"+", false, 0},          {".", false, 0},        {"1e", false, 0},
        {"1e+", false, 0},     {" 1", false, 0},         {"1 ", false, 0},       {"1,5", false, 0},
        {"--1", false, 0},     {"1.2.3", false, 0},      {"e5", false, 0},       {"nan(1)", false, 0},
        {"0x1p3", false, 0},
    };
    for (const Case& c : cases) {
        long double v = -42.0L;
        EXPECT_EQ(ParseDecimal(c.text, v), c.number) << c.text;
        EXPECT_EQ(v, c.number ? c.value : -42.0L) << c.text;  // a refused text leaves the value alone
    }
    for (const char* text : kNonNumbers) {
        long double v = -42.0L;
        EXPECT_FALSE(ParseDecimal(text, v)) << text;
        EXPECT_EQ(v, -42.0L) << text;
    }
}

// Every reader of number texts — dialogs of elements and components, settings files, recorder
// files, web forms, text pins and device replies — takes a non-number the way it takes any text
// that is no number, and none of them yields a value that is not finite.
TEST(DecimalText, NonNumbersTakeTheNonNumberPathOfEveryReader) {
    QTemporaryDir dir;
    const std::string ini = ToCp1252(dir.filePath(QStringLiteral("values.ini")));
    TNumEingabe input;
    for (const char* text : kNonNumbers) {
        SCOPED_TRACE(text);
        // Element dialogs (range, preset, voltage) and the numeric input's web form.
        EXPECT_EQ(TFP_Element::TextToFloat(text), 0.0L);
        input.SetWebValue("12");
        input.SetWebValue(text);
        EXPECT_EQ(input.Value(), 0.0);
        // Component dialogs, text pins and the device replies that go through the pin value texts.
        EXPECT_EQ(TextToValue(text), 0.0L);
        EXPECT_EQ(TextToPinValue(text), 0.0L);
        TBauteilPin pin;
        pin.PinLabel = "$T";
        pin.Text = text;
        EXPECT_TRUE(std::isfinite(pin.NetValue()));
        EXPECT_EQ(pin.NetValue(), 0.0L);
        // Meter replies.
        EXPECT_EQ(MeterTextValue(text), 0.0);
        // The pin range dialog refuses the text.
        long double range = 3.0L;
        EXPECT_FALSE(ParsePinRangeNumber(text, range));
        EXPECT_EQ(range, 3.0L);
        // The chart's comment dialog raises its conversion error.
        EXPECT_THROW(StrToFloat(text), EFloatConvertError);
        // A settings file gives the default.
        {
            TIniFile file(ini);
            file.WriteString("S", "Value", text);
            EXPECT_EQ(file.ReadFloat("S", "Value", 7.5), 7.5);
        }
        // A recorder file with the text on a number line is refused.
        TGrfData data;
        const std::string bytes = WriteGrfText(data);
        std::string bad = bytes;
        const std::string firstReal = StandardRealText(data.XMin);
        bad.replace(bad.find(firstReal), firstReal.size(), text);
        EXPECT_THROW(ReadGrfText(bad), EGrfError);
    }
}
