// Outputs: every writer takes a regular file, new or existing, and refuses anything else at once;
// a failed write is reported, and a file written whole is left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/files.h"
#include "core/platform/media_file.h"
#include "core/platform/output_file.h"
#include "core/platform/png_file.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"
#include "test_support.h"

namespace {

const std::string kOld = "the old content\n";

// A writer of each kind: "" when it wrote the file, else why not.
struct Writer {
    const char* name;
    bool replaces; // written whole through a temporary: a failure leaves the old file
    std::function<std::string(const std::string& path)> write;
};

std::string WriteLog(const std::string& path) {
    platform::LogFile log;
    if (std::string problem = log.Open(path, 64); !problem.empty()) return problem;
    for (int i = 0; i < 100; i++)
        log.Write("a line of the log\n");
    return log.Close() ? "" : log.Error();
}

std::string WriteTrace(const std::string& path) {
    std::string error;
    if (!platform::ChooseTraceFile(path, &error)) return error;
    platform::Trace("a trace line\n");
    bool closed = platform::CloseTraceFile(&error);
    platform::SetTraceSink(nullptr);
    return closed ? "" : error;
}

std::string WritePicture(const std::string& path) {
    const uint32_t pixels[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    return platform::WritePng(pixels, 2, 2, path);
}

std::string WriteRecording(const std::string& path) {
    platform::FileFormatInfo wav;
    int32_t cookie = 0;
    while (platform::GetNextFileFormat(&cookie, &wav) == 0 && wav.short_name != "wav") {}
    platform::MediaFormat format;
    format.type = platform::MediaRawAudio;
    format.audio.frame_rate = 44100;
    format.audio.channel_count = 1;
    format.audio.format = platform::AudioShort;
    platform::EncoderInfo encoder;
    cookie = 0;
    while (platform::GetNextEncoder(&cookie, wav, format, &encoder) == 0 &&
           encoder.short_name != "raw-audio") {}
    platform::MediaFile file(path, wav);
    platform::MediaTrack* track = file.InitCheck() ? nullptr : file.CreateTrack(&format, encoder);
    std::vector<int16_t> frames(4096, 1000);
    bool written = track && file.CommitHeader() == 0 &&
                   track->WriteFrames(frames.data(), static_cast<int64_t>(frames.size())) == 0;
    written = file.CloseFile() == 0 && written;
    return written ? "" : file.WriteError() + " ";
}

std::string WriteReplacement(const std::string& path) {
    std::string error, content(1000, 'n');
    return platform::ReplaceFileContent(path, content.data(), content.size(), &error) ? "" : error;
}

const Writer kWriters[] = {
    {"a file replaced", true, WriteReplacement},
    {"a picture", true, WritePicture},
    {"a recording", true, WriteRecording},
    {"a log", false, WriteLog},
    {"the trace", false, WriteTrace},
};

std::string Content(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

mode_t TypeAt(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(OutputFileTest, WritersWriteANewOrAnExistingRegularFile) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        std::string fresh = dir.File("fresh"), existing = dir.File("existing");
        WriteFileBytes(existing, std::vector<uint8_t>(kOld.begin(), kOld.end()));
        for (const std::string& path : {fresh, existing}) {
            EXPECT_EQ(writer.write(path), "");
            EXPECT_EQ(TypeAt(path), S_IFREG);
            EXPECT_NE(Content(path), kOld);
            EXPECT_FALSE(Content(path).empty());
        }
    }
}

// Nothing but a regular file is written: the rest is refused before anything is opened, so that
// a FIFO never holds the program up and a device is never written, replaced or removed.
TEST(OutputFileTest, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAsItWas) {
    TempDir dir;
    std::string fifo = dir.File("fifo"), directory = dir.File("directory"),
                dangling = dir.File("dangling"), socketPath = dir.File("socket"),
                device = CharacterDeviceIn(dir);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Its reader is there, so that a writer that took the FIFO would not wait but write into it.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.File("nothing").c_str(), dangling.c_str()), 0);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Target {
        std::string path;
        mode_t type;
        const char* reason;
    } targets[] = {
        {fifo, S_IFIFO, "not a regular file: a FIFO"},
        {directory, S_IFDIR, "Is a directory"},
        {dangling, S_IFLNK, "a symbolic link to nothing"},
        {socketPath, S_IFSOCK, "not a regular file: a socket"},
        {device, S_IFCHR, "not a regular file: a character device"},
    };
    for (const Writer& writer : kWriters)
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(writer.name) + " at " + target.path);
            EXPECT_NE(writer.write(target.path).find(target.reason), std::string::npos)
                << writer.write(target.path);
            EXPECT_EQ(TypeAt(target.path), target.type) << "still what it was";
            char byte;
            EXPECT_LT(read(reader, &byte, 1), 1) << "nothing went into the FIFO";
        }
    EXPECT_FALSE(platform::PathExists(dir.File("nothing"))) << "the link's target was not made";
    size_t made = device.rfind(dir.path(), 0) == 0 ? 5 : 4;
    EXPECT_EQ(DirectoryNames(dir.path()).size(), made) << "no temporary file left";
    close(reader);
    close(listener);
}

// A disk that fills up fails the write with the reason; a file written whole keeps its old
// content, whether nothing or a part of the new one could be written.
TEST(OutputFileTest, AFailedWriteIsReportedAndAFileWrittenWholeStaysAsItWas) {
    for (const Writer& writer : kWriters)
        for (int64_t room : {0, 10}) { // every writer writes more than 10 bytes
            SCOPED_TRACE(std::string(writer.name) + " with room for " + std::to_string(room));
            TempDir dir;
            std::string path = dir.File("existing");
            WriteFileBytes(path, std::vector<uint8_t>(kOld.begin(), kOld.end()));
            std::string reason;
            {
                FullDisk full(room);
                reason = writer.write(path);
            }
            EXPECT_NE(reason.find(std::strerror(ENOSPC)), std::string::npos) << reason;
            if (writer.replaces) {
                EXPECT_EQ(Content(path), kOld);
                EXPECT_EQ(DirectoryNames(dir.path()).size(), 1u) << "no temporary file left";
            }
        }
}

} // namespace
