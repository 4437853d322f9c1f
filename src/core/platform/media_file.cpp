/*
 * Reads and writes audio files through libsndfile. For reading, the constructor opens the file and
 * makes its one track; DecodedFormat must then settle the buffer size and sample format before
 * ReadFrames delivers frames. For writing, CreateTrack opens libsndfile on callbacks that lead to
 * a replacement file, WriteFrames appends samples, and CloseFile finishes the data before
 * committing it. The track works through the file's handle and is destroyed by CloseFile, so
 * pointers to it must not be used afterwards.
 */
#include "core/platform/media_file.h"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/platform/files.h"
#include "core/platform/safe_file.h"

namespace platform {

namespace {

// Error codes of libsndfile are kept apart from those of the system.
constexpr int SoundFileErrors = 0x1000;

// libsndfile delivers decoded samples in the host's order, so this is the byte order DecodedFormat
// reports.
constexpr uint32_t HostByteOrder =
    std::endian::native == std::endian::big ? BigEndian : LittleEndian;
constexpr size_t DefaultBufferBytes = 4096;

// With a null handle, sf_error tells why the last open failed, which is how failed opens are
// reported here. No error stays 0 instead of becoming the bare offset.
int SoundFileError(SNDFILE* sound) {
    int error = sf_error(sound);
    return error ? SoundFileErrors + error : 0;
}

// The sample format in which a subtype's samples are stored, 0 when none of the five.
uint32_t StoredSampleFormat(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8: return AudioChar;
    case SF_FORMAT_PCM_U8: return AudioUChar;
    case SF_FORMAT_PCM_16: return AudioShort;
    case SF_FORMAT_PCM_32: return AudioInt;
    case SF_FORMAT_FLOAT: return AudioFloat;
    // 24-bit and double samples end up here too; DecodedFormat turns the 0 into float.
    default: return 0;
    }
}

// Files that store plain samples, as against compressed ones.
bool IsPlainSamples(int format) {
    // A libsndfile format holds the container and the sample encoding in separate bits. The
    // container must be checked as well, because a FLAC file reports a PCM subtype although its
    // data is compressed.
    int major = format & SF_FORMAT_TYPEMASK, subtype = format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG) return false;
    return StoredSampleFormat(subtype) != 0 || subtype == SF_FORMAT_PCM_24 ||
           subtype == SF_FORMAT_DOUBLE;
}

int SubtypeOf(uint32_t sample_format) {
    switch (sample_format) {
    case AudioChar: return SF_FORMAT_PCM_S8;
    case AudioUChar: return SF_FORMAT_PCM_U8;
    case AudioShort: return SF_FORMAT_PCM_16;
    case AudioInt: return SF_FORMAT_PCM_32;
    case AudioFloat: return SF_FORMAT_FLOAT;
    // 0 is no libsndfile subtype, so GetNextEncoder finds no raw encoder for an unknown sample
    // format.
    default: return 0;
    }
}

// A short name for an encoder: its pretty name in lower case with dashes.
std::string ShortName(const char* pretty) {
    // For example, "Signed 16 bit PCM" becomes "signed-16-bit-pcm".
    std::string name;
    for (const char* c = pretty; *c; c++)
        name += *c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

// The written file's input and output, through the replacement's temporary file.
sf_count_t WrittenLength(void* user) {
    return static_cast<ReplacementFile*>(user)->Output().Size();
}

sf_count_t WrittenSeek(sf_count_t offset, int whence, void* user) {
    File& file = static_cast<ReplacementFile*>(user)->Output();
    // File::Seek counts only from the start, so the other origins are converted: at position 100,
    // an offset of -20 from SEEK_CUR seeks to 80.
    sf_count_t base = whence == SEEK_CUR ? file.Position() : whence == SEEK_END ? file.Size() : 0;
    return file.Seek(base + offset);
}

sf_count_t WrittenRead(void* buffer, sf_count_t count, void* user) {
    return static_cast<ReplacementFile*>(user)->Output().Read(buffer, static_cast<size_t>(count));
}

sf_count_t WrittenWrite(const void* data, sf_count_t count, void* user) {
    // The answer is all or nothing: a failed write reports 0 items, which libsndfile sees as a
    // short write.
    auto* replacement = static_cast<ReplacementFile*>(user);
    // A write that fails is kept by the replacement, which is then not committed.
    return replacement->Write(data, static_cast<size_t>(count)) ? count : 0;
}

sf_count_t WrittenTell(void* user) {
    return static_cast<ReplacementFile*>(user)->Output().Position();
}

// The order of the entries is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
const SF_VIRTUAL_IO WrittenFile = {WrittenLength, WrittenSeek, WrittenRead, WrittenWrite,
                                   WrittenTell};

} // namespace

