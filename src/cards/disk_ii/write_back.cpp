/*
 * Turns a copy of a drive's image into the bytes of its file and stores them without silently
 * overwriting what was put there from outside. WriteBackImage gets the bytes from ImageFileContent
 * and passes them to WriteBackFile, where WriteOver compares them with the file and the file with
 * the digest in the drive's Seen. Seen is renewed after a success, so the next write is judged
 * against this one. Content changed outside is backed up first, and an image that cannot go to its
 * file goes to a .recovered file beside it. Results are 0 for written and 1 for not, with messages
 * added to alerts.
 */
#include "cards/disk_ii/write_back.h"

#include <cstring>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "core/platform/files.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"

namespace {

// Always returns 1, so a caller can hand the failure straight on.
int Refuse(const std::string& path, const std::string& reason, std::vector<DiskAlert>& alerts) {
    platform::Trace("Disk image not written back: %s %s\n", path.c_str(), reason.c_str());
    alerts.push_back(
        {"The disk image " + path + " " + reason + ": it was not written back.", "OK"});
    return 1;
}

// The first NAME.N.bak beside path that does not exist.
std::string FreeBackupName(const std::string& path) {
    // Counts from 1 and takes the first gap, so earlier backups are not overwritten.
    for (int n = 1;; n++) {
        std::string name = path + "." + std::to_string(n) + ".bak";
        if (!platform::PathExists(name)) return name;
    }
}

} // namespace

ImageCopy CopyImage(SDrive& drive, const std::string& path, std::vector<uint8_t> buffer) {
    ImageCopy copy;
    // The caller's buffer is taken for its storage: the assign below replaces its content and
    // needs no new memory if it is large enough.
    copy.bits = std::move(buffer);
    // The one link back to the drive, which has to outlive the copy because WriteBackImage updates
    // its Seen and its lock. The fields below are copied values, so later changes to the drive do
    // not reach them.
    copy.drive = &drive;
    copy.path = path;
    copy.kind = drive.ImageKind;
    copy.trackCount = drive.TrackCount;
    copy.trackLength = drive.TrackLength;
    copy.skewRow = drive.SkewRow;
    copy.bits.assign(drive.Bits.begin(), drive.Bits.end());
    copy.trackBits = drive.TrackBits;
    copy.trackStride = drive.TrackStride;
    copy.file = drive.ImageFile;
    return copy;
}

std::vector<uint8_t> ImageFileContent(const ImageCopy& copy, bool forWrite) {
    // A kind with no row gives empty content, which WriteBackImage takes as a refusal.
    const ImageKindRow* row = FindImageKind(copy.kind);
    return row ? row->fileContent(copy, forWrite) : std::vector<uint8_t>();
}

uint64_t ContentDigest(const std::vector<uint8_t>& content) {
    // The product is meant to wrap at 64 bits. The digest serves to notice a change without
    // keeping the old content.
    uint64_t digest = 0xcbf29ce484222325u; // FNV-1a
    for (uint8_t byte : content)
        digest = (digest ^ byte) * 0x100000001b3u;
    return digest;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* content) {
    return platform::ReadWholeRegularFile(path, MaxImageFileBytes, content).empty();
}

