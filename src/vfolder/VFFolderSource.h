// The first stage of every chain: walks one folder of the note tree with its
// subfolders and hands one item per note to the next stage, in the file
// system's listing order.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "vfolder/VFStream.h"

class VFFolderSource : public VFStream {
 public:
  // `folder` is relative to the root folder, with or without a leading "\";
  // empty means the root folder itself.
  bool Init(std::u16string folder, bool includeEncrypted);
  bool SetFolder(std::u16string_view folder);
  const std::u16string& GetFolder() const { return folder_; }
  bool IsIncludeEncrypted() const { return includeEncrypted_; }

  // Whether a folder text names a folder inside the root: no ".." segment
  // (with "\" or "/" between segments) and no host path beginning with
  // "/". A leading "\" is the root's own form.
  static bool StaysInsideRoot(std::u16string_view folder);

  // Walks the folder, offering each note to the next stage. True when the
  // walk went through to the end; false at once without a next stage or
  // (ERROR_INVALID_NAME) for a folder that leaves the root, and with
  // ERROR_CANCELLED once the cancel flag is seen.
  [[nodiscard]] bool Run();
  // A flag read before each entry of the walk and, by the pattern stages of
  // this chain, inside each note. Borrowed; null clears it.
  void SetCancelFlag(const std::atomic<bool>* cancel);

  // Helper threads that list the folders a run is about to enter, ahead of
  // it (0: every folder is listed by the walking thread). Either way the
  // items come in the same order.
  void SetListingThreads(unsigned threads) { listingThreads_ = threads; }
  // Called with each folder's full path on the thread that lists it, before
  // it is listed (tests).
  using ListingHook = std::function<void(std::u16string_view folder)>;
  void SetListingHookForTesting(ListingHook hook) { listingHook_ = std::move(hook); }

  // A source takes no items.
  [[nodiscard]] bool Accept(VFNoteItemPtr& item) override;
  [[nodiscard]] VFChainPtr CopyStage() const override;
  [[nodiscard]] bool WriteOwnStartTag(DiskFile& file) const override;
  [[nodiscard]] bool WriteEndTag(DiskFile& file) const override;
  const char16_t* KindLabel() const override { return nullptr; }
  [[nodiscard]] bool ConditionLabel(std::u16string& text) const override;
  [[nodiscard]] bool EditSettings(void* parent) override;

  // The root folder the walk starts from, without a trailing "\". By default
  // the root folder of the note store; tests and tools may set their own
  // (empty: back to the default).
  static void SetRootFolderForTesting(std::u16string root);
  static std::u16string RootFolder();

 private:
  std::u16string folder_;
  bool includeEncrypted_ = false;
  const std::atomic<bool>* cancel_ = nullptr;
  unsigned listingThreads_ = kDefaultListingThreads;
  ListingHook listingHook_;
  static constexpr unsigned kDefaultListingThreads = 2;
};
