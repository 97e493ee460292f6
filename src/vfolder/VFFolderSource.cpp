#include "vfolder/VFFolderSource.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/NoteType.h"
#include "foundation/Strings.h"
#include "platform/FolderEntries.h"
#include "platform/Win32.h"
#include "settings/Property.h"
#include "store/MemoNote.h"
#include "vfolder/VFCollector.h"
#include "vfolder/VFPatternFilter.h"
#include "vfolder/VFXmlWriter.h"

namespace {

std::u16string& RootOverride() {
  static std::u16string root;
  return root;
}

// One folder's listing as the walk uses it: its subfolders and the notes
// the source takes, in the listing's order, with their names back to back
// in one text (one block for a folder instead of one per entry).
struct FolderListing {
  struct Entry {
    std::uint32_t name = 0;
    std::uint32_t length = 0;
    bool folder = false;
    FolderEntryFacts facts;
  };
  bool listed = false;          // false: the folder could not be opened
  DWORD error = ERROR_SUCCESS;  // the listing was cut short (memory)
  std::u16string names;
  std::vector<Entry> entries;

  std::u16string_view Name(const Entry& entry) const {
    return std::u16string_view(names).substr(entry.name, entry.length);
  }
};

// The subfolders a listing meets, as full paths ending with "\", in its
// order. May throw std::bad_alloc.
std::vector<std::u16string> Subfolders(const std::u16string& folder, const FolderListing& listing) {
  std::vector<std::u16string> folders;
  for (const FolderListing::Entry& entry : listing.entries) {
    if (!entry.folder) continue;
    folders.push_back(folder);
    folders.back() += listing.Name(entry);
    folders.back() += u'\\';
  }
  return folders;
}

// Lists the folders a walk is about to enter on helper threads, ahead of
// it, so that the walking thread (which feeds the pattern stage's workers
// every note of the tree) spends its time on the notes. The walk itself is
// unchanged: it still descends where a listing meets a subfolder and takes
// each folder's listing as it enters it, so the order is the one-thread
// walk's; only the moment a folder is read differs (a little earlier).
//
// The folders are kept in the walk's order: a folder's subfolders come
// right after it, before the folders that followed it, since the walk
// enters them first. Helpers list from the front, at most kAhead folders
// ahead of the walk, and put the subfolders they meet in their place; a
// folder no helper has begun is listed by the walk itself, which then
// puts its subfolders in front.
class ListingAhead {
 public:
  using Lister = std::function<void(const std::u16string& folder, FolderListing& listing)>;

  ListingAhead(Lister lister, unsigned helpers, const std::atomic<bool>* cancel)
      : lister_(std::move(lister)), helpers_(helpers), cancel_(cancel) {}
  ~ListingAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // The listing of `folder`, the folder the walk enters now; the walk then
  // enters the subfolders it meets, in its order.
  void Take(const std::u16string& folder, FolderListing& listing) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!order_.empty() && order_.front()->folder == folder) {
        done_.wait(lock, [&] { return order_.front()->state != Job::kRunning; });
        job = std::move(order_.front());
        order_.pop_front();
      }
    }
    if (job && job->state == Job::kDone) {
      // Its subfolders are queued already.
      listing = std::move(job->listing);
      work_.notify_one();  // a helper may list one folder further
      return;
    }
    lister_(folder, listing);
    if (helpers_ == 0 || listing.error != ERROR_SUCCESS) return;
    std::vector<std::u16string> folders = Subfolders(folder, listing);
    if (folders.empty()) return;
    StartHelpers();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        order_.push_front(std::make_unique<Job>(std::move(*it)));
      }
    }
    work_.notify_all();
  }

 private:
  // Folders listed (or being listed) ahead of the walk at most.
  static constexpr std::size_t kAhead = 32;

  struct Job {
    explicit Job(std::u16string path) : folder(std::move(path)) {}
    std::u16string folder;
    enum State { kQueued, kRunning, kDone } state = kQueued;
    FolderListing listing;
  };

  void StartHelpers() {
    while (threads_.size() < helpers_) {
      try {
        threads_.emplace_back([this] { Run(); });
      } catch (const std::system_error&) {
        helpers_ = static_cast<unsigned>(threads_.size());
      }
    }
  }

  bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

  // The first folder no one has begun within kAhead of the walk, or null.
  Job* NextJob() {
    const std::size_t reach = std::min(order_.size(), kAhead);
    for (std::size_t i = 0; i < reach; ++i) {
      if (order_[i]->state == Job::kQueued) return order_[i].get();
    }
    return nullptr;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Job* job = nullptr;
      work_.wait(lock, [&] { return stop_ || (!Cancelled() && (job = NextJob()) != nullptr); });
      if (stop_) return;
      // The job stays in order_ while it runs: the walk waits for it there
      // and nothing else removes it.
      job->state = Job::kRunning;
      lock.unlock();
      try {
        lister_(job->folder, job->listing);
      } catch (const std::bad_alloc&) {
        // The walk meets the failure when it takes the listing, as it
        // would have listing the folder itself.
        job->listing.error = ERROR_NOT_ENOUGH_MEMORY;
      }
      std::vector<std::u16string> folders;
      if (job->listing.error == ERROR_SUCCESS) {
        try {
          folders = Subfolders(job->folder, job->listing);
        } catch (const std::bad_alloc&) {
          job->listing.error = ERROR_NOT_ENOUGH_MEMORY;
        }
      }
      lock.lock();
      try {
        // Right after the folder: the walk enters them next.
        auto at = std::find_if(order_.begin(), order_.end(),
                               [job](const std::unique_ptr<Job>& j) { return j.get() == job; });
        // (Always there: the walk waits for a running job instead of
        // taking it.)
        if (at != order_.end()) ++at;
        for (std::u16string& path : folders) {
          at = order_.insert(at, std::make_unique<Job>(std::move(path)));
          ++at;
        }
      } catch (const std::bad_alloc&) {
        job->listing.error = ERROR_NOT_ENOUGH_MEMORY;
      }
      job->state = Job::kDone;
      done_.notify_all();
      if (!folders.empty()) work_.notify_all();
    }
  }

  Lister lister_;
  unsigned helpers_;
  const std::atomic<bool>* cancel_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_;            // a folder was queued or taken, or stop
  std::condition_variable done_;            // a folder was listed
  std::deque<std::unique_ptr<Job>> order_;  // in walk order, the next one first
  bool stop_ = false;
};

