/*
 * Checks the low-level memory and text holders and the message box hook through their public
 * calls. The growing buffer is tested by its sizes and offsets, the secure buffer by what remains
 * after resizing, moving and wiping, and the locked memory by a count of locked pages compared
 * with the count at the start. Shared strings are followed through their reference counts. The
 * lock function and the message box handler are global state, so the tests that replace them put
 * them back before they end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/GrowBuffer.h"
#include "foundation/LockedMemory.h"
#include "foundation/MessageBox.h"
#include "foundation/SecureBuffer.h"
#include "foundation/SharedString.h"
#include "platform/Win32.h"

namespace {

// ---------------------------------------------------------------- GrowBuffer

struct GrowCase {
  const char* name;
  std::size_t initial, step;
  std::size_t usedBefore;  // filled in one Add first
  std::size_t add;
  // The capacity expected after the second Add, which must stay above the bytes in use.
  std::size_t capacityAfter;
};

// The buffer grows as soon as used plus added reaches the capacity, not only when it passes it.
// With 800/160, 700 + 100 = 800 grows to 960, while 700 + 99 = 799 stays at 800. From 100/10 an
// add of 135 takes four steps, to 140. Even an add of 0 to a buffer of capacity 0 grows it by one
// step.
TEST(GrowBuffer, GrowsByWholeStepsWhenTheAddReachesTheCapacity) {
  const GrowCase cases[] = {
      {"700 + 160 into 800/160", 800, 160, 700, 160, 960},
      {"fits below capacity", 800, 160, 100, 100, 800},
      {"exactly full grows", 800, 160, 700, 100, 960},
      {"one byte short stays", 800, 160, 700, 99, 800},
      {"several steps at once", 100, 10, 0, 135, 140},
      {"from zero initial", 0, 20, 0, 0, 20},
  };
  for (const auto& c : cases) {
    GrowBuffer b;
    ASSERT_TRUE(b.Init(c.initial, c.step)) << c.name;
    EXPECT_EQ(b.capacity(), c.initial);
    std::vector<std::uint8_t> bytes(c.usedBefore + c.add, 0xAB);
    if (c.usedBefore > 0) {
      ASSERT_TRUE(b.Add(bytes.data(), c.usedBefore)) << c.name;
    }
    // A value no case expects, so an Add that failed to write the offset would be noticed.
    std::size_t offset = 12345;
    ASSERT_TRUE(b.Add(bytes.data(), c.add, &offset)) << c.name;
    EXPECT_EQ(offset, c.usedBefore) << c.name;
    EXPECT_EQ(b.used(), c.usedBefore + c.add) << c.name;
    EXPECT_EQ(b.capacity(), c.capacityAfter) << c.name;
    EXPECT_GT(b.capacity(), b.used()) << c.name;
  }
}

// 200 records of 16 bytes make 3200 bytes, far beyond the initial 800, so the buffer grows many
// times. Records are found by offset or index, which stay valid across growth; record 137 must
// still hold 137 * 3 = 411 in c.
TEST(GrowBuffer, KeepsRecordsAndOffsetsAcrossGrowth) {
  struct Entry {
    std::uint32_t a, b, c, d;
  };
  GrowBuffer b;
  ASSERT_TRUE(b.Init(800, 160));
  for (std::uint32_t i = 0; i < 200; ++i) {
    Entry e{i, i * 2, i * 3, i * 4};
    std::size_t offset = 0;
    ASSERT_TRUE(b.Add(&e, sizeof e, &offset));
    EXPECT_EQ(offset, i * sizeof(Entry));
  }
  ASSERT_EQ(b.Count<Entry>(), 200u);
  EXPECT_EQ(b.At<Entry>(137)->c, 137u * 3);
  EXPECT_EQ((b.capacity() - 800) % 160, 0u);

  b.Clear(false);
  EXPECT_EQ(b.used(), 0u);
  EXPECT_GT(b.capacity(), 800u);  // memory kept
  b.Clear(true);
  EXPECT_EQ(b.used(), 0u);
  EXPECT_EQ(b.capacity(), 800u);  // back to the initial size
  b.Free();
  EXPECT_EQ(b.data(), nullptr);
  EXPECT_EQ(b.capacity(), 0u);
}

TEST(GrowBuffer, NullDataReservesZeroedRoomAndStepZeroIsRefused) {
  GrowBuffer b;
  ASSERT_TRUE(b.Init(4, 4));
  ASSERT_TRUE(b.Add("ab", 2));
  // 2 + 3 = 5 passes the capacity of 4, so the zeroed room is reserved during a growth step and
  // "ab" has to survive it.
  ASSERT_TRUE(b.Add(nullptr, 3));
  EXPECT_EQ(std::memcmp(b.data(), "ab\0\0\0", 5), 0);

  GrowBuffer zero;
  EXPECT_FALSE(zero.Init(10, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // After a refused Init the buffer takes no data, and used() stays 0.
  EXPECT_FALSE(zero.Add("x", 1));
  EXPECT_EQ(zero.used(), 0u);
}

// ---------------------------------------------------------------- SecureBuffer

TEST(SecureZero, ZeroesTheWholeRange) {
  std::uint8_t bytes[32];
  std::memset(bytes, 0x5A, sizeof bytes);
  // Clears bytes 4 to 23. The bytes on both sides keep 0x5A, which would show a write outside the
  // range.
  SecureZero(bytes + 4, 20);
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    EXPECT_EQ(bytes[i], (i >= 4 && i < 24) ? 0 : 0x5A) << i;
  }
  SecureZero(nullptr, 0);  // nothing to do, no crash
}

TEST(SecureBuffer, ResizeKeepsContentsZeroesTheRestAndStaysTerminated) {
  const char16_t text[] = u"secret";
  SecureText t(text, 6);
  EXPECT_EQ(t.view(), u"secret");
  t.resize(3);
  EXPECT_EQ(t.view(), u"sec");
  // The terminator lies just past size() and is not counted in it. It has to move with each resize
  // and append.
  EXPECT_EQ(t.data()[3], u'\0');
  t.resize(5);
  EXPECT_EQ(t.view(), std::u16string_view(u"sec\0\0", 5));  // shrunk part came back zeroed
  t.append(u"1234567890", 10);
  EXPECT_EQ(t.size(), 15u);
  EXPECT_EQ(t.data()[15], u'\0');
  // A move takes the contents along and leaves the source empty, so the text is not held in two
  // places.
  SecureText moved(std::move(t));
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(moved.size(), 15u);
  moved.clear();
  EXPECT_TRUE(moved.view().empty());

  std::string password = "hunter2";
  WipeString(password);
  EXPECT_TRUE(password.empty());
}

// ---------------------------------------------------------------- SharedString

// Two small buffers on one page: releasing the first must not unlock the
// page under the second (mlock does not count).
TEST(LockedMemory, APageStaysLockedWhileAnyBufferOnItIsAlive) {
  // The alignment puts both 64-byte halves at the start of the same page, which is what the test
  // depends on.
  alignas(4096) static std::uint8_t page[2][64];
  // Counts are compared with this baseline, not with zero, because other live buffers may hold
  // locked pages.
  const std::size_t before = LockedPageCount();
  if (!LockMemory(page[0], sizeof page[0])) GTEST_SKIP() << "this system locks no memory";
  EXPECT_TRUE(LockMemory(page[1], sizeof page[1]));
  EXPECT_GE(LockedPageCount(), before + 1);
  UnlockMemory(page[0], sizeof page[0]);
  EXPECT_GE(LockedPageCount(), before + 1);
  UnlockMemory(page[1], sizeof page[1]);
  EXPECT_EQ(LockedPageCount(), before);
}

TEST(LockedMemory, SmallSecureBuffersAreLockedLargeOnesAreNot) {
  const std::size_t before = LockedPageCount();
  {
    // Twice the limit, so the buffer must not be locked at all and the count stays where it was.
    SecureBytes large(2 * kLockedMemoryLimit);
    EXPECT_EQ(LockedPageCount(), before);
  }
  SecureBytes password(reinterpret_cast<const std::uint8_t*>("secret"), 6);
  if (LockedPageCount() == before) GTEST_SKIP() << "this system locks no memory";
  SecureBytes moved = std::move(password);
  // Clearing the moved-from buffer must not release the lock, which now belongs to the buffer that
  // took over the bytes.
  password.clear();
  EXPECT_GT(LockedPageCount(), before);
  EXPECT_EQ(moved.view(), (std::basic_string_view<std::uint8_t>(
                              reinterpret_cast<const std::uint8_t*>("secret"), 6)));
  moved.clear();
  EXPECT_EQ(LockedPageCount(), before);
}

// Where the limit refuses, the buffers work as before and nothing is said.
TEST(LockedMemory, ARefusedLockLeavesTheBufferWorking) {
  // Reports failure the way mlock does, with -1, so the refusal can be tested on a system that
  // would grant the lock.
  SetPageLockForTesting([](const void*, std::size_t) { return -1; });
  const std::size_t before = LockedPageCount();
  {
    SecureText text(u"pass", 4);
    text.append(u"word", 4);
    EXPECT_EQ(text.view(), u"password");
    EXPECT_EQ(LockedPageCount(), before);
  }
  std::uint8_t key[16] = {};
  EXPECT_FALSE(LockMemory(key, sizeof key));
  // Unlocking memory whose lock was refused must leave the count alone.
  UnlockMemory(key, sizeof key);
  SetPageLockForTesting(nullptr);
  EXPECT_EQ(LockedPageCount(), before);
}

TEST(SharedString, CopiesShareOneRecordAndTheLastReleaseFreesIt) {
  SharedString a;
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_TRUE(a.View().empty());
  EXPECT_EQ(a.RefCount(), 0u);

  ASSERT_TRUE(a.Set(u"nerlo://default/a.txt"));
  SharedString b(a);
  SharedString c;
  c = b;
  EXPECT_EQ(a.Get(), b.Get());  // the same text, not a copy
  EXPECT_EQ(a.Get(), c.Get());
  EXPECT_EQ(a.RefCount(), 3u);

  b.Release();
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(a.RefCount(), 2u);

  // Setting a shared handle gives it a record of its own; the others keep theirs.
  ASSERT_TRUE(c.Set(u"nerlo://default/b.txt"));
  EXPECT_EQ(a.View(), u"nerlo://default/a.txt");
  EXPECT_EQ(c.View(), u"nerlo://default/b.txt");
  EXPECT_EQ(a.RefCount(), 1u);
  EXPECT_EQ(c.Length(), 21u);

  c = a;  // assignment releases c's own record first
  EXPECT_EQ(a.RefCount(), 2u);
  // Assignment releases the old record first, so assigning a handle to itself must not give up the
  // record it is about to share. The count stays at 2.
  c = c;
  EXPECT_EQ(a.RefCount(), 2u);
  // A move passes the reference on, so the count does not change.
  SharedString d(std::move(c));
  EXPECT_TRUE(c.IsNull());
  EXPECT_EQ(a.RefCount(), 2u);
}

TEST(SharedString, AFullCountGivesTheNextCopyItsOwnRecord) {
  SharedString a;
  ASSERT_TRUE(a.Set(u"x"));
  // 0xFFFE copies plus a itself make 0xFFFF holders, the full count. One more copy therefore gets
  // a record of its own with the same text.
  std::vector<SharedString> copies(0xFFFE, a);
  EXPECT_EQ(a.RefCount(), 0xFFFFu);
  SharedString extra(a);
  EXPECT_NE(extra.Get(), a.Get());
  EXPECT_EQ(extra.View(), u"x");
  copies.clear();
  EXPECT_EQ(a.RefCount(), 1u);
}

// ---------------------------------------------------------------- message boxes

TEST(MessageBox, WithoutAHandlerTheDefaultButtonAnswers) {
  struct {
    unsigned type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
  };
  MessageBoxHandler old = SetMessageBoxHandler(nullptr);
  for (const auto& c : cases) EXPECT_EQ(ShowMessageBox(u"t", u"Nerlo", c.type), c.answer) << c.type;
  SetMessageBoxHandler(old);
}

TEST(MessageBox, AnInstalledHandlerSeesTheBoxAndAnswers) {
  std::u16string seenText, seenCaption;
  unsigned seenType = 0;
  // The handler refers to local variables of this test, so it has to be taken out again before the
  // test returns.
  MessageBoxHandler old = SetMessageBoxHandler(
      [&](std::u16string_view text, std::u16string_view caption, unsigned type) {
        seenText = text;
        seenCaption = caption;
        seenType = type;
        return IDNO;
      });
  EXPECT_EQ(ShowMessageBox(u"Save?", u"Nerlo", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seenText, u"Save?");
  EXPECT_EQ(seenCaption, u"Nerlo");
  EXPECT_EQ(seenType, MB_YESNOCANCEL | MB_ICONQUESTION);

  // Swapping back returns the scripted handler and restores the defaults.
  MessageBoxHandler mine = SetMessageBoxHandler(old);
  ASSERT_TRUE(static_cast<bool>(mine));
  EXPECT_EQ(ShowMessageBox(u"Save?", u"Nerlo", MB_YESNOCANCEL), IDYES);
}

// The first box is still answered by the handler that was running, with IDOK, although it has just
// been replaced. The replacement takes effect from the next box, which answers IDCANCEL.
TEST(MessageBox, AHandlerMayReplaceItselfWhileItRuns) {
  MessageBoxHandler old = SetMessageBoxHandler([](auto, auto, unsigned) {
    SetMessageBoxHandler([](auto, auto, unsigned) { return IDCANCEL; });
    return IDOK;
  });
  EXPECT_EQ(ShowMessageBox(u"a", u"b", MB_OKCANCEL), IDOK);
  EXPECT_EQ(ShowMessageBox(u"a", u"b", MB_OKCANCEL), IDCANCEL);
  SetMessageBoxHandler(old);
}

}  // namespace
