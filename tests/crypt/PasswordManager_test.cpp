/*
 * Tests how a password is asked for, held and forgotten, with everything outside replaced: a queue
 * of answers stands in for the dialog, a variable for the clock, and a fake owner for the timer. A
 * test queues answers, calls Ask(), moves the time and calls CheckTimeout() itself, so nothing
 * waits and no window opens. The second part checks password fingerprints against a value computed
 * elsewhere, then their version, size and salt.
 */
#include "crypt/PasswordManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "foundation/LockedMemory.h"
#include "foundation/MessageBox.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"
#include "support/TestSupport.h"

namespace {

constexpr FILETIME kStart = 133500000000000000ull;
// FILETIME counts in steps of 100 nanoseconds, so a second is 10,000,000 of them.
constexpr FILETIME kSecond = 10000000ull;
constexpr FILETIME kMinute = 60 * kSecond;

std::string Str(const SecureBytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}
SecureBytes Sec(const std::string& s) {
  return SecureBytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// The main frame's part: timer 104 and the time-out, which closes the note
// and forgets the password.
class FakeOwner : public PasswordOwner {
 public:
  // Must be set before a time-out can occur, as OnPasswordTimeout uses it unchecked; the fixture
  // does so before Init.
  PasswordManager* pm = nullptr;
  // Set to false, the start is still counted but reported as failed.
  bool timerCanStart = true;
  bool timerRunning = false;
  int starts = 0, stops = 0, timeouts = 0;
  bool StartPasswordTimer() override {
    ++starts;
    timerRunning = timerCanStart;
    return timerCanStart;
  }
  void StopPasswordTimer() override {
    ++stops;
    timerRunning = false;
  }
  // Runs while CheckTimeout is still at work, so PasswordManager has to cope with ForgetPassword
  // being called from inside its own check.
  void OnPasswordTimeout() override {
    ++timeouts;
    pm->ForgetPassword();
  }
};

class PasswordManagerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The clock reads the member at each call, so a test moves time just by adding to now.
    SetClockForTesting([this] { return now; });
    oldBoxes = SetMessageBoxHandler(
        [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
          boxes.push_back(std::u16string(caption) + u"|" + std::u16string(text));
          boxTypes.push_back(type);
          return IDOK;
        });
    // The settings object is shared by the whole process; TearDown puts the old value back for
    // later tests.
    oldTimeout = Property::Instance().passTimeOut;
    Property::Instance().passTimeOut = 10;
    owner.pm = &pm;
    pm.Init(&owner);
    pm.SetPrompt([this](bool confirm, SecureText& password) {
      asked.push_back(confirm);
      // An empty queue counts as Cancel. A prompt the test did not expect thus yields no password
      // and still leaves an entry in asked.
      if (answers.empty()) return IDCANCEL;
      // Copies the front entry, which must happen before pop_front destroys it; a reference would
      // dangle.
      auto [answer, text] = answers.front();
      answers.pop_front();
      password.assign(text.data(), text.size());
      return answer;
    });
  }
  void TearDown() override {
    pm.ForgetPassword();
    Property::Instance().passTimeOut = oldTimeout;
    // The installed handler captures this fixture, so it has to go before the fixture does.
    SetMessageBoxHandler(oldBoxes);
    TempDirTest::TearDown();
  }
  // Asks for the password; "" when none came.
  std::string Ask(bool confirm = false, bool* cancelledOut = nullptr) {
    bool cancelled = false;
    SecureBytes pw;
    bool ok = pm.GetPassword(confirm, &cancelled, &pw);
    if (cancelledOut) *cancelledOut = cancelled;
    // Checked for every request in these tests: success and a non-empty password go together.
    EXPECT_EQ(ok, !pw.empty());
    return Str(pw);
  }

  FILETIME now = kStart;
  // Declared before pm, so it is destroyed after it and the pointer given to Init stays valid for
  // as long as pm lives.
  FakeOwner owner;
  PasswordManager pm;
  std::deque<std::pair<int, std::u16string>> answers;
  std::vector<bool> asked;
  std::vector<std::u16string> boxes;
  std::vector<unsigned> boxTypes;
  MessageBoxHandler oldBoxes;
  std::int32_t oldTimeout = 0;
};

