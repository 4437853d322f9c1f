// libFuzzer target: file names dropped on the window. Each line of the input is a dropped URL
// (a local file's URL gives its path), named inside a scratch directory of odd files: images, a
// text, a FIFO, a link to /dev/zero, a directory, a sparse 2 GiB file. As the window does, each
// is checked (what its alert would say) and the names become drive 1's list, switched through
// and freed. Nothing may wait on a file nor read one that is not an image.
#include <QString>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "core/machine/machine.h"
#include "core/platform/safe_file.h"
#include "fuzz_support.h"

namespace {

std::string Scratch() {
    std::string dir = fuzz_support::ImagesDirectory("dropped-fuzz");
    std::string huge = dir + "/huge.dsk";
    if (!platform::ReplaceFileContent(huge, nullptr, 0, nullptr) ||
        ::truncate(huge.c_str(), int64_t{2} << 30) != 0 ||
        ::mkfifo((dir + "/fifo").c_str(), 0600) != 0 ||
        ::symlink("/dev/zero", (dir + "/zero").c_str()) != 0 ||
        ::symlink((dir + "/a.dsk").c_str(), (dir + "/link.dsk").c_str()) != 0 ||
        ::mkdir((dir + "/folder").c_str(), 0700) != 0)
        std::abort();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = Scratch();
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    fuzz_support::WriteInput(m, nullptr, 0); // quiet, the drives at start
    std::vector<std::string> dropped;
    size_t start = 0;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != '\n') continue;
        QString line = QString::fromUtf8(reinterpret_cast<const char*>(data + start),
                                         static_cast<qsizetype>(i - start));
        start = i + 1;
        QUrl url(line);
        std::string name = (url.isLocalFile() ? url.toLocalFile() : line).toStdString();
        std::string path = dir + "/" + name;
        ImageFileProblem(path);
        dropped.push_back(path);
    }
    Disk6(m).Drive1.FreePlaylist(m);
    Disk6(m).Drive1.LoadPlaylist(m, dropped);
    for (int i = 0; i < Disk6(m).Drive1.PlaylistSize && i < 8; i++)
        Disk6(m).Drive1.SwitchImage(m, i);
    Disk6(m).Drive1.FreePlaylist(m);
    Disk6(m).Drive1.Init(1);
    return 0;
}
