#pragma once
// The processor as its identification instruction reports it, read once at construction from the
// system source (the instruction itself on x86; /proc/cpuinfo elsewhere).
#include <array>
#include <cstdint>
#include <string>

#include "uikit/KitObject.h"

namespace nemrix {

class TKitSystemSource;

struct TKitCPUInfo {
    std::string vendor;  // 12 characters
    int32_t stepping = 0;
    int32_t model = 0;
    int32_t family = 0;
    // FPU, virtual-mode extensions, debugging extensions, page-size extensions, time-stamp
    // counter, model-specific registers, machine-check exception, CMPXCHG8B, APIC, memory-type
    // range registers, global paging, conditional move, MMX; then SYSCALL/SYSRET, floating-point
    // conditional move and 3DNow (read on AMD processors only).
    std::array<bool, 16> flags{};
    std::string name;  // AMD processors only
};

class TKitCPUInfoObject : public TKitObject {
    Q_OBJECT
public:
    explicit TKitCPUInfoObject(QObject* parent = nullptr);

    // Fills the record from the system source in force (the constructor does).
    void ReadCPUInfo();
    // Fills the record from the given source.
    void ReadCPUInfo(const TKitSystemSource& source);
    const TKitCPUInfo& Info() const { return info_; }

    // 0 IDString (the vendor), 1 CPUName; other indexes empty.
    std::string GetIDString(int index) const;
    // 0 Stepping, 1 Model, 2 Family; other indexes 0.
    int32_t GetIntProp(int index) const;
    // 0 ... 15 the flags in record order, 16 ExistCPUInfo (asked afresh); other indexes false.
    bool GetBoolProp(int index) const;
    // Read-only properties: the setters do nothing.
    void SetBoolProp(int, bool) {}
    void SetIDString(int, const std::string&) {}

    std::string IDString() const { return GetIDString(0); }
    std::string CPUName() const { return GetIDString(1); }
    int32_t Stepping() const { return GetIntProp(0); }
    int32_t Model() const { return GetIntProp(1); }
    int32_t Family() const { return GetIntProp(2); }
    bool FPU() const { return GetBoolProp(0); }
    bool VirtualModeExtensions() const { return GetBoolProp(1); }
    bool DebuggingExtensions() const { return GetBoolProp(2); }
    bool PageSizeExtensions() const { return GetBoolProp(3); }
    bool TimeStampCoutner() const { return GetBoolProp(4); }
    bool K86_ModelSpecificRegisters() const { return GetBoolProp(5); }
    bool MachineCheckException() const { return GetBoolProp(6); }
    bool CMP_XCHG_8B() const { return GetBoolProp(7); }
    bool APIC() const { return GetBoolProp(8); }
    bool MemoryTypeRangeRegisters() const { return GetBoolProp(9); }
    bool GlobalPaging() const { return GetBoolProp(10); }
    bool Cond_MOVE_Instruct() const { return GetBoolProp(11); }
    bool MMX() const { return GetBoolProp(12); }
    bool SysCallAndSysRet() const { return GetBoolProp(13); }
    bool FPCond_MOVE_Instruct() const { return GetBoolProp(14); }
    bool AMD3DNow() const { return GetBoolProp(15); }
    bool ExistCPUInfo() const { return GetBoolProp(16); }

private:
    TKitCPUInfo info_;
};

}  // namespace nemrix
