/*
 * Plays the element's media file through a player object of the platform layer that the element
 * owns. OpenMedia hands MediaFile and the inner rectangle to that player, and loading a record,
 * resizing, clearing and the property dialog all end in it, so the player matches the current file
 * and size after each of them. Play and Stop, whether reached by hotkey or through the face, throw
 * on a closed player, and HotkeyPressed turns such a throw into a report.
 */
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"

#include <QPainter>
#include <exception>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/ui/DottedFrame.h"
#include "uikit/KitStartup.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

constexpr int kHotkeyCount = 10;

}  // namespace

TMediPlayer::TMediPlayer(QWidget* parent) : TFP_Element(parent), player_(platform::CreateMediaPlayer()) {
    resize(96, 128);
    Hint = "Media";
    BackgroundFollowsPanel = true;
    // The position of a text here is the Action number HotkeyPressed switches on: 1 runs, 2 stops,
    // 3 resets. Reordering the list means reordering the cases there.
    HotkeyActions = {" ---", "= RUN", "= STP", "= RST"};
    AddHotkeys(kHotkeyCount, [this](THotkey* sender) { HotkeyPressed(sender); });
}

// The player goes first: its video widget is a child of the element.
TMediPlayer::~TMediPlayer() { player_.reset(); }

// =============================================================================== media

void TMediPlayer::OpenMedia() {
    try {
        // MediaFile is a public field and may hold a name that has not been resolved yet, so it
        // goes through MediaFilePath at each opening.
        player_->SetFileName(PathToQ(MediaFilePath(MediaFile)));
        // The display is assigned and the load callback set only after a successful opening.
        if (!player_->Open()) return;
        player_->SetDisplay(this, InsideRect());
        platform::MediaPlayer* player = player_.get();
        // The seek waits for the load callback because the length is not known earlier; a length
        // of 9000 puts the media at 4500. The lambda captures the player alone and touches no
        // state of the element.
        player_->WhenLoaded([player] { player->Seek(player->Length() / 2); });
    } catch (...) {
        // A media file that cannot be opened leaves the player closed, without a message.
    }
}

void TMediPlayer::Play() {
    if (!player_->IsOpen()) throw EMCIDeviceError();
    player_->Play();
}

void TMediPlayer::Stop() {
    if (!player_->IsOpen()) throw EMCIDeviceError();
    player_->Stop();
}

// Unlike Play and Stop, the next three pass straight through without testing whether the player is
// open.
void TMediPlayer::Seek(int64_t position) { player_->Seek(position); }
int64_t TMediPlayer::Length() const { return player_->Length(); }
int64_t TMediPlayer::Position() const { return player_->Position(); }

void TMediPlayer::HotkeyPressed(THotkey* sender) {
    // A closed player's error goes to the program's report, as any error of a key's action.
    try {
        switch (sender->Action) {
            case 1: Play(); break;
            case 2: Stop(); break;
            case 3:
                // The hook stays empty until SetOnReset installs one, and calling an empty
                // std::function would throw.
                if (onReset_) onReset_(*this);
                break;
            default: break;
        }
    } catch (...) {
        HandleApplicationException(std::current_exception());
    }
}

void TMediPlayer::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    // The video follows the element.
    OpenMedia();
}

void TMediPlayer::ClearContent() {
    OpenMedia();
    setEnabled(false);
}

// =============================================================================== look

void TMediPlayer::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const QColor panel = ColorFromBGR(static_cast<uint32_t>(PanelColor()));
    // While edit marks show, the frame is black; otherwise it takes the panel's colour and blends
    // in.
    DrawDottedFrame(canvas, width(), height(), FrameInset(), ShowsEditMarks() ? QColor(Qt::black) : panel, std::nullopt);
}

// Leaves the bitmap as it was given, which goes with IsPublished returning false.
void TMediPlayer::PaintToBitmap(QImage&) {}

bool TMediPlayer::IsPublished() const { return false; }

// =============================================================================== dialog

int TMediPlayer::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    page.AddCaptionRow("Media");
    page.AddFileRow(Translate("Datei") + " [*.*]", MediaFile, 0, 300, "Media (*.*)|*.*", "");
    // The background has a row of its own only when it is the element's own.
    const bool ownBackground = !BackgroundFollowsPanel && !GetBisteTransparent();
    int background = HintergrundFarbe;
    const int result = FinishPropertyDialog(dialog, [&](TPropScrollbox& options) {
        if (ownBackground) options.AddColorRow(Translate("Hintergrund"), background);
    });
    // Written back whatever the result, but only under the condition that also gave the dialog its
    // colour row.
    if (ownBackground) SetHintergrundFarbe(background);
    // Whatever the result: the media is opened again.
    OpenMedia();
    return result;
}

// =============================================================================== record

void TMediPlayer::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // The path follows the element record directly, and ReadFromStream must take the two in this
    // same order.
    writer.WritePath(MediaFile);
}

void TMediPlayer::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const std::string name = reader.ReadPath();
    // From here on MediaFile holds the resolved path, and the next WriteToStream stores that form.
    MediaFile = MediaFilePath(name);
    OpenMedia();
}

}  // namespace nemrix
