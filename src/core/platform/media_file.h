// Audio files: reading the decoded frames of a file's first audio stream, and writing WAV files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/audio_format.h"

struct sf_private_tag;

namespace platform {

class ReplacementFile;

enum MediaType : int32_t { MediaNoType = 0, MediaRawAudio = 1, MediaEncodedAudio = 10 };

struct MediaFormat {
    int32_t type = MediaNoType;
    RawAudioFormat audio; // for encoded audio: the format it decodes to
    float bit_rate = 0;   // encoded audio: average bits per second of the file
};

// A file type the writer knows, and a way of encoding samples into it.
struct FileFormatInfo {
    std::string pretty_name, short_name;
    int32_t id = 0;
};
struct EncoderInfo {
    std::string pretty_name, short_name;
    int32_t id = 0;
    MediaFormat output;
};

// Each call gives the next entry and returns 0, or returns -1 after the last; cookie from 0.
int GetNextFileFormat(int32_t* cookie, FileFormatInfo* info);
// The encoders of a file format for samples of the wanted format; the one that stores the
// samples as they are is called "raw-audio".
int GetNextEncoder(int32_t* cookie, const FileFormatInfo& file_format, const MediaFormat& wanted,
                   EncoderInfo* encoder);

// Text of an error code of this layer.
std::string MediaErrorText(int code);

class MediaFile;

// One audio stream of a media file, owned by it.
class MediaTrack {
  public:
    // The stream's own format.
    int EncodedFormat(MediaFormat* format) const;
    // Negotiates the format of the frames ReadFrames gives: `format` holds the wish and is
    // changed to the nearest format delivered (the stream's own rate and channels; its own sample
    // format when it is one of the five, else float; host byte order).
    int DecodedFormat(MediaFormat* format);
    // Reads the next buffer of the decoded format; *frames is 0 at the end.
    int ReadFrames(void* buffer, int64_t* frames);
    // In microseconds.
    int64_t Duration() const;
    // Appends frames of the track's format (16-bit samples); 0 when all were written.
    int WriteFrames(const void* buffer, int64_t frames);

  private:
    friend class MediaFile;
    explicit MediaTrack(MediaFile& file) : file_(file) {}
    MediaFile& file_;
    MediaFormat decoded_;
    std::vector<short> wide_; // 8-bit samples as read, before narrowing
};

// The longest audio file read (an hour of CD-quality stereo is 635 MB).
constexpr int64_t MaxMediaFileBytes = int64_t{1} << 30;

class MediaFile {
  public:
    // Opens a file for reading: only a regular file of at most MaxMediaFileBytes (anything else
    // gives InitCheck() the cause, without waiting on the file).
    explicit MediaFile(const std::string& path);
    // Creates or replaces a file of the given format for writing: the file is written whole
    // beside the target and put in its place when it is closed; until then, or when anything
    // could not be written, the old file stays as it was.
    MediaFile(const std::string& path, const FileFormatInfo& file_format);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // 0, or an error code for MediaErrorText.
    int InitCheck() const { return status_; }
    // Why the written file could not be made or put in place; "" while all went well.
    std::string WriteError() const;
    int CountTracks() const;
    MediaTrack* TrackAt(int index);
    // Writing: one track of 16-bit samples, encoded as `encoder` says.
    MediaTrack* CreateTrack(MediaFormat* format, const EncoderInfo& encoder);
    int CommitHeader();
    // Completes and closes the written file, putting it in the target's place; 0 when it was
    // all written.
    int CloseFile();

  private:
    friend class MediaTrack;
    sf_private_tag* sound_ = nullptr;
    std::unique_ptr<ReplacementFile> output_; // of a file written
    int status_ = 0;
    int32_t file_format_ = 0;
    int64_t frames_ = 0;
    int samplerate_ = 0;
    int channels_ = 0;
    int format_ = 0; // of the file read
    int64_t file_bytes_ = 0;
    std::unique_ptr<MediaTrack> track_;
};

} // namespace platform
