// File > Open Recent's list: newest first, each file once, ten at most, kept as text.
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config/preferences.h"
#include "window/recent_images.h"

// Checks the list of recent images in memory, then its way through Preferences and back, using
// plain values with no window or disk file.
class RecentImagesTest : public QObject {
    Q_OBJECT
  private slots:
    void newest_first_once_and_ten_at_most() {
        std::vector<RecentImage> recent;
        // Drives alternate: entry 5 goes to drive 2, entry 11 too. Twelve additions to a list of
        // ten push out 0 and 1, leaving 11 down to 2.
        for (int i = 0; i < 12; i++)
            AddRecentImage(recent, {1 + i % 2, "/disks/" + std::to_string(i) + ".dsk"});
        QCOMPARE(recent.size(), size_t{10});
        QCOMPARE(recent.front().path, std::string("/disks/11.dsk"));
        QCOMPARE(recent.back().path, std::string("/disks/2.dsk"));
        // The path alone identifies an entry: the old one for drive 2 is replaced, not kept beside
        // the new one.
        AddRecentImage(recent, {1, "/disks/5.dsk"}); // again, now into drive 1
        QCOMPARE(recent.size(), size_t{10});
        QVERIFY((recent.front() == RecentImage{1, "/disks/5.dsk"}));
        QCOMPARE(std::count_if(recent.begin(), recent.end(),
                               [](const RecentImage& r) { return r.path == "/disks/5.dsk"; }),
                 1);
    }

    void read_back_as_written_and_damaged_entries_left_out() {
        // The space in the first path shows that only the first space of an entry separates drive
        // from path.
        std::vector<RecentImage> recent{{2, "/a b/c.dsk"}, {1, "/d.nib"}};
        Preferences preferences;
        preferences.SetText("recent.5", "1 /stale.dsk"); // beyond the list: removed
        WriteRecentImages(recent, preferences);
        QVERIFY(ReadRecentImages(preferences) == recent);
        QVERIFY(!preferences.Has("recent.5"));
        std::vector<std::string> problems;
        // In turn: a drive that does not exist, no space after the drive, a good entry, and no
        // path. The third is still read, so a bad entry does not end the list.
        Preferences damaged = Preferences::Parse(
            "recent.1 = 3 /x.dsk\nrecent.2 = 1/y.dsk\nrecent.3 = 2 /z.dsk\nrecent.4 = 1 \n",
            &problems);
        QVERIFY((ReadRecentImages(damaged) == std::vector<RecentImage>{{2, "/z.dsk"}}));
    }
};

QTEST_GUILESS_MAIN(RecentImagesTest)
#include "recent_images_test.moc"
