#include "core/board/Segment.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/board/BT_Makro.h"
#include "core/model/BoardCanvas.h"
#include "core/model/Iobt.h"
#include "core/model/ObjectPool.h"
#include "core/stream/ObjectStream.h"
#include "core/board/Schaltung.h"

namespace nemrix {

// =============================================================================== TSegment

namespace {

// The pens and brushes of a wire, made once: black or red, 3 units wide for the line and 1 for
// the junction dots, each also as the one-pixel pen it becomes where it would be thinner than a
// device pixel (like the platform's geometric pens, a wire never gets thinner than that).
struct TWireKit {
    QPen pen[2][2][2];  // [red][dot][one pixel]
    QBrush brush[2];    // [red]
    TWireKit() {
        for (int red = 0; red < 2; ++red) {
            const QColor colour = red != 0 ? QColor(255, 0, 0) : QColor(0, 0, 0);
            for (int dot = 0; dot < 2; ++dot) {
                pen[red][dot][0] = QPen(colour, dot != 0 ? 1 : 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                pen[red][dot][1] = pen[red][dot][0];
                pen[red][dot][1].setWidth(0);  // cosmetic: one pixel
            }
            brush[red] = QBrush(colour, Qt::SolidPattern);
        }
    }
};

const TWireKit& WireKit() {
    thread_local const TWireKit kit;
    return kit;
}

// The most numerous object of a large circuit: two segments to a gate.
static_assert(sizeof(TSegment) <= 40, "a segment keeps to 40 bytes: eight to five cache lines of its pool");

TObjectPool& SegmentPool() {
    static auto* pool = new TObjectPool(sizeof(TSegment));  // never freed, as its segments may not be
    return *pool;
}

}  // namespace

void* TSegment::operator new(std::size_t size) {
    return size == sizeof(TSegment) ? SegmentPool().Allocate() : ::operator new(size);
}

void TSegment::operator delete(void* place, std::size_t size) noexcept {
    if (size == sizeof(TSegment)) {
        SegmentPool().Free(place);
    } else {
        ::operator delete(place);
    }
}

TSegment::TSegment() { Normalise(); }

TSegment::TSegment(QPoint p1, QPoint p2) : X2(p2.x()), Y2(p2.y()) {
    X = p1.x();
    Y = p1.y();
    Normalise();
}

void TSegment::Normalise() {
    const bool swap = IsVertical() ? Y > Y2 : X > X2;
    if (!swap) return;
    std::swap(X, X2);
    std::swap(Y, Y2);
    const bool startDot = StartDot;
    StartDot = EndDot;
    EndDot = startDot;
}

bool TSegment::PaintsRed() const { return Selected || (ShowLevels && LiveHigh); }

void TSegment::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    const QPen pen = canvas->pen();
    const QBrush brush = canvas->brush();
    PaintOn(*canvas, nullptr);
    canvas->setBrush(brush);
    canvas->setPen(pen);
}

void TSegment::PaintOn(QPainter& canvas, const TPixelLines* lines) const {
    const TWireKit& kit = WireKit();
    const int red = PaintsRed() ? 1 : 0;
    const QTransform& t = canvas.combinedTransform();
    const double scale = std::sqrt(std::abs(t.determinant()));
    const bool onePixel = 3 * scale < 1.0;
    // A one-pixel line filled leaves the painter's pen as it is.
    if (!(onePixel && lines != nullptr && lines->Fill(QPoint(X, Y), QPoint(X2, Y2), kit.brush[red].color()))) {
        canvas.setPen(kit.pen[red][0][onePixel ? 1 : 0]);
        canvas.drawLine(X, Y, X2, Y2);
    }
    if (!StartDot && !EndDot) return;
    canvas.setPen(kit.pen[red][1][scale < 1.0 ? 1 : 0]);
    canvas.setBrush(kit.brush[red]);
    const int r = DotRadius;
    if (StartDot) canvas.drawEllipse(QRect(X - r, Y - r, 2 * r + 1, 2 * r + 1));
    if (EndDot) canvas.drawEllipse(QRect(X2 - r, Y2 - r, 2 * r + 1, 2 * r + 1));
}

bool TSegment::HitTest(QPoint devicePoint, QPainter* canvas) {
    TRect outer;
    GetOuterRect(outer);
    return DeviceRectContains(outer, devicePoint, canvas);
}

void TSegment::MoveBy(int dx, int dy) {
    X += dx;
    X2 += dx;
    Y += dy;
    Y2 += dy;
}

void TSegment::GetOuterRect(TRect& rect) const {
    // A straight piece runs left to right or top to bottom; a slanting one (a wire end that followed
    // its pin) may run upwards.
    rect = TRect{std::min(X, X2) - 8, std::min(Y, Y2) - 8, std::max(X, X2) + 8, std::max(Y, Y2) + 8};
}

void TSegment::WriteToStream(QIODevice* stream, TWriter& writer) {
    TBauteil::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{X});
    writer.WriteInteger(int32_t{Y});
    writer.WriteInteger(int32_t{X2});
    writer.WriteInteger(int32_t{Y2});
    writer.WriteBoolean(StartDot);
    writer.WriteBoolean(EndDot);
}