// The walk of one source run. It lists each folder in the folder's own
// order and descends into a subfolder where the listing meets it, like the
// recursive folder walker. Entry kinds come with the listing; the times and
// the size are looked up (relative to the open folder) only when a later
// stage uses them.
class SourceWalk {
 public:
  SourceWalk(VFStream& next, std::size_t rootLength, bool includeEncrypted,
             const std::atomic<bool>* cancel, unsigned listingThreads,
             const VFFolderSource::ListingHook& hook)
      : next_(next),
        rootLength_(rootLength),
        includeEncrypted_(includeEncrypted),
        needFacts_(next.NeedsFileFacts()),
        cancel_(cancel),
        hook_(hook),
        ahead_(
            [this](const std::u16string& folder, FolderListing& listing) { List(folder, listing); },
            listingThreads, cancel) {}

  // False when the run fails; `path` is the folder's full path ending with
  // "\".
  bool Walk(std::u16string& path) {
    FolderListing listing;
    try {
      ahead_.Take(path, listing);
    } catch (const std::bad_alloc&) {
      listing.error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (listing.error != ERROR_SUCCESS) {
      SetLastError(listing.error);
      return false;
    }
    if (!listing.listed) return true;  // a missing folder lists nothing
    const std::size_t folderLength = path.size();
    bool ok = true;
    for (const FolderListing::Entry& entry : listing.entries) {
      if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        SetLastError(ERROR_CANCELLED);
        ok = false;
        break;
      }
      path.resize(folderLength);
      path += listing.Name(entry);
      if (entry.folder) {
        path += u'\\';
        ok = Walk(path);
      } else {
        ok = Visit(path, listing.Name(entry), entry.facts);
      }
      if (!ok) break;
    }
    path.resize(folderLength);
    return ok;
  }

 private:
  // Lists one folder: its subfolders and the notes this source takes (on
  // a helper thread or the walking thread).
  void List(const std::u16string& folder, FolderListing& listing) const {
    if (hook_) hook_(folder);
    listing.listed = ListFolderEntries(folder, [&](const FolderEntry& entry) {
      const bool isFolder = entry.Kind() == FolderEntryKind::kFolder;
      if (!isFolder && !IsSourceNote(entry)) return true;
      FolderListing::Entry item;
      item.folder = isFolder;
      // A note that vanished since the listing is passed over, as the
      // listing itself would not have met it.
      if (!isFolder && needFacts_ && !entry.GetFacts(&item.facts)) return true;
      try {
        item.name = static_cast<std::uint32_t>(listing.names.size());
        item.length = static_cast<std::uint32_t>(entry.Name().size());
        listing.names += entry.Name();
        listing.entries.push_back(item);
      } catch (const std::bad_alloc&) {
        listing.error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
      }
      return true;
    });
  }

