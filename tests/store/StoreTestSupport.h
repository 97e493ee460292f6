// A private root folder for the note store, the settings pointed at it, the
// process-wide repository set up over it, a password manager with a scripted
// prompt and a scripted message-box handler.
#pragma once

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "crypt/PasswordManager.h"
#include "foundation/MessageBox.h"
#include "foundation/Strings.h"
#include "settings/Property.h"
#include "store/NoteURI.h"
#include "store/Repository.h"
#include "store/URIOption.h"
#include "support/TestSupport.h"

class StoreTest : public TempDirTest {
 protected:
  struct Box {
    std::u16string text;
    std::u16string caption;
    unsigned type;
  };

  void SetUp() override {
    TempDirTest::SetUp();
    MakeHostDir("notes");
    root = dir + u"\\notes";
    Property& property = Property::Instance();
    property.topDir = root;
    property.fingerPrintPresent = false;
    property.fingerPrint.fill(0);
    pm.Init(nullptr);
    pm.SetPrompt([this](bool confirm, SecureText& password) {
      prompts.push_back(confirm);
      if (passwords.empty()) return IDCANCEL;
      std::u16string next = passwords.front();
      passwords.pop_front();
      password.assign(next.data(), next.size());
      return IDOK;
    });
    SetMessageBoxHandler(
        [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
          boxes.push_back({std::u16string(text), std::u16string(caption), type});
          if (boxAnswers.empty()) return IDOK;
          int answer = boxAnswers.front();
          boxAnswers.pop_front();
          return answer;
        });
    SetOptions({});
  }

  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    pm.ForgetPassword();
    Repository::Instance().SetPasswordManager(nullptr);
    Property& property = Property::Instance();
    property.keepTitle = property.keepCaret = property.useSafeFileName = 0;
    property.fingerPrintPresent = false;
    TempDirTest::TearDown();
  }

  // The settings and the repository's copies of them.
  void SetOptions(const RepositoryOptions& options) {
    Property& property = Property::Instance();
    property.keepTitle = options.keepTitle;
    property.keepCaret = options.keepCaret;
    property.useSafeFileName = options.useSafeFileName;
    ASSERT_TRUE(Repository::Instance().Init(root, options, &pm));
  }

  // Registers the fingerprint of `password` in the settings.
  void RegisterFingerprint(const std::string& password) {
    SecureBytes bytes(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    std::vector<std::uint8_t> fingerprint;
    ASSERT_TRUE(PasswordManager::MakeFingerprint(bytes, &fingerprint));
    ASSERT_EQ(fingerprint.size(), Property::kFingerPrintSize);
    Property& property = Property::Instance();
    std::copy(fingerprint.begin(), fingerprint.end(), property.fingerPrint.begin());
    property.fingerPrintPresent = true;
  }

  // Writes a plain note, encrypts it through the repository with `password`
  // and forgets the password again; returns the encrypted note's location.
  NoteURI EncryptNote(const std::string& relative, const std::string& text,
                      const std::u16string& password) {
    PutNote(relative, text);
    passwords = {password};
    URIOption encrypt(URIOption::kEncrypted);
    encrypt.encrypted = true;
    NoteURI plain;
    EXPECT_TRUE(plain.Init(u"nerlo://default/" + FromUtf8(relative)));
    EXPECT_TRUE(Repository::Instance().SetOption(plain, encrypt));
    pm.ForgetPassword();
    prompts.clear();
    return encrypt.newUri ? *encrypt.newUri : NoteURI();
  }

  static NoteURI Uri(std::u16string_view text) {
    NoteURI uri;
    EXPECT_TRUE(uri.Init(text)) << "bad location in a test";
    return uri;
  }

  // Files below the root folder; `relative` uses "/".
  void PutNote(const std::string& relative, const std::string& bytes) {
    WriteHostFile("notes/" + relative, bytes);
  }
  std::string ReadNote(const std::string& relative) const {
    return ReadHostFile("notes/" + relative);
  }
  bool NoteExists(const std::string& relative) const { return HostExists("notes/" + relative); }
  // Names of the files in a folder below the root, sorted.
  std::vector<std::string> ListNotes(const std::string& relative = "") const;

  std::u16string root;
  PasswordManager pm;
  std::deque<std::u16string> passwords;  // answers of the prompt; empty: Cancel
  std::vector<bool> prompts;             // the confirm flag of each prompt
  std::deque<int> boxAnswers;            // answers of message boxes; empty: OK
  std::vector<Box> boxes;
};

inline std::vector<std::string> StoreTest::ListNotes(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(hostDir + "/notes/" + relative)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
