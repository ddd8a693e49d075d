/*
 * A last-in, first-out store of memory blocks and its stream form. The base class saves and loads
 * through the virtual First, Next, EntryAt, Push and Clear, so a subclass decides how entries are
 * kept. Saving goes from the oldest entry to the newest and loading pushes in that order, which
 * puts the newest back on top. A block belongs to the buffer from a successful Push until Pop
 * returns it or Dispose releases it.
 */
#include "uikit/KitBuffer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace nemrix {

namespace {

bool Read32(QIODevice& stream, int32_t& value) {
    unsigned char b[4];
    if (stream.read(reinterpret_cast<char*>(b), 4) != 4) return false;
    // Assembled low byte first, whatever the host's byte order: the signature length 23 is stored
    // as the hexadecimal bytes 17 00 00 00.
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

void Write32(QIODevice& stream, int32_t value) {
    const uint32_t v = uint32_t(value);
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    stream.write(b, 4);
}

}  // namespace

TKitBuffer::TKitBuffer(QObject* parent) : TKitObject(parent) {}

void TKitBuffer::SetMaxEntries(int32_t value) {
    if (value == 0 || value < -1) return;
    // A limit below the present count removes nothing here; IsFull compares with >=, so the buffer
    // then counts as full.
    maxEntries_ = value;
}

void TKitBuffer::Dispose(void* entry) {
    if (OnDispose) {
        OnDispose(this, entry);
    } else {
        std::free(entry);
    }
}

void TKitBuffer::SaveToStream(QIODevice& stream) const {
    Write32(stream, int32_t(sizeof kSignature));
    stream.write(kSignature, sizeof kSignature);
    // Oldest first: the positions run from the oldest to the newest.
    for (TKitBufferPosition p = First(); !IsEnd(p); Next(p)) {
        void* entry = EntryAt(p);
        int32_t size = 0;
        if (OnEntrySize) OnEntrySize(const_cast<TKitBuffer*>(this), entry, size);
        if (size < 0) size = 0;
        Write32(stream, size);
        if (size > 0) stream.write(static_cast<const char*>(entry), size);
    }
}

void TKitBuffer::LoadFromStream(QIODevice& stream) {
    int32_t length = 0;
    if (!Read32(stream, length) || length != int32_t(sizeof kSignature)) return;
    char text[sizeof kSignature];
    if (stream.read(text, length) != length || std::memcmp(text, kSignature, sizeof kSignature) != 0) return;
    Clear();
    while (stream.pos() < stream.size()) {
        int32_t size = 0;
        if (!Read32(stream, size) || size < 0 || size > stream.size() - stream.pos()) return;
        // malloc(0) may return null, which would end the load, so an entry of size 0 gets a block
        // of one byte.
        void* block = std::malloc(size_t(size > 0 ? size : 1));
        if (block == nullptr) return;
        if (stream.read(static_cast<char*>(block), size) != size) {
            std::free(block);
            return;
        }
        // A full buffer outside circle mode refuses the block, which must then be released here;
        // the loop still reads on to the end.
        if (!Push(block)) Dispose(block);
    }
}

TKitDynLIFOBuffer::TKitDynLIFOBuffer(QObject* parent) : TKitBuffer(parent) {}

// Clear has to run here, because in the base destructor a virtual call would no longer reach this
// class.
TKitDynLIFOBuffer::~TKitDynLIFOBuffer() { Clear(); }

TKitBufferPosition TKitDynLIFOBuffer::First() const {
    // The oldest node is the last of the list.
    Node* node = top_;
    while (node != nullptr && node->next != nullptr) node = node->next;
    return node;
}

void TKitDynLIFOBuffer::Next(TKitBufferPosition& position) const {
    // The next newer node: the one whose link points at the position.
    Node* target = static_cast<Node*>(position);
    // The top entry is the newest and ends the walk. Other steps search again from the top, so a
    // full walk takes quadratic time.
    if (target == nullptr || target == top_) {
        position = nullptr;
        return;
    }
    Node* node = top_;
    while (node != nullptr && node->next != target) node = node->next;
    position = node;
}

void* TKitDynLIFOBuffer::EntryAt(TKitBufferPosition position) const {
    return position == nullptr ? nullptr : static_cast<Node*>(position)->entry;
}

void TKitDynLIFOBuffer::DropOldest() {
    if (top_ == nullptr) return;
    Node** link = &top_;
    while ((*link)->next != nullptr) link = &(*link)->next;
    Node* oldest = *link;
    *link = nullptr;
    void* entry = oldest->entry;
    delete oldest;
    --count_;
    // The node is unlinked and counted out first, so a handler that looks at the buffer finds a
    // consistent list.
    Dispose(entry);
}

bool TKitDynLIFOBuffer::Push(void* entry) {
    if (IsFull()) {
        if (!circleMode_) return false;
        if (maxEntries_ == 1) {
            Clear();
        } else {
            DropOldest();
        }
    }
    top_ = new Node{entry, top_};
    ++count_;
    return true;
}

void* TKitDynLIFOBuffer::Pop() {
    if (top_ == nullptr) return nullptr;
    Node* node = top_;
    top_ = node->next;
    void* entry = node->entry;
    delete node;
    --count_;
    return entry;
}

void* TKitDynLIFOBuffer::Top() const { return top_ == nullptr ? nullptr : top_->entry; }

void TKitDynLIFOBuffer::Clear() {
    while (top_ != nullptr) {
        Node* node = top_;
        top_ = node->next;
        void* entry = node->entry;
        delete node;
        Dispose(entry);
    }
    count_ = 0;
}

}  // namespace nemrix
