// What every module driver owes the program, checked over each driver the module registration
// adds: it is made by its class name inside a hardware component, as the palette makes it; it has
// a prefix and a palette name in each language; its record reads back and rewrites byte for byte;
// and a record cut short at any byte is refused with a read error, never read past its end.
#include <gtest/gtest.h>

#include <set>

#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/ModuleDrivers.h"

namespace nemrix::hwtest {
namespace {

// The drivers are checked in four shares (every fourth driver by registration order), each a test
// of its own: cutting the large records at every byte takes a while.
constexpr int kShares = 4;

class ModuleDriversTest : public HardwareTest, public ::testing::WithParamInterface<int> {
protected:
    // The creatable driver classes that RegisterModuleDrivers registers, found once per process
    // (class infos live as long as the program), so every share sees the whole list. They are read
    // from an emptied registry, since earlier tests of this binary may have registered some of them
    // already; the registry is then given back its classes in their order.
    static const std::vector<const TClassInfo*>& ModuleDriverClasses() {
        static const std::vector<const TClassInfo*> added = [] {
            const std::vector<const TClassInfo*> kept = ClassRegistry().Classes();
            ClassRegistry().Clear();
            RegisterModuleDrivers();
            std::set<const TClassInfo*> own;
            for (const TClassInfo* cls : ClassRegistry().Classes()) {
                if (cls->CanCreate() && cls->InheritsFrom(TIOInterface::ClassInfo())) own.insert(cls);
            }
            const std::vector<const TClassInfo*> registered = ClassRegistry().Classes();
            ClassRegistry().Clear();
            for (const TClassInfo* cls : kept) RegisterClass(*cls);
            std::vector<const TClassInfo*> found;
            for (const TClassInfo* cls : registered) {
                if (own.count(cls) != 0) found.push_back(cls);
            }
            return found;
        }();
        RegisterModuleDrivers();
        return added;
    }
};

TEST_P(ModuleDriversTest, EveryDriverIsHostedNamedAndStreamedWhole) {
    const std::vector<const TClassInfo*>& classes = ModuleDriverClasses();
    ASSERT_GT(classes.size(), static_cast<size_t>(kShares));
    for (size_t index = static_cast<size_t>(GetParam()); index < classes.size(); index += kShares) {
        const TClassInfo* cls = classes[index];
        SCOPED_TRACE(cls->Name());
        std::unique_ptr<TBauteil> object = CreateComponentByName(cls->Name());
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        ASSERT_NE(hardware, nullptr);
        ASSERT_NE(hardware->Driver, nullptr);
        TIOInterface& driver = *hardware->Driver;
        for (int language : {0, 1, 2}) {
            SetLanguageIndex(language);
            std::unique_ptr<TPersistent> fresh = cls->Create();
            auto* named = dynamic_cast<TIOInterface*>(fresh.get());
            ASSERT_NE(named, nullptr);
            EXPECT_FALSE(named->Praefix().empty()) << "language " << language;
            EXPECT_FALSE(named->BiboName().empty()) << "language " << language;
        }
        SetLanguageIndex(0);

        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
        std::unique_ptr<TPersistent> copy = cls->Create();
        auto& read = dynamic_cast<TIOInterface&>(*copy);
        ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
        for (int cut = 0; cut < data.size(); ++cut) {
            std::unique_ptr<TPersistent> partial = cls->Create();
            auto& target = dynamic_cast<TIOInterface&>(*partial);
            EXPECT_THROW(ReadRecord(data.left(cut), [&](QIODevice* s, TReader& r) { target.readFromStream(s, r); }),
                         EReadError)
                << "cut at " << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Share, ModuleDriversTest, ::testing::Range(0, kShares));

}  // namespace
}  // namespace nemrix::hwtest
