// The machine's writer of image files: one thread that writes the files the cards hand it (the
// disks' write-backs), in the order they were queued, so that the processor waits only while a
// card takes a copy of its image. Failures are counted and their alerts kept for the window or
// main thread to show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Machine;

// An alert of the disk subsystem: its text and the label of its button.
struct DiskAlert {
    std::string text;
    const char* button;
};

// A write on the writer thread: 0 when it landed; its alerts wait for ShowDiskWriteAlerts.
using FileWriteJob = std::function<int(std::vector<DiskAlert>& alerts)>;

class FileWriter {
  public:
    FileWriter();
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Queues the write after those queued before; the thread starts at the first.
    void Queue(FileWriteJob write);
    // Returns once every queued write has landed.
    void Wait();
    // Ends the thread once the queued writes have landed; the next Queue starts another.
    void Stop();
    // Memory a job has finished with, kept for the next copy so that taking a copy meets no
    // fresh pages while the processor waits.
    std::vector<uint8_t> TakeBuffer();
    void KeepBuffer(std::vector<uint8_t> buffer);
    void QueueAlert(DiskAlert alert);
    std::vector<DiskAlert> TakeAlerts();
    // Writes that failed since the last call.
    int TakeFailures();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Returns once the writer's queued writes have landed, and shows the alerts they left.
void WaitForWriter(FileWriter& writer);
void ShowWriterAlerts(FileWriter& writer);

// The same on the machine's writer. Called only where waiting is safe: the window or main
// thread, never the processor thread.
void WaitForDiskWrites(Machine& m);
// Shows the alerts the writes raised since the last call (same threads).
void ShowDiskWriteAlerts(Machine& m);
// The texts of those alerts, taken to be shown another way (the window's lasting notice).
std::vector<std::string> TakeDiskWriteAlerts(Machine& m);
// Writes that failed since the last call.
int TakeDiskWriteFailures(Machine& m);
// Ends the writer thread once its writes have landed; the next one starts it again. No write
// may be queued meanwhile (the processor is stopped).
void StopDiskWriter(Machine& m);
// Queues an alert of the disk subsystem for ShowDiskWriteAlerts (any thread).
void QueueDiskAlert(Machine& m, DiskAlert alert);
