#include "settings/dialogs/PropertyPage.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "ui/DialogTemplates.h"
#include "ui/ModalDialog.h"
#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"

namespace {

// Page titles are fixed buffers of 256 characters on the sheet.
constexpr std::size_t kTitleLength = 255;

// A screen this small or smaller gets the sheet over the whole of it, as a
// handheld shows it.
constexpr int kSmallScreenWidth = 640;
constexpr int kSmallScreenHeight = 480;

}  // namespace

PropertyPage::PropertyPage(int templateId, int titleMessage, Property* property)
    : PropertyPage(templateId, Msg(titleMessage), property) {}

PropertyPage::PropertyPage(int templateId, std::u16string_view title, Property* property)
    : templateId_(templateId), title_(title.substr(0, kTitleLength)), property_(property) {}

// The sheet: a tab per page over OK and Cancel. Pages are built lazily; the
// switch away from a page is taken back when the page refuses to be left.
class PropertySheetWindow : public QDialog {
 public:
  PropertySheetWindow(QWidget* owner, std::span<PropertyPage* const> pages,
                      std::u16string_view caption, int startPage = 0)
      : QDialog(owner), pages_(pages.begin(), pages.end()) {
    setObjectName(QStringLiteral("propertySheet"));
    setWindowTitle(ToQ(caption));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("sheetTabs"));
    for (PropertyPage* page : pages_) {
      auto* holder = new QWidget;
      holder->setObjectName(QStringLiteral("page%1").arg(page->TemplateId()));
      tabs_->addTab(holder, ToQ(page->Title()));
    }
    layout->addWidget(tabs_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(ToQ(Msg(kMsgOk)), this);
    ok->setObjectName(QStringLiteral("c1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(ToQ(Msg(kMsgCancel)), this);
    cancel->setObjectName(QStringLiteral("c2"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (startPage < 0 || startPage >= static_cast<int>(pages_.size())) startPage = 0;
    current_ = startPage;
    InitPage(startPage);
    tabs_->setCurrentIndex(startPage);
    FocusFirstField(startPage);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
  }

  // On a desktop screen: every tab shown at once (no scroll arrows, no
  // elided titles) and the sheet at the size of its largest page, so that
  // it keeps one size from page to page. Each page's controls are built once
  // in a scratch widget to measure it; the pages themselves are still built
  // when first shown.
  void FitLargestPage() {
    tabs_->tabBar()->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    QSize largest;
    for (PropertyPage* page : pages_) {
      QWidget scratch;
      if (!BuildFormTemplate(page->TemplateId(), &scratch)) continue;
      largest = largest.expandedTo(scratch.sizeHint());
    }
    for (int i = 0; i < tabs_->count(); ++i) Holder(i)->setMinimumSize(largest);
  }

  ~PropertySheetWindow() override {
    for (PropertyPage* page : pages_) page->window_ = nullptr;
  }

  void accept() override {
    // The current page first, then the others that were shown, in order.
    if (!ApplyPage(current_)) return;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
      if (i == current_ || !pages_[i]->initialized_) continue;
      // A refusing page must be visible so that it can take the focus.
      ShowPageWithoutLeaving(i);
      if (!ApplyPage(i)) return;
    }
    done(1);
  }

  void reject() override {
    for (PropertyPage* page : pages_)
      if (page->initialized_) page->OnReset(page->window_);
    done(2);
  }

 private:
  QWidget* Holder(int index) const { return tabs_->widget(index); }

  void InitPage(int index) {
    PropertyPage* page = pages_[index];
    if (page->initialized_) return;
    QWidget* holder = Holder(index);
    // Every template was found before the sheet opened.
    (void)BuildFormTemplate(page->TemplateId(), holder);
    page->window_ = holder;
    page->initialized_ = true;
    ConnectControls(page, holder);
    page->OnInit(holder);
  }

  bool ApplyPage(int index) {
    PropertyPage* page = pages_[index];
    return page->OnApply(page->window_);
  }

  void ShowPageWithoutLeaving(int index) {
    switching_ = true;
    tabs_->setCurrentIndex(index);
    current_ = index;
    switching_ = false;
  }

  void OnTabChanged(int index) {
    if (switching_ || index == current_ || index < 0) return;
    const int left = current_;
    // Back to the page being left, so that a refusal can focus its control.
    ShowPageWithoutLeaving(left);
    if (!ApplyPage(left)) return;
    // Built while still hidden, so its controls come up with it.
    InitPage(index);
    ShowPageWithoutLeaving(index);
    FocusFirstField(index);
  }

  // The keyboard goes to the first control of the page that takes it, not
  // to the tab bar.
  void FocusFirstField(int index) {
    QWidget* holder = Holder(index);
    // A page built after the buttons has its controls later in the chain.
    for (QWidget* w = holder->nextInFocusChain(); w && w != holder; w = w->nextInFocusChain()) {
      if (!holder->isAncestorOf(w)) continue;
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  }

  void ConnectControls(PropertyPage* page, QWidget* holder) {
    ConnectDialogCommands(holder, this,
                          [page, holder](int id, int code) { page->OnCommand(holder, id, code); });
  }

  std::vector<PropertyPage*> pages_;
  QTabWidget* tabs_ = nullptr;
  int current_ = 0;
  bool switching_ = false;
};

int RunPropertySheet(QWidget* owner, std::span<PropertyPage* const> pages,
                     std::u16string_view caption) {
  return RunPropertySheet(owner, pages, caption, 0);
}

int RunPropertySheet(QWidget* owner, std::span<PropertyPage* const> pages,
                     std::u16string_view caption, int startPage) {
  if (pages.empty()) return 2;
  for (const PropertyPage* page : pages) {
    if (!HasFormTemplate(page->TemplateId())) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return -1;
    }
  }
  ModalScope modal;
  PropertySheetWindow sheet(owner, pages, caption, startPage);
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  if (area.isValid() && (area.width() <= kSmallScreenWidth || area.height() <= kSmallScreenHeight))
    sheet.setWindowState(Qt::WindowMaximized);
  else
    sheet.FitLargestPage();
  return sheet.exec();
}