void TSegment::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBauteil::ReadFromStream(stream, reader, version);
    int32_t c[4];
    for (int32_t& v : c) {
        v = reader.ReadInteger();
        if (v < -kMaxStoredCoordinate || v > kMaxStoredCoordinate) throw InvalidPropertyValue();
    }
    X = c[0];
    Y = c[1];
    X2 = c[2];
    Y2 = c[3];
    StartDot = reader.ReadBoolean();
    EndDot = reader.ReadBoolean();
    Normalise();
}

QPoint DeviceToBoardPoint(QPoint devicePoint, QPainter* canvas) {
    if (canvas == nullptr) return devicePoint;
    bool invertible = false;
    const QTransform inverse = canvas->combinedTransform().inverted(&invertible);
    if (!invertible) return devicePoint;
    return inverse.map(QPointF(devicePoint)).toPoint();
}

// =============================================================================== pin stubs

TRect StubRect(const TBauteilPin& pin) { return TRect{pin.StubX - 8, pin.StubY - 8, pin.StubX + 8, pin.StubY + 8}; }

std::optional<QPoint> HitPinEnd(const TPinStub& stub, QPoint devicePoint, QPainter* canvas) {
    const QPoint p = DeviceToBoardPoint(devicePoint, canvas);
    const QPoint end = stub.End();
    if (std::abs(p.x() - end.x()) <= 10 && std::abs(p.y() - end.y()) <= 10) return end;
    return std::nullopt;
}

bool HitInvertZone(const TPinStub& stub, QPoint devicePoint, QPainter* canvas) {
    if (stub.Component->InheritsFrom(TMakro::ClassInfo())) return false;
    const QPoint p = DeviceToBoardPoint(devicePoint, canvas);
    // A pin on the left side: an input of a component that is not mirrored, or an output of a
    // mirrored one.
    const bool left = stub.Input != stub.Component->Mirrored;
    const int x = left ? stub.Component->BodyRect.Left : stub.Component->BodyRect.Right;
    return std::abs(p.x() - x) <= 10 && std::abs(p.y() - stub.Pin->StubY) <= 10;
}

// =============================================================================== wire clean-up
//
// Terms: a point lies inside a segment when it is on the segment's line strictly between its end
// points; two segments touch when an end point of one equals an end point of the other or lies
// inside the other; EndsAt(p) counts the work segments with an end point at p (a segment counts
// once). The passes below reach the same result as comparing every pair of work segments again
// and again until nothing changes, but work line by line on sorted positions, so a board with
// hundreds of thousands of pieces is cleaned up in n log n time and without recursion.

namespace {

uint64_t PointKey(int x, int y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}
uint64_t PointKey(QPoint p) { return PointKey(p.x(), p.y()); }

// A horizontal line y = c or a vertical line x = c.
uint64_t LineKey(bool vertical, int coord) {
    return (static_cast<uint64_t>(vertical ? 1 : 0) << 32) | static_cast<uint32_t>(coord);
}

// The line of a straight segment and its extent [a, b] along the line; false for a diagonal one.
struct TSpan {
    uint64_t line = 0;
    bool vertical = false;
    int coord = 0;
    int a = 0;
    int b = 0;
};

bool SpanOf(const TSegment& s, TSpan& span) {
    if (s.IsDiagonal()) return false;
    span.vertical = s.IsVertical();
    if (span.vertical) {
        span.coord = s.X;
        span.a = std::min(s.Y, s.Y2);
        span.b = std::max(s.Y, s.Y2);
    } else {
        span.coord = s.Y;
        span.a = std::min(s.X, s.X2);
        span.b = std::max(s.X, s.X2);
    }
    span.line = LineKey(span.vertical, span.coord);
    return true;
}

QPoint PointOnSpan(const TSpan& span, int pos) {
    return span.vertical ? QPoint(span.coord, pos) : QPoint(pos, span.coord);
}

// Number of work segments with an end point at a point.
class TEndCounter {
public:
    void Add(const TSegment& s) { Change(s, +1); }
    void Remove(const TSegment& s) { Change(s, -1); }
    // A pin's stub end counts as one end.
    void Add(const TPinStub& stub) { Bump(PointKey(stub.End()), +1); }
    int At(QPoint p) const {
        const auto it = counts_.find(PointKey(p));
        return it == counts_.end() ? 0 : it->second;
    }

private:
    void Change(const TSegment& s, int delta) {
        Bump(PointKey(s.StartPoint()), delta);
        if (s.EndPoint() != s.StartPoint()) Bump(PointKey(s.EndPoint()), delta);
    }
    void Bump(uint64_t key, int delta) {
        int& c = counts_[key];
        c += delta;
        if (c == 0) counts_.erase(key);
    }
    std::unordered_map<uint64_t, int> counts_;
};

TSegment* AsSegment(TBauteil* object) { return dynamic_cast<TSegment*>(object); }
TIOBauteil* AsComponent(TBauteil* object) { return dynamic_cast<TIOBauteil*>(object); }

// Each stub of the list once, in list order.
std::vector<TPinStub> Unique(const std::vector<TPinStub>& stubs) {
    std::vector<TPinStub> once;
    std::unordered_set<const TBauteilPin*> seen;
    for (const TPinStub& stub : stubs) {
        if (seen.insert(stub.Pin).second) once.push_back(stub);
    }
    return once;
}

}  // namespace

