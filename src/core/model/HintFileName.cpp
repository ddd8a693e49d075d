/*
 * Turns a component's hint into the text shown on screen, with the file name in its system
 * spelling. Component families register teller functions in one mutex-guarded list. HintFileName
 * asks them in order of registration and takes the first non-empty answer, which HintOnScreen puts
 * in place of the matching hint line.
 */
#include "core/model/HintFileName.h"

#include <QStringList>
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/model/Bauteil.h"
#include "core/stream/Codepage.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

std::mutex& TellersMutex() {
    static std::mutex m;
    return m;
}

// Built on first use, so a registration during another unit's static initialisation finds a
// constructed list.
std::vector<THintFileNameTeller>& Tellers() {
    static std::vector<THintFileNameTeller> tellers;
    return tellers;
}

}  // namespace

void AddHintFileNameTeller(THintFileNameTeller teller) {
    std::lock_guard lock(TellersMutex());
    auto& tellers = Tellers();
    if (std::find(tellers.begin(), tellers.end(), teller) == tellers.end()) tellers.push_back(teller);
}

std::string HintFileName(TBauteil& object) {
    // Tellers run on a copy, with the mutex released, so a teller may itself register another
    // without deadlock.
    std::vector<THintFileNameTeller> tellers;
    {
        std::lock_guard lock(TellersMutex());
        tellers = Tellers();
    }
    for (THintFileNameTeller teller : tellers) {
        std::string name = teller(object);
        if (!name.empty()) return name;
    }
    return {};
}

QString HintOnScreen(TBauteil& object) {
    const std::string text = object.GetHintText();
    const std::string name = HintFileName(object);
    if (name.empty() || PathFitsText(name)) return FromCp1252(text);
    // The first line is the caption; the name's line is the code page's form of the name.
    QStringList lines = FromCp1252(text).split(QLatin1Char('\r'));
    const QString inText = FromCp1252(PathToText(name));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i] == inText) {
            lines[i] = PathToQ(name);
            break;
        }
    }
    return lines.join(QLatin1Char('\r'));
}

}  // namespace nemrix
