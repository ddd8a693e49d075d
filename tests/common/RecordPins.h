#pragma once
// A component record made to tell other pin counts than it was written with: what a damaged or
// hand-made file hands the board reader.
#include <QBuffer>
#include <QByteArray>
#include <string>
#include <vector>

#include "core/stream/ObjectStream.h"

namespace nemrix::test {

// The bytes a component record of the class starts with: where RecordWithPins can begin.
inline QByteArray RecordStart(const std::string& className) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    writer.WriteInteger(int32_t{1});
    writer.WriteString(className);
    writer.FlushBuffer();
    return out;
}

// The bytes from a component record's start on (its "1" and class name, as the board writes
// them), with the record telling `inputs` and `outputs` pins; pins added are not inverted. An
// empty array when the bytes do not start as a component's record.
inline QByteArray RecordWithPins(const QByteArray& record, int inputs, int outputs) {
    QByteArray bytes = record;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    if (reader.ReadInteger() != 1) return {};
    const std::string className = reader.ReadString();
    const int32_t version = reader.ReadInteger();
    const int32_t x = reader.ReadInteger();
    const int32_t y = reader.ReadInteger();
    const int32_t storedInputs = reader.ReadInteger();
    const int32_t storedOutputs = reader.ReadInteger();
    const bool mirrored = reader.ReadBoolean();
    std::vector<bool> inputInverted;
    std::vector<bool> outputInverted;
    for (int32_t k = 0; k < storedInputs; ++k) inputInverted.push_back(reader.ReadBoolean());
    for (int32_t k = 0; k < storedOutputs; ++k) outputInverted.push_back(reader.ReadBoolean());
    const QByteArray rest = bytes.mid(static_cast<qsizetype>(reader.GetPosition()));

    QByteArray out = RecordStart(className);
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    TWriter writer(&buffer);
    writer.WriteInteger(version);
    writer.WriteInteger(x);
    writer.WriteInteger(y);
    writer.WriteInteger(int32_t{inputs});
    writer.WriteInteger(int32_t{outputs});
    writer.WriteBoolean(mirrored);
    for (int k = 0; k < inputs; ++k) writer.WriteBoolean(k < storedInputs && inputInverted[std::size_t(k)]);
    for (int k = 0; k < outputs; ++k) writer.WriteBoolean(k < storedOutputs && outputInverted[std::size_t(k)]);
    writer.FlushBuffer();
    out.append(rest);
    return out;
}

}  // namespace nemrix::test