// ---- pin stubs --------------------------------------------------------------------------------

void TPlatine::AddPinStubs(TIOBauteil& component) {
    // A new stub end is selected (it takes part in the clean-up that follows as selected), has no
    // net yet and shows no level.
    for (const TIOBauteil::TPinList* pins : {&component.Inputs, &component.Outputs}) {
        for (const auto& pin : *pins) {
            pin->HasStub = true;
            pin->StubSelected = true;
            pin->StubLiveHigh = false;
            pin->StubNet = 0;
        }
    }
}

void TPlatine::RemovePinStubs(TIOBauteil& component) {
    for (const TIOBauteil::TPinList* pins : {&component.Inputs, &component.Outputs}) {
        for (const auto& pin : *pins) {
            pin->HasStub = false;
            pin->StubSelected = false;
            pin->StubNet = 0;
        }
    }
    const auto* gone = &component;
    WorkStubs.erase(std::remove_if(WorkStubs.begin(), WorkStubs.end(),
                                   [gone](const TPinStub& stub) { return stub.Component == gone; }),
                    WorkStubs.end());
}

// ---- wires that follow moved pins -----------------------------------------------------------

namespace {

// One end of a wire segment.
struct TWireEnd {
    TSegment* Segment;
    bool Start;
    QPoint Point() const { return Start ? Segment->StartPoint() : Segment->EndPoint(); }
    void MoveTo(QPoint p) const {
        if (Start) {
            Segment->X = p.x();
            Segment->Y = p.y();
        } else {
            Segment->X2 = p.x();
            Segment->Y2 = p.y();
        }
    }
};

}  // namespace

void TPlatine::MoveWiresWithPins(TIOBauteil& component) {
    if (!pinPlaces_ || pinPlaces_->Component != &component) return;
    const std::unique_ptr<TPinPlaces> noted = std::move(pinPlaces_);
    // Laid out elsewhere (a road on its way) or mirrored: no pin remains in its place's sense.
    if (noted->Left != component.BodyRect.Left || noted->Top != component.BodyRect.Top ||
        noted->Mirrored != component.Mirrored) {
        return;
    }
    std::vector<bool> taken(noted->Places.size(), false);
    std::vector<std::pair<QPoint, QPoint>> moves;
    const auto take = [&](const TBauteilPin& pin, int found) {
        taken[static_cast<std::size_t>(found)] = true;
        const QPoint from = noted->Places[static_cast<std::size_t>(found)].End;
        const QPoint to(pin.StubX, pin.StubY);
        if (from != to) moves.emplace_back(from, to);
    };
    // First every pin of a label it had before (the same pin first, then the first of that label in
    // order); then a pin whose label is new, relabelled in its place: the same pin at the same place
    // of its side. Pins made anew may come where freed ones lay in memory, so a pin's address alone
    // never outweighs a label.
    std::vector<const TBauteilPin*> unmatched;
    for (const bool input : {true, false}) {
        const auto& pins = input ? component.Inputs : component.Outputs;
        for (const auto& p : pins) {
            const TBauteilPin& pin = *p;
            const std::string& label = pin.PinLabel.str();
            int found = -1;
            for (std::size_t j = 0; j < noted->Places.size(); ++j) {
                const TPinPlace& place = noted->Places[j];
                if (taken[j] || place.Input != input || place.Label != label) continue;
                if (place.Pin == &pin) {
                    found = static_cast<int>(j);
                    break;
                }
                if (found < 0) found = static_cast<int>(j);
            }
            if (found >= 0) {
                take(pin, found);
            } else {
                unmatched.push_back(&pin);
            }
        }
    }
    for (const bool input : {true, false}) {
        const auto& pins = input ? component.Inputs : component.Outputs;
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const TBauteilPin& pin = *pins[i];
            if (std::find(unmatched.begin(), unmatched.end(), &pin) == unmatched.end()) continue;
            for (std::size_t j = 0; j < noted->Places.size(); ++j) {
                const TPinPlace& place = noted->Places[j];
                if (taken[j] || place.Input != input || place.Pin != &pin || place.Index != static_cast<int>(i)) continue;
                // The pin's old label must be gone: else that label's pin stands for it.
                const bool labelStays = std::any_of(pins.begin(), pins.end(), [&](const auto& other) {
                    return other->PinLabel.str() == place.Label;
                });
                if (!labelStays) take(pin, static_cast<int>(j));
                break;
            }
        }
    }
    if (!moves.empty()) MoveWireEnds(component, moves);
}

