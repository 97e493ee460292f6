// Every step of the operations that change notes on disk made to fail in
// turn (the Nth create, write, rename, delete, copy or folder call). After
// each run: no note's text is lost (the old or the new content is there,
// under the note's name, its new name or its ".tmp"), a failure reaches the
// caller with the error of the failing call, and no stray file is left.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "HardeningSupport.h"
#include "crypt/CryptManager.h"
#include "foundation/RepositoryErrors.h"
#include "store/StoreTestSupport.h"
#include "vfolder/VFDefinition.h"
#include "vfolder/VFManager.h"
#include "vfolder/VFolderFileReader.h"

namespace {

using hardening::FaultRun;
using hardening::IsEncryptedName;

constexpr char kPassword[] = "fault password";
const std::u16string kPassword16 = u"fault password";

// Long enough that wiping it takes two blocks of 64 zero bytes.
const std::string kOldText =
    "Plan\r\nthe old text of the note, which must never be lost\r\nsecond line of the old "
    "text\r\n";

class FaultTest : public StoreTest {
 protected:
  void TearDown() override {
    DisarmFaults();
    StoreTest::TearDown();
  }

  std::string NotesHost() const { return hostDir + "/notes"; }

  // An empty root folder, no password held, one password ready for the
  // prompt.
  void FreshRoot() {
    RemoveTree(NotesHost());
    MakeHostDir("notes");
    pm.ForgetPassword();
    passwords = {kPassword16};
    prompts.clear();
    boxes.clear();
  }

  void PutEncrypted(const std::string& relative, const std::string& text) {
    PutNote(relative, "");
    CryptManager crypt;
    ASSERT_TRUE(crypt.Init(kPassword, sizeof kPassword - 1));
    ASSERT_TRUE(crypt.EncryptAndStore(text.data(), text.size(),
                                      FromHostPath(NotesHost() + "/" + relative)));
  }

  void Put(const std::string& relative, const std::string& text) {
    if (IsEncryptedName(relative)) {
      PutEncrypted(relative, text);
    } else {
      PutNote(relative, text);
    }
  }

  std::map<std::string, std::string> Tree() const { return hardening::ReadTree(NotesHost()); }

  // The note text a file of the root folder holds (nullopt: missing or
  // damaged container).
  std::optional<std::string> TextOf(const std::map<std::string, std::string>& tree,
                                    const std::string& relative) const {
    auto it = tree.find(relative);
    if (it == tree.end()) return std::nullopt;
    return hardening::NoteText(NotesHost() + "/" + relative, it->second, kPassword);
  }

  static std::set<std::string> Names(const std::map<std::string, std::string>& tree) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : tree) names.insert(name);
    return names;
  }
};

std::string Stem(const std::string& relative) { return relative.substr(0, relative.size() - 4); }

// ---------------------------------------------------------------- saves

struct SaveCase {
  const char* name;
  const char* file;     // the note saved; absent when oldText is null
  const char* oldText;  // nullptr: the note is saved for the first time
  const char* newText;
  const char* savedAs;  // where the new text goes
  bool keepTitle;
};

const SaveCase kSaveCases[] = {
    {"in place, longer text", "Plan.txt", kOldText.c_str(),
     "Plan\r\nthe new text, a good deal longer than the old one was, to be written over it "
     "whole\r\n",
     "Plan.txt", false},
    {"in place, shorter text", "Plan.txt", kOldText.c_str(), "Plan\r\n", "Plan.txt", false},
    {"in place, numbered name", "Plan(1).txt", kOldText.c_str(), "Plan\r\nnew\r\n", "Plan(1).txt",
     false},
    {"in place, encrypted, kept title", "Plan.chi", kOldText.c_str(), "Other\r\nnew\r\n",
     "Plan.chi", true},
    {"in place, random name", "0123456789012345.chs", kOldText.c_str(), "Other\r\nnew\r\n",
     "0123456789012345.chs", false},
    {"first save", "New.txt", nullptr, "New\r\nfirst text\r\n", "New.txt", false},
    {"with rename", "Plan.txt", kOldText.c_str(), "Budget\r\nnew\r\n", "Budget.txt", false},
    {"with rename, encrypted", "Plan.chi", kOldText.c_str(), "Budget\r\nnew\r\n", "Budget.chi",
     false},
};

