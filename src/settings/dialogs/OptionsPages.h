// The nine pages of the Options dialog, in the sheet's order. Each copies
// its settings into the controls when first shown (OnInit) and checks and
// copies them back into Property when the user leaves the page or confirms
// the sheet (OnApply); a refusal leaves the focus on the offending control.
// The nine are declared together, as the sheet lists them; each page is
// written in a file of its own named after its class (MemoPage.cpp, ...).
#pragma once

#include <string>
#include <string_view>

#include "settings/MessageIds.h"
#include "settings/dialogs/PropertyPage.h"

// Page templates (resources/pageNNN.ui).
constexpr int kMemoPageId = 106;
constexpr int kTopPageId = 127;
constexpr int kSecurityPageId = 111;
constexpr int kFontPageId = 112;
constexpr int kDatePageId = 116;
constexpr int kMemoViewPageId = 119;
constexpr int kExtAppPageId = 135;
constexpr int kAppButtonPageId = 120;
constexpr int kSipPageId = 128;

// "Memo": "TopDir", "KeepTitle", "OpenReadOnly", the "TopDirHistory".
class MemoPage : public PropertyPage {
 public:
  explicit MemoPage(Property* property) : PropertyPage(kMemoPageId, kMsgMemoPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
};

// "Toppage": "DefaultNote", with the tree's selection for "Use selected".
class TopPage : public PropertyPage {
 public:
  TopPage(Property* property, std::u16string_view currentLocation)
      : PropertyPage(kTopPageId, kMsgTopPage, property), currentLocation_(currentLocation) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;

 private:
  std::u16string currentLocation_;
};

// "Security": "PassTimeOut" (1 to 60), "UseSafeFileName".
class SecurityPage : public PropertyPage {
 public:
  explicit SecurityPage(Property* property)
      : PropertyPage(kSecurityPageId, kMsgSecurityPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};

// "Font": the face name, size and quality of the tree's and the editor's font.
class FontPage : public PropertyPage {
 public:
  explicit FontPage(Property* property) : PropertyPage(kFontPageId, kMsgFontPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
};

// "Date": "DateFormat1", "DateFormat2".
class DatePage : public PropertyPage {
 public:
  explicit DatePage(Property* property) : PropertyPage(kDatePageId, kMsgDatePage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};

// "Memo view": "KeepCaret", "Tabstop", "SwitchWindowTitle", "DisableSaveDlg".
class MemoViewPage : public PropertyPage {
 public:
  explicit MemoViewPage(Property* property)
      : PropertyPage(kMemoViewPageId, kMsgMemoViewPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};

// "External Apps": "UseSoftwareAssoc", "ExtApp1", "ExtApp2".
class ExtAppPage : public PropertyPage {
 public:
  explicit ExtAppPage(Property* property) : PropertyPage(kExtAppPageId, kMsgExtAppPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  int OnCommand(QWidget* page, int controlId, int notifyCode) override;
  bool OnApply(QWidget* page) override;
};

// "AppButton": "AppButton1" to "AppButton5", "DisableExtraActionButton".
class AppButtonPage : public PropertyPage {
 public:
  explicit AppButtonPage(Property* property)
      : PropertyPage(kAppButtonPageId, kMsgAppButtonPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};

// "SIP": "SipSizeDelta" (16 when kept, else 0).
class SipPage : public PropertyPage {
 public:
  explicit SipPage(Property* property) : PropertyPage(kSipPageId, kMsgSipPage, property) {}

 protected:
  void OnInit(QWidget* page) override;
  bool OnApply(QWidget* page) override;
};

// Makes the folder and every missing parent; the path must begin with "\".
// False (last error set; ERROR_FILE_EXISTS when a file stands in the way,
// ERROR_PATH_NOT_FOUND for a path without the leading "\") on failure.
[[nodiscard]] bool CreateFolderWithParents(std::u16string_view path);
