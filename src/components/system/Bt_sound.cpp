/*
 * Starts a wave file when its input goes from high to low. Two names are kept: FileName is the
 * setting that the dialog and the record work on, PlayName the copy that Calculate plays, taken
 * over at SimStart and SettingsChangedInRun. Playing and packaging both resolve a name through
 * SoundFilePath, so they mean the same file.
 */
#include "components/system/Bt_sound.h"

#include <cstdint>
#include <cstring>

#include "components/system/SpeakerSymbol.h"
#include "core/model/Globals.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/Sound.h"
#include "platform/FileName.h"

namespace nemrix {

TBTSound::TBTSound() {
    TypeTag = "SND";
    HelpContext = kHelpContext;
    HasDialog = true;
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTSound::SimStart() {
    // With the last state low, an input that is low from the start is no falling edge; it has to
    // be seen high first.
    LastTrigger = false;
    PlayName = FileName;
}

void TBTSound::SettingsChangedInRun() { PlayName = FileName; }

void TBTSound::Calculate() {
    const bool trigger = GetInputBool(0);
    // PlayName is resolved at the edge itself, so steps without an edge do no path work.
    if (LastTrigger && !trigger) platform::GetSoundPlayer().PlayFile(PathToQ(SoundFilePath(PlayName)));
    LastTrigger = trigger;
}

void TBTSound::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "|E";
}

void TBTSound::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSpeakerSymbol(canvas, *this);
}

int TBTSound::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    std::string name = FileName;
    page.AddFileRow(Translate("Datei") + " [*.wav]", name, 0, 300, "Wave (*.wav)|*.wav", "WAV");
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) options.Apply();
    FileName = ShortString(name, kNameLength);
    return result;
}

std::string TBTSound::GetTypeName() const { return ByLanguage("Soundmodul", "Sound module", "Module sonore"); }

std::string TBTSound::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    const std::string name = HintFileName();
    if (!name.empty()) text += "\r" + PathToText(name);
    return text;
}

std::string TBTSound::HintFileName() const { return FileNamePart(FileName); }

void TBTSound::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    // The record field has a fixed size of 256 bytes, and zeroing it fills the rest behind the
    // name. "a.wav" gives a length byte of 5, five characters and 250 zeros. The cut to
    // kNameLength below keeps the length within one byte and the copy within the array.
    uint8_t raw[kNameLength + 1] = {};
    // The field holds bytes: the name as before where the code page holds it, else its UTF-8 form.
    const std::string name = ShortString(PathToRecordField(FileName), kNameLength);
    raw[0] = static_cast<uint8_t>(name.size());
    std::memcpy(raw + 1, name.data(), name.size());
    writer.Write(raw, sizeof raw);
}

void TBTSound::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    uint8_t raw[kNameLength + 1] = {};
    reader.Read(raw, sizeof raw);
    // The length byte is at most 255, so the name cannot reach past the end of the array.
    const std::string name(reinterpret_cast<const char*>(raw + 1), raw[0]);
    // Resolving can lengthen the name, so it is cut again to the length the field can hold.
    FileName = ShortString(ResolveDataFile(PathFromRecordField(name)), kNameLength);
}

std::vector<std::string> TBTSound::PackageFiles() const {
    if (FileName.empty()) return {};
    return {SoundFilePath(FileName)};
}

std::string TBTSound::SoundFilePath(const std::string& name) { return LocalFilePath(name); }

}  // namespace nemrix
