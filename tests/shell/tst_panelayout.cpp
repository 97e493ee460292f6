// The pane rectangles of the three layouts in both build variants, and the
// bounds of the divider.
#include <QtTest>

#include "shell/PaneLayout.h"
#include "ui/CommandIds.h"

// Qt Test pairs each slot with the one of the same name plus _data, which runs first and fills the
// table; the test then runs once per row. QFETCH looks a column up by the variable's name, so a
// column and its variable have to be renamed together, with the same type.
class PaneLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void twoPanes_data();
  void twoPanes();
  void singlePane_data();
  void singlePane();
  void divider_data();
  void divider();
  void fitSplit_data();
  void fitSplit();
  void firstWindow_data();
  void firstWindow();
  void dividerHandle_data();
  void dividerHandle();
};

void PaneLayoutTest::twoPanes_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<QRect>("area");
  QTest::addColumn<int>("split");
  QTest::addColumn<QRect>("tree");
  QTest::addColumn<QRect>("editor");
  QTest::addColumn<bool>("stacked");

  // The area is what the menu bar left (a 29-pixel bar takes 28 off).
  const QRect tall(0, 0, 240, 292), wide(0, 0, 320, 212), square(0, 0, 300, 272);
#ifdef PORTRAIT_ONLY_LAYOUT
  // Stacked, the editor starts at split plus gap and takes the rest of the height: 100 + 5 = 105,
  // and 292 - 105 = 187. These rows compile only in the portrait-only build, so one build never
  // checks both tables.
  QTest::newRow("240x320") << QSize(240, 320) << tall << 100 << QRect(0, 0, 240, 100)
                           << QRect(0, 105, 240, 187) << true;
  QTest::newRow("320x240 stacks too")
      << QSize(320, 240) << wide << 100 << QRect(0, 0, 320, 100) << QRect(0, 105, 320, 107) << true;
  QTest::newRow("square stacks") << QSize(300, 300) << square << 100 << QRect(0, 0, 300, 100)
                                 << QRect(0, 105, 300, 167) << true;
  // The split is not bounded here: the tree keeps 400 although the area is 292 high, and the
  // editor's height stops at 0 instead of going negative. Bounding is left to FitSplit.
  QTest::newRow("split past the area")
      << QSize(240, 320) << tall << 400 << QRect(0, 0, 240, 400) << QRect(0, 405, 240, 0) << true;
#else
  // The gap is 10 in this build, so the editor starts at 110 and gets 292 - 110 = 182.
  QTest::newRow("240x320") << QSize(240, 320) << tall << 100 << QRect(0, 0, 240, 100)
                           << QRect(0, 110, 240, 182) << true;
  // Side by side, the split counts along the width: the editor starts at 110 and gets 320 - 110 =
  // 210, both panes at the full height of 212.
  QTest::newRow("320x240") << QSize(320, 240) << wide << 100 << QRect(0, 0, 100, 212)
                           << QRect(110, 0, 210, 212) << false;
  // Equal sides are the boundary case: panes stack only when the height is the greater.
  QTest::newRow("square side by side") << QSize(300, 300) << square << 100 << QRect(0, 0, 100, 272)
                                       << QRect(110, 0, 190, 272) << false;
  QTest::newRow("split past the area")
      << QSize(240, 320) << tall << 400 << QRect(0, 0, 240, 400) << QRect(0, 410, 240, 0) << true;
#endif
}

void PaneLayoutTest::twoPanes() {
  QFETCH(QSize, client);
  QFETCH(QRect, area);
  QFETCH(int, split);
  QFETCH(QRect, tree);
  QFETCH(QRect, editor);
  QFETCH(bool, stacked);
  // The portraitOnly argument is left out, so the result follows the build; that is why the
  // expected rows differ under the #ifdef.
  const PaneGeometry g = ComputePaneLayout(client, area, split, kLayoutTwoPanes);
  QCOMPARE(g.tree, tree);
  QCOMPARE(g.editor, editor);
  QCOMPARE(g.stacked, stacked);
  QVERIFY(g.treeVisible);
  QVERIFY(g.editorVisible);
}

void PaneLayoutTest::singlePane_data() {
  QTest::addColumn<int>("layout");
  QTest::addColumn<bool>("treeVisible");
  QTest::addColumn<bool>("editorVisible");
  QTest::newRow("tree only") << kLayoutTreeOnly << true << false;
  QTest::newRow("editor only") << kLayoutEditorOnly << false << true;
}