int GetNextFileFormat(int32_t* cookie, FileFormatInfo* info) {
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    if (*cookie < 0 || *cookie >= count) return -1;
    SF_FORMAT_INFO major{};
    // The format field goes in as an index and comes back as the format code, so the id must be
    // read after the command. The cookie moves on by one for the next call.
    major.format = (*cookie)++;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major);
    info->pretty_name = major.name;
    info->short_name = major.extension;
    info->id = major.format;
    return 0;
}

int GetNextEncoder(int32_t* cookie, const FileFormatInfo& file_format, const MediaFormat& wanted,
                   EncoderInfo* encoder) {
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    // Subtypes that the container cannot hold at this rate and channel count are skipped within
    // one call. The cookie is already past the entry returned, so the next call resumes behind it.
    while (*cookie >= 0 && *cookie < count) {
        SF_FORMAT_INFO subtype{};
        subtype.format = (*cookie)++;
        sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &subtype, sizeof subtype);
        SF_INFO check{};
        // A fractional rate is cut to whole hertz, as CreateTrack does too: 44100.5 becomes 44100.
        check.samplerate = static_cast<int>(wanted.audio.frame_rate);
        check.channels = static_cast<int>(wanted.audio.channel_count);
        check.format = file_format.id | subtype.format;
        if (!sf_format_check(&check)) continue;
        bool raw = subtype.format == SubtypeOf(wanted.audio.format);
        encoder->pretty_name = subtype.name;
        encoder->short_name = raw ? "raw-audio" : ShortName(subtype.name);
        encoder->id = subtype.format;
        encoder->output = wanted;
        // The output starts as a copy of the wanted format, so only encoders that change the
        // samples need another type.
        if (!raw) encoder->output.type = MediaEncodedAudio;
        return 0;
    }
    return -1;
}

std::string MediaErrorText(int code) {
    if (code == 0) return "No error";
    // Undoes the offset added by SoundFileError: 0x1002 asks libsndfile for the text of its error
    // 2.
    if (code >= SoundFileErrors) return sf_error_number(code - SoundFileErrors);
    return std::strerror(code);
}

MediaFile::MediaFile(const std::string& path) {
    File file;
    if (!file.OpenToRead(path, MaxMediaFileBytes).empty()) {
        // OpenToRead leaves the cause in errno, so it must be taken before other calls can change
        // it.
        status_ = errno;
        return;
    }
    // The size must be taken before Release, after which the File has no descriptor and would give
    // -1.
    file_bytes_ = file.Size();
    SF_INFO info{};
    // SF_TRUE passes ownership of the descriptor to libsndfile, so sf_close closes it too.
    sound_ = sf_open_fd(file.Release(), SFM_READ, &info, SF_TRUE);
    if (!sound_) {
        status_ = SoundFileError(nullptr);
        return;
    }
    frames_ = info.frames;
    samplerate_ = info.samplerate;
    channels_ = info.channels;
    format_ = info.format;
    // The track's constructor is private and open to this class as a friend; std::make_unique
    // could not call it.
    track_.reset(new MediaTrack(*this));
}

