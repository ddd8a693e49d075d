/*
 * Sends a mail when the send input falls, and keeps the account, the message lines and the
 * attachment names as properties. Calculate detects the edge and calls Send, which gathers fixed
 * and circuit-given recipients, fills the placeholders, checks the attachment names and gives the
 * finished message to the mail transport. The texts are held in code page 1252 and converted on
 * their way into the message. The password is fetched from the credential store when needed, by
 * server, port and login, so the dialog and the stream reader must have these three set before
 * they store one.
 */
#include "components/system/BT_Email_Senden.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include "components/system/MailCredentials.h"
#include "core/model/OutsideActions.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/Fonts.h"
#include "platform/MailTransport.h"
#include "uikit/KitStartup.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Without the characters up to blank at both ends, as the run-time library's Trim.
std::string Trimmed(const std::string& text) {
    // The cast matters where char is signed: a letter such as 0xE4 would be negative there,
    // compare as less than a blank and be trimmed away.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The count goes first because ReadLines needs it to know how many strings follow.
void WriteLines(TWriter& writer, const std::vector<std::string>& lines) {
    writer.WriteInteger(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines) writer.WriteString(line);
}

std::vector<std::string> ReadLines(TReader& reader) {
    // The count comes from the stream and is tested before it sizes the reserve below, so a
    // damaged record throws instead of asking for a huge block of memory.
    const int32_t n = reader.ReadInteger();
    // Every string takes at least its tag byte.
    if (n < 0 || !reader.HasBytesLeft(n)) throw StreamReadError();
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) lines.push_back(reader.ReadString());
    return lines;
}

}  // namespace

TBTEmailSenden::TBTEmailSenden() {
    ElementClassName.clear();
    // Three fixed inputs and one parameter, so a new component has a ParameterCount of 1.
    SetInputCount(4);
    SetOutputCount(0);
    TypeTag = "@mail";
    HasDialog = true;
    HelpContext = kHelpContext;
}

std::string TBTEmailSenden::GetTypeName() const { return "@mail"; }

void TBTEmailSenden::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        std::string label;
        if (i == kInSend) {
            label = "|SND";
        } else if (i == kInTo) {
            label = "$TO";
        } else if (i == kInSubject) {
            label = "$SUB";
        } else {
            // Parameters follow the three fixed inputs: input 3 is "$P1", input 4 is "$P2".
            label = "$P" + std::to_string(i - 2);
        }
        Inputs[i]->PinLabel = label;
    }
}

void TBTEmailSenden::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    QFont font = platform::MakeFont(QStringLiteral("Arial"));
    font.setPixelSize(38);
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("@mail"));
    DrawSymbolText(canvas, *this, "@mail", 38, BodyCenterX(*this) - width / 2, BodyCenterY(*this) - 24);
}

std::vector<std::string> TBTEmailSenden::SplitRecipientText(const std::string& text) {
    std::vector<std::string> recipients;
    // Only the ends of the whole text are trimmed; blanks around an inner ";" stay with their
    // part. "a;;b;" gives "a", an empty entry and "b", while an empty or blank text gives no
    // entries.
    std::string rest = Trimmed(text);
    std::size_t cut;
    while ((cut = rest.find(';')) != std::string::npos) {
        recipients.push_back(rest.substr(0, cut));
        rest.erase(0, cut + 1);
    }
    if (!rest.empty()) recipients.push_back(rest);
    return recipients;
}

std::vector<std::string> TBTEmailSenden::FillPlaceholders(std::vector<std::string> lines,
                                                          const std::vector<std::string>& parameters) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::string& line : lines) {
        // One pass over the line: a placeholder is "$P" and all the digits after it, so "$P13"
        // never reads as "$P1" and a "3"; the parameter texts put in are not scanned again.
        std::string out;
        std::size_t at = 0;
        std::size_t found;
        while ((found = line.find("$P", at)) != std::string::npos) {
            std::size_t end = found + 2;
            while (end < line.size() && digit(line[end])) ++end;
            // The text before the placeholder and the placeholder itself are copied first. If the
            // number proves valid, the placeholder is cut off the end again and the parameter
            // takes its place; otherwise it simply stays. With the parameters "x" and "y", "a$P2!"
            // becomes "a$P2", then "a", then "ay", and the rest of the line adds "!".
            out.append(line, at, end - at);
            const std::string number = line.substr(found + 2, end - found - 2);
            // At most two digits reach stoul, so it can neither fail nor overflow. "$P" without
            // digits, "$P0", "$P02" and numbers above the parameter count stay in the text as
            // written.
            if (!number.empty() && number.size() <= 2) {
                const std::size_t k = std::stoul(number);
                if (k >= 1 && k <= parameters.size() && number.front() != '0') {
                    out.resize(out.size() - (end - found));
                    out += parameters[k - 1];
                }
            }
            // The search goes on behind the placeholder in the source line, not in the output,
            // which is why "$P1" inside a parameter's text is left alone.
            at = end;
        }
        out.append(line, at, std::string::npos);
        line = std::move(out);
    }
    return lines;
}

