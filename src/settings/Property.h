// The program's settings, kept under "Software\marnwick\Nerlo" in the
// registry store, and the registry helpers that sit beside them (window
// placement, string lists, combo box histories).
//
// Fields (public members; each named after its registry value):
//
//   member                  registry value             type / limit           default
//   topDir                  "TopDir"                   string <= 259          documents\NerloRoot
//   overrideRoot            (command line "-root=")    optional string        absent
//   fingerPrintPresent      (FingerPrint exists)       bool                   false
//   fingerPrint             "FingerPrint"              33 bytes binary        zeros
//   passTimeOut             "PassTimeOut"              int32, minutes         5
//   selectViewFontName      "SelectViewFontName"       string <= 31           ""
//   selectViewFontSize      "SelectViewFontSize"       int32, -1 = system     -1
//   selectViewFontQuality   "SelectViewFontQuality"    uint8 (low byte)       0
//   detailsViewFontName     "DetailsViewFontName"      string <= 31           ""
//   detailsViewFontSize     "DetailsViewFontSize"      int32, -1 = system     -1
//   detailsViewFontQuality  "DetailsViewFontQuality"   uint8 (low byte)       0
//   dateFormat1             "DateFormat1"              string <= 255          "%y/%M/%d"
//   dateFormat2             "DateFormat2"              string <= 255          "%h:%m:%s"
//   keepCaret               "KeepCaret"                DWORD flag             0
//   tabstop                 "Tabstop"                  int32                  8
//   autoSelectMode          "AutoSelectMode"           DWORD flag             1
//   singleClickMode         "SingleClickMode"          DWORD flag             1
//   appButton[0..4]         "AppButton1".."AppButton5" DWORD flags            0
//   useTwoPane              "UseTwoPane"               DWORD flag             1
//   switchWindowTitle       "SwitchWindowTitle"        DWORD flag             1
//   keepTitle               "KeepTitle"                DWORD flag             0
//   propertyDir             "PropertyDir"              string <= 259          ""
//   disableExtraActionButton  "DisableExtraActionButton"  DWORD flag      0
//   sipSizeDelta            "SipSizeDelta"             int32, pixels          0
//   wrapText                "WrapText"                 DWORD flag             1
//   openReadOnly            "OpenReadOnly"             DWORD flag             0
//   defaultNote             "DefaultNote"              string <= 259          ""
//   disableSaveDlg          "DisableSaveDlg"           DWORD flag             0
//   extApp1, extApp2        "ExtApp1", "ExtApp2"       string <= 259          ""
//   useSoftwareAssoc        "UseSoftwareAssoc"         DWORD flag             0
//   useSafeFileName         "UseSafeFileName"          DWORD flag             0
//
// The process-wide instance is Property::Instance(); tests make their own.
// A freshly constructed object has every field empty or zero; Load fills it.
// String fields are limited like the fixed buffers they stand for: Save
// writes at most the limit (the text up to its first NUL). The default root
// "documents\NerloRoot" is GetMyDocumentsFolder() + "\NerloRoot".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Win32.h"
#include "settings/HistoryList.h"

// The registry key every setting lives under (HKEY_CURRENT_USER).
inline constexpr std::u16string_view kPropertyKey = u"Software\\marnwick\\Nerlo";

// History limits of the combo boxes that keep one.
inline constexpr int kSearchHistoryLimit = 10;  // "SearchHistory"
// The value that holds the search history, shared by every search field.
inline constexpr std::u16string_view kSearchHistoryValue = u"SearchHistory";
inline constexpr int kTopDirHistoryLimit = 8;   // "TopDirHistory"

// What a font setting asks for; the Qt side turns it into a QFont.
struct FontDescription {
  std::u16string face;      // face name, may be empty (the default family)
  std::int32_t height = 0;  // the stored size, as stored
  std::uint8_t quality = 0;
  bool antialias = false;  // quality 5 (ClearType)
};

// A window rectangle in screen coordinates.
struct WindowRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