MediaFile::MediaFile(const std::string& path, const FileFormatInfo& file_format)
    : output_(std::make_unique<ReplacementFile>(path)), file_format_(file_format.id) {
    // EINVAL stands in when errno is 0, so a file that did not open never passes InitCheck().
    if (!output_->IsOpen()) status_ = errno ? errno : EINVAL;
}

std::string MediaFile::WriteError() const {
    // The replacement's own text comes first, as it can tell more than a bare code.
    if (output_ && !output_->Error().empty()) return output_->Error();
    return status_ ? MediaErrorText(status_) : "";
}

MediaFile::~MediaFile() {
    CloseFile();
}

int MediaFile::CountTracks() const {
    // All channels form one track, so a stereo file counts 1. A file being written counts 0, and
    // its track is reached only through CreateTrack.
    return sound_ && !output_ && channels_ > 0 ? 1 : 0;
}

MediaTrack* MediaFile::TrackAt(int index) {
    return index >= 0 && index < CountTracks() ? track_.get() : nullptr;
}

MediaTrack* MediaFile::CreateTrack(MediaFormat* format, const EncoderInfo& encoder) {
    // An open handle means a track already exists, so a second call is refused.
    if (!output_ || !output_->IsOpen() || sound_) return nullptr;
    SF_INFO info{};
    info.samplerate = static_cast<int>(format->audio.frame_rate);
    info.channels = static_cast<int>(format->audio.channel_count);
    info.format = file_format_ | encoder.id;
    sound_ = sf_open_virtual(const_cast<SF_VIRTUAL_IO*>(&WrittenFile), // libsndfile only reads it
                             SFM_WRITE, &info, output_.get());
    if (!sound_) {
        status_ = SoundFileError(nullptr);
        return nullptr;
    }
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    track_.reset(new MediaTrack(*this));
    track_->decoded_ = *format;
    return track_.get();
}