void PaneLayoutTest::singlePane() {
  QFETCH(int, layout);
  QFETCH(bool, treeVisible);
  QFETCH(bool, editorVisible);
  const QRect area(0, 0, 240, 292);
  const PaneGeometry g = ComputePaneLayout(QSize(240, 320), area, 100, layout);
  // Both rectangles are the whole area and the split of 100 has no effect; only the visibility
  // flags tell which pane is shown.
  QCOMPARE(g.tree, area);
  QCOMPARE(g.editor, area);
  QCOMPARE(g.treeVisible, treeVisible);
  QCOMPARE(g.editorVisible, editorVisible);
}

void PaneLayoutTest::divider_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("extent");
  QTest::addColumn<int>("split");
  QTest::newRow("5 from the top") << 5 << 320 << 20;
  QTest::newRow("at the bottom edge") << 320 << 320 << 300;
  QTest::newRow("past the edge") << 500 << 320 << 300;
  QTest::newRow("above the window") << -40 << 320 << 20;
  QTest::newRow("inside") << 150 << 320 << 150;
  QTest::newRow("exactly 20") << 20 << 320 << 20;
  // The bounds cross here: the upper one is 30 - 20 = 10, below the lower one of 20. Applying the
  // lower bound last gives 20.
  QTest::newRow("client under 40: lower bound wins") << 10 << 30 << 20;
}

void PaneLayoutTest::divider() {
  QFETCH(int, position);
  QFETCH(int, extent);
  QFETCH(int, split);
  QCOMPARE(DividerSplit(position, extent), split);
}

// A kept split is laid out as it is where it leaves both panes their
// minimum (a quarter of the free area, 20 to 120 pixels), else bounded by
// it, so that neither pane is a sliver and the divider stays inside the area.
void PaneLayoutTest::fitSplit_data() {
  QTest::addColumn<int>("split");
  QTest::addColumn<int>("extent");
  QTest::addColumn<int>("gap");
  QTest::addColumn<int>("fitted");
  QTest::newRow("fits") << 160 << 292 << 10 << 160;
  QTest::newRow("at the editor's minimum") << 212 << 292 << 10 << 212;
  // Free space is 292 - 10 = 282, a quarter of it is 70, so the split may run from 70 to 282 - 70
  // = 212. The drag alone would allow 292 - 20 = 272.
  QTest::newRow("at the drag's bound") << 272 << 292 << 10 << 212;
  // A quarter of the free 600 would be 150; the cap makes it 120, hence 600 - 120 = 480.
  QTest::newRow("past the free area") << 620 << 610 << 10 << 480;
  QTest::newRow("portrait-only build at 640x480") << 460 << 450 << 5 << 334;
  QTest::newRow("420 wide, split kept from 1000") << 640 << 420 << 10 << 308;
  QTest::newRow("minimum window") << 160 << 240 << 10 << 160;
  QTest::newRow("minimum window, split at the edge") << 220 << 240 << 10 << 173;
  QTest::newRow("large window keeps 120") << 1300 << 1366 << 10 << 1236;
  // The free 20 pixels cannot hold two minimums of 20, so the lower bound wins and the editor gets
  // nothing.
  QTest::newRow("area under 40") << 100 << 30 << 10 << 20;
  QTest::newRow("small split") << 10 << 292 << 10 << 70;
}

void PaneLayoutTest::fitSplit() {
  QFETCH(int, split);
  QFETCH(int, extent);
  QFETCH(int, gap);
  QFETCH(int, fitted);
  QCOMPARE(FitSplit(split, extent, gap), fitted);
  // The row with 30 pixels has to stop here: its editor gets 30 - 10 - 20 = 0, which would fail
  // the last check against 20 / 4 = 5.
  if (extent < 2 * kMinSplitMargin + gap) return;
  // The divider after it lies inside the area, and neither pane is a sliver.
  QVERIFY(fitted + gap <= extent);
  QVERIFY(fitted >= std::min(kMinPaneExtent, (extent - gap) / 4));
  QVERIFY(extent - gap - fitted >= std::min(kMinPaneExtent, (extent - gap) / 4));
}

