#pragma once
// What a run's wires carry, seen from the board: every wire drawn straight from one pin's stub end
// to another's joins the pins whose stub ends lie at its ends now, so an input there reads the
// output at its other end (none: it reads as open), and no input of the board reads, and no output
// shares its net with, a pin removed (TRemovedPins).
#include <gtest/gtest.h>

#include <QPoint>
#include <string>
#include <vector>

#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/model/BauteilPin.h"
#include "core/model/Iobt.h"

namespace nemrix::test {

// The pins of the board whose stub ends lie at the point; input tells which side each is.
struct TPinAtEnd {
    TBauteilPin* pin;
    bool input;
};
inline std::vector<TPinAtEnd> PinsWithStubAt(TPlatine& board, QPoint at) {
    std::vector<TPinAtEnd> pins;
    for (const auto& object : board.Objects) {
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr) continue;
        for (const auto& pin : component->Inputs) {
            if (pin->HasStub && pin->StubX == at.x() && pin->StubY == at.y()) pins.push_back({pin.get(), true});
        }
        for (const auto& pin : component->Outputs) {
            if (pin->HasStub && pin->StubX == at.x() && pin->StubY == at.y()) pins.push_back({pin.get(), false});
        }
    }
    return pins;
}

// Checks the wires of the board that run from one pin's stub end to another's (the points given as
// drawn), and every input and output of the board for removed pins.
inline void ExpectWiresJoinTheirPins(TPlatine& board, const std::vector<std::pair<QPoint, QPoint>>& wires) {
    for (const auto& [from, to] : wires) {
        TBauteilPin* output = nullptr;
        std::vector<TBauteilPin*> inputs;
        for (const QPoint end : {from, to}) {
            for (const TPinAtEnd& at : PinsWithStubAt(board, end)) {
                if (at.input) {
                    inputs.push_back(at.pin);
                } else {
                    output = at.pin;
                }
            }
        }
        for (TBauteilPin* input : inputs) {
            const TBauteilPin* source = input->Source;
            EXPECT_EQ(source, output) << "the wire from (" << from.x() << ", " << from.y() << ") to (" << to.x()
                                      << ", " << to.y() << ")";
            if (source != nullptr && source == output) {
                EXPECT_EQ(source->NetValue(), output->NetValue());
            }
        }
    }
    for (const auto& object : board.Objects) {
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr) continue;
        for (const auto& pin : component->Inputs) {
            EXPECT_FALSE(TRemovedPins::IsRemoved(pin->Source)) << component->Label() << " reads a removed pin";
        }
        for (const auto& pin : component->Outputs) {
            for (const TBauteilPin* joined : pin->JoinedOutputs) {
                EXPECT_FALSE(TRemovedPins::IsRemoved(joined)) << component->Label() << " shares with a removed pin";
            }
        }
    }
}

// The same for every wire segment of the board.
inline void ExpectWiresJoinTheirPins(TPlatine& board) {
    std::vector<std::pair<QPoint, QPoint>> wires;
    for (const auto& object : board.Objects) {
        if (const auto* segment = dynamic_cast<const TSegment*>(object.get())) {
            wires.emplace_back(QPoint(segment->X, segment->Y), QPoint(segment->X2, segment->Y2));
        }
    }
    ExpectWiresJoinTheirPins(board, wires);
}

}  // namespace nemrix::test
