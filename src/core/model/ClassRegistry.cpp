#include "core/model/ClassRegistry.h"

#include <utility>

#include "core/model/Bauteil.h"

namespace nemrix {

namespace {

std::string FoldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

THardwareClassHooks& Hooks() {
    static THardwareClassHooks hooks;
    return hooks;
}

// Stands for the driver root class until the hardware framework installs its hooks.
const TClassInfo& HardwareMarkerClass() {
    static const TClassInfo info("TIOInterface", &TPersistent::ClassInfo(), nullptr);
    return info;
}

}  // namespace

std::unique_ptr<TPersistent> TClassInfo::Create() const {
    return factory_ != nullptr ? factory_() : nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->parent_) {
        if (c == &ancestor) return true;
    }
    return false;
}

const TClassInfo& TPersistent::ClassInfo() {
    static const TClassInfo info("TPersistent", nullptr, nullptr);
    return info;
}

EClassNotFound::EClassNotFound(const std::string& className)
    : EReadError("Klasse " + className + " nicht gefunden") {}

EDuplicateClass::EDuplicateClass(const std::string& className)
    : std::runtime_error("Klasse mit der Bezeichnung " + className + " existiert bereits") {}

void TClassRegistry::RegisterClass(const TClassInfo& cls) {
    // Collect the class and its ancestors up to the first one already registered; a name taken
    // by another class anywhere on that path is refused before anything is added.
    std::vector<const TClassInfo*> toAdd;
    for (const TClassInfo* c = &cls; c != nullptr; c = c->Parent()) {
        const TClassInfo* existing = GetClass(c->Name());
        if (existing == c) break;
        if (existing != nullptr) throw EDuplicateClass(c->Name());
        toAdd.push_back(c);
        if (c == &TPersistent::ClassInfo()) break;
    }
    for (const TClassInfo* c : toAdd) {
        classes_.push_back(c);
        byName_.emplace(FoldCase(c->Name()), c);
    }
}

const TClassInfo* TClassRegistry::GetClass(const std::string& name) const {
    auto it = byName_.find(FoldCase(name));
    return it != byName_.end() ? it->second : nullptr;
}

const TClassInfo& TClassRegistry::FindClass(const std::string& name) const {
    const TClassInfo* cls = GetClass(name);
    if (cls == nullptr) throw EClassNotFound(name);
    return *cls;
}

void TClassRegistry::Clear() {
    classes_.clear();
    byName_.clear();
}

TClassRegistry& ClassRegistry() {
    static TClassRegistry registry;
    return registry;
}

void SetHardwareClassHooks(THardwareClassHooks hooks) { Hooks() = std::move(hooks); }
const THardwareClassHooks& HardwareClassHooks() { return Hooks(); }

const TClassInfo* LegacyHardwareClass(const std::string& storedName) {
    if (Hooks().LegacyHardwareClass) return Hooks().LegacyHardwareClass(storedName);
    return FoldCase(storedName) == "tbthardware" ? &HardwareMarkerClass() : nullptr;
}

namespace {

// The object as a board object, or an error naming the class when it is none.
std::unique_ptr<TBauteil> AsBoardObject(std::unique_ptr<TPersistent> object, const std::string& name) {
    auto* boardObject = dynamic_cast<TBauteil*>(object.get());
    if (boardObject == nullptr) throw EClassNotFound(name);
    object.release();
    return std::unique_ptr<TBauteil>(boardObject);
}

}  // namespace

std::unique_ptr<TBauteil> CreateBoardObject(const std::string& storedName,
                                            const TClassRegistry& registry) {
    if (LegacyHardwareClass(storedName) != nullptr) {
        std::unique_ptr<TBauteil> hardware;
        if (Hooks().CreateHardwareComponent) hardware = Hooks().CreateHardwareComponent(storedName);
        if (!hardware) throw EClassNotFound(storedName);
        return hardware;
    }
    const TClassInfo& cls = registry.FindClass(storedName);
    // A class that cannot be created here (abstract, or not a board object, such as a driver
    // name where a component is expected) cannot be loaded either.
    return AsBoardObject(cls.Create(), storedName);
}

std::unique_ptr<TBauteil> CreateComponentByName(const std::string& name,
                                                const TClassRegistry& registry) {
    const TClassInfo& cls = registry.FindClass(name);
    std::unique_ptr<TPersistent> object = cls.Create();
    if (object == nullptr) throw EClassNotFound(name);
    if (dynamic_cast<TBauteil*>(object.get()) == nullptr && Hooks().HostDriver) {
        std::unique_ptr<TBauteil> hosted = Hooks().HostDriver(std::move(object));
        if (!hosted) throw EClassNotFound(name);
        return hosted;
    }
    return AsBoardObject(std::move(object), name);
}

}  // namespace nemrix
