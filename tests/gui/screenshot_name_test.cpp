// The name the screenshot panel suggests: the image's, else the program's, numbered past the
// files already there.
#include <QTest>

#include <string>

#include "test_support.h"
#include "window/screenshot_name.h"

// Runs SuggestedScreenshotName once for each row, in a fresh temporary directory filled with that
// row's files, so that numbers taken in one row cannot affect the next.
class ScreenshotNameTest : public QObject {
    Q_OBJECT
  private slots:
    void suggested_name_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QStringList>("present"); // files already in the directory
        QTest::addColumn<QString>("name");
        QTest::newRow("no image") << "" << QStringList{} << "tarvelin.png";
        QTest::newRow("the image's name")
            << "/disks/Lode Runner.dsk" << QStringList{} << "Lode Runner.png";
        // The plain name counts as the first, so numbering begins at 2; with game.png and
        // game-2.png taken, 3 is the first free number.
        QTest::newRow("numbered past those there")
            << "/disks/game.woz" << QStringList{"game.png", "game-2.png"} << "game-3.png";
        // Whatever follows the last dot is cut, even when it is no known image type.
        QTest::newRow("a name without an extension")
            << "/disks/side.a" << QStringList{} << "side.png";
        // A leading dot starts the name and not an extension; cutting there would leave an empty
        // name.
        QTest::newRow("a dot file")
            << "/disks/.hidden" << QStringList{"tarvelin.png"} << ".hidden.png";
    }
    void suggested_name() {
        QFETCH(QString, image);
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        TempDir dir;
        for (const QString& file : present)
            WriteFileBytes(dir.File(file.toStdString()), {0});
        QCOMPARE(QString::fromStdString(SuggestedScreenshotName(image.toStdString(), dir.path())),
                 name);
    }
};

QTEST_MAIN(ScreenshotNameTest)
#include "screenshot_name_test.moc"
