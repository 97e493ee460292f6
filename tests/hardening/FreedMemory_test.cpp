// The GUI program's free and realloc hand blocks back overwritten. This
// test executable links the same replacement; the freed blocks are looked at
// through /proc/self/mem, which reads memory without touching it as an
// object.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kScrubbed = false;
#else
constexpr bool kScrubbed = true;
#endif

// The bytes at `address`, read as the kernel sees them.
std::string Peek(std::uintptr_t address, std::size_t n) {
  std::string bytes(n, '\0');
  const int fd = open("/proc/self/mem", O_RDONLY);
  if (fd < 0) return {};
  const ssize_t got = pread(fd, bytes.data(), n, static_cast<off_t>(address));
  close(fd);
  return got == static_cast<ssize_t>(n) ? bytes : std::string();
}

std::size_t CountMarker(const std::string& bytes, const std::string& marker) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(marker); at != std::string::npos;
       at = bytes.find(marker, at + 1))
    ++n;
  return n;
}

const std::string kMarker = "decrypted-note-text";

// Sizes that land in glibc's per-thread cache, its fast bins and its other
// bins (all below the size that gets a mapping of its own).
class FreedMemoryTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FreedMemoryTest, AFreedBlockKeepsNoCopyOfItsText) {
  if (!kScrubbed) GTEST_SKIP() << "the sanitizers bring their own free";
  const std::size_t size = GetParam();
  char* block = static_cast<char*>(std::malloc(size));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i + kMarker.size() <= size; i += kMarker.size())
    std::memcpy(block + i, kMarker.data(), kMarker.size());
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  ASSERT_GT(CountMarker(Peek(address, size), kMarker), 0u);
  std::free(block);
  // The allocator keeps its list pointers in the first bytes; nothing of the
  // text may be left anywhere in the block.
  EXPECT_EQ(CountMarker(Peek(address, size), kMarker), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FreedMemoryTest, ::testing::Values(48, 200, 1000, 5000, 60000));

// A big block has a mapping of its own and grows by remapping: the text
// goes along and its old pages are gone (or hold none of it).
TEST(FreedMemory, ABigBlockGrowsByRemappingAndLeavesNoCopy) {
  if (!kScrubbed) GTEST_SKIP() << "the sanitizers bring their own realloc";
  const std::size_t size = 4u << 20;
  char* block = static_cast<char*>(std::malloc(size));
  ASSERT_NE(block, nullptr);
  const auto old = reinterpret_cast<std::uintptr_t>(block);
  for (std::size_t i = 0; i + kMarker.size() <= size; i += 4096)
    std::memcpy(block + i, kMarker.data(), kMarker.size());
  ASSERT_GT(CountMarker(Peek(old, size), kMarker), 0u);
  char* grown = static_cast<char*>(std::realloc(block, 3 * size));
  ASSERT_NE(grown, nullptr);
  for (std::size_t i = 0; i + kMarker.size() <= size; i += 4096)
    ASSERT_EQ(std::string(grown + i, kMarker.size()), kMarker) << i;
  if (reinterpret_cast<std::uintptr_t>(grown) != old) {
    // Unmapped pages read as nothing at all.
    EXPECT_EQ(CountMarker(Peek(old, size), kMarker), 0u);
  }
  std::free(grown);
}

TEST(FreedMemory, AMovingReallocKeepsTheTextAndWipesTheOldBlock) {
  if (!kScrubbed) GTEST_SKIP() << "the sanitizers bring their own realloc";
  char* block = static_cast<char*>(std::malloc(100));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, kMarker.data(), kMarker.size());
  const auto old = reinterpret_cast<std::uintptr_t>(block);
  // A neighbour keeps the block from growing where it is.
  void* neighbour = std::malloc(100);
  char* grown = static_cast<char*>(std::realloc(block, 200000));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::string(grown, kMarker.size()), kMarker);
  if (reinterpret_cast<std::uintptr_t>(grown) != old) {
    EXPECT_EQ(CountMarker(Peek(old, 100), kMarker), 0u);
  }
  // Shrinking keeps the start and wipes what is given up.
  std::memcpy(grown + 150000, kMarker.data(), kMarker.size());
  char* shrunk = static_cast<char*>(std::realloc(grown, 120000));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::string(shrunk, kMarker.size()), kMarker);
  if (shrunk == grown) {
    EXPECT_EQ(CountMarker(Peek(reinterpret_cast<std::uintptr_t>(shrunk) + 150000, kMarker.size()),
                          kMarker),
              0u);
  }
  std::free(shrunk);
  std::free(neighbour);
}

}  // namespace
