#include "core/model/Bauteil.h"

#include <QPainter>
#include <QPointF>
#include <QTransform>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <unordered_map>

#include "core/model/ObjectPool.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

namespace {

// The values of TCompactInt that do not fit their field, by the holder's address.
struct TSmallIntTable {
    std::mutex lock;
    std::unordered_map<const void*, int> values;
};

TSmallIntTable& SmallInts() {
    static auto* table = new TSmallIntTable;  // never freed: holders may outlive static destruction
    return *table;
}

// One pool per size in steps of the pointer size, made on first use and never freed (its
// objects may outlive static destruction). Over-aligned classes (display components whose step
// state starts on a cache line, with their texts or step bytes) come from pools up to
// kAlignedPooledBytes, others up to TBauteil::kPooledBytes.
constexpr std::size_t kPoolStep = alignof(void*);
constexpr std::size_t kAlignedPooledBytes = 1024;
static_assert(kAlignedPooledBytes >= TBauteil::kPooledBytes);
std::array<std::atomic<TObjectPool*>, kAlignedPooledBytes / kPoolStep + 1> g_pools{};

TObjectPool& PoolFor(std::size_t size) {
    const std::size_t index = (size + kPoolStep - 1) / kPoolStep;
    TObjectPool* pool = g_pools[index].load(std::memory_order_acquire);
    if (pool != nullptr) return *pool;
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    pool = g_pools[index].load(std::memory_order_relaxed);
    if (pool == nullptr) {
        pool = new TObjectPool(index * kPoolStep);
        g_pools[index].store(pool, std::memory_order_release);
    }
    return *pool;
}

}  // namespace

template <class TStore>
int TCompactInt<TStore>::Lookup() const {
    TSmallIntTable& table = SmallInts();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto it = table.values.find(this);
    return it != table.values.end() ? it->second : 0;
}

template <class TStore>
void TCompactInt<TStore>::Store(int value) {
    TSmallIntTable& table = SmallInts();
    const std::lock_guard<std::mutex> guard(table.lock);
    table.values[this] = value;
}

template <class TStore>
void TCompactInt<TStore>::Forget() noexcept {
    TSmallIntTable& table = SmallInts();
    const std::lock_guard<std::mutex> guard(table.lock);
    table.values.erase(this);
    field_ = 0;
}

template class TCompactInt<int8_t>;
template class TCompactInt<uint16_t>;

void* TBauteil::operator new(std::size_t size) {
    return size <= kPooledBytes ? PoolFor(size).Allocate() : ::operator new(size);
}

void TBauteil::operator delete(void* place, std::size_t size) noexcept {
    if (place == nullptr) return;
    if (size <= kPooledBytes) {
        PoolFor(size).Free(place);
    } else {
        ::operator delete(place);
    }
}

namespace {

bool PooledAligned(std::size_t size, std::align_val_t alignment) {
    return size <= kAlignedPooledBytes && static_cast<std::size_t>(alignment) <= 64 && size % 64 == 0;
}

}  // namespace

void* TBauteil::operator new(std::size_t size, std::align_val_t alignment) {
    return PooledAligned(size, alignment) ? PoolFor(size).Allocate() : ::operator new(size, alignment);
}

void TBauteil::operator delete(void* place, std::size_t size, std::align_val_t alignment) noexcept {
    if (place == nullptr) return;
    if (PooledAligned(size, alignment)) {
        PoolFor(size).Free(place);
    } else {
        // The unsized form: the sized aligned one needs sized deallocation, which not every
        // compiler turns on by default.
        ::operator delete(place, alignment);
    }
}

TBauteil::TBauteil() = default;
TBauteil::~TBauteil() = default;

void TBauteil::Paint(QPainter*) {}

void TBauteil::SetSelected(bool value) { Selected = value; }
bool TBauteil::GetSelected() const { return Selected; }

bool TBauteil::HitTest(QPoint, QPainter*) { return false; }
std::optional<QPoint> TBauteil::HitPinEnd(QPoint, QPainter*) { return std::nullopt; }
bool TBauteil::HitInvertZone(QPoint, QPainter*) { return false; }

void TBauteil::MoveBy(int, int) {}
void TBauteil::GetOuterRect(TRect&) const {}

void TBauteil::WriteToStream(QIODevice*, TWriter& writer) { writer.WriteInteger(int32_t{RecordVersion.Get()}); }

void TBauteil::ReadFromStream(QIODevice*, TReader& reader, uint8_t) { RecordVersion = reader.ReadInteger(); }

void TBauteil::TimerTick() {}
int TBauteil::EditProperties() { return 0; }
std::string TBauteil::GetHintText() { return {}; }
void TBauteil::SaveState(TIniFile&, const std::string&) {}
bool TBauteil::LoadState(TIniFile&, const std::string&, bool) { return false; }

bool DeviceRectContains(const TRect& boardRect, QPoint devicePoint, QPainter* canvas) {
    QPoint a(boardRect.Left, boardRect.Top);
    QPoint b(boardRect.Right, boardRect.Bottom);
    if (canvas != nullptr) {
        const QTransform& t = canvas->combinedTransform();
        a = t.map(QPointF(a)).toPoint();
        b = t.map(QPointF(b)).toPoint();
    }
    const TRect device{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                       std::max(a.y(), b.y())};
    return device.Contains(devicePoint.x(), devicePoint.y());
}

}  // namespace nemrix