class Property {
 public:
  static constexpr std::size_t kPathLength = 259;     // 260-character buffers
  static constexpr std::size_t kFontNameLength = 31;  // 32-character buffers
  static constexpr std::size_t kDateFormatLength = 255;
  static constexpr std::size_t kFingerPrintSize = 33;
  static constexpr std::uint8_t kClearTypeQuality = 5;

  static Property& Instance();

  Property() = default;

  // Reads every setting. false (last error set, no field touched) when the
  // key cannot be opened. On success *firstRun is true when "TopDir" (unless
  // an override root stands in) or "PassTimeOut" was missing or unusable.
  [[nodiscard]] bool Load(bool* firstRun);
  // Writes the settings (not "WrapText"); stops at the first failure.
  [[nodiscard]] bool Save();
  // The "-root=" folder, trailing backslashes removed; replaces an earlier one.
  bool SetOverrideRoot(std::u16string_view text);
  [[nodiscard]] bool SaveWrapText();
  // Sets useTwoPane and writes "UseTwoPane" alone; a write failure is ignored.
  void SetTwoPanes(bool flag);

  // nullopt when the size is -1 (the control keeps its own font).
  std::optional<FontDescription> CreateTreeFont() const;
  std::optional<FontDescription> CreateEditorFont() const;

  std::u16string topDir;
  std::optional<std::u16string> overrideRoot;
  bool fingerPrintPresent = false;
  std::array<std::uint8_t, kFingerPrintSize> fingerPrint{};
  std::int32_t passTimeOut = 0;
  std::u16string selectViewFontName;
  std::int32_t selectViewFontSize = 0;
  std::uint8_t selectViewFontQuality = 0;
  std::u16string detailsViewFontName;
  std::int32_t detailsViewFontSize = 0;
  std::uint8_t detailsViewFontQuality = 0;
  std::u16string dateFormat1;
  std::u16string dateFormat2;
  DWORD keepCaret = 0;
  std::int32_t tabstop = 0;
  DWORD autoSelectMode = 0;
  DWORD singleClickMode = 0;
  std::array<DWORD, 5> appButton{};
  DWORD useTwoPane = 0;
  DWORD switchWindowTitle = 0;
  DWORD keepTitle = 0;
  std::u16string propertyDir;
  DWORD disableExtraActionButton = 0;
  std::int32_t sipSizeDelta = 0;
  DWORD wrapText = 0;
  DWORD openReadOnly = 0;
  std::u16string defaultNote;
  DWORD disableSaveDlg = 0;
  std::u16string extApp1;
  std::u16string extApp2;
  DWORD useSoftwareAssoc = 0;
  DWORD useSafeFileName = 0;
};

// The default root folder: the documents folder + "\NerloRoot".
std::u16string DefaultTopDir();

// "WinSize2": false with ERROR_INVALID_DATA when the value is not a string of
// seven integers (the caller keeps its defaults); a negative left or top
// edge reads as 0.
[[nodiscard]] bool ReadWindowPlacement(WindowRect* rect, int* split);
[[nodiscard]] bool WriteWindowPlacement(const WindowRect& rect, int split);

// A binary list of NUL-ended strings closed by an empty one ("BookMark").
// Load is false (last error set) when the value is missing or not binary.
[[nodiscard]] bool LoadStringList(std::u16string_view valueName, std::vector<std::u16string>* list);
[[nodiscard]] bool SaveStringList(std::u16string_view valueName,
                                  const std::vector<std::u16string>& list);

// Appends every string of the list to the combo box's entries in order and
// selects entry 0; an absent value leaves the box as it is.
void LoadHistory(HistoryList* combo, std::u16string_view valueName);
// Stores `newText` first, then the combo box's first `limit` entries without
// its case-insensitive duplicate of `newText`.
[[nodiscard]] bool SaveHistory(const HistoryList& combo, std::u16string_view valueName,
                               std::u16string_view newText, int limit);
