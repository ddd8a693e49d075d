#include <gtest/gtest.h>

#include <QDir>

#include "platform/Locale.h"
#include "uikit/KitSysInfo.h"

using namespace nemrix;

TEST(KitSysInfo, DecimalSeparatorFollowsTheLocaleInForce) {
    TKitSysInfo info;
    {
        platform::ScopedLocale german(platform::LocaleSettings::German());
        EXPECT_EQ(info.GetLocaleProp(TKitSysInfo::LocaleDecimalSeparator), ",");
        platform::SetDecimalSeparator(".");
        EXPECT_EQ(info.GetLocaleProp(15), ".");
    }
    EXPECT_EQ(info.GetLocaleProp(0), "");
}

TEST(KitSysInfo, TempPathEndsInASlash) {
    TKitSysInfo info;
    const std::string path = info.GetStrProp(TKitSysInfo::TempPath);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_TRUE(QDir(QString::fromLatin1(path.c_str())).exists());
    EXPECT_EQ(info.GetStrProp(99), "");
}
