#include "crypt/CryptManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypt/Gcrypt.h"
#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "support/TestSupport.h"

namespace {

// A container for the password "pw" holding "Hello, Nerlo!" with the random
// bytes 01..08, made with openssl's Blowfish-CBC and Python's MD5, not with
// this code.
const std::uint8_t kReference[48] = {
    0x42, 0x46, 0x30, 0x31, 0x0D, 0x00, 0x00, 0x00, 0x12, 0xA7, 0x44, 0x31, 0xF2, 0xBA, 0x0E, 0xFB,
    0xA9, 0x0F, 0xFC, 0x0D, 0x2B, 0xD4, 0x36, 0xB5, 0x6F, 0x44, 0xE9, 0x2A, 0x1F, 0x8E, 0x6B, 0x15,
    0x40, 0x96, 0xEA, 0x6A, 0x26, 0x55, 0xC1, 0x7F, 0x03, 0xCC, 0x05, 0x6A, 0xD8, 0xF2, 0xDE, 0xD9};

std::string Bytes(const std::uint8_t* p, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

class CryptManagerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(crypt.Init("pw", 2));
  }
  std::u16string Path(const char* name) { return dir + u"\\" + FromHostPath(name); }

  CryptManager crypt;
};

TEST_F(CryptManagerTest, SelfTestPasses) { EXPECT_EQ(CryptManager::SelfTest(), nullptr); }

TEST_F(CryptManagerTest, ReadsAContainerMadeElsewhere) {
  WriteHostFile("ref.chi", Bytes(kReference, sizeof kReference));
  SecureBytes plain;
  ASSERT_TRUE(crypt.LoadAndDecrypt(Path("ref.chi"), &plain));
  EXPECT_EQ(Bytes(plain.data(), plain.size()), "Hello, Nerlo!");
  EXPECT_EQ(plain.data()[plain.size()], 0);
}

TEST_F(CryptManagerTest, ChainsBlocksLikeTheReference) {
  std::uint8_t record[40];
  std::memcpy(record, kReference + 8, 40);
  ASSERT_TRUE(crypt.DecryptBlocks(record, 40));
  EXPECT_EQ(Bytes(record, 8), Bytes(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}.data(), 8));
  EXPECT_EQ(Bytes(record + 24, 16), std::string("Hello, Nerlo!\0\0\0", 16));
  // Encrypting the 37 record bytes completes the last block with zeros.
  ASSERT_TRUE(crypt.Encrypt(record, 37));
  EXPECT_EQ(Bytes(record, 40), Bytes(kReference + 8, 40));
}

TEST_F(CryptManagerTest, WrongPasswordIsTold) {
  WriteHostFile("ref.chi", Bytes(kReference, sizeof kReference));
  CryptManager other;
  ASSERT_TRUE(other.Init("pW", 2));
  SecureBytes plain;
  EXPECT_FALSE(other.LoadAndDecrypt(Path("ref.chi"), &plain));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
  EXPECT_TRUE(plain.empty());
}

// Damage inside a container of the right length cannot be told from a wrong
// password without the key: both fail the digest.
TEST_F(CryptManagerTest, DamagedContentReadsAsWrongPassword) {
  std::string bytes = Bytes(kReference, sizeof kReference);
  bytes[40] ^= 1;  // last block: a plaintext byte changes
  WriteHostFile("bad.chi", bytes);
  SecureBytes plain;
  EXPECT_FALSE(crypt.LoadAndDecrypt(Path("bad.chi"), &plain));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
}

// A big note goes through the decryption in pieces: damage in its last
// piece and a wrong password are told the same way, and nothing is kept.
TEST_F(CryptManagerTest, BigNoteDamageAndWrongPasswordAreTold) {
  const std::string text((2 << 20) + 3, 'q');
  ASSERT_TRUE(crypt.EncryptAndStore(text.data(), text.size(), Path("big.chi")));
  std::string bytes = ReadHostFile("big.chi");
  bytes[bytes.size() - 20] ^= 1;
  WriteHostFile("bad.chi", bytes);
  SecureBytes plain;
  EXPECT_FALSE(crypt.LoadAndDecrypt(Path("bad.chi"), &plain));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
  EXPECT_TRUE(plain.empty());
  CryptManager other;
  ASSERT_TRUE(other.Init("px", 2));
  EXPECT_FALSE(other.LoadAndDecrypt(Path("big.chi"), &plain));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
  EXPECT_TRUE(plain.empty());
}

