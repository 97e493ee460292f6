// Column lists (QTreeWidget with a header) whose columns fit their content:
// every column is as wide as its widest row or its header title, and the
// last one takes what room is left. On a desktop screen the list asks for
// the width that shows every column whole, as far as the screen allows; on
// a small screen it keeps the width its dialog gives it and scrolls
// sideways instead. The fit follows rows that are added or changed
// later.
#pragma once

class QTreeWidget;

void FitListColumns(QTreeWidget* list);

// The width `list` needs to show every column whole without scrolling
// sideways: the columns' content widths, the frame and room for the
// vertical scroll bar.
[[nodiscard]] int ListContentWidth(const QTreeWidget* list);
