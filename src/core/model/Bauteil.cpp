#include "core/model/Bauteil.h"

#include <QPainter>
#include <QPointF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "core/stream/ObjectStream.h"

namespace nemrix {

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

void TBauteil::WriteToStream(QIODevice*, TWriter& writer) { writer.WriteInteger(int32_t{RecordVersion}); }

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