std::string TBTEmailSenden::StoredPassword() const {
    std::string password;
    // Without a login name there is no account to look up, and the password stays empty.
    if (!Login.empty()) TMailCredentials::Instance().Find(Server, Port, Login, password);
    return password;
}

void TBTEmailSenden::Calculate() {
    const bool send = GetInputBool(kInSend);
    // Nothing happens until the input differs from its last reading. The new state is stored
    // before sending, so one fall gives one attempt, even if Send returns early.
    if (send == LastSend) return;
    LastSend = send;
    if (!send) Send();
}

void TBTEmailSenden::ListOutsideActions(TOutsideActions& actions) const {
    std::string recipients;
    // The key joins server, port, login, sender and the fixed recipients with a control character
    // between them, so neighbouring parts do not run together. A change to any of these gives a
    // different key; the message text and the attachments do not enter it.
    std::string key = "MAIL\x1F" + Server + "\x1F" + std::to_string(Port) + "\x1F" + Login + "\x1F" + SenderAddress;
    for (const std::string& line : Recipients) {
        const std::string address = Trimmed(line);
        if (address.empty()) continue;
        recipients += (recipients.empty() ? "" : ", ") + address;
        key += "\x1F" + address;
    }
    const std::string via = Server + ":" + std::to_string(Port);
    const std::string to = recipients.empty() ? std::string() : recipients + " ";
    TOutsideAction mail;
    mail.Key = key;
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the "be" of "ber" would be read as part of it.
    mail.German = FromCp1252("sendet Mail an " + to + "und an die Adressen an $TO \xFC" "ber " + via);
    mail.English = FromCp1252("sends mail to " + to + "and to the addresses at $TO via " + via);
    mail.French = FromCp1252("envoie un courriel \xE0 " + to + "et aux adresses sur $TO par " + via);
    mail.DependsOnCircuit = true;
    actions.Add(std::move(mail));
    for (const std::string& name : Attachments) {
        if (name.empty()) continue;
        // The path is resolved with the same calls Send uses, so the entry shows the file that
        // would be attached. The key keeps the name as it was typed.
        const QString path = ShownPath(LocalFilePath(PathFromText(name)));
        TOutsideAction attachment;
        attachment.Key = "ATTACH\x1F" + name + "\x1F" + via;
        attachment.German = QStringLiteral("sendet Datei ") + path + FromCp1252(" \xFC" "ber " + via);
        attachment.English = QStringLiteral("sends file ") + path + FromCp1252(" via " + via);
        attachment.French = QStringLiteral("envoie le fichier ") + path + FromCp1252(" par " + via);
        actions.Add(std::move(attachment));
    }
}

void TBTEmailSenden::Send() {
    // A project whose outside actions are not allowed sends nothing, as a failed send.
    if (!OutsideActionsAllowed()) return;
    platform::MailMessage message;
    message.server = FromCp1252(Server);
    message.port = Port;
    message.login = FromCp1252(Login);
    message.password = FromCp1252(StoredPassword());
    // List lines are trimmed and blank ones dropped here. The parts from the "$TO" input are
    // appended after them, just as SplitRecipientText returns them.
    for (const std::string& line : Recipients) {
        const std::string address = Trimmed(line);
        if (!address.empty()) message.recipients << FromCp1252(address);
    }
    for (const std::string& address : SplitRecipientText(GetInputText(kInTo))) message.recipients << FromCp1252(address);
    message.senderName = FromCp1252(GetCaption());
    message.senderAddress = FromCp1252(SenderAddress);
    message.subject = FromCp1252(GetInputText(kInSubject));
    std::vector<std::string> parameters;
    // k counts from 1, so kInSubject + 1 is input 3, the one labelled "$P1".
    for (int k = 1; k <= ParameterCount(); ++k) parameters.push_back(GetInputText(kInSubject + k));
    QStringList body;
    for (const std::string& line : FillPlaceholders(Text, parameters)) body << FromCp1252(line);
    // Every line ends with a line break, the last one too.
    for (QString& line : body) line += QLatin1Char('\n');
    message.body = body.join(QString());
    for (const std::string& text : Attachments) {
        if (text.empty()) continue;
        const std::string name = PathFromText(text);
        if (PathLostInText(name)) {
            const std::string why = ByLanguage(
                "Der Name des Anhangs enth\xE4lt \"?\": ein Zeichen, das der Text nicht halten kann; die Mail wird nicht gesendet",
                "The attachment's name holds \"?\": a character the text cannot hold; the mail is not sent",
                "Le nom de la pi\xE8" "ce jointe contient \"?\" : un caract\xE8re que le texte ne peut pas contenir ; le courriel n'est pas envoy\xE9");
            // The same reason is logged once, not at each attempt. The return leaves the whole
            // mail unsent, including attachments whose names are fine.
            if (SendError != why) {
                SendError = why;
                qWarning("%s: %s: %s", Cp1252ToUtf8(Label()).c_str(), name.c_str(), Cp1252ToUtf8(why).c_str());
            }
            return;
        }
        const QString path = PathToQ(LocalFilePath(name));
        // A name that leads to no regular file, such as a deleted file or a folder, is left out
        // without a message and the mail still goes.
        if (QFileInfo(path).isFile()) message.attachments << path;
    }
    SendError.clear();
    // A failed send is silent: the next falling edge tries again.
    platform::GetMailTransport().Send(message);
}

