#include "components/system/FileCommon.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

namespace nemrix {

TFileAccessBT::TFileAccessBT(const char* bodyText, bool saveRow) : bodyText_(bodyText), saveRow_(saveRow) {
    ElementClassName.clear();
    HasDialog = true;
}

std::string TFileAccessBT::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    const std::string name = FileNamePart(FileName);
    if (!name.empty()) text += "\r" + name;
    return text;
}

void TFileAccessBT::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteString(FileName);
}

void TFileAccessBT::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    FileName = reader.ReadString();
}

int TFileAccessBT::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    std::string name = FileName;
    const std::string caption = Translate("Datei") + " [*.*]";
    const std::string filter = Translate("Datei") + " (*.*)|*.*";
    if (saveRow_) {
        page.AddSaveFileRow(caption, name, 0, 250, filter, "");
    } else {
        page.AddFileRow(caption, name, 0, 250, filter, "");
    }
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        FileName = name;
        options.Apply();
    }
    AfterDialog();
    return result;
}

void TFileAccessBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, bodyText_, 40, BodyCenterX(*this) - 20, BodyCenterY(*this) - 34);
}

void TByteFileBT::SimStart() {
    LastClock = false;
    LastReset = true;
    Enabled = true;
    Close();
}

void TByteFileBT::Close() {
    if (File.isOpen()) File.close();
}

}  // namespace nemrix
