#pragma once
// The common part of the analog multiplexer and demultiplexer: the size kind (0..3 for 2, 4, 8 and
// 16 channels with one to four select inputs "S0".."S3"), which follows from the input count and
// is all their record holds beyond the base record, the channel dialog and the select value.
#include "core/model/GrundBT.h"

namespace nemrix {

class TAnalogMuxCommon : public TGrundBT {
    NEMRIX_CLASS(TAnalogMuxCommon, TGrundBT)

public:
    static constexpr int kKinds = 4;
    static constexpr int kDefaultKind = 2;

    // The kind of the current input count, or -1 when no kind has it.
    int Kind() const;
    static int Channels(int kind) { return 2 << kind; }
    static int SelectCount(int kind) { return kind + 1; }
    // Input and output counts of the kind, then the pin labels.
    void SetKind(int kind);

    void Paint(QPainter* canvas) override;
    // A record whose input count is no kind's is refused; the output count follows the kind.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // Caption the type tag, one combo row "Kanäle" ("2", "4", "8", "16"). OK applies the chosen
    // kind; Cancel changes nothing.
    int EditProperties() override;

protected:
    TAnalogMuxCommon(const char* tag, int helpContext);

    virtual int InputCountOf(int kind) const = 0;
    virtual int OutputCountOf(int kind) const = 0;
    // S0 + 2·S1 + 4·S2 + 8·S3 of the kind's select inputs from input `first` on (an unconnected
    // select input reads 1).
    int SelectValue(int first, int kind) const;
    // Labels "S0".. from input `first` on.
    void NameSelectInputs(int first, int kind);
};

}  // namespace nemrix
