/*
 * Controls a media player element from three edge inputs and a position input, and reports the
 * playing position in percent. Calculate reads all inputs and updates the edge memories first,
 * then plays, stops or resets, then outputs the position, and last seeks if the wanted position
 * changed. ResetHandler does the same reset when the element asks for it. Both note the position
 * they sought in LastPos, which decides whether a later step seeks again.
 */
#include "frontpanel/instruments/BT_MediaPlayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/text/Translator.h"

namespace nemrix {

namespace {

enum TInput { kRun = 0, kStop = 1, kReset = 2, kPos = 3 };

// The level's edge from high to low against the memory; the memory takes the level.
bool Fell(bool& memory, bool level) {
    // The level is stored in either case, so a fall is reported in one step only: the next low
    // step finds the memory already low.
    const bool fell = memory && !level;
    memory = level;
    return fell;
}

}  // namespace

TBTMediaPlayer::TBTMediaPlayer() {
    SetInputCount(4);
    SetOutputCount(1);
}

TBTMediaPlayer::~TBTMediaPlayer() {
    // Only an element that still is this component's holds the hook (a deleted element clears
    // the component's link first).
    if (hooked_ != nullptr && Element() == hooked_) hooked_->SetOnReset({});
}

std::string TBTMediaPlayer::GetTypeName() const {
    return ByLanguage("Medienwiedergabe", "Media player", "Lecteur Media");
}

void TBTMediaPlayer::NameInputPins() {
    static const char* const kLabels[] = {"|RUN", "|STP", "|RST", "POS"};
    for (std::size_t i = 0; i < Inputs.size() && i < std::size(kLabels); ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTMediaPlayer::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "POS";
}

std::string TBTMediaPlayer::GetMediaFileName() {
    TMediaPlayerFace* element = Element();
    return element != nullptr ? element->MediaFileName() : std::string();
}

std::vector<std::string> TBTMediaPlayer::PackageFiles() {
    const std::string file = GetMediaFileName();
    if (file.empty()) return {};
    return {MediaFilePath(file)};
}

void TBTMediaPlayer::SimStart() {
    TBTFront::SimStart();
    if (TMediaPlayerFace* element = Element()) {
        // The hook captures this component by pointer, so it must not outlive it; hooked_ tells
        // the destructor which element to clear.
        element->SetOnReset([this](TMediaPlayerFace& e) { ResetHandler(e); });
        hooked_ = element;
    }
    LastPos -= 50.0L;
    // A memory that was low becomes high, so an input that is low in the first step counts as
    // falling: a new component with "|RUN" low plays at once. A memory that was high becomes low,
    // and its input must go high before it can fall.
    LastRun = !LastRun;
    LastStop = !LastStop;
    LastReset = !LastReset;
}

void TBTMediaPlayer::SimStop() {}

void TBTMediaPlayer::SeekPercent(TMediaPlayerFace& element, long double percent) {
    const int64_t length = element.Length();
    // Inside the media: a position outside it has no meaning, and NaN or infinity no whole number.
    const long double position =
        std::clamp(static_cast<long double>(length) / 100.0L * percent, 0.0L, static_cast<long double>(length));
    element.Seek(static_cast<int64_t>(std::nearbyint(position)));
}

void TBTMediaPlayer::ResetHandler(TMediaPlayerFace& element) {
    long double p = GetInputValue(kPos);
    // The clamp in SeekPercent lets NaN through, and converting it to a whole number has no
    // defined result.
    if (std::isnan(p)) p = 0.0L;
    element.Stop();
    SeekPercent(element, p);
    LastPos = p;
}

void TBTMediaPlayer::Calculate() {
    TMediaPlayerFace* element = Element();
    if (element == nullptr) return;
    const bool run = GetInputBool(kRun);
    const bool stop = GetInputBool(kStop);
    const bool reset = GetInputBool(kReset);
    long double p = GetInputValue(kPos);
    // Written as a negation so that NaN becomes 0 as well. NaN compares unequal even to itself, so
    // it would otherwise cause a seek in every step.
    if (!(p >= 0.0L)) {
        p = 0.0L;
    } else if (p > 100.0L) {
        p = 100.0L;
    }
    // All three memories are updated before the player is called: if a call throws, the same edges
    // are not acted on again in the next step.
    const bool runFell = Fell(LastRun, run);
    const bool stopFell = Fell(LastStop, stop);
    const bool resetFell = Fell(LastReset, reset);
    if (runFell) element->Play();
    // After Play, so when both inputs fall in the same step the stop has the last word.
    if (stopFell) element->Stop();
    if (resetFell) {
        element->Stop();
        SeekPercent(*element, p);
        // Keeps the comparison at the end of the step from seeking to the same place a second
        // time.
        LastPos = p;
    }
    // No media (or an empty one): position 0.
    const int64_t length = element->Length();
    // Position 30000 of 120000 gives 25. It is read before the seek below, so a changed "POS"
    // shows in the output from the next step at the earliest.
    SetOutputValue(0, length > 0 ? static_cast<long double>(element->Position()) / length * 100.0L : 0.0L);
    if (p != LastPos) {
        SeekPercent(*element, p);
        LastPos = p;
    }
}

void TBTMediaPlayer::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    // A grey plate (red while selected) under the upright body text.
    const QColor red(0xFF, 0, 0);
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this) - 10;
    canvas->save();
    canvas->setPen(QPen(Selected ? red : QColor(Qt::black), 1));
    canvas->setBrush(Selected ? red : QColor(0x80, 0x80, 0x80));
    // Half the width of 40 and half the height of 104 are subtracted to centre the plate on (cx,
    // cy).
    canvas->drawRect(QRect(cx - 20, cy - 52, 40, 104));
    canvas->restore();
    DrawBodyText(canvas, "Media", 0x000000);
}

}  // namespace nemrix