TEST_F(CryptManagerTest, MissingFileKeepsTheOpenError) {
  SecureBytes plain;
  EXPECT_FALSE(crypt.LoadAndDecrypt(Path("none.chi"), &plain));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(CryptManagerTest, TwoStoresOfTheSameTextDiffer) {
  // Even under a frozen clock (the same rand() seed for both).
  SetClockForTesting([] { return FILETIME{133000000000000000ull}; });
  CryptManager a, b;
  ASSERT_TRUE(a.Init("pw", 2));
  ASSERT_TRUE(b.Init("pw", 2));
  const char text[] = "the same text, long enough for several blocks";
  ASSERT_TRUE(a.EncryptAndStore(text, sizeof text - 1, Path("a.chi")));
  ASSERT_TRUE(b.EncryptAndStore(text, sizeof text - 1, Path("b.chi")));
  std::string fa = ReadHostFile("a.chi"), fb = ReadHostFile("b.chi");
  ASSERT_EQ(fa.size(), fb.size());
  EXPECT_EQ(fa.substr(0, 8), fb.substr(0, 8));
  // Through the chaining every encrypted block differs.
  for (std::size_t off = 8; off + 8 <= fa.size(); off += 8)
    EXPECT_NE(fa.substr(off, 8), fb.substr(off, 8)) << "block at " << off;
}

TEST_F(CryptManagerTest, StoringOverALongerFileCutsIt) {
  WriteHostFile("n.chi", std::string(500, 'x'));
  ASSERT_TRUE(crypt.EncryptAndStore("abc", 3, Path("n.chi")));
  EXPECT_EQ(ReadHostFile("n.chi").size(), 40u);
  SecureBytes plain;
  ASSERT_TRUE(crypt.LoadAndDecrypt(Path("n.chi"), &plain));
  EXPECT_EQ(Bytes(plain.data(), plain.size()), "abc");
}

TEST_F(CryptManagerTest, WriteFailureIsReportedAndFails) {
  std::vector<std::u16string> boxes;
  MessageBoxHandler old =
      SetMessageBoxHandler([&](std::u16string_view text, std::u16string_view caption, unsigned) {
        boxes.push_back(std::u16string(caption) + u"|" + std::u16string(text));
        return IDOK;
      });
  ArmFault(FaultOp::Write, 1, ERROR_DISK_FULL);
  EXPECT_FALSE(crypt.EncryptAndStore("abc", 3, Path("w.chi")));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  SetMessageBoxHandler(old);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"DEBUG|CryptManager::EncryptAndStore write failed 112");
}

TEST_F(CryptManagerTest, BlockOperationsRefuseNothing) {
  std::uint8_t buf[8] = {1, 2, 3};
  EXPECT_FALSE(crypt.Encrypt(buf, 0));
  EXPECT_FALSE(crypt.DecryptBlocks(buf, 0));
  // Less than a block: nothing to decrypt, and nothing changes.
  EXPECT_TRUE(crypt.DecryptBlocks(buf, 7));
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[2], 3);
}

// ---------------------------------------------------------------- sizes

class ContainerSizeTest : public CryptManagerTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ContainerSizeTest, RoundTripsWithTheFileSizeOfTheFormat) {
  std::size_t n = GetParam();
  std::string text(n, '\0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 7 + 3);
  ASSERT_TRUE(crypt.EncryptAndStore(text.data(), n, Path("s.chi")));
  std::string file = ReadHostFile("s.chi");
  ASSERT_EQ(file.size(), 40 + n / 8 * 8);
  EXPECT_EQ(file.substr(0, 4), "BF01");
  EXPECT_EQ(file.substr(4, 4),
            std::string({char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), 0}));
  if (n % 8 == 0) {
    EXPECT_EQ(file.substr(file.size() - 8), std::string(8, '\0')) << "filler";
  }
  SecureBytes plain;
  ASSERT_TRUE(crypt.LoadAndDecrypt(Path("s.chi"), &plain));
  EXPECT_EQ(Bytes(plain.data(), plain.size()), text);
  EXPECT_EQ(plain.data()[n], 0);
}

// Sizes around a block, several blocks beyond what the library takes in
// one bulk step, and big notes, which are decrypted in pieces on several
// threads.
INSTANTIATE_TEST_SUITE_P(Sizes, ContainerSizeTest,
                         ::testing::Values(0, 1, 5, 7, 8, 9, 16, 1000, 16 * 1024 + 13, 100000,
                                           (1 << 20) - 24, (1 << 20) + 13, (3 << 20) + 5));

// ---------------------------------------------------------------- chaining