void TPlatine::MoveWireEnds(const TIOBauteil& component, const std::vector<std::pair<QPoint, QPoint>>& moves) {
    std::unordered_map<uint64_t, std::size_t> moveAt;
    std::unordered_set<uint64_t> newPlaces;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        moveAt.emplace(PointKey(moves[m].first), m);
        newPlaces.insert(PointKey(moves[m].second));
    }
    // The wire ends at the old places, all found before any moves (a pin may take another's old
    // place), then moved to the new places. A wire end that stays (one of a pin that is gone) where
    // a pin now comes with its own wires steps aside by one grid step, away from the body: the pin
    // stays on its own net.
    std::vector<std::pair<TWireEnd, QPoint>> ends;
    for (const auto& object : Objects) {
        auto* segment = AsSegment(object.get());
        if (segment == nullptr) continue;
        for (const bool start : {true, false}) {
            const TWireEnd end{segment, start};
            const QPoint at = end.Point();
            const uint64_t key = PointKey(at);
            if (const auto it = moveAt.find(key); it != moveAt.end()) {
                ends.emplace_back(end, moves[it->second].second);
            } else if (newPlaces.count(key) != 0) {
                const int aside = at.x() <= component.BodyRect.Left ? -20 : 20;
                ends.emplace_back(end, QPoint(at.x() + aside, at.y()));
            }
        }
    }
    std::vector<TRect> areas;
    auto noteArea = [&](const TSegment& s) {
        TRect r;
        s.GetOuterRect(r);
        areas.push_back(r);
    };
    for (const auto& [end, to] : ends) {
        noteArea(*end.Segment);
        end.MoveTo(to);
    }
    for (const auto& [end, to] : ends) {
        end.Segment->Normalise();
        noteArea(*end.Segment);
    }
    if (!Destroying) {
        for (const TRect& area : areas) hooks_->InvalidateArea(*this, area);
    }
}

void TPlatine::CollectSelected(std::vector<TSegment*>& segments, std::vector<TPinStub>& stubs) {
    for (const auto& object : Objects) {
        if (TSegment* s = AsSegment(object.get())) {
            if (s->Selected) segments.push_back(s);
        } else if (TIOBauteil* component = AsComponent(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (stub.Pin->StubSelected) stubs.push_back(stub);
            });
        }
    }
}

// ---- entry points -----------------------------------------------------------------------------

TSegment* TPlatine::CreateSegment(QPoint p1, QPoint p2) {
    auto segment = std::make_unique<TSegment>(p1, p2);
    TSegment* s = segment.get();
    AppendObject(std::move(segment));
    RepaintObject(s);
    return s;
}

void TPlatine::AddWire(QPoint p1, QPoint p2) {
    TSegment* s = CreateSegment(p1, p2);
    WorkSegments.clear();
    WorkStubs.clear();
    AddTouchingToWork({s}, {}, false);
    WorkSegments.push_back(s);
    RunCleanUp(false, true);
}

void TPlatine::CleanUpBeforeMove() {
    std::vector<TSegment*> selected;
    std::vector<TPinStub> selectedStubs;
    CollectSelected(selected, selectedStubs);
    WorkSegments.clear();
    WorkStubs.clear();
    AddTouchingToWork(selected, selectedStubs, false);
    // In list order: the wires lose their dots, the selected stub ends their wires.
    for (const auto& object : Objects) {
        if (TSegment* s = AsSegment(object.get())) {
            if (s->Selected && (s->StartDot || s->EndDot)) {
                s->StartDot = false;
                s->EndDot = false;
                RepaintObject(s);
            }
        } else if (TIOBauteil* component = AsComponent(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (!stub.Pin->StubSelected) return;
                stub.Pin->WireAttached = false;
                RepaintObject(component);
            });
        }
    }
    RunCleanUp(false, false);
}

