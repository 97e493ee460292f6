// The repository "default": notes and folders in the folder tree under the
// root folder.
#pragma once

#include <string>
#include <string_view>

#include "foundation/DirectoryScanner.h"
#include "foundation/SecureBuffer.h"
#include "store/RepositoryImpl.h"
#include "store/RepositoryOptions.h"

class MemoNote;
class PasswordManager;
class Repository;

class LocalFileRepository : public RepositoryImpl {
 public:
  // `root` without trailing "\"; `options` and `owner` are borrowed from the
  // process-wide Repository (the password manager is looked up there).
  LocalFileRepository(std::u16string_view root, const RepositoryOptions* options,
                      const Repository* owner);

  [[nodiscard]] bool Update(const NoteURI& uri, std::u16string_view text, NoteURI& newUri,
                            std::u16string& headline) override;
  [[nodiscard]] bool Delete(const NoteURI& uri, URIOption& option) override;
  [[nodiscard]] bool Copy(const NoteURI& src, const NoteURI& destFolder,
                          URIOption& option) override;
  [[nodiscard]] bool Move(const NoteURI& src, const NoteURI& destFolder,
                          URIOption& option) override;
  [[nodiscard]] bool Rename(const NoteURI& uri, std::u16string_view newName,
                            URIOption& option) override;
  [[nodiscard]] bool GetHeadline(const NoteURI& uri, std::u16string& headline) override;
  [[nodiscard]] bool GetOption(const NoteURI& uri, URIOption& option) override;
  [[nodiscard]] bool SetOption(const NoteURI& uri, URIOption& option) override;
  [[nodiscard]] bool GetPhysicalPath(const NoteURI& uri, std::u16string& path) override;

  // Finishes what an interrupted save or conversion left in the folder
  // (full path, with or without its final "\"): a new file whose old note
  // was renamed away takes its place and the old one is wiped; an old file
  // whose new file is in place is wiped; a new file whose old note is still
  // there is removed; the text of a save that never took the note's name,
  // and a "<note>.tmp" copy an earlier version kept, become notes of their
  // own beside the note. False when something could not be finished (it is
  // tried again next time).
  bool RecoverLeftovers(std::u16string_view folderFullPath) override;

  const std::u16string& GetRoot() const { return root_; }
  PasswordManager* GetPasswordManager() const;

 private:
  // Converts one note to the wanted state; the new location and headline go
  // into `option`.
  bool EncryptNote(const NoteURI& uri, MemoNote& note, URIOption& option);
  bool DecryptNote(const NoteURI& uri, MemoNote& note, URIOption& option);
  bool ConvertFolder(const NoteURI& uri, bool encrypt);
  bool ConvertNoteFile(MemoNote& old, MemoNote& made, const SecureBytes& bytes,
                       const std::u16string& newFullPath, const std::u16string& headline,
                       URIOption& option);
  bool GiveNoteName(const std::u16string& path, std::u16string_view name,
                    std::u16string_view extension);

  // Recovers the leftovers of every folder of a tree before it is converted.
  class LeftoverScanner : public DirectoryScanner {
   public:
    explicit LeftoverScanner(LocalFileRepository& repository) : repository_(repository) {}

   protected:
    void OnBegin() override { (void)Recover(); }
    void PreDirectory(std::u16string_view) override { (void)Recover(); }

   private:
    bool Recover();
    LocalFileRepository& repository_;
  };
  bool SaveInPlace(MemoNote& note, const std::u16string& fullPath, const SecureBytes& bytes);
  bool SaveWithRename(MemoNote& note, const std::u16string& oldFullPath, const SecureBytes& bytes,
                      const std::u16string& newHeadline, std::u16string& headline);

  std::u16string root_;
  const RepositoryOptions* options_;
  const Repository* owner_;
};
