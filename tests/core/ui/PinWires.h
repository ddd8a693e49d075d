#pragma once
// What the wires on a component's pins are before a change of its pins, and the checks that the
// pins that remain kept them after it: a pin remains when a pin of the same side has the same label
// (the first of that label to the first, and so on). Each wire end that lay on the pin's stub end
// lies on its new stub end, a pin attached stays attached, and every pin its net reached through the wires
// it still reaches; during a run each remaining input reads the output it read before, and each
// input that read a remaining output reads the output of that label now.
#include <gtest/gtest.h>

#include <QPoint>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/model/BauteilPin.h"
#include "core/model/Iobt.h"

namespace nemrix::test {

// A pin of the changed component by its side, label and the how-manieth of that label it is; a pin
// of another component by its address (those do not change).
struct TPinName {
    const TBauteilPin* other = nullptr;
    bool input = false;
    std::string label;
    int nth = 0;
    friend bool operator<(const TPinName& a, const TPinName& b) {
        return std::tie(a.other, a.input, a.label, a.nth) < std::tie(b.other, b.input, b.label, b.nth);
    }
    friend bool operator==(const TPinName& a, const TPinName& b) {
        return a.other == b.other && a.input == b.input && a.label == b.label && a.nth == b.nth;
    }
};

inline TPinName OtherPin(const TBauteilPin* pin) { return TPinName{pin, false, std::string(), 0}; }

inline std::string Text(const TPinName& name) {
    if (name.other != nullptr) return "a pin of another component";
    return std::string(name.input ? "input " : "output ") + name.label + (name.nth > 0 ? "#" + std::to_string(name.nth) : "");
}

// What one pin of the component has on it.
struct TPinWires {
    TPinName name;
    const TBauteilPin* pin = nullptr;
    QPoint end;
    bool attached = false;
    std::vector<std::pair<const TSegment*, bool>> wireEnds;  // the segment, its start (else its end)
    std::set<TPinName> net;                                   // the pins the wires reach, itself not
    const TBauteilPin* source = nullptr;                      // an input's driver in a run
    std::vector<const TBauteilPin*> readers;                  // the inputs reading an output in a run
};

// Every pin of the component with its name.
template <class F>
void ForEachNamedPin(TIOBauteil& component, F&& f) {
    for (const bool input : {true, false}) {
        std::map<std::string, int> seen;
        for (const auto& pin : input ? component.Inputs : component.Outputs) {
            const std::string label = pin->PinLabel.str();
            f(TPinName{nullptr, input, label, seen[label]++}, *pin);
        }
    }
}

// The pins of the board reached from the point through wires joined end to end, and the wire ends
// at the point.
inline std::set<TPinName> NetAt(TPlatine& board, TIOBauteil& component, QPoint from) {
    std::vector<const TSegment*> segments;
    for (const auto& object : board.Objects) {
        if (const auto* s = dynamic_cast<const TSegment*>(object.get())) segments.push_back(s);
    }
    std::set<std::pair<int, int>> reached{{from.x(), from.y()}};
    std::vector<QPoint> todo{from};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        for (const TSegment* s : segments) {
            for (const auto& [a, b] : {std::pair{s->StartPoint(), s->EndPoint()}, std::pair{s->EndPoint(), s->StartPoint()}}) {
                if (a == p && reached.insert({b.x(), b.y()}).second) todo.push_back(b);
            }
        }
    }
    std::set<TPinName> net;
    for (const auto& object : board.Objects) {
        auto* c = dynamic_cast<TIOBauteil*>(object.get());
        if (c == nullptr) continue;
        if (c == &component) {
            ForEachNamedPin(component, [&](const TPinName& name, const TBauteilPin& pin) {
                if (reached.count({pin.StubX, pin.StubY}) != 0 && QPoint(pin.StubX, pin.StubY) != from) net.insert(name);
            });
            continue;
        }
        for (const auto* pins : {&c->Inputs, &c->Outputs}) {
            for (const auto& pin : *pins) {
                if (pin->HasStub && reached.count({pin->StubX, pin->StubY}) != 0) net.insert(OtherPin(pin.get()));
            }
        }
    }
    return net;
}

