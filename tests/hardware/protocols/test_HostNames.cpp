// The hosts of the network boxes: addresses as they stand, names through the resolver, and names
// in the reserved domain "invalid" refused without asking it; the refusal names the box and the
// host in each language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "hardware/protocols/HostNames.h"

namespace nemrix {
namespace {

TEST(HostNames, AddressesStandNamesInTheInvalidDomainNeverResolve) {
    struct Case {
        const char* host;
        const char* address;  // nullptr: does not resolve
    };
    for (const Case& c : std::vector<Case>{{"127.0.0.1", "127.0.0.1"},
                                           {"  127.0.0.1\t", "127.0.0.1"},
                                           {"::1", "::1"},
                                           {"no-such-host.invalid", nullptr},
                                           {"Box.Lab.INVALID.", nullptr},
                                           {"invalid", nullptr},
                                           {"", nullptr},
                                           {"   ", nullptr}}) {
        SCOPED_TRACE(c.host);
        QString reason;
        const std::optional<QHostAddress> found = ResolveHost(c.host, &reason);
        if (c.address == nullptr) {
            EXPECT_FALSE(found.has_value());
            EXPECT_FALSE(reason.isEmpty());
        } else {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, QHostAddress(QString::fromLatin1(c.address)));
        }
    }
}

TEST(HostNames, ARefusedHostIsSetBackAndTheErrorNamesTheBoxAndTheHost) {
    const struct {
        int language;
        const char* text;
    } languages[] = {
        {0, "AVR-NET-IO: Host konnte nicht gefunden werden: no-such-host.invalid"},
        {1, "AVR-NET-IO: Host could not be found: no-such-host.invalid"},
        {2, "AVR-NET-IO: H\xF4te introuvable: no-such-host.invalid"},
    };
    for (const auto& l : languages) {
        test::ScopedLanguage language(l.language);
        std::string host = " no-such-host.invalid ";
        const std::exception_ptr refused = RefuseUnresolvedHost("AVR-NET-IO", host, "192.168.0.90");
        ASSERT_TRUE(refused);
        EXPECT_EQ(host, "192.168.0.90");
        try {
            std::rethrow_exception(refused);
        } catch (const EHostNotFound& error) {
            EXPECT_EQ(std::string(error.what()), l.text);
            EXPECT_EQ(error.Host(), "no-such-host.invalid");
        }
    }
    // A host that resolves, or the one shown, is taken as it is.
    std::string address = "127.0.0.1";
    EXPECT_FALSE(RefuseUnresolvedHost("AVR-NET-IO", address, "192.168.0.90"));
    EXPECT_EQ(address, "127.0.0.1");
    std::string unchanged = "box.invalid";
    EXPECT_FALSE(RefuseUnresolvedHost("AVR-NET-IO", unchanged, "box.invalid"));
    EXPECT_EQ(unchanged, "box.invalid");
}

}  // namespace
}  // namespace nemrix
