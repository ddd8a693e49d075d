#pragma once
// The INI calls the kit's INI control needs. The program's INI file class implements them and
// installs an opener (the kit lies below the program's core and has no INI parser of its own).
#include <functional>
#include <memory>
#include <string>

namespace nemrix {

class TKitIniFileIntf {
public:
    virtual ~TKitIniFileIntf() = default;
    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& defaultValue) = 0;
    virtual bool WriteString(const std::string& section, const std::string& ident, const std::string& value) = 0;
    virtual bool DeleteKey(const std::string& section, const std::string& ident) = 0;
};

// Opens an INI file by its name (Windows-1252). Without an opener installed the INI control
// reads every default and writes nothing.
using TKitIniFileOpener = std::function<std::unique_ptr<TKitIniFileIntf>(const std::string& fileName)>;
void SetKitIniFileOpener(TKitIniFileOpener opener);
std::unique_ptr<TKitIniFileIntf> KitOpenIniFile(const std::string& fileName);

}  // namespace nemrix
