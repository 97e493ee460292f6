#include "store/CryptFolderScanner.h"

#include "crypt/PasswordManager.h"
#include "store/NoteURI.h"
#include "store/RepositoryImpl.h"
#include "store/URIOption.h"

CryptFolderScanner::CryptFolderScanner(RepositoryImpl& repository, std::u16string_view folderUri,
                                       bool encrypt, PasswordManager* passwords)
    : repository_(repository), passwords_(passwords), encrypt_(encrypt), location_(folderUri) {}

void CryptFolderScanner::PreDirectory(std::u16string_view name) {
  location_ += name;
  location_ += u'/';
}

void CryptFolderScanner::PostDirectory(std::u16string_view name) {
  location_.resize(location_.size() - name.size() - 1);
}

void CryptFolderScanner::OnFile(std::u16string_view name) {
  // A link to a folder (or a dangling one) is no note; it is not walked.
  if (CurrentIsLink() && !(CurrentAttributes() & FILE_ATTRIBUTE_ARCHIVE)) return;
  std::size_t folderLength = location_.size();
  location_ += name;
  NoteURI uri;
  bool parsed = uri.Init(location_);
  location_.resize(folderLength);
  if (!parsed) {
    Stop();
    return;
  }
  URIOption state(URIOption::kEncrypted | URIOption::kKind);
  if (!repository_.GetOption(uri, state)) {
    ++failures_;
    return;
  }
  // View-state files, ".tmp" copies and foreign files are no notes.
  if (!state.valid || state.folder || state.encrypted == encrypt_) return;
  URIOption wanted(URIOption::kEncrypted);
  wanted.encrypted = encrypt_;
  // A password asked for again on the way (the one given did not open this
  // note) names the note.
  const PasswordSubject subject(uri.GetFilePath());
  bool converted = repository_.SetOption(uri, wanted);
  // A wrong password leaves the note as it was: asked again, the next
  // answer converts it.
  while (!converted && passwords_ && passwords_->AsksAgainAfter(GetLastError())) {
    converted = repository_.SetOption(uri, wanted);
  }
  if (converted) return;
  ++failures_;
  if (passwords_ && passwords_->AsksAgainWhenWrong() && GetLastError() == ERROR_CANCELLED) Stop();
}
