#pragma once
// The Kivra modules' tests: reply fields as the module sends them and the property rows a driver
// adds after its COM row.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/Props.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {

inline std::string LittleEndian(uint64_t value, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
}

inline std::string BigEndian16(uint16_t value) {
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// One line per row after "COM": "caption|text", "check|text", "combo|text|width|items...",
// "spin|text|width|min..max".
inline std::vector<std::string> RowsAfterCom(TPropScrollbox& page) {
    std::vector<std::string> lines;
    bool afterCom = false;
    for (TProp* row : page.Rows()) {
        if (!afterCom) {
            afterCom = row->Caption() == "COM";
            continue;
        }
        std::string line;
        switch (row->Kind()) {
            case TPropKind::Caption: line = "caption|" + row->Caption(); break;
            case TPropKind::Check: line = "check|" + row->Caption(); break;
            case TPropKind::Combo: {
                auto& combo = static_cast<TComboProp*>(row)->ComboEditor();
                line = "combo|" + row->Caption() + "|" + std::to_string(combo.ComboWidth());
                for (const std::string& item : combo.Items()) line += "|" + item;
                break;
            }
            case TPropKind::Spin: {
                auto& spin = static_cast<TSpinProp*>(row)->SpinEditor();
                line = "spin|" + row->Caption() + "|" + std::to_string(spin.SpinWidth()) + "|" +
                       std::to_string(spin.MinValue()) + ".." + std::to_string(spin.MaxValue());
                break;
            }
            default: line = "other|" + row->Caption(); break;
        }
        lines.push_back(line);
    }
    return lines;
}

// A driver of the family on the peer's COM number, stopped at the end.
template <class Driver>
class VolqurModuleTest : public SerialModuleTest {
protected:
    void SetUp() override {
        SerialModuleTest::SetUp();
        OnPeer(driver);
    }
    void TearDown() override {
        driver.SimStop();
        SerialModuleTest::TearDown();
    }
    // The run start, without what it may have sent.
    void Start() {
        driver.SimStart();
        Received();
    }

private:
    // The driver's port names are translated when it is made: the texts must be there first.
    bool textsReady_ = (SetLanguageIndex(0), BuildTranslationTable(), true);

protected:
    Driver driver;
};

// The rows of the driver's property page after "COM".
template <class Driver>
std::vector<std::string> PageRows(Driver& driver) {
    driver.CreateConfigDialog();
    driver.getKonfigData();
    std::vector<std::string> rows = RowsAfterCom(driver.ConfigPage());
    driver.RestoreConfig();
    driver.FreeConfigDialog();
    return rows;
}

}  // namespace nemrix::hwtest
