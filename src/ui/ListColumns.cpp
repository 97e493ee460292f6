#include "ui/ListColumns.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace {

// A screen this smallScreen or smaller keeps the dialogs at the size they were
// laid out for, as a handheld shows them.
constexpr int kSmallScreenWidth = 640;
constexpr int kSmallScreenHeight = 480;

// A list never asks for more than this share of the screen's width.
constexpr int kScreenShareNumerator = 3;
constexpr int kScreenShareDenominator = 4;

constexpr char kFittedProperty[] = "nerloFitColumns";

int ColumnContentWidth(const QTreeWidget* list, int column) {
  const QHeaderView* header = list->header();
  const int titles = header->isHidden() ? 0 : header->sectionSizeHint(column);
  // The tree's own hint counts the indentation and icons of the rows.
  const QAbstractItemView* view = list;
  return std::max(view->sizeHintForColumn(column), titles);
}

void Refit(QTreeWidget* list) {
  QHeaderView* header = list->header();
  const int columns = list->columnCount();
  const QScreen* screen = list->screen() ? list->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const bool smallScreen = !area.isValid() || area.width() <= kSmallScreenWidth ||
                           area.height() <= kSmallScreenHeight;
  const int needed = ListContentWidth(list);
  const int limit =
      smallScreen ? 0 : area.width() * kScreenShareNumerator / kScreenShareDenominator;
  // The last column takes the room left only when every column fits; else
  // it keeps its content width too and the list scrolls sideways to it
  // instead of cutting it.
  const bool fits = needed <= limit;
  header->setStretchLastSection(fits);
  for (int column = 0; column < columns; ++column) {
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    if (column + 1 < columns || !fits) list->setColumnWidth(column, ColumnContentWidth(list, column));
  }
  if (!smallScreen) list->setMinimumWidth(std::min(needed, limit));
}

}  // namespace

int ListContentWidth(const QTreeWidget* list) {
  int width = 2 * list->frameWidth();
  for (int column = 0; column < list->columnCount(); ++column)
    width += ColumnContentWidth(list, column);
  width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  return width;
}

void FitListColumns(QTreeWidget* list) {
  if (!list) return;
  Refit(list);
  if (list->property(kFittedProperty).toBool()) return;
  list->setProperty(kFittedProperty, true);
  QAbstractItemModel* model = list->model();
  const auto refit = [list] { Refit(list); };
  // Rows taken away never need more room, and the model takes its rows away
  // while the list is destroyed, so only new and changed rows refit.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, list, refit);
  QObject::connect(model, &QAbstractItemModel::dataChanged, list, refit);
}
