#pragma once
// The table check shared by the tests of the HYGROSENS line decoders: a line, whether it gives a
// value, and the pin and value it gives.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hardware/modules/IO_HT_Feuchte.h"

namespace nemrix::hwtest {

struct TSensorLineCase {
    std::string line;
    bool value;
    int pin;
    long double number;
};

inline void CheckSensorLines(const std::function<std::optional<TSensorLineValue>(const std::string&)>& decode,
                             const std::vector<TSensorLineCase>& cases) {
    for (const TSensorLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<TSensorLineValue> value = decode(c.line);
        ASSERT_EQ(value.has_value(), c.value);
        if (!value) continue;
        EXPECT_EQ(value->Pin, c.pin);
        EXPECT_NEAR(static_cast<double>(value->Value), static_cast<double>(c.number), 1e-12);
    }
}

}  // namespace nemrix::hwtest