// CBC done block by block over the bare cipher, the textbook way: the
// library's chaining (several blocks at a time) must give the same bytes.
class ChainingTest : public CryptManagerTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ChainingTest, EncryptAndDecryptMatchBlockByBlockChaining) {
  const std::size_t n = GetParam();
  std::uint8_t key[kMd5Size];
  ASSERT_TRUE(Md5("pw", 2, key));
  BlowfishEcb bf;
  ASSERT_TRUE(bf.SetKey(key, sizeof key));
  const std::size_t whole = (n + 7) / 8 * 8;
  std::vector<std::uint8_t> plain(whole, 0);
  for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 31 + 7);
  // The reference: x = plain XOR register, encrypt x, the result is the
  // next register; the register starts from "KETRAMUN".
  std::vector<std::uint8_t> expected = plain;
  std::uint8_t reg[8] = {'K', 'E', 'T', 'R', 'A', 'M', 'U', 'N'};
  for (std::size_t off = 0; off < whole; off += 8) {
    for (int i = 0; i < 8; ++i) reg[i] ^= expected[off + i];
    ASSERT_TRUE(bf.Encrypt(reg, 8));
    std::memcpy(expected.data() + off, reg, 8);
  }

  std::vector<std::uint8_t> buffer(whole, 0xEE);  // the fill must not leak in
  std::memcpy(buffer.data(), plain.data(), n);
  ASSERT_TRUE(crypt.Encrypt(buffer.data(), n));
  EXPECT_EQ(buffer, expected);
  ASSERT_TRUE(crypt.DecryptBlocks(buffer.data(), whole));
  EXPECT_EQ(buffer, plain);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChainingTest,
                         ::testing::Values(1, 8, 15, 16, 24, 31, 32, 33, 64, 4097, 65536 + 3));

// ---------------------------------------------------------------- malformed files

struct BadFile {
  const char* name;
  std::string bytes;
};

std::string Le32(std::uint32_t v) {
  return std::string(
      {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)});
}

struct MalformedCase {
  BadFile file;
  DWORD error;
};

class MalformedTest : public CryptManagerTest,
                      public ::testing::WithParamInterface<MalformedCase> {};

// A file without the magic is no container; a container too short for the
// record its length announces is damaged, whatever the password. Both fail
// before anything is decrypted, so the result is the same for every password.
TEST_P(MalformedTest, FailsBeforeDecryptingWithTheSameErrorForEveryPassword) {
  WriteHostFile("m.chi", GetParam().file.bytes);
  for (const char* password : {"pw", "another"}) {
    SCOPED_TRACE(password);
    CryptManager reader;
    ASSERT_TRUE(reader.Init(password, std::strlen(password)));
    SecureBytes plain;
    EXPECT_FALSE(reader.LoadAndDecrypt(Path("m.chi"), &plain));
    EXPECT_EQ(GetLastError(), GetParam().error);
    EXPECT_TRUE(plain.empty());
  }
}

MalformedCase NotAContainer(const char* name, std::string bytes) {
  return {{name, std::move(bytes)}, ERROR_INVALID_DATA};
}
MalformedCase Damaged(const char* name, std::string bytes) {
  return {{name, std::move(bytes)}, ERROR_FILE_CORRUPT};
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    ::testing::Values(NotAContainer("Empty", ""), NotAContainer("ThreeBytes", "BF0"),
                      NotAContainer("WrongMagic", "BF02" + Le32(0) + std::string(32, '\0')),
                      NotAContainer("LowerCaseMagic", "bf01" + Le32(0) + std::string(32, '\0')),
                      Damaged("MagicOnly", "BF01"), Damaged("HalfLength", "BF01\x05\x00"),
                      Damaged("HeaderOnly", "BF01" + Le32(0)),
                      Damaged("RecordCut", "BF01" + Le32(0) + std::string(23, '\0')),
                      Damaged("LengthBeyondFile", "BF01" + Le32(9) + std::string(32, '\0')),
                      Damaged("HugeLength", "BF01" + Le32(0xFFFFFFFFu) + std::string(32, '\0')),
                      Damaged("LengthOfTheWholeFile", "BF01" + Le32(40) + std::string(32, '\0')),
                      // The last block of the reference (13 bytes: record of 40) cut short.
                      Damaged("LastBlockCut", Bytes(kReference, sizeof kReference - 1)),
                      Damaged("LastBlockGone", Bytes(kReference, sizeof kReference - 8))),
    [](const ::testing::TestParamInfo<MalformedCase>& testInfo) {
      return testInfo.param.file.name;
    });

// A reference container with its length raised by one: still inside the
// file, so it decrypts, and the digest catches it.
TEST_F(CryptManagerTest, LengthOffByOneInsideTheFileIsCaughtByTheDigest) {
  std::string bytes = Bytes(kReference, sizeof kReference);
  bytes[4] = 14;
  WriteHostFile("o.chi", bytes);
  SecureBytes plain;
  EXPECT_FALSE(crypt.LoadAndDecrypt(Path("o.chi"), &plain));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PASSWORD);
}

}  // namespace
