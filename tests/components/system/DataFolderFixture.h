#pragma once
// The surroundings of the data-file components: a temporary program folder with its own "Data"
// folder (and a project folder beside it), virtual time on a fake clock at 8 Dec 2026 14:03:27
// (counter 1 GHz), a locale with "." as decimal separator, long time "HH:mm:ss" and short date
// "dd.MM.yyyy", and German texts.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "common/TestSupport.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix::test {

class DataFolderTest : public ::testing::Test {
public:
    static QByteArray Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write(const std::string& path, const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

protected:
    DataFolderTest()
        : savedProgram_(ProgramFolder), savedProject_(ProjectFolder), savedUser_(UserWriteFolder) {
        ProgramFolder = Path("prog/");
        ProjectFolder = Path("proj/");
        UserWriteFolder.clear();
        QDir().mkpath(QString::fromStdString(Path("prog/Data")));
        QDir().mkpath(QString::fromStdString(Path("proj")));
    }
    ~DataFolderTest() override {
        ProgramFolder = savedProgram_;
        ProjectFolder = savedProject_;
        UserWriteFolder = savedUser_;
    }

    // A path below the temporary folder.
    std::string Path(const std::string& relative) const { return root_.path().toStdString() + "/" + relative; }
    std::string DataPath(const std::string& name) const { return ProgramFolder + "Data/" + name; }

    QTemporaryDir root_;
    platform::FakeClock clock_{QDateTime(QDate(2026, 12, 8), QTime(14, 3, 27))};
    platform::ScopedClock clockGuard_{clock_};
    platform::ScopedLocale locale_{platform::LocaleSettings()};
    ScopedLanguage german_{0};

private:
    std::string savedProgram_, savedProject_, savedUser_;
};

}  // namespace nemrix::test
