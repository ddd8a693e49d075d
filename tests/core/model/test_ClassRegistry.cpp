#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"

using namespace nemrix;

namespace {

// A base that is never registered by name (like the element-owning component base).
class TTestFront : public TIOBauteil {
    NEMRIX_CLASS(TTestFront, TIOBauteil)

public:
    // Pure virtual, so the class cannot be instantiated: its class info reports CanCreate() as
    // false and Create() gives null, which the abstract-class checks below rely on.
    virtual int Kind() const = 0;
};

class TBTAnd : public TTestFront {
    NEMRIX_CLASS(TBTAnd, TTestFront)

public:
    TBTAnd() { TypeTag = "AND"; }
    int Kind() const override { return 1; }
    // The virtual constructor test expects this same text from GetCaption(), so change both
    // together.
    std::string GetTypeName() const override { return "UND-Gatter"; }
};

class TBTOr : public TTestFront {
    NEMRIX_CLASS(TBTOr, TTestFront)

public:
    int Kind() const override { return 2; }
};

// A driver-like class: created by name, but not a board object.
class TTestDriver : public TPersistent {
    NEMRIX_CLASS(TTestDriver, TPersistent)
};

// A board object that only lives under a hardware component.
class TTestHardware : public TIOBauteil {
    NEMRIX_CLASS(TTestHardware, TIOBauteil)

public:
    // Holds the name the creating hook was given, so a test can tell which stored name reached it.
    std::string storedName;
    // Owns the driver handed over by the HostDriver hook; stays null when the component is created
    // from a stored name.
    std::unique_ptr<TPersistent> driver;
};

// Keeps the registry's own order, so comparisons with the result check the order of registration
// as well as the content.
std::vector<std::string> Names(const TClassRegistry& registry) {
    std::vector<std::string> names;
    for (const TClassInfo* cls : registry.Classes()) names.push_back(cls->Name());
    return names;
}

class ClassRegistryTest : public ::testing::Test {
protected:
    // The hooks outlive a test unless reset, and some capture locals of the test body by
    // reference; a later test must not find them installed.
    ~ClassRegistryTest() override { SetHardwareClassHooks({}); }
    TClassRegistry registry;
};

}  // namespace

TEST_F(ClassRegistryTest, FindsNamesWithoutCaseAndRegistersAncestors) {
    registry.RegisterClass<TBTAnd>();
    // One registration enters the class first and then its ancestors upwards, five names in all.
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"TBTAnd", "TTestFront", "TIOBauteil", "TBauteil",
                                                         "TPersistent"}));
    EXPECT_EQ(&registry.FindClass("tbtand"), &TBTAnd::ClassInfo());
    EXPECT_EQ(&registry.FindClass("TTESTFRONT"), &TTestFront::ClassInfo());  // never registered itself
    EXPECT_EQ(registry.GetClass("TBTOr"), nullptr);

    registry.RegisterClass<TBTOr>();  // stops at the registered ancestor
    registry.RegisterClass<TBTAnd>();  // the same class again does nothing
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"TBTAnd", "TTestFront", "TIOBauteil", "TBauteil",
                                                         "TPersistent", "TBTOr"}));

    // Caught by hand instead of with EXPECT_THROW because the message is checked too; it quotes
    // the name as asked for.
    try {
        registry.FindClass("TBTNand");
        FAIL();
    } catch (const EReadError& e) {  // a load treats it as a read error
        EXPECT_STREQ(e.what(), "Klasse TBTNand nicht gefunden");
    }
}

TEST_F(ClassRegistryTest, ADifferentClassUnderATakenNameIsRefused) {
    registry.RegisterClass<TBTAnd>();
    // Differs from the registered class in case and in identity: the names clash without regard to
    // case, and a separate TClassInfo object counts as another class.
    const TClassInfo impostor("TBTAND", &TIOBauteil::ClassInfo(), nullptr);
    try {
        registry.RegisterClass(impostor);
        FAIL();
    } catch (const EDuplicateClass& e) {
        EXPECT_STREQ(e.what(), "Klasse mit der Bezeichnung TBTAND existiert bereits");
    }
    // An ancestor name taken by another class is refused too, and nothing is added.
    const TClassInfo fakeBase("TFakeBase", &TPersistent::ClassInfo(), nullptr);
    // The chain is TChild, TBTAnd, TFakeBase, TPersistent. The clash lies one step above TChild,
    // so the whole chain must be checked before anything is entered; the count stays at the five
    // from TBTAnd.
    const TClassInfo otherAnd("TBTAnd", &fakeBase, nullptr);
    const TClassInfo child("TChild", &otherAnd, nullptr);
    EXPECT_THROW(registry.RegisterClass(child), EDuplicateClass);
    EXPECT_EQ(registry.GetClass("TChild"), nullptr);
    EXPECT_EQ(registry.Classes().size(), 5u);
}