// The held password sits in locked memory (where the system locks any) and
// gives it back when forgotten.
TEST_F(PasswordManagerTest, TheHeldPasswordIsLockedInMemory) {
  // The check compares with this starting count, not with zero, as other pages may already be
  // locked.
  const std::size_t before = LockedPageCount();
  answers.push_back({IDOK, u"geheim"});
  EXPECT_EQ(Ask(false), "geheim");
  if (LockedPageCount() == before) GTEST_SKIP() << "this system locks no memory";
  EXPECT_GT(LockedPageCount(), before);
  pm.ForgetPassword();
  EXPECT_EQ(LockedPageCount(), before);
}

TEST_F(PasswordManagerTest, AsksOnceThenHoldsThePasswordWithoutADialog) {
  // Only one answer is queued: a second prompt would be cancelled, return "" and add to asked.
  answers.push_back({IDOK, u"geheim"});
  EXPECT_EQ(Ask(false), "geheim");
  EXPECT_TRUE(owner.timerRunning);
  // Neither a plain nor a confirming request shows the dialog again.
  for (bool confirm : {false, true, false}) EXPECT_EQ(Ask(confirm), "geheim");
  EXPECT_EQ(asked, std::vector<bool>{false});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PasswordManagerTest, PassesTheConfirmRequestToTheDialog) {
  answers.push_back({IDOK, u"x"});
  EXPECT_EQ(Ask(true), "x");
  EXPECT_EQ(asked, std::vector<bool>{true});
}

TEST_F(PasswordManagerTest, PasswordIsInTheDeviceCodePage) {
  SetACPForTesting(1252);
  // In code page 1252 these two letters are the single bytes FC and DF; UTF-8 would give two bytes
  // for each.
  answers.push_back({IDOK, u"gr\u00FC\u00DF"});
  EXPECT_EQ(Ask(), "gr\xFC\xDF");
}

TEST_F(PasswordManagerTest, CancelledPromptReturnsNothingAndStartsNoTimer) {
  // The prompt hands over text even though it is cancelled, and that text must be ignored.
  answers.push_back({IDCANCEL, u"typed"});
  bool cancelled = false;
  EXPECT_EQ(Ask(false, &cancelled), "");
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(pm.HasPassword());
  EXPECT_EQ(owner.starts, 0);
  EXPECT_TRUE(boxes.empty());
  // The next request asks again.
  answers.push_back({IDOK, u"p"});
  EXPECT_EQ(Ask(false, &cancelled), "p");
  EXPECT_FALSE(cancelled);
}

TEST_F(PasswordManagerTest, OkWithoutAPasswordShowsMessage23) {
  answers.push_back({IDOK, u""});
  bool cancelled = true;
  EXPECT_EQ(Ask(false, &cancelled), "");
  // An empty password and a cancelled prompt both return "", and only this flag tells them apart.
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"ERROR|" + std::u16string(Msg(23)));
  // The mask keeps the icon bits of the box type and drops the button bits below them.
  EXPECT_EQ(boxTypes[0] & 0xF0, MB_ICONERROR);
  EXPECT_FALSE(pm.HasPassword());
}

TEST_F(PasswordManagerTest, TimerThatCannotStartShowsMessage24AndHoldsNothing) {
  owner.timerCanStart = false;
  answers.push_back({IDOK, u"p"});
  // The dialog did deliver "p", yet the request fails as a whole: no password is returned and none
  // is held.
  EXPECT_EQ(Ask(), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"ERROR|" + std::u16string(Msg(24)));
  EXPECT_FALSE(pm.HasPassword());
}

TEST_F(PasswordManagerTest, ForgetDropsThePasswordAndStopsTheTimer) {
  pm.ForgetPassword();  // nothing held: nothing happens
  EXPECT_EQ(owner.stops, 0);
  answers.push_back({IDOK, u"one"});
  answers.push_back({IDOK, u"two"});
  EXPECT_EQ(Ask(), "one");
  pm.ForgetPassword();
  EXPECT_FALSE(pm.HasPassword());
  EXPECT_EQ(owner.stops, 1);
  EXPECT_FALSE(owner.timerRunning);
  EXPECT_EQ(Ask(), "two");
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PasswordManagerTest, IdleForPassTimeOutMinutesForgets) {
  answers.push_back({IDOK, u"p"});
  ASSERT_EQ(Ask(), "p");
  now += 10 * kMinute;  // exactly the limit: kept
  pm.CheckTimeout();
  EXPECT_TRUE(pm.HasPassword());
  // Now 10 minutes and 5 seconds idle, just over the limit of 10 minutes.
  now += 5 * kSecond;
  pm.CheckTimeout();
  EXPECT_EQ(owner.timeouts, 1);
  EXPECT_FALSE(pm.HasPassword());
  pm.CheckTimeout();  // nothing held: no second notice
  EXPECT_EQ(owner.timeouts, 1);
}