int MediaFile::CommitHeader() {
    if (!sound_ || !output_) return status_ ? status_ : EBADF;
    sf_command(sound_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    // A write error kept by the replacement is reported even if libsndfile noticed none.
    if (!output_->Error().empty()) return EIO;
    return SoundFileError(sound_);
}

int MediaFile::CloseFile() {
    int result = 0;
    // Must be worked out before the handle is cleared below. It also makes a repeated call, such
    // as the destructor's, skip the commit, and a file without a track is never committed.
    bool written = output_ && sound_; // a track was made: the file is complete once closed
    // Closing comes before the commit because libsndfile may still write the final header through
    // the callbacks.
    if (sound_) result = sf_close(sound_) ? SoundFileErrors + SF_ERR_SYSTEM : 0;
    sound_ = nullptr;
    if (written && !output_->Commit() && result == 0) result = errno ? errno : EIO;
    track_.reset();
    return result;
}

int MediaTrack::EncodedFormat(MediaFormat* format) const {
    *format = MediaFormat{};
    bool plain = IsPlainSamples(file_.format_);
    format->type = plain ? MediaRawAudio : MediaEncodedAudio;
    format->audio.frame_rate = static_cast<float>(file_.samplerate_);
    format->audio.channel_count = static_cast<uint32_t>(file_.channels_);
    format->audio.format =
        plain ? StoredSampleFormat(file_.format_ & SF_FORMAT_SUBMASK) : AudioFloat;
    // A plain file that needs swapping is in the order opposite to the host's: on a little-endian
    // host it is reported as big-endian. Compressed files have no sample order of their own and
    // get the host's.
    bool swapped = plain && sf_command(file_.sound_, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0);
    format->audio.byte_order =
        swapped ? (HostByteOrder == LittleEndian ? BigEndian : LittleEndian) : HostByteOrder;
    format->audio.buffer_size = DefaultBufferBytes;
    // The average is file bits divided by seconds: 1000000 bytes with 2205000 frames at 44100 Hz
    // last 50 seconds, giving 160000 bits per second. Starting with 8.0 keeps the whole product in
    // floating point.
    if (!plain && file_.frames_ > 0)
        format->bit_rate = static_cast<float>(8.0 * file_.file_bytes_ * file_.samplerate_ /
                                              static_cast<double>(file_.frames_));
    return 0;
}

int MediaTrack::DecodedFormat(MediaFormat* format) {
    MediaFormat own;
    EncodedFormat(&own);
    RawAudioFormat& audio = format->audio;
    format->type = MediaRawAudio;
    format->bit_rate = 0;
    audio.frame_rate = own.audio.frame_rate;
    audio.channel_count = own.audio.channel_count;
    audio.format = own.type == MediaRawAudio && own.audio.format ? own.audio.format : AudioFloat;
    audio.byte_order = HostByteOrder;
    size_t frame_bytes = SampleSize(audio.format) * audio.channel_count;
    size_t wished = audio.buffer_size ? audio.buffer_size : DefaultBufferBytes;
    // Rounds the wish down to whole frames, but never below one. With stereo float, 8 bytes a
    // frame, a wish of 4099 gives 4096 and a wish of 5 gives 8.
    audio.buffer_size = std::max<size_t>(1, wished / frame_bytes) * frame_bytes;
    decoded_ = *format;
    // An 8-bit sample takes one byte in the caller's buffer, so the byte count is also the number
    // of 16-bit samples to hold. Other formats are read straight into the caller's buffer and need
    // no space here.
    wide_.assign(SampleSize(audio.format) == 1 ? audio.buffer_size : 0, 0);
    return 0;
}

int MediaTrack::ReadFrames(void* buffer, int64_t* frames) {
    const RawAudioFormat& audio = decoded_.audio;
    size_t channels = audio.channel_count;
    // The caller's buffer must hold the negotiated buffer_size: 4096 bytes of 16-bit stereo make
    // 1024 frames. The divisor comes from decoded_, which is still zero until DecodedFormat has
    // run.
    auto wanted =
        static_cast<sf_count_t>(audio.buffer_size / (SampleSize(audio.format) * channels));
    SNDFILE* sound = file_.sound_;
    sf_count_t got = 0;
    switch (audio.format) {
    case AudioFloat: got = sf_readf_float(sound, static_cast<float*>(buffer), wanted); break;
    case AudioInt: got = sf_readf_int(sound, static_cast<int*>(buffer), wanted); break;
    case AudioShort: got = sf_readf_short(sound, static_cast<short*>(buffer), wanted); break;
    case AudioChar:
    case AudioUChar: {
        // 8-bit samples come as 16-bit ones shifted up by eight bits.
        got = sf_readf_short(sound, wide_.data(), wanted);
        auto* bytes = static_cast<uint8_t*>(buffer);
        // Unsigned samples are centred on 128: -32768 becomes -128 after the shift and is stored
        // as 0, while silence is stored as 128.
        int offset = audio.format == AudioUChar ? 128 : 0;
        for (size_t i = 0; i < static_cast<size_t>(got) * channels; i++)
            bytes[i] = static_cast<uint8_t>((wide_[i] >> 8) + offset);
        break;
    }
    default: return EINVAL;
    }
    *frames = got;
    return got < 0 ? SoundFileError(sound) : 0;
}

int64_t MediaTrack::Duration() const {
    // Multiplying before dividing keeps fractions of a second: 66150 frames at 44100 Hz give
    // 1500000.
    return file_.samplerate_ > 0 ? file_.frames_ * 1000000 / file_.samplerate_ : 0;
}

int MediaTrack::WriteFrames(const void* buffer, int64_t frames) {
    SNDFILE* sound = file_.sound_;
    if (!sound || !file_.output_) return EBADF;
    // The buffer is taken as 16-bit samples with the channels interleaved, and the count is in
    // frames: 100 stereo frames need 200 samples.
    sf_count_t written = sf_writef_short(sound, static_cast<const short*>(buffer), frames);
    if (written == frames) return 0;
    int error = SoundFileError(sound);
    // A short write is a failure even when libsndfile has no error code for it.
    return error ? error : EIO;
}

} // namespace platform