namespace {

// The content of a file that is not the drive's own is kept as NAME.N.bak (*backup) before the
// file is replaced: empty when kept (or when there is nothing to keep), else why not.
std::string KeepOutsideContent(const std::string& path, const std::vector<uint8_t>& current,
                               const std::string& what, std::string* backup) {
    // With nothing to keep, backup stays empty, and WriteOver leaves the backup out of its
    // message.
    if (current.empty()) return "";
    *backup = FreeBackupName(path);
    std::string error;
    // A failure here makes WriteOver return before it touches the file, so the outside content is
    // still in place.
    if (!platform::ReplaceFileContent(*backup, current.data(), current.size(), &error))
        return what + ", and its content could not be kept as " + *backup + ": " + error;
    platform::Trace("Disk image %s %s: its content is kept as %s\n", path.c_str(), what.c_str(),
                    backup->c_str());
    return "";
}

// Writes the copy over its file, or over nothing when the file has gone: empty when the file
// holds the copy, else why it was not written.
std::string WriteOver(const FileWrite& write, const std::vector<uint8_t>& content,
                      std::vector<DiskAlert>& alerts) {
    const std::string& path = write.path;
    // Anything else put at that path since the image was loaded is left untouched; a file that
    // has gone or been cut short gets the whole image back.
    bool gone = !platform::PathExists(path);
    int64_t fileSize = platform::FileSize(path);
    int64_t size = static_cast<int64_t>(content.size());
    bool shrunk = fileSize >= 0 && fileSize < size;
    // For an image of 143360 bytes, a file of 143000 counts as cut short and goes on, while one of
    // 143488 is refused. A file of equal size must also still be of the same kind.
    if (!gone && !shrunk && (fileSize != size || !write.sameKind(path)))
        return "is no longer a disk image of this kind and size";
    std::vector<uint8_t> current;
    if (!gone && !platform::ReadWholeRegularFile(path, write.maxBytes, &current).empty())
        return "cannot be read";
    // When the file already holds these bytes there is nothing to do, even if it is read-only or
    // was changed outside. That is why this test comes before the two below.
    if (current == content) return "";
    if (!gone && !platform::CanReplaceFile(path)) return "is read-only";
    // Compared with the digest from the last load or write, not with the new content, which
    // differs after any ordinary write by the drive.
    bool changed = !gone && !shrunk && ContentDigest(current) != write.seen->digest;
    std::string what = gone     ? "had gone outside the drive"
                       : shrunk ? "was cut short outside the drive"
                                : "was changed outside the drive";
    std::string backup;
    if (shrunk || changed)
        if (std::string problem = KeepOutsideContent(path, current, what, &backup);
            !problem.empty())
            return problem;
    std::string error;
    if (!platform::ReplaceFileContent(path, content.data(), content.size(), &error))
        return (gone ? "has gone and cannot be made again: " : "cannot be replaced: ") + error;
    // The ordinary case, a file neither gone, cut short nor changed, adds no alert.
    std::string text = "The disk image " + path + " " + what;
    if (gone || shrunk) {
        platform::Trace("Disk image %s %s: the drive's image is written there again\n",
                        path.c_str(), what.c_str());
        text += ": the drive's image is written there again";
        if (!backup.empty()) text += " (what was left of it is kept as " + backup + ")";
        alerts.push_back({text + ".", "OK"});
    } else if (changed) {
        alerts.push_back({text + ". Its content is kept as " + backup + ".", "OK"});
    }
    return "";
}

} // namespace

FileSeen SeenOf(const std::string& path, const std::vector<uint8_t>& content) {
    FileSeen seen;
    seen.modifiedNs = platform::FileModifiedNs(path);
    seen.bytes = platform::FileSize(path);
    // If either value cannot be had, an empty record is returned, not a half-filled one. The
    // digest comes from the content passed in, so that must be what the file holds.
    if (seen.bytes < 0 || seen.modifiedNs < 0) return {};
    seen.digest = ContentDigest(content);
    return seen;
}

FileSeen LookAtFile(const std::string& path, std::vector<uint8_t>* content) {
    return ReadWholeFile(path, content) ? SeenOf(path, *content) : FileSeen{};
}

int WriteBackFile(const FileWrite& write, const std::vector<uint8_t>& content,
                  std::vector<DiskAlert>& alerts) {
    const std::string& path = write.path;
    // The record of the file is renewed only on success. After a failure it still describes the
    // file as last seen, so the next attempt finds the same difference.
    std::string problem = WriteOver(write, content, alerts);
    if (problem.empty()) {
        *write.seen = SeenOf(path, content);
        return 0;
    }
    platform::Trace("Disk image not written back: %s %s\n", path.c_str(), problem.c_str());
    // The changes made in the drive are not lost: they go beside the file.
    std::string recovered = path + ".recovered";
    std::vector<uint8_t> there;
    // If the recovery file already holds these bytes, repeated attempts add no further alert.
    // Other content in it is replaced by the newer image.
    if (platform::ReadWholeRegularFile(recovered, write.maxBytes, &there).empty() &&
        there == content)
        return 1; // told where already
    std::string text = "The disk image " + path + " " + problem + ": it was not written back";
    std::string error;
    if (platform::ReplaceFileContent(recovered, content.data(), content.size(), &error)) {
        platform::Trace("Disk image of %s written to %s\n", path.c_str(), recovered.c_str());
        text += ". The drive's image is written to " + recovered + " instead.";
    } else {
        text += ", nor to " + recovered + " (" + error + ").";
    }
    alerts.push_back({text, "OK"});
    return 1;
}

int WriteBackImage(const ImageCopy& copy, std::vector<DiskAlert>& alerts) {
    std::vector<uint8_t> content = ImageFileContent(copy, true);
    if (content.empty())
        return Refuse(copy.path, "is no longer a disk image of this kind and size", alerts);
    // The write refers to the drive's Seen and to copy instead of holding its own, so it must not
    // outlive this call.
    FileWrite write{
        copy.path, &copy.drive->Seen, MaxImageFileBytes,
        [&copy](const std::string& path) { return ImageKindOfPath(path) == copy.kind; }};
    if (WriteBackFile(write, content, alerts) != 0) return 1;
    // Reached only when the file holds the content; after a failed write the lock is left as it
    // is.
    copy.drive->RenewLock(copy.path);
    return 0;
}
