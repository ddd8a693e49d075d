/*
 * Narrows the general multimeter driver to a single balance by overriding its device list and its
 * mapping from name to type. Reception, storage and pin handling stay with the base class, which
 * reaches the overrides through virtual calls.
 */
#include "hardware/meters/Io_Sartorius.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TSartoriusInterface::TSartoriusInterface() {
    // The multimeter base has listed its own table and made its type-0 decoder; both are replaced.
    ListDevices(DeviceNames);
    ChannelPort().Name = ByLanguage("Sartorius-Waage", "Sartorius scales", "Balances Sartorius");
    SelectType(kBalanceType);
    // Replaces the multimeter name that the base constructor's InstallPort has set.
    Name = ByLanguage("Sartorius-Waage", "Sartorius scale", "Balance Sartorius");
    ChannelPort().setKanalPins();
    BuildPinTable();
    UpdatePorts();
    HelpContext = kHelpContext;
}

uint8_t TSartoriusInterface::DeviceType(const std::string& /*name*/) { return kBalanceType; }

void TSartoriusInterface::ListDevices(std::vector<std::string>& names) { names = {"Sartorius-Waage"}; }

void TSartoriusInterface::getKonfigData() {
    TDMMInterface::getKonfigData();
    // The base has set its own caption by now, so this must follow it.
    if (PropertyDialog) PropertyDialog->Caption = "Sartorius";
}

std::string TSartoriusInterface::BiboName() const {
    return ByLanguage("Sartorius-Waage", "Sartorius-Scales", "Balances Sartorius");
}

}  // namespace nemrix
