#include "cards/disk_ii/write_back.h"

#include <cstring>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "core/platform/files.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"

namespace {

int Refuse(const std::string& path, const std::string& reason, std::vector<DiskAlert>& alerts) {
    platform::Trace("Disk image not written back: %s %s\n", path.c_str(), reason.c_str());
    alerts.push_back(
        {"The disk image " + path + " " + reason + ": it was not written back.", "Too bad"});
    return 1;
}

// The first NAME.N.bak beside path that does not exist.
std::string FreeBackupName(const std::string& path) {
    for (int n = 1;; n++) {
        std::string name = path + "." + std::to_string(n) + ".bak";
        if (!platform::PathExists(name)) return name;
    }
}

} // namespace

ImageCopy CopyImage(SDrive& drive, const std::string& path, std::vector<uint8_t> buffer) {
    ImageCopy copy;
    copy.bits = std::move(buffer);
    copy.drive = &drive;
    copy.path = path;
    copy.kind = drive.ImageKind;
    copy.trackCount = drive.TrackCount;
    copy.trackLength = drive.TrackLength;
    copy.skewRow = drive.SkewRow;
    copy.bits.assign(drive.Bits.begin(), drive.Bits.end());
    copy.trackBits = drive.TrackBits;
    copy.trackStride = drive.TrackStride;
    return copy;
}

std::vector<uint8_t> ImageFileContent(const ImageCopy& copy, bool forWrite) {
    const ImageKindRow* row = FindImageKind(copy.kind);
    return row ? row->fileContent(copy, forWrite) : std::vector<uint8_t>();
}

uint64_t ContentDigest(const std::vector<uint8_t>& content) {
    uint64_t digest = 0xcbf29ce484222325u; // FNV-1a
    for (uint8_t byte : content)
        digest = (digest ^ byte) * 0x100000001b3u;
    return digest;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* content) {
    int64_t size = platform::FileSize(path);
    platform::File file(path, platform::OpenMode::ReadOnly);
    if (size < 0 || !file.IsOpen()) return false;
    content->resize(static_cast<size_t>(size));
    return file.ReadAt(0, content->data(), content->size()) == size;
}

int WriteBackImage(const ImageCopy& copy, std::vector<DiskAlert>& alerts) {
    // Anything else put at that path since the image was loaded is left untouched.
    const ImageKindRow* row = FindImageKind(copy.kind);
    int64_t size = row ? row->fileBytes(copy.trackCount) : 0;
    int64_t fileSize = platform::FileSize(copy.path);
    if (size == 0 || fileSize != size || ImageKindOfSize(fileSize) != copy.kind)
        return Refuse(copy.path, "is no longer a disk image of this kind and size", alerts);
    std::vector<uint8_t> current;
    if (!ReadWholeFile(copy.path, &current)) return Refuse(copy.path, "cannot be read", alerts);
    std::vector<uint8_t> content = ImageFileContent(copy, true);
    if (current == content) {
        copy.drive->FileDigest = ContentDigest(content);
        return 0;
    }
    if (!platform::CanReplaceFile(copy.path)) return Refuse(copy.path, "is read-only", alerts);
    std::string error;
    if (ContentDigest(current) != copy.drive->FileDigest) {
        std::string backup = FreeBackupName(copy.path);
        if (!platform::ReplaceFileContent(backup, current.data(), current.size(), &error))
            return Refuse(copy.path,
                          "was changed outside the drive, and its content could not be kept as " +
                              backup + ": " + error,
                          alerts);
        platform::Trace("Disk image %s was changed outside the drive: its content is kept as %s\n",
                        copy.path.c_str(), backup.c_str());
        alerts.push_back({"The disk image " + copy.path +
                              " was changed outside the drive. Its content is kept as " + backup +
                              ".",
                          "OK"});
    }
    if (!platform::ReplaceFileContent(copy.path, content.data(), content.size(), &error))
        return Refuse(copy.path, "cannot be replaced: " + error, alerts);
    copy.drive->FileDigest = ContentDigest(content);
    return 0;
}
