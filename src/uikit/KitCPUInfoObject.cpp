/*
 * Builds a processor record from the CPUID answers of a system source: vendor text, stepping,
 * model, family, sixteen flags and a name. Construction fills the record once, and the indexed
 * getters read from it. Where the system source has no instruction to offer, the vendor and flags
 * are taken from the text of /proc/cpuinfo instead.
 */
#include "uikit/KitCPUInfoObject.h"

#include <QFile>

#include "uikit/KitSysQuery.h"

namespace nemrix {

namespace {

// Leaf 1 EDX bits of the 13 basic flags, in record order.
constexpr int kBasicBits[13] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 23};
// Leaf 0x80000001 EDX bits of the three extended flags.
constexpr int kExtendedBits[3] = {11, 16, 31};
// The same flags by their /proc/cpuinfo names, for processors without the instruction.
const char* const kFlagNames[16] = {"fpu", "vme", "de", "pse", "tsc", "msr", "mce", "cx8",
                                    "apic", "mtrr", "pge", "cmov", "mmx", "syscall", "fcmov", "3dnow"};

// Unpacks the lowest byte first, the order in which CPUID stores text: 0x756E6547 gives "Genu".
std::string RegisterText(uint32_t reg) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((reg >> (8 * i)) & 0xFF);
    return out;
}

void ReadProcCpuinfo(TKitCPUInfo& info) {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    QList<QByteArray> flags;
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon < 0) {
            // A line without a colon ends a processor's block, but it counts only once a vendor is
            // known.
            if (!info.vendor.empty()) break;  // first processor only
            continue;
        }
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "vendor_id" || key == "CPU implementer") info.vendor = value.left(12).toStdString();
        else if (key == "flags" || key == "Features") flags = value.split(' ');
    }
    const bool amd = info.vendor == "AuthenticAMD";
    for (int i = 0; i < 16; ++i) {
        if (i >= 13 && !amd) break;
        // Whole words are compared, so "pse36" does not set the flag for "pse".
        info.flags[size_t(i)] = flags.contains(QByteArray(kFlagNames[i]));
    }
}

}  // namespace

TKitCPUInfoObject::TKitCPUInfoObject(QObject* parent) : TKitObject(parent) { ReadCPUInfo(); }

void TKitCPUInfoObject::ReadCPUInfo() { ReadCPUInfo(KitSystemSource()); }

void TKitCPUInfoObject::ReadCPUInfo(const TKitSystemSource& source) {
    // Starting from an empty record keeps flags of an earlier source from surviving an early
    // return.
    info_ = TKitCPUInfo{};
    uint32_t r[4] = {};
    if (!source.Cpuid(0, r)) {
        // A source passed in by the caller that refuses leaf 0 leaves the record empty; the host's
        // file must not stand in for it.
        if (&source == &KitSystemSource() && dynamic_cast<const TKitLinuxSystemSource*>(&source) != nullptr)
            ReadProcCpuinfo(info_);
        return;
    }
    // The vendor text lies in EBX, EDX, ECX, hence the order 1, 3, 2.
    info_.vendor = RegisterText(r[1]) + RegisterText(r[3]) + RegisterText(r[2]);
    if (source.Cpuid(1, r)) {
        // Takes the base fields alone: 0x000306A9 gives stepping 9, model 10, family 6, without
        // the extended model 3.
        info_.stepping = int32_t(r[0] & 0xF);
        info_.model = int32_t((r[0] >> 4) & 0xF);
        info_.family = int32_t((r[0] >> 8) & 0xF);
        for (int i = 0; i < 13; ++i) info_.flags[size_t(i)] = ((r[3] >> kBasicBits[i]) & 1u) != 0;
    }
    if (info_.vendor != "AuthenticAMD") return;
    uint32_t ext[4] = {};
    if (!source.Cpuid(0x80000000u, ext) || (ext[0] & 0xFF) == 0) return;
    const int32_t highest = static_cast<int32_t>(ext[0]);
    if (source.Cpuid(0x80000001u, r)) {
        for (int i = 0; i < 3; ++i) info_.flags[size_t(13 + i)] = ((r[3] >> kExtendedBits[i]) & 1u) != 0;
    }
    // Compared as a signed number, as the processor's answer was read.
    if (highest < static_cast<int32_t>(0x80000004u)) return;
    std::string name;
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        if (!source.Cpuid(leaf, r)) return;
        for (uint32_t reg : r) name += RegisterText(reg);
    }
    // Three leaves give 48 characters; the name ends at the first NUL, or keeps all 48 without
    // one.
    info_.name = name.substr(0, name.find('\0'));
}

std::string TKitCPUInfoObject::GetIDString(int index) const {
    if (index == 0) return info_.vendor;
    if (index == 1) return info_.name;
    return {};
}

int32_t TKitCPUInfoObject::GetIntProp(int index) const {
    switch (index) {
        case 0: return info_.stepping;
        case 1: return info_.model;
        case 2: return info_.family;
        default: return 0;
    }
}

bool TKitCPUInfoObject::GetBoolProp(int index) const {
    if (index >= 0 && index < 16) return info_.flags[size_t(index)];
    // Asks the instruction itself, so this can be false although flags were filled from
    // /proc/cpuinfo.
    if (index == 16) {
        uint32_t r[4] = {};
        return KitSystemSource().Cpuid(0, r);
    }
    return false;
}

}  // namespace nemrix
