/*
 * Puts a time switch on the front panel as an element that shows the date and time, and carries
 * the switch's schedule through records, settings, the dialog and the web page. The schedule and
 * the switch state live in the switch_ member; the element adds colours, size, hint and tag, and
 * passes the current time along wherever the switch has to place itself in its schedule. Whichever
 * way new times arrive, they end in switch_ and are followed by a repaint.
 */
#include "frontpanel/instruments/ui/TimeSwitchElement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/ui/DLG_WochenSchaltuhr.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr.h"
#include "frontpanel/ui/Dlg_Panel.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

// The one source of time in this element, so scheduling and display follow the same platform
// clock.
QDateTime Now() { return platform::GetClock().Now(); }

}  // namespace

TTimeSwitchElement::TTimeSwitchElement(const TTimeSwitchKind& kind) : switch_(kind) {
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    HintergrundFarbe = 0xC0C0C0;
    RuntimeEditable = true;
    // The hint is chosen once, in the language set at construction; the dialog can replace it
    // later.
    Hint = ByLanguage(kind.Name[0], kind.Name[1], kind.Name[2]);
    resize(128, 48);
}

void TTimeSwitchElement::SetTimes(TSwitchingTimes times) {
    switch_.SetTimes(std::move(times), Now());
    update();
}

void TTimeSwitchElement::Resync() { switch_.Resync(Now()); }

void TTimeSwitchElement::Check() { switch_.Check(Now()); }

void TTimeSwitchElement::InvalidateContent() {
    const int m = FrameInset();
    // QRect built from two points includes both corners, hence the -1. With width 128 and an inset
    // of 2, the columns 2 to 125 are marked and the frame is left out.
    MarkChanged(QRect(QPoint(m, m), QPoint(width() - m - 1, height() - m - 1)));
}

// =============================================================================== display

void TTimeSwitchElement::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    // The restore at the end has no save of its own in this method; it relies on one left open by
    // the calls above it.
    const TClockFace face = BeginClockFace(*this, canvas);
    // The clock is read once for both lines, so date and time cannot come from different sides of
    // midnight.
    const QDateTime now = Now();
    canvas.setPen(ColorFromBGR(TextColor));
    canvas.drawText(QPoint(face.X, FrameInset() + 2 + face.Ascent), platform::FormatShortDate(now.date()));
    canvas.drawText(QPoint(face.X, height() / 2 + face.Ascent), platform::FormatLongTime(now.time()));
    canvas.restore();
}

// =============================================================================== record

void TTimeSwitchElement::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The base part goes first and the fields follow in exactly the order ReadFromStream takes
    // them; a change here needs the same change there.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    WriteRawInt32(writer, static_cast<int32_t>(TextColor));
    WriteRawInt32(writer, HintergrundFarbe);
    writer.WriteInteger(Tag);
    switch_.WriteTimes(writer);
}

void TTimeSwitchElement::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // Everything is read into locals before anything is assigned. If one of these reads throws,
    // colours, tag, size and times keep their former values, although the base part has been read
    // already.
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    const int32_t text = ReadRawInt32(reader);
    const int32_t background = ReadRawInt32(reader);
    const int32_t tag = reader.ReadInteger();
    TSwitchingTimes times = switch_.ReadTimes(reader);
    TextColor = static_cast<uint32_t>(text);
    HintergrundFarbe = background;
    Tag = tag;
    // The record's tail holds no position, so the current one is kept. A negative width or height
    // becomes 0.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    switch_.SetTimes(std::move(times), Now());
    update();
}

// =============================================================================== dialog

int TTimeSwitchElement::EditProperties() {
    TWochenUhr_Dlg dialog;
    dialog.TagCombo->setHidden(!Kind().Weekly);
    dialog.setWindowTitle(FromCp1252(Hint));
    dialog.HelpContext = Kind().HelpContext;
    dialog.SetTextColor(static_cast<int32_t>(TextColor));
    dialog.SetBackgroundColor(HintergrundFarbe);
    // The dialog works on its own copy, so edits that are then cancelled do not reach the running
    // schedule.
    dialog.Times = CopySwitchingTimes(Times());
    dialog.HintEdit->setText(FromCp1252(Hint));
    // The box is filled even when the next line hides it; accepting the dialog then writes the
    // unchanged value back.
    dialog.cb_Editierbar->setChecked(RuntimeEditable);
    dialog.cb_Editierbar->setHidden(!userEdit);
    const int result = dialog.Execute();
    // Any result other than 1 drops all the dialog's values.
    if (result == 1) {
        RuntimeEditable = dialog.cb_Editierbar->isChecked();
        Hint = ToCp1252(dialog.HintEdit->text());
        TextColor = static_cast<uint32_t>(dialog.S_Zeichen->Brush());
        SetHintergrundFarbe(dialog.S_BK->Brush());
        // A second copy is taken because the dialog still owns its list until it goes out of
        // scope.
        switch_.SetTimes(CopySwitchingTimes(dialog.Times), Now());
    }
    update();
    return result;
}

// =============================================================================== settings

void TTimeSwitchElement::SaveSettings(TIniFile& ini, const std::string& prefix) {
    // The key must be built as in LoadSettings: prefix "A" and element name "B" give "A.B".
    switch_.SaveSettings(ini, prefix + "." + ElementName);
}

bool TTimeSwitchElement::LoadSettings(TIniFile& ini, const std::string& prefix, bool checkOnly) {
    const bool ok = switch_.LoadSettings(ini, prefix + "." + ElementName, checkOnly, Now());
    // A mere check repaints nothing; a real load repaints even when it reports failure.
    if (!checkOnly) update();
    return ok;
}

// =============================================================================== web

void TTimeSwitchElement::WriteWebDetails(TWebPage& page) {
    // An element that is not editable at run time gets the plain block without a form. An editable
    // one gets its title, the list of times, and the same times once more as text to edit.
    if (!RuntimeEditable) {
        WriteWebBlock(page);
        return;
    }
    WriteWebTitle(page);
    page.push_back("</BR>");
    for (std::string& line : switch_.WebListLines(&HtmlEscape)) page.push_back(std::move(line));
    page.push_back("<form action=\"" + HtmlEscape(FrontPanelState().WebLinkPrefix) + "/Submit\">");
    // The text area carries the element's control name, which ties the submitted text to this
    // element.
    page.push_back("<textarea name=\"" + WebControlName() + "\" cols=\"20\" rows=\"10\" wrap=\"off\">");
    for (std::string& line : switch_.WebEditLines()) page.push_back(std::move(line));
    page.push_back("</textarea></BR>");
    page.push_back("<input type=\"submit\" value=\"" + HtmlEscape(Translate("Absenden")) + "\">");
    page.push_back("</form>");
}

void TTimeSwitchElement::SetWebValue(const std::string& text) {
    // A submission with a line in error changes nothing and reports nothing.
    if (switch_.SetWebText(text, Now())) update();
}

}  // namespace nemrix