TEST_F(ClassRegistryTest, VirtualConstructorAndClassReferences) {
    registry.RegisterClass<TBTAnd>();
    std::unique_ptr<TPersistent> object = registry.FindClass("TBTAND").Create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ClassName(), "TBTAnd");
    EXPECT_EQ(&object->ClassType(), &TBTAnd::ClassInfo());
    EXPECT_TRUE(object->InheritsFrom(TTestFront::ClassInfo()));
    EXPECT_TRUE(object->InheritsFrom(TBauteil::ClassInfo()));
    EXPECT_FALSE(object->InheritsFrom(TBTOr::ClassInfo()));
    auto* gate = dynamic_cast<TBTAnd*>(object.get());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetCaption(), "UND-Gatter");  // construction completed
    EXPECT_FALSE(TTestFront::ClassInfo().CanCreate());  // abstract
    EXPECT_EQ(TTestFront::ClassInfo().Create(), nullptr);
}

TEST_F(ClassRegistryTest, BoardObjectsFromStoredNames) {
    registry.RegisterClass<TBTAnd>();
    registry.RegisterClass<TTestDriver>();

    std::unique_ptr<TBauteil> object = CreateBoardObject("tbtAND", registry);
    ASSERT_NE(dynamic_cast<TBTAnd*>(object.get()), nullptr);

    EXPECT_THROW(CreateBoardObject("TBTUnknown", registry), EClassNotFound);
    EXPECT_THROW(CreateBoardObject("TTestFront", registry), EClassNotFound);   // abstract
    EXPECT_THROW(CreateBoardObject("TTestDriver", registry), EClassNotFound);  // not a board object
    EXPECT_THROW(CreateBoardObject("TPersistent", registry), EClassNotFound);
}

TEST_F(ClassRegistryTest, TheHardwareMarkerNeverReachesTheRegistry) {
    // Even a registered class of that name is not asked.
    int registryCreations = 0;
    // Static so that the creator lambda can reach the counter without a capture. It points at a
    // local and is valid only while this test runs.
    static int* counter = nullptr;
    counter = &registryCreations;
    const TClassInfo registered("TBTHardware", &TIOBauteil::ClassInfo(), []() -> std::unique_ptr<TPersistent> {
        ++*counter;
        // Makes a TBTAnd on purpose: if the registry were asked, both the cast to TTestHardware
        // and the counter would show it.
        return NewObject<TBTAnd>();
    });
    registry.RegisterClass(registered);

    EXPECT_NE(LegacyHardwareClass("tbtHARDWARE"), nullptr);
    EXPECT_EQ(LegacyHardwareClass("TBTAnd"), nullptr);
    // Without the hardware framework the name cannot be loaded.
    EXPECT_THROW(CreateBoardObject("TBTHardware", registry), EClassNotFound);

    std::vector<std::string> created;
    THardwareClassHooks hooks;
    hooks.CreateHardwareComponent = [&](const std::string& name) -> std::unique_ptr<TBauteil> {
        created.push_back(name);
        auto hardware = NewObject<TTestHardware>();
        hardware->storedName = name;
        return hardware;
    };
    SetHardwareClassHooks(hooks);
    std::unique_ptr<TBauteil> object = CreateBoardObject("TBTHardware", registry);
    ASSERT_NE(dynamic_cast<TTestHardware*>(object.get()), nullptr);
    EXPECT_EQ(created, (std::vector<std::string>{"TBTHardware"}));
    EXPECT_EQ(registryCreations, 0);

    // An installed legacy table answers old names (and must answer the marker itself).
    hooks.LegacyHardwareClass = [](const std::string& name) -> const TClassInfo* {
        // The hook only has to recognise the old name. The component itself still comes from
        // CreateHardwareComponent, which remains set in the reused hooks, so the result is a
        // TTestHardware and not a TTestDriver.
        return name == "TAltesRelais" ? &TTestDriver::ClassInfo() : nullptr;
    };
    SetHardwareClassHooks(hooks);
    object = CreateBoardObject("TAltesRelais", registry);
    EXPECT_EQ(static_cast<TTestHardware*>(object.get())->storedName, "TAltesRelais");
    EXPECT_EQ(registryCreations, 0);
}

TEST_F(ClassRegistryTest, ChosenDriverNamesBecomeHardwareComponents) {
    registry.RegisterClass<TBTAnd>();
    registry.RegisterClass<TTestDriver>();
    EXPECT_NE(dynamic_cast<TBTAnd*>(CreateComponentByName("TBTAnd", registry).get()), nullptr);
    EXPECT_THROW(CreateComponentByName("TTestDriver", registry), EClassNotFound);  // no framework yet

    THardwareClassHooks hooks;
    hooks.HostDriver = [](std::unique_ptr<TPersistent> driver) -> std::unique_ptr<TBauteil> {
        // Null declines a driver of another class; the hook owns the argument, so a declined
        // driver is destroyed with it.
        if (!driver->InheritsFrom(TTestDriver::ClassInfo())) return nullptr;
        auto hardware = NewObject<TTestHardware>();
        hardware->storedName = "TBTHardware";
        hardware->driver = std::move(driver);
        return hardware;
    };
    SetHardwareClassHooks(hooks);
    // The lower-case spelling finds the driver class, whose new instance is then passed to
    // HostDriver and comes back inside the hardware component.
    std::unique_ptr<TBauteil> object = CreateComponentByName("ttestdriver", registry);
    auto* hardware = dynamic_cast<TTestHardware*>(object.get());
    ASSERT_NE(hardware, nullptr);
    ASSERT_NE(hardware->driver, nullptr);
    EXPECT_EQ(hardware->driver->ClassName(), "TTestDriver");
}
