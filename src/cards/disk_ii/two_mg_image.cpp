// 2MG images: a 64-byte header, then the disk as DOS-order or ProDOS-order sectors or as NIB
// nibbles, then a comment and the creator's data, which a write-back keeps.
#include <cstring>
#include <string>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/disk_ii/image_kinds.h"
#include "cards/disk_ii/two_mg_header.h"
#include "cards/disk_ii/write_back.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"

namespace {

// Reads four bytes, lowest first, so 00 02 00 00 is 512. Widening each byte to unsigned before its
// shift keeps a top byte of $80 or more out of an int's sign bit.
uint32_t Le32(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

} // namespace

// The header is filled in before the checks are through, so its fields count only when the
// returned text is empty; the callers here stop at a problem.
std::string ParseTwoMgHeader(const uint8_t* data, size_t size, TwoMgHeader* header) {
    *header = {};
    if (size < 64 || std::memcmp(data, "2IMG", 4) != 0) return "not a 2MG file (no 2IMG header)";
    size_t headerBytes = data[8] | size_t{data[9]} << 8;
    header->format = Le32(data + 12);
    uint32_t flags = Le32(data + 16);
    header->locked = (flags & 0x80000000u) != 0;
    header->offset = Le32(data + 24);
    header->bytes = Le32(data + 28);
    // 280 blocks, for example, give 143360 bytes, which is 35 tracks of 4096.
    if (header->format == TwoMgProdosOrder && header->bytes == 0)
        header->bytes = size_t{Le32(data + 20)} * 512; // the block count stands for the length
    if (headerBytes < 64 || headerBytes > size)
        return "2MG header: a header size of " + std::to_string(headerBytes) + " bytes";
    if (header->format > TwoMgNibbles)
        return "2MG header: format " + std::to_string(header->format) +
               " unknown (0 DOS order, 1 ProDOS order, 2 nibbles)";
    // The offset is tested first so that the subtraction cannot wrap. In a file of 143424 bytes
    // with its data at 64, at most 143360 bytes pass.
    if (header->offset > size || header->bytes > size - header->offset)
        return "2MG header: its data (" + std::to_string(header->bytes) + " bytes at offset " +
               std::to_string(header->offset) + ") runs past the end of the file";
    return "";
}

// The data inside is put to the size tests of NIB and DSK images as if it were a file of its own;
// only its length is judged here.
std::string TwoMgFloppyProblem(const TwoMgHeader& header) {
    ImageHead inner;
    inner.size = static_cast<int64_t>(header.bytes);
    if (header.format == TwoMgNibbles)
        return IsNibImageSize(inner) ? ""
                                     : "2MG nibble data of " + std::to_string(header.bytes) +
                                           " bytes, not 35 tracks of 6656 nibbles";
    if (IsDskImageSize(inner)) return "";
    if (header.bytes > size_t{DskMaxTracks} * DskTrackBytes)
        return "too large for a Disk II: " + std::to_string(header.bytes) +
               " bytes of sectors (a Disk II image has at most 40 tracks, 163840 bytes)";
    return "2MG sector data of " + std::to_string(header.bytes) +
           " bytes, not 35 to 40 tracks of 16 sectors";
}

bool Is2MGImage(const ImageHead& head) {
    return head.got >= 4 && std::memcmp(head.bytes, "2IMG", 4) == 0;
}

// These are the checks Read2MGImage makes, in the same order, with the reason kept as text. The
// floppy check waits for a good header, so the first problem is the one told.
std::string TwoMgFileProblem(platform::File& file) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(file, &bytes)) return "cannot be read whole";
    TwoMgHeader header;
    std::string problem = ParseTwoMgHeader(bytes.data(), bytes.size(), &header);
    if (problem.empty()) problem = TwoMgFloppyProblem(header);
    return problem;
}

int SDrive::Read2MGImage(Machine&, platform::File& file, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(file, &bytes)) return 1;
    TwoMgHeader header;
    if (!ParseTwoMgHeader(bytes.data(), bytes.size(), &header).empty() ||
        !TwoMgFloppyProblem(header).empty())
        return 1;
    // This points into bytes, which therefore must stay in place until the loader has returned.
    const uint8_t* data = bytes.data() + header.offset;
    int loaded = header.format == TwoMgNibbles
                     ? LoadNibBytes(data, path)
                     : LoadDskBytes(data, static_cast<int64_t>(header.bytes),
                                    header.format == TwoMgProdosOrder ? 1 : 0, path);
    if (loaded != 0) return 1;
    // Set after the loader has succeeded, so these values stand whatever it stored. The whole file
    // is kept, not just the disk's data, because TwoMgFileContent lays the new data into a copy of
    // it.
    ImageKind = TwoMgImage;
    MarkedProtected = header.locked;
    ImageFile = std::move(bytes);
    platform::Trace("2MG image recognised\n");
    return 0;
}

std::vector<uint8_t> TwoMgFileContent(const ImageCopy& copy, bool trace) {
    std::vector<uint8_t> file = copy.file;
    TwoMgHeader header;
    if (!ParseTwoMgHeader(file.data(), file.size(), &header).empty()) return {};
    std::vector<uint8_t> data =
        header.format == TwoMgNibbles ? NibFileContent(copy, trace) : DskFileContent(copy, trace);
    // Only data of exactly the old length fits between the header and what follows it. An empty
    // result tells WriteBackImage to refuse the write.
    if (data.size() != header.bytes) return {};
    std::memcpy(file.data() + header.offset, data.data(), data.size());
    return file;
}
