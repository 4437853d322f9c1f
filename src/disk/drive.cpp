// A drive record: its start state, and putting an image into the drive and taking it out.
#include <algorithm>
#include <cstdio>

#include "disk/disk.h"
#include "disk/image_file.h"
#include "disk/image_kinds.h"
#include "platform/files.h"
#include "platform/trace.h"

void SDrive::Init(int number) {
    Number = number;
    std::fill(std::begin(Phase), std::end(Phase), 0);
    HalfTrack = 0;
    LastPhase = 0;
    MotorOn = 0;
    Protect = 1;
    WriteMode = 0;
    Latch = 0xFF;
    Position = 0;
    ImageKind = NoImage;
    TrackCount = 0;
    TrackLength = 0;
    Nibbles.reset();
    PlaylistSize = 0;
    Playlist.clear();
    PlaylistIndex = 0;
    Modified = 0;
    MotorChanged = 0;
    HeadMoved = 0;
    MotorOffAt = -1;
}

void SDrive::ReleaseImage() {
    ImageKind = NoImage;
    Nibbles.reset();
    TrackCount = 0;
}

int64_t SDrive::ImageFileBytes() const {
    const ImageKindRow* row = FindImageKind(ImageKind);
    return row ? row->fileBytes(TrackCount) : 0;
}

void SDrive::KeepHeadInImage() {
    if (!Nibbles) return;
    HalfTrack = std::clamp(HalfTrack.load(), 0, std::max(0, 2 * TrackCount - 2));
    if (Position < 0 || Position >= TrackLength) Position = 0;
}

int SDrive::ReadImage(const std::string& path) {
    // Only regular files are opened: a pipe or a device could block or never end.
    if (platform::FileSize(path) < 0) return 1;
    platform::File file(path, platform::OpenMode::ReadOnly);
    if (!file.IsOpen()) return 1;
    file.Seek(0);
    if (ReadImageOfItsKind(*this, file, path) != 0) return 1;
    Modified = 0;
    Protect = 0;
    KeepHeadInImage();
    return 0;
}

int SDrive::CloseImage(const std::string* path) {
    if (!path || !Nibbles) return 1;
    if (!Modified) {
        ReleaseImage();
        return 0;
    }
    // The file must still be an image of the same kind and size: anything else put at that
    // path since the image was loaded is left untouched.
    int64_t size = ImageFileBytes();
    auto holdsThisImage = [&](int64_t fileSize) {
        return size > 0 && fileSize == size && ImageKindOfSize(fileSize) == ImageKind;
    };
    if (!holdsThisImage(platform::FileSize(*path))) {
        platform::Trace("Disk image not written back: %s is no longer a disk image of this kind "
                        "and size\n",
                        path->c_str());
        ReleaseImage();
        return 2;
    }
    platform::File file(*path, platform::OpenMode::WriteOnly);
    if (!file.IsOpen() || !holdsThisImage(file.Size())) {
        platform::Trace("Disk image not written back: cannot open %s\n", path->c_str());
        ReleaseImage();
        return 2;
    }
    int failed = WriteImageOfItsKind(*this, file);
    if (failed) {
        platform::Trace("Disk image not written back in full: %s\n", path->c_str());
        return 2;
    }
    return 0;
}
