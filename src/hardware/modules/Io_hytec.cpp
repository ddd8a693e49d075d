/*
 * Adapts the multimeter driver to a fixed table of named meters, each with a decoder type number.
 * The same table supplies the list of device names and the lookup from a name to its type, so a
 * new entry reaches both.
 */
#include "hardware/modules/Io_hytec.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

// The devices in list order.
const std::vector<TMeterDevice>& HygrosensDevices() {
    static const std::vector<TMeterDevice> devices = {
        {"Hygrometer 8711", 10},   {"Anemometer 8903", 9},     {"Thermometer 8851", 16},
        {"Manometer 82...", 17},   {"Anemometer 89...", 9},    {"Hygrometer 87...", 10},
        {"Schallpegel 89...", 17}, {"pH/mV-Meter 86...", 17}, {"Thermometer 8856", 18},
    };
    return devices;
}

}  // namespace

THygrotecInterface::THygrotecInterface() {
    // The multimeter base has listed its own table and made its type-0 decoder; both are replaced.
    ListDevices(DeviceNames);
    ChannelPort().Name = ByLanguage("Kan\xE4le", "channels", "canaux");
    // This type and the name taken from the table's first entry must stay a pair; that entry has
    // type 10 as well.
    SelectType(kHygrometerType);
    Name = HygrosensDevices().front().name;
    IsLegacy = true;
    BuildPinTable();
    UpdatePorts();
}

// The name must match in full, case included. "Thermometer 8851" gives 16 and "Thermometer 8856"
// gives 18, while an empty name gives 10.
uint8_t THygrotecInterface::DeviceType(const std::string& name) {
    for (const TMeterDevice& device : HygrosensDevices()) {
        if (name == device.name) return device.type;
    }
    return kHygrometerType;
}

void THygrotecInterface::ListDevices(std::vector<std::string>& names) {
    names.clear();
    for (const TMeterDevice& device : HygrosensDevices()) names.push_back(device.name);
}

void THygrotecInterface::getKonfigData() {
    TDMMInterface::getKonfigData();
    if (PropertyDialog) PropertyDialog->Caption = "Hygrosens";
}

std::string THygrotecInterface::BiboName() const {
    return ByLanguage("HYGROSENS\rMessger\xE4te", "HYGROSENS\rmeter", "HYGROSENS\rvum\xE8tre");
}

void RegisterHygrotec() { RegisterClass<THygrotecInterface>(); }

}  // namespace nemrix
