#pragma once
// The kit's buffer of untyped memory blocks with an optional size limit and a stream format.
// Entries are blocks of memory from std::malloc: a buffer without a dispose handler frees them
// with std::free; with one, the handler disposes them. Pop hands an entry to the caller.
#include <QIODevice>

#include <cstdint>
#include <functional>

#include "uikit/KitObject.h"

namespace nemrix {

class TKitBuffer;

using TKitBufferPosition = void*;
using TKitBufferDisposeEvent = std::function<void(TKitBuffer* sender, void* entry)>;
using TKitBufferEntrySizeEvent = std::function<void(TKitBuffer* sender, void* entry, int32_t& size)>;

class TKitBuffer : public TKitObject {
    Q_OBJECT
public:
    // The stream's signature (with its zero byte: 23 bytes).
    static constexpr char kSignature[] = "@KitBufferStream-V0.1@";

    explicit TKitBuffer(QObject* parent = nullptr);

    // -1 (unlimited) or at least 1; other values are ignored.
    int32_t MaxEntries() const { return maxEntries_; }
    void SetMaxEntries(int32_t value);
    int32_t Count() const { return count_; }
    TKitBufferDisposeEvent OnDispose;
    TKitBufferEntrySizeEvent OnEntrySize;

    virtual TKitBufferPosition First() const = 0;
    virtual void Next(TKitBufferPosition& position) const = 0;
    virtual void* EntryAt(TKitBufferPosition position) const = 0;
    bool IsEnd(TKitBufferPosition position) const { return position == nullptr; }
    virtual bool IsEmpty() const { return count_ == 0; }
    bool IsFull() const { return maxEntries_ != -1 && count_ >= maxEntries_; }
    // False when the entry was not taken (the caller keeps it).
    virtual bool Push(void* entry) = 0;
    virtual void* Pop() = 0;
    virtual void Clear() = 0;

    // Reads a buffer stream: another signature leaves the buffer as it is. A truncated stream
    // gives the entries read whole so far.
    void LoadFromStream(QIODevice& stream);
    // The signature, then every entry from the oldest: its size (OnEntrySize, 0 without a
    // handler) and its bytes.
    void SaveToStream(QIODevice& stream) const;

protected:
    void Dispose(void* entry);

    int32_t count_ = 0;
    int32_t maxEntries_ = -1;
};

// Last in, first out, as a linked list; in circle mode a full buffer drops its oldest entry.
class TKitDynLIFOBuffer : public TKitBuffer {
    Q_OBJECT
public:
    explicit TKitDynLIFOBuffer(QObject* parent = nullptr);
    ~TKitDynLIFOBuffer() override;

    bool CircleMode() const { return circleMode_; }
    void SetCircleMode(bool value) { circleMode_ = value; }

    TKitBufferPosition First() const override;
    void Next(TKitBufferPosition& position) const override;
    void* EntryAt(TKitBufferPosition position) const override;
    bool Push(void* entry) override;
    void* Pop() override;
    void Clear() override;
    // The top entry without taking it; none when empty.
    void* Top() const;

private:
    struct Node {
        void* entry;
        Node* next;  // the next older node
    };
    void DropOldest();

    bool circleMode_ = true;
    Node* top_ = nullptr;
};

}  // namespace nemrix
