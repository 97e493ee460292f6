// Symbolic links in the note tree: no folder operation walks into a linked
// folder, nothing outside the folder operated on is written, wiped, renamed
// or deleted, a note that is a link is acted on as a link, and locations
// that lead out of the root folder are refused by the store.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "StoreTestSupport.h"
#include "crypt/CryptManager.h"
#include "foundation/FolderOps.h"
#include "foundation/RepositoryErrors.h"
#include "store/DirectoryList.h"
#include "store/MemoNote.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "link password";

// What a tree holds: files by content, links by target, folders by name.
std::map<std::string, std::string> Snapshot(const std::string& hostRoot) {
  std::map<std::string, std::string> items;
  if (!fs::exists(fs::symlink_status(hostRoot))) return items;
  for (auto it = fs::recursive_directory_iterator(hostRoot);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(hostRoot).generic_string();
    if (it->is_symlink()) {
      items[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      items[name] = "<folder>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      items[name] = bytes.str();
    }
  }
  return items;
}

struct LinkCase {
  const char* name;    // the link's name in the folder F
  const char* target;  // what it points to ("@out" is the folder outside the root)
  bool toFile;         // points to a file (a note that is a link)
};

const LinkCase kLinkCases[] = {
    {"loop", "..", false},                  // the folder above, inside the root
    {"self", ".", false},                   // F itself
    {"out", "@out", false},                 // a folder outside the root
    {"inner", "../G", false},               // another folder of the tree
    {"note.txt", "@out/secret.txt", true},  // a note linked to a file outside
    {"inside.txt", "../G/g.txt", true},     // a note linked to another note
    {"dangling.txt", "missing.txt", false},
};

class LinkTest : public StoreTest, public ::testing::WithParamInterface<LinkCase> {
 protected:
  std::string OutHost() const { return hostDir + "/outside"; }
  std::string NotesHost() const { return hostDir + "/notes"; }

  // notes/F/a.txt (or a.chi), notes/G/g.txt, notes/top.txt, outside/secret.txt
  // and outside/deep/keep.txt, with the case's link in F.
  void Lay(const LinkCase& c, bool encrypted) {
    RemoveTree(NotesHost());
    RemoveTree(OutHost());
    MakeHostDir("notes");
    MakeHostDir("notes/F");
    MakeHostDir("notes/G");
    MakeHostDir("outside");
    MakeHostDir("outside/deep");
    WriteHostFile("outside/secret.txt", "secret\r\nnot in the root\r\n");
    WriteHostFile("outside/deep/keep.txt", "keep\r\n");
    PutNote("G/g.txt", "g\r\nanother folder\r\n");
    PutNote("top.txt", "top\r\n");
    if (encrypted) {
      PutNote("F/a.chi", "");
      CryptManager crypt;
      ASSERT_TRUE(crypt.Init(kPassword, sizeof kPassword - 1));
      const std::string text = "a\r\nin F\r\n";
      ASSERT_TRUE(
          crypt.EncryptAndStore(text.data(), text.size(), FromHostPath(NotesHost() + "/F/a.chi")));
    } else {
      PutNote("F/a.txt", "a\r\nin F\r\n");
    }
    std::string target = c.target;
    if (target.rfind("@out", 0) == 0) target = OutHost() + target.substr(4);
    ASSERT_EQ(symlink(target.c_str(), (NotesHost() + "/F/" + c.name).c_str()), 0);
    pm.ForgetPassword();
    passwords = {FromUtf8(kPassword)};
  }

  // Everything outside F: the rest of the root and the folder outside it.
  std::map<std::string, std::string> Around() const {
    auto items = Snapshot(NotesHost());
    for (auto it = items.begin(); it != items.end();) {
      it = it->first == "F" || it->first.rfind("F/", 0) == 0 ? items.erase(it) : std::next(it);
    }
    for (const auto& [name, value] : Snapshot(OutHost())) items["outside/" + name] = value;
    return items;
  }

  bool Convert(bool encrypt) {
    URIOption option(URIOption::kEncrypted);
    option.encrypted = encrypt;
    return Repository::Instance().SetOption(Uri(u"nerlo://default/F/"), option);
  }
};

TEST_P(LinkTest, FolderOperationsNeverGoThroughALink) {
  const LinkCase& c = GetParam();
  const std::string link = std::string("F/") + c.name;
  const std::string linkValue = [&] {
    Lay(c, false);
    return Snapshot(NotesHost())[link];
  }();

  {
    SCOPED_TRACE("delete");
    Lay(c, false);
    const auto before = Around();
    URIOption option;
    EXPECT_TRUE(Repository::Instance().Delete(Uri(u"nerlo://default/F/"), option));
    EXPECT_FALSE(fs::exists(fs::symlink_status(NotesHost() + "/F")));
    EXPECT_EQ(Around(), before);
  }
  {
    SCOPED_TRACE("copy");
    Lay(c, false);
    const auto before = Around();
    const auto folder = Snapshot(NotesHost() + "/F");
    URIOption option;
    ASSERT_TRUE(Repository::Instance().Copy(Uri(u"nerlo://default/F/"), Uri(u"nerlo://default/G/"),
                                            option));
    // The copy holds the link as a link, and nothing was followed into it.
    EXPECT_EQ(Snapshot(NotesHost() + "/G/F"), folder);
    EXPECT_EQ(Snapshot(NotesHost() + "/F"), folder);
    auto after = Around();
    for (auto it = after.begin(); it != after.end();) {
      it = it->first.rfind("G/F", 0) == 0 ? after.erase(it) : std::next(it);
    }
    EXPECT_EQ(after, before);
  }
  for (bool encrypt : {true, false}) {
    SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
    Lay(c, !encrypt);
    const auto before = Around();
    const bool ok = Convert(encrypt);
    const auto folder = Snapshot(NotesHost() + "/F");
    EXPECT_EQ(Around(), before);
    const std::string converted = encrypt ? "a.chi" : "a.txt";
    const std::string old = encrypt ? "a.txt" : "a.chi";
    EXPECT_TRUE(folder.count(converted));
    EXPECT_FALSE(folder.count(old));
    if (c.toFile && encrypt) {
      // A note that is a link is converted as a link: its text is read
      // through it, the new file is made in F, and the link goes without
      // the file it points to being overwritten.
      EXPECT_TRUE(ok);
      EXPECT_FALSE(folder.count(c.name));
      EXPECT_EQ(folder.size(), 2u);
    } else {
      // A linked folder (or a link to a file that is no encrypted note) is
      // left as it is.
      EXPECT_TRUE(ok);
      EXPECT_EQ(folder.at(c.name), linkValue);
      EXPECT_EQ(folder.size(), 2u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& testInfo) {
                           std::string name;
                           for (const char* p = testInfo.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_P(LinkTest, ListingsNeitherEnterNorShowLinkedFolders) {
  const LinkCase& c = GetParam();
  Lay(c, false);
  DirectoryList list;
  ASSERT_TRUE(list.Init(0, u""));
  ASSERT_TRUE(list.Load(root + u"\\F\\*.*"));
  std::vector<std::u16string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetFileName(i));
  std::vector<std::u16string> expected = {u"a.txt"};
  // A linked note is listed as a note; a linked folder is not a folder here.
  if (c.toFile || std::string(c.name) == "dangling.txt") expected.push_back(FromUtf8(c.name));
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_FALSE(list.IsFolder(i));
}

// A note that is a link, deleted on its own: the link goes, the file it
// points to keeps its text.
TEST_F(LinkTest, DeletingANoteThatIsALinkRemovesOnlyTheLink) {
  Lay(kLinkCases[4], false);
  URIOption option;
  EXPECT_TRUE(Repository::Instance().Delete(Uri(u"nerlo://default/F/note.txt"), option));
  EXPECT_FALSE(fs::exists(fs::symlink_status(NotesHost() + "/F/note.txt")));
  EXPECT_EQ(ReadHostFile("outside/secret.txt"), "secret\r\nnot in the root\r\n");
}

TEST_F(LinkTest, LocationsLeavingTheRootAreRefused) {
  Lay(kLinkCases[2], false);  // F/out -> the folder outside
  struct {
    const char16_t* uri;
    DWORD error;  // 0: accepted
  } cases[] = {
      {u"nerlo://default/../outside/secret.txt", ERROR_INVALID_NAME},
      {u"nerlo://default/F/../../outside/secret.txt", ERROR_INVALID_NAME},
      {u"nerlo://default/..\\outside\\secret.txt", ERROR_INVALID_NAME},
      {u"nerlo://default/F/./a.txt", ERROR_INVALID_NAME},
      {u"nerlo://default/F//a.txt", ERROR_INVALID_NAME},
      {u"nerlo://default/F/out/secret.txt", ERROR_ACCESS_DENIED},
      {u"nerlo://default/F/out/deep/", ERROR_ACCESS_DENIED},
      {u"nerlo://default/F/out/", ERROR_ACCESS_DENIED},
      {u"nerlo://default/F/a.txt", 0},
      {u"nerlo://default/F/", 0},
      {u"nerlo://default/New/b.txt", 0},  // not there yet: nothing to follow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.uri));
    NoteURI uri = Uri(c.uri);
    std::u16string path;
    SetLastError(0);
    EXPECT_EQ(Repository::Instance().GetPhysicalPath(uri, path), c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    if (uri.IsLeaf()) {
      SetLastError(0);
      EXPECT_EQ(NoteFromURI(uri) != nullptr, c.error == 0);
      if (c.error) {
        EXPECT_EQ(GetLastError(), c.error);
      }
    }
  }
  // Operations on a refused location change nothing outside.
  const auto before = Around();
  URIOption option;
  EXPECT_FALSE(Repository::Instance().Delete(Uri(u"nerlo://default/F/out/deep/"), option));
  EXPECT_FALSE(Repository::Instance().Delete(Uri(u"nerlo://default/F/out/secret.txt"), option));
  EXPECT_FALSE(Repository::Instance().Delete(Uri(u"nerlo://default/../outside/deep/"), option));
  EXPECT_EQ(Around(), before);
}

}  // namespace
