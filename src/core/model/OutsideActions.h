#pragma once
// What a project reaches outside the program: programs it starts, mail it sends, files it reads or
// writes outside the data folder, user libraries it loads. Each component that does such a thing
// lists it with a key, the text the trust decision hashes, and a description in plain words in the
// three languages; the family that owns such components adds one lister for them
// (AddOutsideActionLister, at its registration).
//
// Whether those actions may happen is one program-wide switch (the GUI thread's): on for a project
// the user made, saved or allowed; off for a project from elsewhere the user refused. While it is
// off the components behave as when their action failed (nothing starts, no mail goes out, a file
// cannot be opened).
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace nemrix {

class TBauteil;

struct TOutsideAction {
    std::string Key;  // what the decision covers (stable across runs)
    // Plain words ("startet /bin/sh -c id"), with the file names whole.
    QString German;
    QString English;
    QString French;
    // The action depends on what the circuit computes (texts at a component's inputs): the
    // decision then covers the whole circuit.
    bool DependsOnCircuit = false;
    // A user library: the file whose approval the decision takes along (a file name).
    std::string LibraryFile;
    std::string LibraryHash;
    // A program in the project's folder or the data folder: its real path and the SHA-256 of its
    // bytes as the question shows them ("" while there is no such file).
    std::string ProgramFile;
    std::string ProgramHash;
};

class TOutsideActions {
public:
    void Add(TOutsideAction action);
    const std::vector<TOutsideAction>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    bool DependsOnCircuit() const;
    // The descriptions in the current language, each once, in the order first listed.
    QStringList Descriptions() const;
    // The SHA-256 (lower-case hex) of the sorted keys and the circuit digest (empty: none).
    std::string Hash(const std::string& circuitDigest) const;

private:
    std::vector<TOutsideAction> items_;
};

// A lister adds what the object reaches (when it is one of its family's) to actions.
using TOutsideActionLister = void (*)(const TBauteil& object, TOutsideActions& actions);
// Adds a lister (once; a lister added again is ignored).
void AddOutsideActionLister(TOutsideActionLister lister);
// What the object reaches, from every lister.
void ListOutsideActionsOf(const TBauteil& object, TOutsideActions& actions);

// The switch; on at program start.
bool OutsideActionsAllowed();
void SetOutsideActionsAllowed(bool allowed);

// The programs the decision in force covers by their bytes (from the actions it was taken on;
// replaced by every decision, added to when the user's own project is saved).
void SetCoveredPrograms(const TOutsideActions& actions);
void AddCoveredPrograms(const TOutsideActions& actions);
// Whether the program (real path, present hash) may start: covered with these bytes, or not
// covered by bytes at all (a program the user set in this run).
bool ProgramCovered(const std::string& realPath, const std::string& hash);
// Some program the actions list has other bytes than the decision covered.
bool ProgramsChanged(const TOutsideActions& actions);

// A file name (the system's bytes) as the descriptions show it: whole, with "/" for "\".
QString ShownPath(const std::string& path);

}  // namespace nemrix