void TPlatine::CleanUpSelected() {
    std::vector<TSegment*> selected;
    std::vector<TPinStub> selectedStubs;
    CollectSelected(selected, selectedStubs);
    WorkSegments.clear();
    WorkStubs.clear();
    AddTouchingToWork(selected, selectedStubs, true);
    RunCleanUp(false, true);
}

void TPlatine::CleanUpAll() {
    WorkSegments.clear();
    WorkStubs.clear();
    for (const auto& object : Objects) {
        if (TSegment* s = AsSegment(object.get())) {
            WorkSegments.push_back(s);
        } else if (TIOBauteil* component = AsComponent(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) { WorkStubs.push_back(stub); });
        }
    }
    RunCleanUp(true, true);
}

void TPlatine::RemoveZeroLength() {
    std::vector<TBauteil*> victims;
    for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
        const TSegment* s = AsSegment(it->get());
        if (s != nullptr && s->StartPoint() == s->EndPoint()) victims.push_back(it->get());
    }
    if (!victims.empty()) RemoveObjectsImpl(victims, false);
}

bool TPlatine::SelectDanglingSegment() {
    RemoveZeroLength();
    TEndCounter ends;
    for (const auto& object : Objects) {
        if (const TSegment* s = AsSegment(object.get())) {
            if (!s->Selected) ends.Add(*s);
        } else if (TIOBauteil* component = AsComponent(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (!stub.Pin->StubSelected) ends.Add(stub);
            });
        }
    }
    for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
        TSegment* s = AsSegment(it->get());
        if (s == nullptr || s->Selected) continue;
        if (ends.At(s->StartPoint()) == 1 || ends.At(s->EndPoint()) == 1) {
            SelectObject(s, true);
            return true;
        }
    }
    return false;
}

void TPlatine::TidyUp() {
    SelectAll(false);
    RemoveZeroLength();
    // Selecting a piece with a free end can free an end of its neighbours: the pieces are taken
    // from a queue until no unselected wire piece has a free end.
    TEndCounter ends;
    std::unordered_map<uint64_t, std::vector<TSegment*>> wiresAt;
    std::deque<TSegment*> queue;
    for (const auto& object : Objects) {
        if (TIOBauteil* component = AsComponent(object.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (!stub.Pin->StubSelected) ends.Add(stub);
            });
            continue;
        }
        TSegment* s = AsSegment(object.get());
        if (s == nullptr || s->Selected) continue;
        ends.Add(*s);
        wiresAt[PointKey(s->StartPoint())].push_back(s);
        if (s->EndPoint() != s->StartPoint()) wiresAt[PointKey(s->EndPoint())].push_back(s);
    }
    for (auto it = Objects.rbegin(); it != Objects.rend(); ++it) {
        TSegment* s = AsSegment(it->get());
        if (s != nullptr && !s->Selected) queue.push_back(s);
    }
    while (!queue.empty()) {
        TSegment* s = queue.front();
        queue.pop_front();
        if (s->Selected) continue;
        if (ends.At(s->StartPoint()) != 1 && ends.At(s->EndPoint()) != 1) continue;
        SelectObject(s, true);
        ends.Remove(*s);
        for (QPoint p : {s->StartPoint(), s->EndPoint()}) {
            if (ends.At(p) != 1) continue;
            const auto found = wiresAt.find(PointKey(p));
            if (found == wiresAt.end()) continue;
            for (TSegment* neighbour : found->second) {
                if (!neighbour->Selected) queue.push_back(neighbour);
            }
        }
    }
    hooks_->InvalidateArea(*this, TRect{0, 0, BoardWidth, BoardHeight});
}

// ---- passes -----------------------------------------------------------------------------------

