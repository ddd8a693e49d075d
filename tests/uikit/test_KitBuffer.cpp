// The last-in-first-out buffer and its stream.
#include <gtest/gtest.h>

#include <QBuffer>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "uikit/KitBuffer.h"

using namespace nemrix;

namespace {

// Fills the buffer with text blocks from the heap and checks their order, their disposal and their
// stream form. The buffer sees untyped pointers, so the fixture's callbacks tell it how to release
// an entry and how many bytes to save. Blocks come from malloc with their closing zero, matching
// the free in the dispose callback and the size callback. Contents are read by emptying the buffer
// and filling it again.
void* Entry(const char* text) {
    const size_t n = std::strlen(text) + 1;
    void* block = std::malloc(n);
    std::memcpy(block, text, n);
    return block;
}

// Taking entries out is the way to see them in order, so they are pushed back in reverse
// afterwards: D, C, B come out and B, C, D go in. The buffer ends as it began, and nothing is
// disposed, since popping hands the entry over.
std::vector<std::string> TopFirst(TKitDynLIFOBuffer& buffer) {
    std::vector<std::string> out;
    std::vector<void*> taken;
    while (void* e = buffer.Pop()) {
        out.push_back(static_cast<const char*>(e));
        taken.push_back(e);
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) buffer.Push(*it);
    return out;
}

class KitBufferTest : public ::testing::Test {
protected:
    KitBufferTest() {
        buffer.SetMaxEntries(3);
        buffer.OnDispose = [this](TKitBuffer*, void* e) {
            // The text is copied before the block is freed, as the pointer is invalid afterwards.
            disposed.push_back(static_cast<const char*>(e));
            std::free(e);
        };
        buffer.OnEntrySize = [](TKitBuffer*, void* e, int32_t& size) {
            size = int32_t(std::strlen(static_cast<const char*>(e)) + 1);
        };
    }
    std::vector<std::string> disposed;
    // Declared after the list of disposed names, so it is destroyed first and its callback can
    // still write to that list.
    TKitDynLIFOBuffer buffer;
};

}  // namespace

TEST_F(KitBufferTest, CircleModeDropsTheOldest) {
    for (const char* t : {"A", "B", "C", "D"}) EXPECT_TRUE(buffer.Push(Entry(t)));
    EXPECT_EQ(TopFirst(buffer), (std::vector<std::string>{"D", "C", "B"}));
    // The fourth push into three places succeeds by disposing of the oldest entry, exactly once.
    EXPECT_EQ(disposed, std::vector<std::string>{"A"});
    EXPECT_EQ(buffer.Count(), 3);
}

TEST_F(KitBufferTest, WithoutCircleModeAFullBufferRefuses) {
    buffer.SetCircleMode(false);
    for (const char* t : {"A", "B", "C"}) EXPECT_TRUE(buffer.Push(Entry(t)));
    void* d = Entry("D");
    EXPECT_FALSE(buffer.Push(d));
    // A refused entry still belongs to the caller, so the test frees it itself.
    std::free(d);
    EXPECT_EQ(buffer.Count(), 3);
    EXPECT_TRUE(disposed.empty());
}

// A maximum of zero is ignored and the old one of 3 stays. With a maximum of one, each push
// replaces the entry before it, which is disposed.
TEST_F(KitBufferTest, AMaximumOfOneClearsAndZeroIsRefused) {
    buffer.SetMaxEntries(0);
    EXPECT_EQ(buffer.MaxEntries(), 3);
    buffer.SetMaxEntries(1);
    buffer.Push(Entry("A"));
    buffer.Push(Entry("B"));
    EXPECT_EQ(TopFirst(buffer), std::vector<std::string>{"B"});
    EXPECT_EQ(disposed, std::vector<std::string>{"A"});
}

TEST_F(KitBufferTest, PopOnEmptyAnswersNone) {
    EXPECT_EQ(buffer.Pop(), nullptr);
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_TRUE(buffer.IsEmpty());
    // With no entries, the first position is already the end, so a loop from First runs zero
    // times.
    EXPECT_TRUE(buffer.IsEnd(buffer.First()));
}

TEST_F(KitBufferTest, StreamRoundTripsTheOrder) {
    for (const char* t : {"A", "BB", "CCC"}) buffer.Push(Entry(t));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    buffer.SaveToStream(stream);
    const QByteArray bytes = stream.data();
    // The stream opens with the length of its marker, 0x17 = 23, low byte first. The 23 bytes
    // include the closing zero, so the first entry starts at 4 + 23 = 27.
    EXPECT_EQ(bytes.left(4), QByteArray("\x17\x00\x00\x00", 4));
    EXPECT_EQ(bytes.mid(4, 23), QByteArray("@KitBufferStream-V0.1@\0", 23));
    // The literal is split because "\x00A" would be read as one hexadecimal escape. The length 2
    // covers the letter and its zero.
    EXPECT_EQ(bytes.mid(27, 6), QByteArray("\x02\x00\x00\x00" "A\0", 6));  // the oldest first

    TKitDynLIFOBuffer copy;
    // An entry already present shows that loading replaces the contents and does not add to them.
    copy.Push(Entry("old"));
    // Saving left the position at the end, so reading has to start over from the beginning.
    stream.seek(0);
    copy.LoadFromStream(stream);
    EXPECT_EQ(TopFirst(copy), (std::vector<std::string>{"CCC", "BB", "A"}));

    QByteArray other = bytes;
    // Byte 10 lies inside the marker, so the stream is not recognised and must be turned down
    // before the old entries are dropped.
    other[10] = 'X';
    QBuffer wrong(&other);
    wrong.open(QIODevice::ReadOnly);
    copy.LoadFromStream(wrong);
    EXPECT_EQ(copy.Count(), 3);  // untouched
}

TEST_F(KitBufferTest, ATruncatedStreamKeepsTheWholeEntries) {
    for (const char* t : {"A", "BB"}) buffer.Push(Entry(t));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    buffer.SaveToStream(stream);
    QByteArray cut = stream.data();
    // This cuts the closing zero of "BB". As the oldest entry is stored first, the newest one is
    // lost and "A" is still whole.
    cut.chop(1);
    QBuffer in(&cut);
    in.open(QIODevice::ReadOnly);
    TKitDynLIFOBuffer copy;
    copy.LoadFromStream(in);
    EXPECT_EQ(TopFirst(copy), std::vector<std::string>{"A"});
}
