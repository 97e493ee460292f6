// Shared by the Qt tests: a private ground (a temporary folder with the
// registry file and the root folder of the notes, fresh settings whose root is
// that folder) and scripted message boxes.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QString>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MessageBox.h"
#include "platform/Win32.h"
#include "settings/MessageTable.h"
#include "settings/Property.h"

// The registry lives in `tmp`, the notes below `hostRoot` (`root` in the
// inside form); the message table is read again and the settings start from
// their defaults with that root. NERLO_REGISTRY stays set when it goes.
class PrivateRoot {
 public:
  PrivateRoot() {
    QVERIFY(tmp.isValid());
    qputenv("NERLO_REGISTRY", tmp.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    MessageTable::Instance().Reset();
    hostRoot = tmp.filePath(QStringLiteral("root"));
    QDir().mkpath(hostRoot);
    root = FromHostPath(hostRoot.toStdString());
    Property& p = Property::Instance();
    p = Property();
    p.topDir = root;
  }
  PrivateRoot(const PrivateRoot&) = delete;
  PrivateRoot& operator=(const PrivateRoot&) = delete;

  // Files below the root; `rel` uses "/".
  QString HostFile(const QString& rel) const { return hostRoot + QLatin1Char('/') + rel; }
  void WriteFile(const QString& rel, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(HostFile(rel)).absolutePath());
    QFile f(HostFile(rel));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir tmp;
  QString hostRoot;
  std::u16string root;
};

struct ShownBox {
  std::u16string text;
  std::u16string caption;
  unsigned type;
};

// Message boxes: every box is recorded; answers come from the queue, else
// Yes for a question, OK otherwise.
class BoxScript {
 public:
  BoxScript() {
    SetMessageBoxHandler(
        [this](std::u16string_view text, std::u16string_view caption, unsigned type) {
          boxes.push_back({std::u16string(text), std::u16string(caption), type});
          if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
          }
          return (type & 0xF) == MB_YESNOCANCEL || (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
  }
  ~BoxScript() { SetMessageBoxHandler(nullptr); }
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  bool Shown(int number) const {
    for (const ShownBox& b : boxes) {
      if (b.text == Msg(number)) return true;
    }
    return false;
  }
  bool ShownPrefix(std::u16string_view prefix) const {
    for (const ShownBox& b : boxes) {
      if (b.text.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
  }
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
};

// Empty when every column of a shown `list` is at least as wide as its
// widest row and its header title and the columns fit the list without
// scrolling sideways; else what is cut.
inline QString CutColumns(const QTreeWidget* list) {
  QString cut;
  const QHeaderView* header = list->header();
  for (int column = 0; column < list->columnCount(); ++column) {
    const QAbstractItemView* view = list;
    const int needed = std::max(view->sizeHintForColumn(column),
                                header->isHidden() ? 0 : header->sectionSizeHint(column));
    if (list->columnWidth(column) < needed)
      cut += QStringLiteral("column %1: %2 < %3; ")
                 .arg(column)
                 .arg(list->columnWidth(column))
                 .arg(needed);
  }
  if (header->length() > list->viewport()->width())
    cut += QStringLiteral("columns %1 > view %2").arg(header->length()).arg(list->viewport()->width());
  return cut;
}
