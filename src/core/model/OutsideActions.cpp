/*
 * Gathers what components reach outside the program and answers whether an earlier decision still
 * covers it. Registered listers run over an object and append their actions to a list, which is
 * then reduced to descriptions for showing and to one hash for comparing. The switch, the listers
 * and the table of covered programs are program-wide state that outlives a single list.
 */
#include "core/model/OutsideActions.h"

#include <QCryptographicHash>
#include <algorithm>
#include <map>
#include <set>

#include "core/text/Translator.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

bool g_outsideActionsAllowed = true;

// Real path to hash. Held inside a function, so that it is built on first use whatever the order
// static objects are initialised in.
std::map<std::string, std::string>& CoveredPrograms() {
    static std::map<std::string, std::string> programs;
    return programs;
}

std::vector<TOutsideActionLister>& Listers() {
    static std::vector<TOutsideActionLister> listers;
    return listers;
}

}  // namespace

void TOutsideActions::Add(TOutsideAction action) { items_.push_back(std::move(action)); }

bool TOutsideActions::DependsOnCircuit() const {
    return std::any_of(items_.begin(), items_.end(), [](const TOutsideAction& a) { return a.DependsOnCircuit; });
}

QStringList TOutsideActions::Descriptions() const {
    QStringList lines;
    std::set<QString> seen;
    for (const TOutsideAction& action : items_) {
        const QString line = ByLanguage(action.German, action.English, action.French);
        if (seen.insert(line).second) lines.push_back(line);
    }
    return lines;
}

std::string TOutsideActions::Hash(const std::string& circuitDigest) const {
    std::vector<std::string> keys;
    keys.reserve(items_.size());
    for (const TOutsideAction& action : items_) keys.push_back(action.Key);
    // Sorted and stripped of repeats, so the hash depends neither on the order of listing nor on
    // how many components share a key.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The keys "a" and "bc" go in as "1:a2:bc".
    for (const std::string& key : keys) {
        // Each key with its length first: no two lists give the same bytes.
        const QByteArray length = QByteArray::number(static_cast<qulonglong>(key.size()));
        hash.addData(length);
        hash.addData(QByteArrayView(":"));
        hash.addData(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())));
    }
    // The digest goes in under its own label; an empty one adds nothing, and the hash is then that
    // of the keys alone.
    if (!circuitDigest.empty()) {
        hash.addData(QByteArrayView("circuit:"));
        hash.addData(QByteArrayView(circuitDigest.data(), static_cast<qsizetype>(circuitDigest.size())));
    }
    return hash.result().toHex().toStdString();
}

void AddOutsideActionLister(TOutsideActionLister lister) {
    std::vector<TOutsideActionLister>& listers = Listers();
    if (lister != nullptr && std::find(listers.begin(), listers.end(), lister) == listers.end()) listers.push_back(lister);
}

void ListOutsideActionsOf(const TBauteil& object, TOutsideActions& actions) {
    for (TOutsideActionLister lister : Listers()) lister(object, actions);
}

bool OutsideActionsAllowed() { return g_outsideActionsAllowed; }

void SetOutsideActionsAllowed(bool allowed) { g_outsideActionsAllowed = allowed; }

void SetCoveredPrograms(const TOutsideActions& actions) {
    CoveredPrograms().clear();
    AddCoveredPrograms(actions);
}

void AddCoveredPrograms(const TOutsideActions& actions) {
    for (const TOutsideAction& action : actions.Items()) {
        // A path already in the table takes the newer hash.
        if (!action.ProgramFile.empty()) CoveredPrograms()[action.ProgramFile] = action.ProgramHash;
    }
}

// A file recorded while it was absent has the hash "", so it stops being covered once it exists.
bool ProgramCovered(const std::string& realPath, const std::string& hash) {
    const auto found = CoveredPrograms().find(realPath);
    return found == CoveredPrograms().end() || found->second == hash;
}

bool ProgramsChanged(const TOutsideActions& actions) {
    return std::any_of(actions.Items().begin(), actions.Items().end(), [](const TOutsideAction& action) {
        return !action.ProgramFile.empty() && !ProgramCovered(action.ProgramFile, action.ProgramHash);
    });
}

QString ShownPath(const std::string& path) { return PathToQ(path).replace(QLatin1Char('\\'), QLatin1Char('/')); }

}  // namespace nemrix