class SaveFaultTest : public FaultTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFaultTest, EveryStepFailsInTurn) {
  const SaveCase& c = GetParam();
  RepositoryOptions options;
  options.keepTitle = c.keepTitle;
  SetOptions(options);
  const std::string file = c.file;
  const std::string savedAs = c.savedAs;
  const bool inPlace = file == savedAs;
  const std::string tmp = file + ".tmp";
  const NoteURI uri = Uri(u"nerlo://default/" + FromUtf8(file));
  const std::u16string newText = FromUtf8(c.newText);

  auto setup = [&] {
    FreshRoot();
    if (c.oldText) Put(file, c.oldText);
  };
  auto save = [&] {
    NoteURI newUri;
    std::u16string headline;
    return Repository::Instance().Update(uri, newText, newUri, headline);
  };
  auto check = [&](const FaultRun& run) {
    const auto tree = Tree();
    if (run.ok) {
      EXPECT_EQ(TextOf(tree, savedAs), std::optional<std::string>(c.newText));
      // Only a failed clean-up after a good save may leave the old file or
      // its ".tmp" copy, and then with the old text in full.
      std::set<std::string> allowed = {savedAs};
      if (run.fired && run.kind->op == FaultOp::Delete) {
        allowed.insert(inPlace ? tmp : file);
        const std::string& left = inPlace ? tmp : file;
        if (tree.count(left)) {
          EXPECT_EQ(TextOf(tree, left), std::optional<std::string>(c.oldText));
        }
      }
      for (const std::string& name : Names(tree)) EXPECT_TRUE(allowed.count(name)) << name;
      return;
    }
    EXPECT_TRUE(run.fired) << "failed without a fault";
    EXPECT_EQ(run.error, run.kind->error);
    if (c.oldText) {
      EXPECT_EQ(TextOf(tree, file), std::optional<std::string>(c.oldText));
      EXPECT_EQ(Names(tree), std::set<std::string>{file});
    } else {
      EXPECT_TRUE(tree.empty());
    }
  };
  const int fired = hardening::SweepFaults(setup, save, check);
  EXPECT_GE(fired, 3);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveFaultTest, ::testing::ValuesIn(kSaveCases),
                         [](const auto& testInfo) {
                           std::string name;
                           for (const char* p = testInfo.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A save in place whose write fails and whose clean-up then meets a second
// (and third) failing call: the note itself is never touched, the caller
// hears of the write's error, and what the clean-up could not remove holds
// no text and goes at the next recovery.
TEST_F(FaultTest, AFailedWriteNeverReachesTheNoteWhateverTheCleanUpMeets) {
  struct Fault {
    FaultOp op;
    int nth;
  };
  struct {
    const char* name;
    std::vector<Fault> faults;
    bool leftover;  // a temporary file is left until the next recovery
  } cases[] = {
      {"nothing else fails", {}, false},
      {"overwriting the new file fails", {{FaultOp::Create, 3}}, false},
      {"removing the new file fails once", {{FaultOp::Delete, 1}}, false},
      {"overwriting and removing fail", {{FaultOp::Create, 3}, {FaultOp::Delete, 1}}, true},
  };
  SetOptions({});
  const NoteURI uri = Uri(u"nerlo://default/Plan.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRoot();
    PutNote("Plan.txt", kOldText);
    ArmFault(FaultOp::Write, 1, ERROR_DISK_FULL);
    for (const Fault& f : c.faults) ArmFault(f.op, f.nth, ERROR_ACCESS_DENIED);
    NoteURI newUri;
    std::u16string headline;
    EXPECT_FALSE(Repository::Instance().Update(uri, u"Plan\r\nnew\r\n", newUri, headline));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    for (const Fault& f : c.faults) EXPECT_TRUE(FaultFired(f.op));
    DisarmFaults();
    auto tree = Tree();
    EXPECT_EQ(tree.count("Plan.txt") ? tree.at("Plan.txt") : "<missing>", kOldText);
    EXPECT_EQ(tree.size(), c.leftover ? 2u : 1u);
    for (const auto& [name, bytes] : tree) {
      if (name != "Plan.txt") {
        EXPECT_EQ(bytes.find("new"), std::string::npos) << name;
      }
    }
    EXPECT_TRUE(Repository::Instance().RecoverLeftovers(Uri(u"nerlo://default/")));
    EXPECT_EQ(Names(Tree()), std::set<std::string>{"Plan.txt"});
  }
}

// ---------------------------------------------------------------- one note converted

struct ConvertCase {
  const char* name;
  const char* file;
  bool encrypt;
  bool safeFileName;
};

const ConvertCase kConvertCases[] = {
    {"encrypt", "Plan.txt", true, false},
    {"encrypt_random_name", "Plan.txt", true, true},
    {"decrypt", "Plan.chi", false, false},
    {"decrypt_random_name", "0123456789012345.chs", false, false},
};

class ConvertFaultTest : public FaultTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertFaultTest, EveryStepFailsInTurn) {
  const ConvertCase& c = GetParam();
  RepositoryOptions options;
  options.useSafeFileName = c.safeFileName;
  SetOptions(options);
  const std::string file = c.file;
  const NoteURI uri = Uri(u"nerlo://default/" + FromUtf8(file));

  auto setup = [&] {
    FreshRoot();
    Put(file, kOldText);
  };
  auto convert = [&] {
    URIOption option(URIOption::kEncrypted);
    option.encrypted = c.encrypt;
    return Repository::Instance().SetOption(uri, option);
  };
  auto check = [&](const FaultRun& run) {
    const auto tree = Tree();
    std::vector<std::string> converted;  // files in the wanted state
    for (const std::string& name : Names(tree)) {
      if (name != file) converted.push_back(name);
    }
    if (run.ok) {
      ASSERT_EQ(converted.size(), 1u);
      EXPECT_EQ(tree.count(file), 0u);
      EXPECT_EQ(IsEncryptedName(converted[0]), c.encrypt);
      EXPECT_EQ(TextOf(tree, converted[0]), std::optional<std::string>(kOldText));
      return;
    }
    EXPECT_TRUE(run.fired) << "failed without a fault";
    if (run.error == kErrorSourceLeftBehind) {
      // The new file is complete and in place; the old one could not be
      // removed and stays under its temporary name (maybe overwritten),
      // which no listing shows and the next recovery removes.
      std::vector<std::string> notes;
      for (const std::string& name : converted) {
        if (name.rfind("~w", 0) != 0) notes.push_back(name);
      }
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(converted.size(), 2u);
      EXPECT_EQ(TextOf(tree, notes[0]), std::optional<std::string>(kOldText));
      EXPECT_EQ(tree.count(file), 0u);
      EXPECT_TRUE(Repository::Instance().RecoverLeftovers(Uri(u"nerlo://default/")));
      EXPECT_EQ(Names(Tree()), std::set<std::string>{notes[0]});
      return;
    }
    EXPECT_EQ(run.error, run.kind->error);
    EXPECT_EQ(TextOf(tree, file), std::optional<std::string>(kOldText));
    EXPECT_TRUE(converted.empty()) << "stray file " << converted[0];
  };
  const int fired = hardening::SweepFaults(setup, convert, check);
  EXPECT_GE(fired, 3);
}

INSTANTIATE_TEST_SUITE_P(Notes, ConvertFaultTest, ::testing::ValuesIn(kConvertCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---------------------------------------------------------------- a folder converted

struct FolderNote {
  const char* stem;  // relative path without extension
  const char* text;
};

const FolderNote kFolderNotes[] = {
    {"Work/a", "a\r\nfirst note of the folder\r\n"},
    {"Work/b", "b\r\nsecond note\r\n"},
    {"Work/Sub/c", "c\r\nin a subfolder\r\n"},
    {"Work/d", "d\r\nalready in the wanted state\r\n"},
};

class FolderConvertFaultTest : public FaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FolderConvertFaultTest, EveryStepFailsInTurn) {
  const bool encrypt = GetParam();
  SetOptions({});
  const std::string from = encrypt ? ".txt" : ".chi";
  const std::string to = encrypt ? ".chi" : ".txt";

  auto setup = [&] {
    FreshRoot();
    for (const FolderNote& n : kFolderNotes) {
      const bool already = std::string_view(n.stem) == "Work/d";
      Put(n.stem + (already ? to : from), n.text);
    }
  };
  auto convert = [&] {
    URIOption option(URIOption::kEncrypted);
    option.encrypted = encrypt;
    return Repository::Instance().SetOption(Uri(u"nerlo://default/Work/"), option);
  };
  auto check = [&](const FaultRun& run) {
    const auto tree = Tree();
    std::map<std::string, const char*> texts;
    for (const FolderNote& n : kFolderNotes) texts[n.stem] = n.text;
    // Every note's text is in one of its two files; no file of another name.
    for (const FolderNote& n : kFolderNotes) {
      const auto plain = TextOf(tree, n.stem + std::string(".txt"));
      const auto crypted = TextOf(tree, n.stem + std::string(".chi"));
      EXPECT_TRUE(plain == std::optional<std::string>(n.text) ||
                  crypted == std::optional<std::string>(n.text))
          << n.stem << " lost its text";
    }
    // Besides them, only an old file that could not be removed may stay,
    // under its temporary name.
    for (const std::string& name : Names(tree)) {
      const std::string base = name.substr(name.rfind('/') + 1);
      if (!run.ok && base.rfind("~w", 0) == 0) continue;
      EXPECT_TRUE(texts.count(Stem(name)) &&
                  (hardening::EndsWith(name, ".txt") || hardening::EndsWith(name, ".chi")))
          << "stray file " << name;
    }
    if (run.ok) {
      EXPECT_EQ(tree.size(), std::size(kFolderNotes));
      for (const FolderNote& n : kFolderNotes) {
        EXPECT_EQ(TextOf(tree, n.stem + to), std::optional<std::string>(n.text)) << n.stem;
      }
      return;
    }
    EXPECT_TRUE(run.fired) << "failed without a fault";
    EXPECT_EQ(run.error, kErrorSomeNotesFailed);
    // One failing call leaves at most one note in two files.
    EXPECT_LE(tree.size(), std::size(kFolderNotes) + 1);
    // Running the operation again completes it: one file per note, in the
    // wanted state, nothing else.
    pm.ForgetPassword();
    passwords = {kPassword16};
    EXPECT_TRUE(convert());
    const auto again = Tree();
    EXPECT_EQ(again.size(), std::size(kFolderNotes));
    for (const FolderNote& n : kFolderNotes) {
      EXPECT_EQ(TextOf(again, n.stem + to), std::optional<std::string>(n.text)) << n.stem;
    }
  };
  const int fired = hardening::SweepFaults(setup, convert, check);
  EXPECT_GE(fired, 6);
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderConvertFaultTest, ::testing::Bool(),
                         [](const auto& testInfo) {
                           return std::string(testInfo.param ? "encrypt" : "decrypt");
                         });

// ---------------------------------------------------------------- folder copy

TEST_F(FaultTest, FolderCopyStepsFailInTurn) {
  SetOptions({});
  const std::map<std::string, std::string> source = {
      {"Work/a.txt", "a\r\ntext\r\n"},
      {"Work/Sub/c.txt", "c\r\nnested\r\n"},
      {"Work/Sub/Deeper/e.txt", "e\r\n"},
      {"Work/pic.jpg", std::string("\xff\xd8 not a note", 13)},
  };
  auto setup = [&] {
    FreshRoot();
    MakeHostDir("notes/Home");
    for (const auto& [name, bytes] : source) PutNote(name, bytes);
  };
  auto copy = [&] {
    URIOption option;
    return Repository::Instance().Copy(Uri(u"nerlo://default/Work/"), Uri(u"nerlo://default/Home/"),
                                       option);
  };
  auto check = [&](const FaultRun& run) {
    const auto tree = Tree();
    for (const auto& [name, bytes] : source) {
      EXPECT_EQ(tree.count(name) ? tree.at(name) : "<missing>", bytes) << "source " << name;
    }
    // What was copied is whole: every file below the target is its source's
    // twin.
    std::size_t copies = 0;
    for (const auto& [name, bytes] : tree) {
      if (name.rfind("Home/", 0) != 0) continue;
      ++copies;
      const std::string original = name.substr(5);
      ASSERT_TRUE(source.count(original)) << "stray file " << name;
      EXPECT_EQ(bytes, source.at(original)) << name;
    }
    if (run.ok) {
      EXPECT_EQ(copies, source.size());
      return;
    }
    EXPECT_TRUE(run.fired) << "failed without a fault";
    EXPECT_EQ(run.error, run.kind->error);
  };
  EXPECT_GE(hardening::SweepFaults(setup, copy, check), 5);
}

// ---------------------------------------------------------------- SaveAll

class Collect : public VFDefinitionSink {
 public:
  std::vector<VFDefinition> definitions;
  std::vector<std::u16string> names;
  bool OnDefinition(std::u16string_view name, bool saved, VFChainPtr head,
                    VFCollector* collector) override {
    VFDefinition d;
    d.name = std::u16string(name);
    d.saved = saved;
    d.head = std::move(head);
    d.collector = collector;
    names.emplace_back(name);
    definitions.push_back(std::move(d));
    return true;
  }
};

struct SaveAllCase {
  const char* name;
  bool oldFileComplete;  // false: the old file stops early and is kept as ".bak"
};

class SaveAllFaultTest : public FaultTest, public ::testing::WithParamInterface<SaveAllCase> {};

TEST_P(SaveAllFaultTest, EveryStepFailsInTurn) {
  const std::string oldFile =
      std::string("<folders><vfolder name=\"Old\"><src folder=\"\\Work\"/></vfolder>") +
      (GetParam().oldFileComplete ? "</folders>" : "<vfolder name=\"Lost\"><bogus/>");
  const std::string newDefinitions =
      "<folders><vfolder name=\"New &amp; better\"><limit number=\"3\"><grep pattern=\"a|b\">"
      "<src folder=\"\\Home\" checkencrypt=\"1\"/></grep></limit></vfolder>"
      "<vfolder name=\"Second\"><sort func=\"filesize_dsc\"><src folder=\"\\\"/></sort></vfolder>"
      "</folders>";
  const std::u16string path = dir + u"\\vfolder.xml";
  const std::string hostPath = hostDir + "/vfolder.xml";
  VFManager manager;
  ASSERT_TRUE(manager.Init(&pm));
  manager.SetFilePathForTesting(path);
  Collect given;

  auto setup = [&] {
    RemoveTree(hostDir + "/vfolder.xml");
    RemoveTree(hostDir + "/vfolder.xml.tmp");
    RemoveTree(hostDir + "/vfolder.xml.bak");
    WriteHostFile("vfolder.xml", oldFile);
    given = Collect();
    VFolderFileReader reader(&pm);
    ASSERT_TRUE(reader.LoadBytes(newDefinitions, given));
    ASSERT_EQ(given.definitions.size(), 2u);
  };
  auto save = [&] { return manager.SaveAll(given.definitions); };
  auto check = [&](const FaultRun& run) {
    if (run.ok) {
      Collect read;
      VFolderFileReader reader(&pm);
      EXPECT_TRUE(reader.Load(path, read));
      EXPECT_TRUE(reader.CompletedToEnd());
      EXPECT_EQ(read.names, (std::vector<std::u16string>{u"New & better", u"Second"}));
      EXPECT_FALSE(HostExists("vfolder.xml.tmp"));
      if (!GetParam().oldFileComplete) {
        EXPECT_EQ(ReadHostFile("vfolder.xml.bak"), oldFile);
      }
      return;
    }
    EXPECT_TRUE(run.fired) << "failed without a fault";
    EXPECT_EQ(run.error, run.kind->error);
    // The old file stays as it was; a ".tmp" may be left beside it.
    EXPECT_EQ(ReadHostFile("vfolder.xml"), oldFile);
  };
  EXPECT_GE(hardening::SweepFaults(setup, save, check), GetParam().oldFileComplete ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(VirtualFolders, SaveAllFaultTest,
                         ::testing::Values(SaveAllCase{"complete_old_file", true},
                                           SaveAllCase{"old_file_kept_as_bak", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
