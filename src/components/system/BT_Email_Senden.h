#pragma once
// The e-mail component "@mail": on a falling edge of "|SND" it sends a mail through an SMTP
// server. Recipients come from its list and from "$TO" (split at ";"), the subject from "$SUB",
// and the text lines have their placeholders "$P1".."$P20" replaced by the parameter inputs. Every
// attachment file that exists goes along. A failed send is silent; the next falling edge tries
// again. The send state is kept across runs.
//
// The password never goes into the record: it lives in the user's mail account store
// (TMailCredentials), keyed by server, port and login name. A record that still holds one hands
// it to the store when the store has none for that account.
#include <string>
#include <vector>

#include "core/model/OutsideActions.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTEmailSenden : public TGrundBT {
    NEMRIX_CLASS(TBTEmailSenden, TGrundBT)

public:
    static constexpr int kHelpContext = 18567;
    static constexpr int kMaxParameters = 20;
    static constexpr int kInSend = 0;
    static constexpr int kInTo = 1;
    static constexpr int kInSubject = 2;
    // The record carries the recipient lines from this file version on.
    static constexpr uint8_t kRecipientsVersion = 42;

    TBTEmailSenden();

    std::string Server;
    int Port = 25;
    std::string Login;
    std::string SenderAddress;
    std::vector<std::string> Recipients;
    std::vector<std::string> Text;
    // Attachments: engine texts (a memo row) that name files; their characters go into the names
    // whole (PathFromText), and a mail with a name holding "?" (a character the code page lost) is
    // not sent.
    std::vector<std::string> Attachments;
    // Why the last mail was not sent (an attachment's name holding "?"); empty while none was.
    std::string SendError;
    bool LastSend = false;  // the send input at its last reading; not reset by runs

    int ParameterCount() const { return static_cast<int>(Inputs.size()) - 3; }

    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void Paint(QPainter* canvas) override;
    int EditProperties() override;
    // After the base record: String server; Integer port; String login name; String password
    // (always written empty); String sender address; Integer n and n Strings text lines; the same
    // for the attachments and (from file version 42) the recipient lines.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

    // The recipients a "$TO" text names: trimmed, then split at every ";" (empty parts in the
    // middle count), the rest after the last ";" only when it is not empty.
    static std::vector<std::string> SplitRecipientText(const std::string& text);
    // The text lines with every placeholder "$P<k>" (k the whole number of digits that follow, 1
    // to the parameter count) replaced by parameters[k - 1]; other numbers stay as they are.
    static std::vector<std::string> FillPlaceholders(std::vector<std::string> lines,
                                                     const std::vector<std::string>& parameters);
    // The password stored for this component's account (empty when none).
    std::string StoredPassword() const;
    // The mail it sends (server, recipients) and every attachment. Recipients and text also come
    // from the circuit.
    void ListOutsideActions(TOutsideActions& actions) const;

private:
    void Send();
};

}  // namespace nemrix