int TBTEmailSenden::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    // The rows edit local copies, so leaving the dialog with a result other than 1 changes nothing
    // in the component.
    int parameters = ParameterCount();
    std::string server = Server;
    std::string login = Login;
    std::string password = StoredPassword();
    std::string portText = std::to_string(Port);
    std::string sender = SenderAddress;
    std::vector<std::string> recipients = Recipients;
    std::vector<std::string> text = Text;
    std::vector<std::string> attachments = Attachments;
    // Where the structure may not change, the row for the input count is not offered and the count
    // is not set afterwards.
    const bool structure = StructureRowsAllowed();
    if (structure) page.AddSpinRow(Translate("Eing\xE4nge"), parameters, 1, kMaxParameters, 64);
    page.AddCaptionRow("SMTP");
    page.AddEditRow("Server", server, 0, 220);
    page.AddEditRow("Login name", login, 0, 220);
    page.AddEditRow("Password", password, 0, 220)->EditEditor().SetPasswordChar(QChar(0xA4));
    page.AddEditRow("Port", portText, 0, 64);
    page.AddEditRow("Email address", sender, 0, 220);
    page.AddCaptionRow("Message");
    page.AddMemoRow(Translate("Empf\xE4nger"), recipients, 220, 50);
    page.AddMemoRow(Translate("Text"), text, 220, 150);
    page.AddMemoRow("Attachments", attachments, 220, 50);
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result != 1) return result;
    options.Apply();
    Server = server;
    Login = login;
    SenderAddress = sender;
    Recipients = recipients;
    Text = text;
    Attachments = attachments;
    // The three fixed inputs are added back: 5 parameters make 8 inputs.
    if (structure) SetInputCount(parameters + 3);
    bool portError = false;
    // A bad port text is only noted here. The error is shown at the end, so the other settings are
    // applied and the password is stored first.
    try {
        Port = StrToInt(portText);
    } catch (const EConvertError&) {
        portError = true;  // the port keeps its old value
    }
    // StoredPassword looks up the account as just changed, so this must follow the assignments to
    // Server, Port and Login. A new server with the same password therefore still gets its entry,
    // while an unchanged account and password cause no write.
    if (!login.empty() && password != StoredPassword()) TMailCredentials::Instance().Store(Server, Port, Login, password);
    if (portError) HandleApplicationException(std::make_exception_ptr(EConvertError(portText)));
    return result;
}

void TBTEmailSenden::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The order of the fields is the record format: ReadFromStream reads them back in the same
    // sequence, so a field moved here must move there too.
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteString(Server);
    writer.WriteInteger(Port);
    writer.WriteString(Login);
    writer.WriteString("");  // the password stays in the user's account store
    writer.WriteString(SenderAddress);
    WriteLines(writer, Text);
    WriteLines(writer, Attachments);
    WriteLines(writer, Recipients);
}

void TBTEmailSenden::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Server = reader.ReadString();
    Port = reader.ReadInteger();
    Login = reader.ReadString();
    // This string has to be read even when it is empty, or the sender address and all that follows
    // would be read from the wrong place.
    const std::string password = reader.ReadString();
    SenderAddress = reader.ReadString();
    Text = ReadLines(reader);
    Attachments = ReadLines(reader);
    // Records before kRecipientsVersion have no recipient lines; clearing first keeps entries from
    // an earlier state out of the loaded component.
    Recipients.clear();
    if (version >= kRecipientsVersion) Recipients = ReadLines(reader);
    // A password from an older project moves into the store unless the store knows the account.
    if (!password.empty() && !Login.empty()) {
        std::string stored;
        TMailCredentials& store = TMailCredentials::Instance();
        if (!store.Find(Server, Port, Login, stored)) store.Store(Server, Port, Login, password);
    }
}

}  // namespace nemrix