void TPlatine::AddTouchingToWork(const std::vector<TSegment*>& query, const std::vector<TPinStub>& queryStubs,
                                 bool includeQuery) {
    // Index of the query segments and stub ends: their end points, the open intervals they cover
    // per line, and their end points per line (to find query ends inside a candidate).
    std::unordered_set<uint64_t> queryEnds;
    std::unordered_map<uint64_t, std::vector<std::pair<int, int>>> covered;
    std::unordered_map<uint64_t, std::vector<int>> endsOnLine;
    std::unordered_set<const TSegment*> inQuery;
    std::unordered_set<const TBauteilPin*> stubsInQuery;
    auto addEnd = [&](QPoint p) {
        queryEnds.insert(PointKey(p));
        endsOnLine[LineKey(false, p.y())].push_back(p.x());
        endsOnLine[LineKey(true, p.x())].push_back(p.y());
    };
    for (const TSegment* q : query) {
        inQuery.insert(q);
        for (QPoint p : {q->StartPoint(), q->EndPoint()}) addEnd(p);
        TSpan span;
        if (SpanOf(*q, span) && span.b - span.a >= 2) covered[span.line].push_back({span.a, span.b});
    }
    for (const TPinStub& q : queryStubs) {
        stubsInQuery.insert(q.Pin);
        addEnd(q.End());
    }
    for (auto& entry : endsOnLine) {
        auto& v = entry.second;
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    // Union of the open intervals (a, b) on each line: (0, 10) and (10, 20) stay apart.
    for (auto& entry : covered) {
        auto& v = entry.second;
        std::sort(v.begin(), v.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& iv : v) {
            if (!merged.empty() && iv.first < merged.back().second) {
                merged.back().second = std::max(merged.back().second, iv.second);
            } else {
                merged.push_back(iv);
            }
        }
        v = std::move(merged);
    }
    auto insideQuery = [&](QPoint p) {
        for (const bool vertical : {false, true}) {
            const auto it = covered.find(LineKey(vertical, vertical ? p.x() : p.y()));
            if (it == covered.end()) continue;
            const int pos = vertical ? p.y() : p.x();
            const auto& v = it->second;
            // The last interval starting before pos.
            auto ub = std::upper_bound(v.begin(), v.end(), std::make_pair(pos, std::numeric_limits<int>::max()));
            if (ub == v.begin()) continue;
            --ub;
            if (ub->first < pos && pos < ub->second) return true;
        }
        return false;
    };
    auto queryEndInside = [&](const TSegment& c) {
        TSpan span;
        if (!SpanOf(c, span) || span.b - span.a < 2) return false;
        const auto it = endsOnLine.find(span.line);
        if (it == endsOnLine.end()) return false;
        const auto lb = std::upper_bound(it->second.begin(), it->second.end(), span.a);
        return lb != it->second.end() && *lb < span.b;
    };

    std::vector<TSegment*> touching;
    std::vector<TPinStub> touchingStubs;
    for (const auto& object : Objects) {
        if (TIOBauteil* component = AsComponent(object.get())) {
            // A stub end has no length: nothing ends inside it.
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (stub.Pin->StubSelected || stubsInQuery.count(stub.Pin) != 0) return;
                const QPoint p = stub.End();
                if (queryEnds.count(PointKey(p)) != 0 || insideQuery(p)) touchingStubs.push_back(stub);
            });
            continue;
        }
        TSegment* c = AsSegment(object.get());
        if (c == nullptr || c->Selected || inQuery.count(c) != 0) continue;
        if (queryEnds.count(PointKey(c->StartPoint())) != 0 || queryEnds.count(PointKey(c->EndPoint())) != 0 ||
            insideQuery(c->StartPoint()) || insideQuery(c->EndPoint()) || queryEndInside(*c)) {
            touching.push_back(c);
        }
    }
    WorkSegments.insert(WorkSegments.end(), touching.begin(), touching.end());
    WorkStubs.insert(WorkStubs.end(), touchingStubs.begin(), touchingStubs.end());
    if (includeQuery) {
        WorkSegments.insert(WorkSegments.end(), query.begin(), query.end());
        WorkStubs.insert(WorkStubs.end(), queryStubs.begin(), queryStubs.end());
    }
}

void TPlatine::RunCleanUp(bool dotsBeforeSplit, bool markAttached) {
    MergeSegments();
    if (dotsBeforeSplit) {
        UpdateDots();
        SplitSegments();
    } else {
        SplitSegments();
        UpdateDots();
    }
    MarkPins(markAttached);
    WorkSegments.clear();
    WorkStubs.clear();
}

namespace {

// One merge pass over the work segments: the straight segments grouped by their line, how many
// work segments and stub ends end at each point, and the segments merged away so far.
class TSegmentMerger {
public:
    TSegmentMerger(TPlatine& board, const std::vector<TSegment*>& work, const std::vector<TPinStub>& stubs)
        : board_(board) {
        for (std::size_t i = 0; i < work.size(); ++i) {
            TSegment* s = work[i];
            if (!order_.emplace(s, i).second) continue;  // listed twice
            ends_.Add(*s);
            TSpan span;
            if (SpanOf(*s, span)) lines_[span.line].push_back(s);
        }
        for (const TPinStub& stub : Unique(stubs)) ends_.Add(stub);
    }

    // Merges on every line until no pair of it merges any more.
    void MergeAll() {
        for (auto& entry : lines_) {
            std::vector<TSegment*>& segs = entry.second;
            if (segs.size() < 2) continue;
            while (SweepLine(segs)) {
            }
        }
    }

    bool Merged(const TSegment* s) const { return dead_.count(s) != 0; }
    const std::vector<TBauteil*>& Removed() const { return removed_; }

private:
    static TSpan Span(const TSegment* s) {
        TSpan sp;
        SpanOf(*s, sp);
        return sp;
    }