inline std::vector<TPinWires> NotePinWires(TPlatine& board, TIOBauteil& component) {
    std::vector<TPinWires> noted;
    ForEachNamedPin(component, [&](const TPinName& name, const TBauteilPin& pin) {
        TPinWires w;
        w.name = name;
        w.pin = &pin;
        w.end = QPoint(pin.StubX, pin.StubY);
        w.attached = pin.WireAttached;
        for (const auto& object : board.Objects) {
            if (const auto* s = dynamic_cast<const TSegment*>(object.get())) {
                if (s->StartPoint() == w.end) w.wireEnds.emplace_back(s, true);
                if (s->EndPoint() == w.end && s->EndPoint() != s->StartPoint()) w.wireEnds.emplace_back(s, false);
            }
        }
        w.net = NetAt(board, component, w.end);
        if (name.input) w.source = pin.Source;
        noted.push_back(std::move(w));
    });
    // The inputs of the board that read each output.
    for (const auto& object : board.Objects) {
        auto* c = dynamic_cast<TIOBauteil*>(object.get());
        if (c == nullptr) continue;
        for (const auto& input : c->Inputs) {
            for (TPinWires& w : noted) {
                if (!w.name.input && input->Source == w.pin) w.readers.push_back(input.get());
            }
        }
    }
    return noted;
}

// The checks after the change; `run`: the nets of the run are judged too.
inline void ExpectRemainingPinsKeepTheirWires(TPlatine& board, TIOBauteil& component, const std::vector<TPinWires>& before,
                                              bool run) {
    const std::vector<TPinWires> after = NotePinWires(board, component);
    std::set<TPinName> remaining;
    for (const TPinWires& now : after) {
        for (const TPinWires& was : before) {
            if (was.name == now.name) remaining.insert(now.name);
        }
    }
    for (const TPinWires& was : before) {
        if (remaining.count(was.name) == 0) continue;
        const auto it = std::find_if(after.begin(), after.end(), [&](const TPinWires& w) { return w.name == was.name; });
        const TPinWires& now = *it;
        SCOPED_TRACE(Text(now.name));
        // The wire ends that lay on it lie on its new stub end.
        for (const auto& [segment, start] : was.wireEnds) {
            bool found = false;
            for (const auto& object : board.Objects) {
                if (object.get() != segment) continue;
                found = true;
                const QPoint p = start ? segment->StartPoint() : segment->EndPoint();
                const QPoint q = start ? segment->EndPoint() : segment->StartPoint();
                // A segment turned round by its normalising has the end at its other point.
                EXPECT_TRUE(p == now.end || q == now.end)
                    << "a wire end stays at (" << was.end.x() << ", " << was.end.y() << "), the pin is at (" << now.end.x()
                    << ", " << now.end.y() << ")";
            }
            EXPECT_TRUE(found) << "a wire on the pin is gone";
        }
        if (was.attached) {
            EXPECT_TRUE(now.pin->WireAttached) << "no longer attached";
        }
        // Every pin its wires reached, it reaches (the component's pins that remain).
        for (const TPinName& reached : was.net) {
            if (reached.other == nullptr && remaining.count(reached) == 0) continue;
            EXPECT_EQ(now.net.count(reached), 1U) << "no longer on the net of " << Text(reached);
        }
        // No pin of the component that was on another net joins it.
        for (const TPinName& reached : now.net) {
            if (reached.other == nullptr && remaining.count(reached) != 0) {
                EXPECT_EQ(was.net.count(reached), 1U) << "now on the net of " << Text(reached);
            }
        }
        if (!run) continue;
        if (now.name.input) {
            if (was.source != nullptr && was.net.count(OtherPin(was.source)) != 0) {
                EXPECT_EQ(now.pin->Source, was.source) << "reads another output";
            }
        } else {
            for (const TBauteilPin* reader : was.readers) {
                bool stillThere = false;
                for (const auto& object : board.Objects) {
                    auto* c = dynamic_cast<TIOBauteil*>(object.get());
                    if (c == nullptr || c == &component) continue;
                    for (const auto& input : c->Inputs) stillThere = stillThere || input.get() == reader;
                }
                if (stillThere) {
                    EXPECT_EQ(static_cast<const TBauteilPin*>(reader->Source), now.pin) << "a reader reads another output";
                }
            }
        }
    }
}

}  // namespace nemrix::test
