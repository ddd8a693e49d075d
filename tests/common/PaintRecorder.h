#pragma once
// Records what is painted on it as plain painter calls (state changes, shapes, texts with their
// baseline and font) and replays them on another painter. Unlike a QPicture, a replayed text is
// drawn with QPainter::drawText at the recorded baseline: a QPicture lays recorded texts out anew
// from the font's rounded ascent, which moves them by a fraction of a pixel. The recorder's paint
// engine is neither a raster nor a board canvas, so painting code takes none of its raster
// shortcuts on it.
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

namespace nemrix::test {

class TPaintRecorder : public QPaintDevice {
public:
    TPaintRecorder();
    ~TPaintRecorder() override;

    QPaintEngine* paintEngine() const override;
    // Replays everything recorded so far, in the painter's current coordinates.
    void Replay(QPainter& painter) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class TRecordingEngine;
    std::vector<std::function<void(QPainter&, const QTransform&)>> calls_;
    std::unique_ptr<QPaintEngine> engine_;
};

}  // namespace nemrix::test