    // Along the line by extent; equal extents in work-list order.
    void SortAlongLine(std::vector<TSegment*>& segs) {
        std::sort(segs.begin(), segs.end(), [&](const TSegment* l, const TSegment* r) {
            const TSpan a = Span(l);
            const TSpan b = Span(r);
            if (a.a != b.a) return a.a < b.a;
            if (a.b != b.b) return a.b < b.b;
            return order_[l] < order_[r];
        });
    }

    // One sweep along a line: each segment meets the earlier ones still reaching it. True when a
    // pair merged (the line is swept again).
    bool SweepLine(std::vector<TSegment*>& segs) {
        bool changed = false;
        segs.erase(std::remove_if(segs.begin(), segs.end(), [&](TSegment* s) { return Merged(s); }), segs.end());
        SortAlongLine(segs);
        std::vector<TSegment*> active;
        for (TSegment* j : segs) {
            if (Merged(j)) continue;
            const int ja = Span(j).a;
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [&](TSegment* s) { return Merged(s) || Span(s).b < ja; }),
                         active.end());
            bool jAlive = true;
            for (std::size_t k = 0; k < active.size();) {
                TSegment* i = active[k];
                if (!Meet(i, j)) {
                    ++k;
                    continue;
                }
                changed = true;
                if (MergePair(i, j) == i) {
                    active.erase(active.begin() + static_cast<std::ptrdiff_t>(k));
                    continue;  // j goes on with the larger extent
                }
                jAlive = false;  // i took j in
                break;
            }
            if (jAlive) active.push_back(j);
        }
        return changed;
    }

    // The pair meets at a point whose EndsAt is below 3 (end to end, or an end of one inside the
    // other): some end point of one lying on the other.
    bool Meet(const TSegment* i, const TSegment* j) const {
        const TSpan si = Span(i);
        const TSpan sj = Span(j);
        if (std::max(si.a, sj.a) > std::min(si.b, sj.b)) return false;
        for (const int pos : {si.a, si.b}) {
            if (pos >= sj.a && pos <= sj.b && ends_.At(PointOnSpan(si, pos)) < 3) return true;
        }
        for (const int pos : {sj.a, sj.b}) {
            if (pos >= si.a && pos <= si.b && ends_.At(PointOnSpan(sj, pos)) < 3) return true;
        }
        return false;
    }

    // The earlier of the two in the work list stretches over both; the other is merged away.
    // Returns the one merged away.
    TSegment* MergePair(TSegment* i, TSegment* j) {
        TSegment* keep = order_[i] < order_[j] ? i : j;
        TSegment* drop = keep == i ? j : i;
        ends_.Remove(*i);
        ends_.Remove(*j);
        Stretch(keep, drop);
        ends_.Add(*keep);
        dead_.insert(drop);
        removed_.push_back(drop);
        return drop;
    }

    // keep takes the extent of both; the dots go with the end points that remain.
    void Stretch(TSegment* keep, const TSegment* drop) {
        const TSpan sk = Span(keep);
        const TSpan sd = Span(drop);
        const int a = std::min(sk.a, sd.a);
        const int b = std::max(sk.b, sd.b);
        const bool startDot = (sk.a == a && keep->StartDot) || (sd.a == a && drop->StartDot);
        const bool endDot = (sk.b == b && keep->EndDot) || (sd.b == b && drop->EndDot);
        TRect oldArea;
        keep->GetOuterRect(oldArea);
        board_.Hooks().InvalidateArea(board_, oldArea);
        const QPoint p1 = PointOnSpan(sk, a);
        const QPoint p2 = PointOnSpan(sk, b);
        keep->X = p1.x();
        keep->Y = p1.y();
        keep->X2 = p2.x();
        keep->Y2 = p2.y();
        keep->StartDot = startDot;
        keep->EndDot = endDot;
        board_.RepaintObject(keep);
    }

    TPlatine& board_;
    std::unordered_map<const TSegment*, std::size_t> order_;  // first place in the work list
    TEndCounter ends_;
    std::unordered_map<uint64_t, std::vector<TSegment*>> lines_;
    std::unordered_set<const TSegment*> dead_;
    std::vector<TBauteil*> removed_;
};

}  // namespace

void TPlatine::MergeSegments() {
    TSegmentMerger merger(*this, WorkSegments, WorkStubs);
    merger.MergeAll();
    if (merger.Removed().empty()) return;
    WorkSegments.erase(std::remove_if(WorkSegments.begin(), WorkSegments.end(),
                                      [&](TSegment* s) { return merger.Merged(s); }),
                       WorkSegments.end());
    RemoveObjectsImpl(merger.Removed(), false);
}