  bool IsSourceNote(const FolderEntry& entry) const {
    if (entry.Kind() != FolderEntryKind::kFile) return false;
    const int type = GetNoteType(entry.Name());
    if (type == kNoteTypeNone || type == kNoteTypeViewState) return false;
    return type != kNoteTypeCrypted || includeEncrypted_;
  }

  bool Visit(const std::u16string& fullPath, std::u16string_view name,
             const FolderEntryFacts& facts) {
    // The location is the full path without the root folder's characters:
    // it begins with "\".
    std::unique_ptr<MemoNote> note;
    if (!MemoNoteFactory(u"", std::u16string_view(fullPath).substr(rootLength_), note)) {
      return false;
    }
    if (!note) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    auto item = std::make_unique<VFNoteItem>();
    item->note = std::move(note);
    // The file name without its extension.
    item->title.assign(name.substr(0, name.size() > 4 ? name.size() - 4 : name.size()));
    item->lastWriteTime = facts.lastWriteTime;
    item->creationTime = facts.creationTime;
    item->size = facts.size;
    return next_.Accept(item);  // a refused item is destroyed here
  }

  VFStream& next_;
  std::size_t rootLength_;
  bool includeEncrypted_;
  bool needFacts_;
  const std::atomic<bool>* cancel_;
  const VFFolderSource::ListingHook& hook_;
  ListingAhead ahead_;  // last: its helpers stop before the rest goes
};

}  // namespace

void VFFolderSource::SetRootFolderForTesting(std::u16string root) {
  StripTrailingBackslashes(root);
  RootOverride() = std::move(root);
}

std::u16string VFFolderSource::RootFolder() {
  std::u16string root = RootOverride().empty() ? Property::Instance().topDir : RootOverride();
  StripTrailingBackslashes(root);
  return root;
}

bool VFFolderSource::Init(std::u16string folder, bool includeEncrypted) {
  folder_ = std::move(folder);
  includeEncrypted_ = includeEncrypted;
  return true;
}

bool VFFolderSource::SetFolder(std::u16string_view folder) {
  folder_.assign(folder);
  return true;
}

bool VFFolderSource::StaysInsideRoot(std::u16string_view folder) {
  // A host path ("/home/ann/x") names a place outside the tree; the
  // program's own form of the root-relative folder begins with "\".
  if (folder.starts_with(u"/")) return false;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = folder.size();
    if (folder.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

bool VFFolderSource::Run() {
  if (!next_) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // Also the last guard for a chain built elsewhere: no walk outside the
  // root, so no note there is listed, opened or saved through the folder.
  if (!StaysInsideRoot(folder_)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const std::u16string root = RootFolder();
  std::u16string path = root;
  if (folder_.empty() || folder_.front() != u'\\') path += u'\\';
  path += folder_;
  StripTrailingBackslashes(path);
  path += u'\\';
  SourceWalk walk(*next_, root.size(), includeEncrypted_, cancel_, listingThreads_, listingHook_);
  return walk.Walk(path);
}

void VFFolderSource::SetCancelFlag(const std::atomic<bool>* cancel) {
  cancel_ = cancel;
  for (VFStream* stage = next_; stage; stage = stage->GetNext()) {
    if (auto* pattern = dynamic_cast<VFPatternFilter*>(stage)) pattern->SetCancelFlag(cancel);
  }
}

bool VFFolderSource::Accept(VFNoteItemPtr&) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}

VFChainPtr VFFolderSource::CopyStage() const {
  auto* stage = new VFFolderSource;
  VFChainPtr copy(stage);
  stage->folder_ = folder_;
  stage->includeEncrypted_ = includeEncrypted_;
  return copy;
}

bool VFFolderSource::WriteOwnStartTag(DiskFile& file) const {
  return WriteXmlPieces(file, {u"<src "}) && WriteXmlAttribute(file, u"folder=", folder_) &&
         WriteXmlPieces(file, {includeEncrypted_ ? u" checkencrypt='True'" : u"", u"/>\n"});
}

bool VFFolderSource::WriteEndTag(DiskFile& file) const {
  return next_ ? next_->WriteEndTag(file) : true;
}

bool VFFolderSource::ConditionLabel(std::u16string&) const { return false; }

bool VFFolderSource::EditSettings(void*) { return false; }
