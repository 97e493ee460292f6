// Property sheets: a dialog with one tab per page, OK and Cancel.
//
// A page is a PropertyPage object (derive from it) and a page template: a Qt
// Designer form whose base is QWidget, registered under the template id with
// NERLO_FORM_TEMPLATE(id, Ui::PageNNN) of ui/DialogTemplates.h. Controls are
// named "c" + control id, so DialogItem / DialogItemAs / SetDialogTexts of
// ui/ModalDialog.h find them on the page widget.
//
// What RunPropertySheet does with the pages, in the order they are given:
// - A page's form is built and its OnInit called the first time the page is
//   shown (the first page when the sheet opens); a page never shown keeps
//   its settings untouched and gets no other call.
// - Control commands (button clicks, edit and combo box changes, list
//   selection changes) reach the page's OnCommand with the control id and
//   the kNotify* code of ui/ModalDialog.h.
// - Leaving a page (the user picks another tab) calls its OnApply; false
//   keeps the user on the page (OnApply puts the focus where it belongs).
// - OK applies the current page, then every other page that was shown, in
//   page order; a page that refuses is brought up and the sheet stays open.
//   When all agree the sheet ends with 1.
// - Cancel (also Escape and the close button) calls OnReset on every page
//   that was shown and ends with 2. Values that OnApply already copied when a
//   page was left stay copied: nothing is undone.
// The sheet fills the screen on a small one (a handheld-sized screen) and is
// an ordinary dialog elsewhere. The modal flag is raised while it runs.
// Object names, for tests: the sheet "propertySheet", its QTabWidget
// "sheetTabs", each page widget "page" + template id, OK "c1", Cancel "c2".
#pragma once

#include <QWidget>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/NonCopyable.h"
#include "ui/DialogTemplates.h"

class Property;

class PropertyPage : NonCopyable {
 public:
  // The title is copied from message `titleMessage` (at most 255 characters).
  // `property` may be null for pages that keep no setting.
  PropertyPage(int templateId, int titleMessage, Property* property);
  // A title given as text.
  PropertyPage(int templateId, std::u16string_view title, Property* property);
  virtual ~PropertyPage() = default;

  int TemplateId() const { return templateId_; }
  const std::u16string& Title() const { return title_; }
  Property* GetProperty() const { return property_; }
  // The page widget once the page was shown (while the sheet is open), else nullptr.
  QWidget* Window() const { return window_; }

 protected:
  friend class PropertySheetWindow;

  // Fill the controls (first showing of the page).
  virtual void OnInit(QWidget* page) { (void)page; }
  // A control's command; the result is what the platform's page procedure returns.
  virtual int OnCommand(QWidget* page, int controlId, int notifyCode) {
    (void)page, (void)controlId, (void)notifyCode;
    return 0;
  }
  // Check the controls and copy their values out; false keeps the user on the page.
  virtual bool OnApply(QWidget* page) {
    (void)page;
    return true;
  }
  // The sheet was cancelled.
  virtual void OnReset(QWidget* page) { (void)page; }

 private:
  int templateId_;
  std::u16string title_;
  Property* property_;
  QWidget* window_ = nullptr;
  bool initialized_ = false;
};

// Runs the pages as one modal sheet over `owner` with that caption; 1 when
// the user confirmed, 2 when cancelled (also for an empty page list), -1
// with ERROR_RESOURCE_NAME_NOT_FOUND, and nothing shown, when a page's
// template is not registered.
int RunPropertySheet(QWidget* owner, std::span<PropertyPage* const> pages,
                     std::u16string_view caption);
// The same, opening on page `startPage` (the first page when out of range);
// the pages before it are built only when the user goes to them.
int RunPropertySheet(QWidget* owner, std::span<PropertyPage* const> pages,
                     std::u16string_view caption, int startPage);
