#pragma once
// The common part of the components that read and write files in the board step (byte reader,
// byte writer, line reader): the file name with its record, its hint and its dialog row, and the
// body text. Stored names are used as the user set them; a relative one counts from the program
// folder (LocalFilePath). Every path and name here is a file name as the system has it
// (platform/FileName.h), never a code-page text.
#include <QFile>
#include <string>

#include "core/model/FilePlaces.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TOutsideActions;

// ---- where file components may write
//
// A component writes only inside the folder its file names: the name holds no ".." part, the
// folder is no symbolic link out of the data folder (or, elsewhere, of itself), and the file itself
// is no symbolic link. A file outside the data folder is an outside action the project's trust
// decision covers (OutsideActions.h). Where reads may go, and how a reader opens its file: FilePlaces.h.

// The stored name as the path to write, or empty with the reason in *error.
std::string ConfinedWritePath(const std::string& storedName, std::string* error = nullptr);
// Opens the file at a confined path (ConfinedWritePath's result) for writing through its folder,
// never following a symbolic link at the file itself: open(2) flags besides O_WRONLY (O_CREAT,
// O_APPEND, O_TRUNC). The descriptor, or -1.
int OpenConfinedFile(const std::string& path, int flags);
// The confined path with its folder's real place (symbolic links in the folder's path resolved).
std::string RealWritePath(const std::string& confinedPath);
// Adds "schreibt in <real path>" unless the path lies in its place or is refused.
void ListFileWrite(TOutsideActions& actions, const std::string& storedName);
// The file a write of the stored name goes to, found as the writer finds it: the name as a path
// here while its folder exists, else the data file of its name (ResolveDataFile). Empty when the
// name is refused before any look-up (ConfinedWritePath). The trust question lists this file, so
// that what the user allows or refuses is the file written.
std::string WriteTargetOf(const std::string& storedName);
// Opens the file the stored name writes to (WriteTargetOf; a missing data folder is made) with
// open(2) flags, through its folder and never through a link at the file (OpenConfinedFile); -1
// with the reason in *error when the name is refused, -1 with *error empty when the write may not
// happen or fails. *written: the file's path.
int OpenWriteTarget(const std::string& storedName, int flags, std::string* error, std::string* written);
// The file a read of the stored name opens: the name as a path here (LocalFilePath), found as a
// data file (ResolveDataFile). The readers, the sampler's playback and the package take it so.
std::string ReadTargetOf(const std::string& storedName);

class TFileAccessBT : public TGrundBT {
    NEMRIX_CLASS(TFileAccessBT, TGrundBT)

public:
    std::string FileName;  // a file name (the system's bytes)
    // Why the file was refused last (a name that leaves its folder); empty while none was.
    std::string FileError;

    // The common hint, then a CR and the file's name without folder when one is set.
    std::string GetHintText() override;
    // The file the hint names (the system's bytes; "" for none).
    std::string HintFileName() const;
    // After the base record: the file name (WritePath/ReadPath).
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // One file row ("Datei [*.*]", width 250; a save row for a writer), then the options block.
    // OK writes the name and the options back; either way AfterDialog runs.
    int EditProperties() override;
    void Paint(QPainter* canvas) override;
    // As the base (the start's state again), without saying the start's refusal a second time.
    void SimStop() override;

protected:
    // The body text and whether the dialog's row picks a file to save.
    TFileAccessBT(const char* bodyText, bool saveRow);
    // The dialog has closed (OK or Cancel).
    virtual void AfterDialog() {}
    // Notes a refused file: the one refused (where the name led, not as the project holds it),
    // logged once per file and reason.
    void RefuseFile(const std::string& why, const std::string& path);

private:
    const char* bodyText_;
    bool saveRow_;
    std::string refusedPath_;  // the file FileError was said of
    bool stopping_ = false;    // the stop's SimStart is under way
};

// The byte reader and writer: a clock input whose edges they act on, a reset input sampled on the
// other edge, and a file held open at most until the end of the step (or the next byte).
class TByteFileBT : public TFileAccessBT {
    NEMRIX_CLASS(TByteFileBT, TFileAccessBT)

public:
    bool LastClock = false;
    bool LastReset = true;
    bool Enabled = true;  // the reset input at its last sampling: not in reset

    // The edge state as a run starts, the file closed.
    void SimStart() override;
    void SimStop() override { Close(); }

protected:
    using TFileAccessBT::TFileAccessBT;
    void AfterDialog() override { Close(); }
    void Close();

    QFile File;
};

}  // namespace nemrix