// The first window fits the screen; on a landscape screen it is landscape
// itself, so that the two panes stand side by side.
void PaneLayoutTest::firstWindow_data() {
  QTest::addColumn<QSize>("available");
  QTest::addColumn<bool>("portraitOnly");
  QTest::addColumn<QSize>("size");
  // On a landscape screen the size is three fifths of the width and three quarters of the height:
  // 768 and 600. The next rows show the cap of 1024x720.
  QTest::newRow("1280x800") << QSize(1280, 800) << false << QSize(768, 600);
  QTest::newRow("1920x1040") << QSize(1920, 1040) << false << QSize(1024, 720);
  QTest::newRow("3840x2100") << QSize(3840, 2100) << false << QSize(1024, 720);
  // Three fifths and three quarters would give 480x420, so the lower limit of 640x480 applies.
  QTest::newRow("800x560") << QSize(800, 560) << false << QSize(640, 480);
  // A tenth of the height is left for the window's frame.
  QTest::newRow("620x460, cut to the screen") << QSize(620, 460) << false << QSize(620, 414);
  QTest::newRow("1366x768 at twice the scale")
      << QSize(683, 384) << false << QSize(640, 346);
  // A tenth off the height would leave 216, yet the full 240 is expected.
  QTest::newRow("320x240, the handheld's landscape") << QSize(320, 240) << false << QSize(320, 240);
  QTest::newRow("portrait 800x1280") << QSize(800, 1280) << false << QSize(480, 640);
  QTest::newRow("portrait 240x320") << QSize(240, 320) << false << QSize(240, 288);
  QTest::newRow("portrait-only build, landscape screen") << QSize(1280, 800) << true << QSize(480, 640);
  // A default QSize is invalid, -1 by -1, and gets the portrait size.
  QTest::newRow("no screen") << QSize() << false << QSize(480, 640);
  QTest::newRow("tiny screen") << QSize(200, 100) << false << kMinimumWindowSize;
}

void PaneLayoutTest::firstWindow() {
  QFETCH(QSize, available);
  QFETCH(bool, portraitOnly);
  QFETCH(QSize, size);
  const QSize first = FirstWindowSize(available, portraitOnly);
  QCOMPARE(first, size);
  // This also covers the tiny screen, so a kMinimumWindowSize that stacks would fail here. The
  // invalid size is skipped, as its sides are equal.
  if (!portraitOnly && available.width() > available.height())
    QVERIFY(!IsStackedLayout(first, false));
}

// The handle covers the gap between the panes, and only in two-pane layout.
void PaneLayoutTest::dividerHandle_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<int>("layout");
  QTest::addColumn<bool>("portraitOnly");
  QTest::addColumn<QRect>("handle");
  QTest::newRow("side by side") << QSize(640, 480) << kLayoutTwoPanes << false
                                << QRect(200, 0, 10, 452);
  QTest::newRow("stacked") << QSize(480, 640) << kLayoutTwoPanes << false << QRect(0, 200, 480, 10);
  QTest::newRow("portrait-only build") << QSize(640, 480) << kLayoutTwoPanes << true
                                       << QRect(0, 200, 640, 5);
  QTest::newRow("tree only") << QSize(640, 480) << kLayoutTreeOnly << false << QRect();
  QTest::newRow("editor only") << QSize(640, 480) << kLayoutEditorOnly << false << QRect();
}

void PaneLayoutTest::dividerHandle() {
  QFETCH(QSize, client);
  QFETCH(int, layout);
  QFETCH(bool, portraitOnly);
  QFETCH(QRect, handle);
  const QRect area(0, 0, client.width(), client.height() - 28);
  // Passing portraitOnly outright lets either build check both variants, unlike twoPanes.
  const PaneGeometry g = ComputePaneLayout(client, area, 200, layout, portraitOnly);
  const QRect got = DividerRect(g, PaneGap(portraitOnly));
  QCOMPARE(got, handle);
  // An empty handle is a null QRect, which no rectangle contains, so the last check would fail for
  // single panes. For side by side the handle covers x 200 to 209, between a tree ending at 199
  // and an editor starting at 210.
  if (!got.isEmpty()) {
    QVERIFY(!got.intersects(g.tree));
    QVERIFY(!got.intersects(g.editor));
    QVERIFY(area.contains(got));
  }
}

// No application object is created, so these tests have to keep to plain geometry, without widgets
// or an event loop.
QTEST_APPLESS_MAIN(PaneLayoutTest)
#include "tst_panelayout.moc"
