// File > Open Recent's list: newest first, each file once, ten at most, kept as text.
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config/preferences.h"
#include "window/recent_images.h"

// Checks the recent-image list as plain data: a vector that AddRecentImage keeps in order,
// RecentImageLabels turns into menu text, and WriteRecentImages and ReadRecentImages carry to and
// from Preferences. No window is opened, so the guiless main is enough. The label test runs once
// for each row of its data slot.
class RecentImagesTest : public QObject {
    Q_OBJECT
  private slots:
    void newest_first_once_and_ten_at_most() {
        std::vector<RecentImage> recent;
        // Twelve different paths, with the drives alternating 1, 2, 1 and so on. The two oldest, 0
        // and 1, must fall off, which leaves 11 at the front and 2 at the back.
        for (int i = 0; i < 12; i++)
            AddRecentImage(recent, {1 + i % 2, "/disks/" + std::to_string(i) + ".dsk"});
        QCOMPARE(recent.size(), size_t{10});
        QCOMPARE(recent.front().path, std::string("/disks/11.dsk"));
        QCOMPARE(recent.back().path, std::string("/disks/2.dsk"));
        AddRecentImage(recent, {1, "/disks/5.dsk"}); // again, now into drive 1
        QCOMPARE(recent.size(), size_t{10});
        // Image 5 was first added for drive 2 (1 + 5 % 2), so comparing the whole entry shows that
        // the new drive replaced the old one.
        QVERIFY((recent.front() == RecentImage{1, "/disks/5.dsk"}));
        QCOMPARE(std::count_if(recent.begin(), recent.end(),
                               [](const RecentImage& r) { return r.path == "/disks/5.dsk"; }),
                 1);
    }

    // Images of the same name in different folders are told apart by their folder.
    void labels_tell_apart_images_of_the_same_name_data() {
        QTest::addColumn<QStringList>("paths"); // each "DRIVE PATH"
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("names of their own")
            << QStringList{"1 /disks/game.dsk", "2 /disks/tools.nib"}
            << QStringList{"game.dsk (Disk 1)", "tools.nib (Disk 2)"};
        QTest::newRow("one name in two folders")
            << QStringList{"1 /home/a/one/game.dsk", "2 /disks/x.dsk", "1 /home/a/two/game.dsk"}
            << QStringList{"game.dsk in /home/a/one (Disk 1)", "x.dsk (Disk 2)",
                           "game.dsk in /home/a/two (Disk 1)"};
        QTest::newRow("at the root")
            << QStringList{"1 /game.dsk", "2 /b/game.dsk"}
            << QStringList{"game.dsk in / (Disk 1)", "game.dsk in /b (Disk 2)"};
    }
    void labels_tell_apart_images_of_the_same_name() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, labels);
        std::vector<RecentImage> recent;
        // One digit for the drive, one space, then the path: "2 /b/game.dsk" gives drive 2 and
        // "/b/game.dsk".
        for (const QString& entry : paths)
            recent.push_back({entry.left(1).toInt(), entry.mid(2).toStdString()});
        QStringList shown;
        for (const std::string& label : RecentImageLabels(recent))
            shown << QString::fromStdString(label);
        QCOMPARE(shown, labels);
    }

    void read_back_as_written_and_damaged_entries_left_out() {
        std::vector<RecentImage> recent{{2, "/a b/c.dsk"}, {1, "/d.nib"}};
        Preferences preferences;
        preferences.SetText("recent.5", "1 /stale.dsk"); // beyond the list: removed
        WriteRecentImages(recent, preferences);
        QVERIFY(ReadRecentImages(preferences) == recent);
        QVERIFY(!preferences.Has("recent.5"));
        std::vector<std::string> problems;
        // In order: a drive out of range, no space after the drive, a good entry, and an empty
        // path. Reading must carry on past the damaged entries to reach the third.
        Preferences damaged = Preferences::Parse(
            "recent.1 = 3 /x.dsk\nrecent.2 = 1/y.dsk\nrecent.3 = 2 /z.dsk\nrecent.4 = 1 \n",
            &problems);
        QVERIFY((ReadRecentImages(damaged) == std::vector<RecentImage>{{2, "/z.dsk"}}));
    }
};

QTEST_GUILESS_MAIN(RecentImagesTest)
#include "recent_images_test.moc"
