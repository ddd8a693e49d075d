#pragma once
// Classes known by name. Stored circuits, libraries and front-panel designs name the class of every
// object they hold; the registry turns such a name back into a class and the class into a fresh
// object ("virtual constructor").
//
// Every class that can be stored or created by name derives from TPersistent and carries
// NEMRIX_CLASS(ThisClass, ParentClass) at the top of its body. That gives it a static ClassInfo()
// (name, parent, factory) and the virtual ClassType(). Classes are registered explicitly at start-up
// (RegisterClass<T>()); nothing registers itself from a static initializer.
//
// Objects are constructed with NewObject<T>(...), which runs AfterConstruction() once the whole
// object exists, so that the base classes can call virtual operations of the finished object
// (the default caption of a component is its class's type name, for example).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/stream/ObjectStream.h"

namespace nemrix {

class TPersistent;
class TBauteil;

// Class reference: one static instance per class, compared by address.
class TClassInfo {
public:
    using Factory = std::unique_ptr<TPersistent> (*)();

    TClassInfo(const char* name, const TClassInfo* parent, Factory factory)
        : name_(name), parent_(parent), factory_(factory) {}
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    // False for abstract classes and classes without a default constructor.
    bool CanCreate() const { return factory_ != nullptr; }
    // A fresh object of this class, or nullptr when the class cannot be created.
    std::unique_ptr<TPersistent> Create() const;
    // True for this class itself and for every descendant.
    bool InheritsFrom(const TClassInfo& ancestor) const;

private:
    std::string name_;
    const TClassInfo* parent_;
    Factory factory_;
};

namespace detail {
template <class T>
TClassInfo::Factory FactoryOf();
}  // namespace detail

// Declares the class metadata. Put it first in the class body; it leaves the access at private.
#define NEMRIX_CLASS(Cls, ParentCls)                                                           \
public:                                                                                        \
    using ThisClass = Cls;                                                                     \
    using Inherited = ParentCls;                                                               \
    static const ::nemrix::TClassInfo& ClassInfo() {                                           \
        static const ::nemrix::TClassInfo info(#Cls, &ParentCls::ClassInfo(),                  \
                                               ::nemrix::detail::FactoryOf<Cls>());            \
        return info;                                                                           \
    }                                                                                          \
    const ::nemrix::TClassInfo& ClassType() const override { return ClassInfo(); }             \
                                                                                               \
private:

// Root of every object that can be stored or created by name (board objects, front-panel
// elements, hardware drivers).
class TPersistent {
public:
    using ThisClass = TPersistent;
    TPersistent() = default;
    virtual ~TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;

    static const TClassInfo& ClassInfo();
    virtual const TClassInfo& ClassType() const { return ClassInfo(); }
    virtual std::string ClassName() const { return ClassType().Name(); }
    bool InheritsFrom(const TClassInfo& ancestor) const { return ClassType().InheritsFrom(ancestor); }

    // Called by NewObject once the most derived constructor has finished.
    virtual void AfterConstruction() {}
};

// Constructs an object and completes its construction (AfterConstruction).
template <class T, class... Args>
std::unique_ptr<T> NewObject(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

namespace detail {
template <class T>
TClassInfo::Factory FactoryOf() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return nullptr;
    } else {
        return []() -> std::unique_ptr<TPersistent> { return NewObject<T>(); };
    }
}
}  // namespace detail

// "Klasse %s nicht gefunden": a name that no registered class has. Loading treats it like every
// other read error: the message is shown and the load ends.
class EClassNotFound : public EReadError {
public:
    explicit EClassNotFound(const std::string& className);
};

// "Klasse mit der Bezeichnung %s existiert bereits": a different class under a name already taken.
class EDuplicateClass : public std::runtime_error {
public:
    explicit EDuplicateClass(const std::string& className);
};

// The list of registered classes in registration order; lookups ignore letter case (ASCII) and
// answer with the first match.
class TClassRegistry {
public:
    // Adds the class, then its ancestors up to the first one already registered (TPersistent
    // included). The same class again does nothing.
    void RegisterClass(const TClassInfo& cls);
    template <class T>
    void RegisterClass() {
        static_assert(std::is_same_v<typename T::ThisClass, T>, "class lacks NEMRIX_CLASS");
        RegisterClass(T::ClassInfo());
    }
    const TClassInfo& FindClass(const std::string& name) const;   // throws EClassNotFound
    const TClassInfo* GetClass(const std::string& name) const;    // nullptr when unknown
    const std::vector<const TClassInfo*>& Classes() const { return classes_; }
    void Clear();

private:
    std::vector<const TClassInfo*> classes_;
    std::unordered_map<std::string, const TClassInfo*> byName_;  // lower-case name -> first class
};

// The program's registry (filled by the main window and the front-panel window at creation).
TClassRegistry& ClassRegistry();

inline void RegisterClass(const TClassInfo& cls) { ClassRegistry().RegisterClass(cls); }
template <class T>
void RegisterClass() { ClassRegistry().RegisterClass<T>(); }
inline const TClassInfo& FindClass(const std::string& name) { return ClassRegistry().FindClass(name); }
inline const TClassInfo* GetClass(const std::string& name) { return ClassRegistry().GetClass(name); }

// What the hardware framework adds to turning names into board objects. Each hook may be empty.
struct THardwareClassHooks {
    // Old stored names of hardware components (compared without case) -> their driver class;
    // "TBTHardware" -> the driver root class as a marker; any other name -> nullptr.
    std::function<const TClassInfo*(const std::string& storedName)> LegacyHardwareClass;
    // Creates the hardware component for a name that LegacyHardwareClass answered.
    std::function<std::unique_ptr<TBauteil>(const std::string& storedName)> CreateHardwareComponent;
    // Puts a driver created by name into a new hardware component; nullptr when the object is not
    // a driver.
    std::function<std::unique_ptr<TBauteil>(std::unique_ptr<TPersistent> driver)> HostDriver;
};
void SetHardwareClassHooks(THardwareClassHooks hooks);
const THardwareClassHooks& HardwareClassHooks();

// The hook when installed; before the hardware framework installs it, it answers only for
// "TBTHardware" (without case), with a marker class of that name.
const TClassInfo* LegacyHardwareClass(const std::string& storedName);

// A board object from a stored class name (circuit block and palette readers): names that
// LegacyHardwareClass answers become hardware components; every other name goes through
// FindClass and the class's factory. Throws EClassNotFound when the name leads to no board object.
std::unique_ptr<TBauteil> CreateBoardObject(const std::string& storedName,
                                            const TClassRegistry& registry = ClassRegistry());

// A component from a class name chosen in the program (search list, create command): FindClass and
// the factory; a driver class is put into a hardware component (HostDriver).
std::unique_ptr<TBauteil> CreateComponentByName(const std::string& name,
                                                const TClassRegistry& registry = ClassRegistry());

}  // namespace nemrix