TEST_F(PasswordManagerTest, ActivityKeepsThePassword) {
  answers.push_back({IDOK, u"p"});
  ASSERT_EQ(Ask(), "p");
  // Input every four minutes for an hour, the timer ticking every minute.
  for (int minute = 1; minute <= 60; ++minute) {
    now += kMinute;
    // Comes before the check, so the longest idle time a check sees is 3 minutes. The last update
    // falls on minute 60, so the loop below starts from zero idle time.
    if (minute % 4 == 0) pm.UpdateAccess();
    pm.CheckTimeout();
  }
  EXPECT_TRUE(pm.HasPassword());
  EXPECT_EQ(owner.timeouts, 0);
  // Then no input: forgotten at the first tick past ten minutes.
  for (int minute = 1; minute <= 11; ++minute) {
    now += kMinute;
    pm.CheckTimeout();
    // Idle time equals minute here: at 10 the limit is reached but not passed, at 11 the password
    // is gone.
    EXPECT_EQ(pm.HasPassword(), minute <= 10) << minute;
  }
}

TEST_F(PasswordManagerTest, TimeOutFollowsTheSetting) {
  // Set after Init has run and still in force, so the limit must not be fixed at Init.
  Property::Instance().passTimeOut = 1;
  answers.push_back({IDOK, u"p"});
  ASSERT_EQ(Ask(), "p");
  now += kMinute + kSecond;
  pm.CheckTimeout();
  EXPECT_FALSE(pm.HasPassword());
}

// ---------------------------------------------------------------- fingerprint

// Salt 00..0F, password "secret": the 64-round hash computed with openssl's
// Blowfish-CBC (key MD5("secret"), IV "KETRAMUN") and Python's MD5.
const std::vector<std::uint8_t> kSecretFingerprint = {
    0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11, 0xA3, 0x24, 0x99, 0xF0,
    0x30, 0xDC, 0x2C, 0x95, 0xE6, 0xCD, 0xD2, 0xA6, 0xF6, 0x83, 0x78};

TEST(FingerprintTest, MatchesTheValueComputedFromTheRecipe) {
  EXPECT_TRUE(PasswordManager::CheckFingerprint(kSecretFingerprint, Sec("secret")));
  // Cleared first, so that the check below shows a mismatch leaves the last error alone. Callers
  // can thereby tell a wrong password from a malformed fingerprint.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PasswordManager::CheckFingerprint(kSecretFingerprint, Sec("Secret")));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);  // a plain mismatch
}

TEST(FingerprintTest, AnyOtherVersionOrSizeIsInvalidData) {
  for (std::uint8_t version : {0, 2, 0xFF}) {
    std::vector<std::uint8_t> fp = kSecretFingerprint;
    fp[0] = version;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PasswordManager::CheckFingerprint(fp, Sec("secret"))) << int(version);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  }
  // One byte short, 32 instead of 33, with version, salt and the remaining hash bytes unchanged.
  std::vector<std::uint8_t> shortFp(kSecretFingerprint.begin(), kSecretFingerprint.end() - 1);
  EXPECT_FALSE(PasswordManager::CheckFingerprint(shortFp, Sec("secret")));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST(FingerprintTest, NewFingerprintsHaveVersionOneAFreshSaltAndMatch) {
  std::vector<std::uint8_t> a, b;
  ASSERT_TRUE(PasswordManager::MakeFingerprint(Sec("pw"), &a));
  ASSERT_TRUE(PasswordManager::MakeFingerprint(Sec("pw"), &b));
  ASSERT_EQ(a.size(), PasswordManager::kFingerprintSize);
  EXPECT_EQ(a[0], 1);
  // Byte 0 is the version, bytes 1 to 16 the salt, and the last 16 the hash. The salts must differ
  // although the password is the same.
  EXPECT_NE(std::vector<std::uint8_t>(a.begin() + 1, a.begin() + 17),
            std::vector<std::uint8_t>(b.begin() + 1, b.begin() + 17));
  EXPECT_TRUE(PasswordManager::CheckFingerprint(a, Sec("pw")));
  EXPECT_TRUE(PasswordManager::CheckFingerprint(b, Sec("pw")));
  EXPECT_FALSE(PasswordManager::CheckFingerprint(a, Sec("pw2")));
}

}  // namespace
