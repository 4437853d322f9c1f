// Where the configuration and debugger windows open beside the main window: wholly on the
// screen, over the main window when neither side has room.
#include <QTest>

#include "window/window_geometry.h"

class WindowGeometryTest : public QObject {
    Q_OBJECT
  private slots:
    void beside_the_main_window_and_wholly_on_the_screen_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        const QRect hd(0, 0, 1920, 1080);
        QTest::newRow("right") << QRect(100, 100, 600, 400) << QSize(700, 500) << hd
                               << QPoint(100 + 600 + 8, 100);
        QTest::newRow("left, no room on the right")
            << QRect(1300, 100, 600, 400) << QSize(700, 500) << hd << QPoint(1300 - 8 - 700, 100);
        // The debugger had opened at x = 1828 on a 1920-pixel screen: over the window instead,
        // centred on it.
        QTest::newRow("over, no room on either side")
            << QRect(100, 50, 1720, 900) << QSize(700, 500) << hd
            << QPoint(100 + (1720 - 700) / 2, 50 + (900 - 500) / 2);
        // The configuration window had opened at x = 1370 on a 1600-pixel screen.
        QTest::newRow("over, a 1600-pixel screen")
            << QRect(200, 0, 1163, 800) << QSize(400, 250) << QRect(0, 0, 1600, 900)
            << QPoint(200 + (1163 - 400) / 2, (800 - 250) / 2);
        QTest::newRow("lifted above the bottom")
            << QRect(100, 900, 600, 150) << QSize(700, 500) << hd << QPoint(708, 1080 - 500);
        QTest::newRow("a second screen's area")
            << QRect(1920 + 100, 100, 600, 400) << QSize(700, 500) << QRect(1920, 0, 1920, 1080)
            << QPoint(1920 + 708, 100);
        QTest::newRow("larger than the screen: its corner on it")
            << QRect(0, 0, 1000, 700) << QSize(1200, 900) << QRect(0, 0, 1024, 768) << QPoint(0, 0);
    }
    void beside_the_main_window_and_wholly_on_the_screen() {
        QFETCH(QRect, main);
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        QPoint placed = PlaceBesideFrame(main, size, area);
        QCOMPARE(placed, place);
        if (size.width() <= area.width() && size.height() <= area.height())
            QVERIFY(area.contains(QRect(placed, size)));
    }
};

QTEST_MAIN(WindowGeometryTest)
#include "window_geometry_test.moc"
