/*
 * Walks a board and the boards nested in its macros for outside actions, condenses them into a
 * hash and tells whether the user has to be asked. CollectOutsideActions comes first, because the
 * other two functions work on its result.
 */
#include "core/files/ProjectTrustCheck.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <exception>

#include "core/board/BT_Makro.h"
#include "core/board/Schaltung.h"
#include "core/stream/ObjectStream.h"
#include "platform/LibraryApproval.h"

namespace nemrix {

namespace {

void CollectBoardActions(TPlatine& board, TOutsideActions& actions) {
    for (const auto& object : board.Objects) {
        if (auto* macro = dynamic_cast<TMakro*>(object.get())) {
            // A macro is represented by what its inner board holds, to any depth; the macro object
            // itself is not listed.
            if (macro->InnerBoard() != nullptr) CollectBoardActions(*macro->InnerBoard(), actions);
            continue;
        }
        ListOutsideActionsOf(*object, actions);
    }
}

}  // namespace

TOutsideActions CollectOutsideActions(TPlatine& board) {
    TOutsideActions actions;
    CollectBoardActions(board, actions);
    return actions;
}

std::string OutsideActionsHash(TPlatine& board, const TOutsideActions& actions) {
    std::string digest;
    // Without such an action the digest stays empty, so editing the circuit alone leaves the hash
    // as it was.
    if (actions.DependsOnCircuit()) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        try {
            TWriter writer(&buffer);
            board.WriteObjects(&buffer, writer, false);
            // Bytes still held by the writer would be missing from the digest.
            writer.FlushBuffer();
            digest = QCryptographicHash::hash(buffer.data(), QCryptographicHash::Sha256).toHex().toStdString();
        } catch (const std::exception&) {
            digest = "unwritable";  // never the digest of a circuit: the decision is asked again
        }
    }
    return actions.Hash(digest);
}

bool NeedsDecision(const TOutsideActions& actions) {
    for (const TOutsideAction& action : actions.Items()) {
        // Library approvals cannot cover an action without a library file, so one is enough to
        // ask.
        if (action.LibraryFile.empty()) return true;
        if (!platform::LibraryApprovals().IsApproved(action.LibraryFile)) return true;
    }
    return false;
}

}  // namespace nemrix
