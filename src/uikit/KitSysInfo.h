#pragma once
// The kit's system-information object: selected facts about the system by property index.
#include <string>

class QObject;

namespace nemrix {

class TKitSysInfo {
public:
    // Locale properties (GetLocaleProp).
    static constexpr int LocaleDecimalSeparator = 15;
    // Text properties (GetStrProp).
    static constexpr int TempPath = 11;

    explicit TKitSysInfo(QObject* owner = nullptr);
    virtual ~TKitSysInfo() = default;

    // Locale value by index as Windows-1252 text; 15: the decimal symbol of the locale in force.
    // Empty for an index it does not know or a value it cannot read.
    std::string GetLocaleProp(int index) const;
    // Text value by index; 11: the system's temporary folder with a trailing "/".
    std::string GetStrProp(int index) const;

private:
    QObject* owner_;
};

}  // namespace nemrix