void TPlatine::SplitSegments() {
    for (;;) {
        // End points of the work segments: how many segments end there, how many of them are
        // not selected; and the end point positions per line.
        struct TEndInfo {
            int any = 0;
            int unselected = 0;
        };
        std::unordered_map<uint64_t, TEndInfo> info;
        std::unordered_set<const TSegment*> seen;
        for (const TSegment* s : WorkSegments) {
            if (!seen.insert(s).second) continue;
            auto count = [&](QPoint p) {
                TEndInfo& e = info[PointKey(p)];
                ++e.any;
                if (!s->Selected) ++e.unselected;
            };
            count(s->StartPoint());
            if (s->EndPoint() != s->StartPoint()) count(s->EndPoint());
        }
        for (const TPinStub& stub : Unique(WorkStubs)) {
            TEndInfo& e = info[PointKey(stub.End())];
            ++e.any;
            if (!stub.Pin->StubSelected) ++e.unselected;
        }
        std::unordered_map<uint64_t, std::vector<int>> onLine;
        for (const auto& entry : info) {
            const int x = static_cast<int>(static_cast<uint32_t>(entry.first >> 32));
            const int y = static_cast<int>(static_cast<uint32_t>(entry.first & 0xFFFFFFFFu));
            onLine[LineKey(false, y)].push_back(x);
            onLine[LineKey(true, x)].push_back(y);
        }
        for (auto& entry : onLine) std::sort(entry.second.begin(), entry.second.end());

        // Cut points of every segment, computed on this state: a selected segment is cut only
        // where an unselected segment ends.
        std::vector<std::pair<TSegment*, std::vector<int>>> cuts;
        std::unordered_set<const TSegment*> listed;
        for (TSegment* s : WorkSegments) {
            TSpan span;
            if (!listed.insert(s).second || !SpanOf(*s, span) || span.b - span.a < 2) continue;
            const auto it = onLine.find(span.line);
            if (it == onLine.end()) continue;
            std::vector<int> points;
            for (auto p = std::upper_bound(it->second.begin(), it->second.end(), span.a);
                 p != it->second.end() && *p < span.b; ++p) {
                const TEndInfo& e = info[PointKey(PointOnSpan(span, *p))];
                if (s->Selected ? e.unselected > 0 : e.any > 0) points.push_back(*p);
            }
            if (!points.empty()) cuts.emplace_back(s, std::move(points));
        }
        if (cuts.empty()) return;

        // The segment keeps the part from its start to the first cut; new segments run from each
        // cut to the next and from the last cut to the old end.
        for (auto& [s, points] : cuts) {
            TSpan span;
            SpanOf(*s, span);
            TRect oldArea;
            s->GetOuterRect(oldArea);
            hooks_->InvalidateArea(*this, oldArea);
            const QPoint first = PointOnSpan(span, points.front());
            s->X2 = first.x();
            s->Y2 = first.y();
            RepaintObject(s);
            for (std::size_t k = 0; k < points.size(); ++k) {
                const int to = k + 1 < points.size() ? points[k + 1] : span.b;
                WorkSegments.push_back(CreateSegment(PointOnSpan(span, points[k]), PointOnSpan(span, to)));
            }
        }
    }
}

void TPlatine::UpdateDots() {
    TEndCounter ends;
    std::unordered_set<const TSegment*> seen;
    for (const TSegment* s : WorkSegments) {
        if (seen.insert(s).second) ends.Add(*s);
    }
    for (const TPinStub& stub : Unique(WorkStubs)) ends.Add(stub);
    for (TSegment* s : WorkSegments) {
        const bool oldStart = s->StartDot;
        const bool oldEnd = s->EndDot;
        const int atStart = ends.At(s->StartPoint());
        if (atStart > 2) s->StartDot = true;
        else if (atStart == 2) s->StartDot = false;
        const int atEnd = ends.At(s->EndPoint());
        if (atEnd > 2) s->EndDot = true;
        else if (atEnd == 2) s->EndDot = false;
        if (s->StartDot != oldStart || s->EndDot != oldEnd) RepaintObject(s);
    }
}

void TPlatine::MarkPins(bool attached) {
    TEndCounter ends;
    std::unordered_set<const TSegment*> seen;
    for (const TSegment* s : WorkSegments) {
        if (seen.insert(s).second) ends.Add(*s);
    }
    for (const TPinStub& stub : Unique(WorkStubs)) ends.Add(stub);
    for (const TPinStub& stub : WorkStubs) {
        TBauteilPin* pin = stub.Pin;
        const int count = ends.At(stub.End());
        if (attached && count > 1 && !pin->WireAttached) {
            pin->WireAttached = true;
            RepaintObject(stub.Component);
        } else if (!attached && count < 2 && pin->WireAttached) {
            pin->WireAttached = false;
            RepaintObject(stub.Component);
        }
    }
}

}  // namespace nemrix
