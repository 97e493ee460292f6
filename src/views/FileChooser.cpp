#include "views/FileChooser.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/Strings.h"
#include "settings/MessageTable.h"
#include "ui/ListColumns.h"
#include "ui/MenuBarImages.h"
#include "ui/ModalMessageBox.h"
#include "ui_dialog107.h"
#include "views/ViewSupport.h"

static void InitChooserResources() { Q_INIT_RESOURCE(nerlo); }

namespace {

constexpr int kImageFolder = 0;
constexpr int kImageFolderSelected = 1;
constexpr int kImageFile = 2;
constexpr int kImageRoot = 3;
constexpr int kKindRole = Qt::UserRole + 1;  // the image index of the item
constexpr qsizetype kMaxText = 259;

// The chooser while its dialog is up.
class ChooserDialog : public QDialog {
 public:
  ChooserDialog(QWidget* owner, const QList<QIcon>& images, std::u16string_view title,
                std::u16string_view pattern)
      : QDialog(owner), images_(images), pattern_(ToQ(pattern)) {
    ui_.setupUi(this);
    setWindowTitle(ToQ(Msg(kMsgSelectFile)));
    ui_.c1->setText(ToQ(Msg(kMsgOk)));
    ui_.c2->setText(ToQ(Msg(kMsgCancel)));
    tree_ = ui_.c1004;
    tree_->clear();
    // The top of the file system, as the host writes it.
    auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("/")));
    SetImage(root, kImageRoot);
    tree_->addTopLevelItem(root);
    AddPlaceholder(root);
    setWindowTitle(ToQ(title));
    // The folder list has no label: it is named after the dialog.
    tree_->setAccessibleName(windowTitle());
    // Long folder names are shown whole: the list (and with it the dialog)
    // widens to the names shown as folders are opened, as far as the
    // screen allows, instead of cutting them short.
    FitListColumns(tree_);
    ui_.c1->setEnabled(false);
    connect(tree_, &QTreeWidget::itemExpanded, this, &ChooserDialog::OnExpanded);
    connect(tree_, &QTreeWidget::itemCollapsed, this, &ChooserDialog::OnCollapsed);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &ChooserDialog::OnSelection);
    connect(ui_.c1, &QPushButton::clicked, this, &ChooserDialog::OnOk);
    connect(ui_.c2, &QPushButton::clicked, this, &QDialog::reject);
  }

  const std::u16string& Result() const { return result_; }

  // Expands the tree down `start` ("\a\b\" or "\a\b\file") as far as
  // its folders exist and selects the deepest entry reached.
  void OpenAt(std::u16string_view start) {
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    if (!item || start.empty() || start.front() != u'\\') return;
    const QStringList parts = ToQ(start).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
      item->setExpanded(true);
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < item->childCount() && !next; ++i) {
        if (item->child(i)->text(0) == part) next = item->child(i);
      }
      if (!next) break;
      item = next;
    }
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item);
  }

 private:
  bool FileMode() const { return !pattern_.isEmpty(); }

  void SetImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kKindRole, image);
    if (image >= 0 && image < images_.size()) item->setIcon(0, images_[image]);
  }

  void AddPlaceholder(QTreeWidgetItem* item) {
    auto* dummy = new QTreeWidgetItem(QStringList(QStringLiteral("DUMMY")));
    SetImage(dummy, kImageFolder);
    item->addChild(dummy);
  }

  // "\" and the texts below the root, each followed by "\".
  std::u16string PathOf(QTreeWidgetItem* item) const {
    std::u16string path;
    for (QTreeWidgetItem* i = item; i && i->parent(); i = i->parent()) {
      path.insert(0, FromQ(i->text(0)) + u"\\");
    }
    path.insert(0, u"\\");
    if (path.size() > static_cast<std::size_t>(kMaxText)) path.resize(kMaxText);
    return path;
  }

  bool Matches(const QFileInfo& info) const {
    // Programs on this system seldom end in ".exe": the application pattern
    // stands for every executable file.
    if (pattern_.compare(QStringLiteral("*.exe"), Qt::CaseInsensitive) == 0) {
      return info.isExecutable() ||
             info.suffix().compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0;
    }
    return QDir::match(pattern_, info.fileName());
  }

  void OnExpanded(QTreeWidgetItem* item) {
    const std::u16string path = PathOf(item);
    if (item->childCount() > 0) delete item->child(0);
    QDir dir(HostPath(path));
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    int folders = 0;
    for (const QFileInfo& info : entries) {
      if (!info.isDir()) continue;
      QString name = info.fileName().left(kMaxText);
      int pos = 0;
      while (pos < folders && item->child(pos)->text(0).compare(name, Qt::CaseInsensitive) < 0) {
        ++pos;
      }
      auto* child = new QTreeWidgetItem(QStringList(name));
      SetImage(child, kImageFolder);
      item->insertChild(pos, child);
      AddPlaceholder(child);
      ++folders;
    }
    if (!FileMode()) return;
    for (const QFileInfo& info : entries) {
      if (info.isDir() || !Matches(info)) continue;
      QString name = info.fileName().left(kMaxText);
      int pos = folders;
      while (pos < item->childCount() &&
             item->child(pos)->text(0).compare(name, Qt::CaseInsensitive) < 0) {
        ++pos;
      }
      auto* child = new QTreeWidgetItem(QStringList(name));
      SetImage(child, kImageFile);
      item->insertChild(pos, child);
    }
  }

  void OnCollapsed(QTreeWidgetItem* item) {
    // A selection deeper down would vanish without a selection change and
    // leave OK as it was; the collapsed folder takes it.
    for (QTreeWidgetItem* i = tree_->currentItem(); i; i = i->parent()) {
      if (i->parent() == item) {
        tree_->setCurrentItem(item);
        break;
      }
    }
    while (item->childCount() > 0) delete item->child(item->childCount() - 1);
    AddPlaceholder(item);
  }

  void OnSelection(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (previous && previous->data(0, kKindRole).toInt() == kImageFolderSelected) {
      SetImage(previous, kImageFolder);
    }
    const int kind = current ? current->data(0, kKindRole).toInt() : -1;
    if (current && kind == kImageFolder) SetImage(current, kImageFolderSelected);
    ui_.c1->setEnabled(current && (!FileMode() || kind == kImageFile));
  }

  void OnOk() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) return;
    const bool isFile = item->data(0, kKindRole).toInt() == kImageFile;
    if (FileMode() && !isFile) return;
    result_ = PathOf(item);
    // A file's path loses the "\" after its name; a folder's keeps it.
    if (FileMode() && !result_.empty()) result_.pop_back();
    accept();
  }

  Ui::Dialog107 ui_;
  const QList<QIcon>& images_;
  QString pattern_;
  QTreeWidget* tree_ = nullptr;
  std::u16string result_;
};

}  // namespace

int FileChooser::Run(QWidget* owner, std::u16string_view title, std::u16string_view pattern,
                     std::u16string_view start) {
  if (images_.isEmpty()) {
    InitChooserResources();
    for (int i = 0; i < 4; ++i) {
      const QString path = QStringLiteral(":/icons/chooser/%1.svg").arg(i, 2, 10, QChar(u'0'));
      const QIcon icon = DrawnImage(path);
      if (!QFile::exists(path)) {
        images_.clear();
        return 2;
      }
      images_.append(icon);
    }
  }
  title_.assign(title);
  pattern_.assign(pattern);
  ChooserDialog dialog(owner, images_, title_, pattern_);
  dialog.OpenAt(start);
  ModalScope modal;
  if (dialog.exec() != QDialog::Accepted) return 2;
  result_ = dialog.Result();
  return 1;
}

void FileChooser::Release() { images_.clear(); }
