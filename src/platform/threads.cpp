/*
 * Gives threads an id and a cooperative suspend and resume on top of std::thread. Each spawned
 * thread has a block with its flags, found by id in the registry, and one condition variable that
 * announces changes to them. A suspended thread stops only where it calls safe_point, snooze or
 * block_until, and suspend_thread waits until it is parked there. Threads not spawned here have no
 * block: they can sleep and wait, but not be suspended.
 */
#include "platform/threads.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct ThreadBlock {
    std::mutex lock;
    std::condition_variable changed;
    thread_func func = nullptr;
    void* arg = nullptr;
    std::string name;
    thread_id id = 0;
    bool started = false;
    bool suspend_requested = false;
    // Set while the thread sleeps or waits in this layer, which suspend_thread accepts as stopped.
    bool parked = false;
    bool finished = false;
    bool wake = false;
    int32_t result = 0;
};

std::mutex registry_lock;
std::map<thread_id, std::shared_ptr<ThreadBlock>> registry;
// Ids start at 1, so 0 can mean no thread.
thread_id next_id = 1;
thread_local ThreadBlock* current = nullptr;

std::shared_ptr<ThreadBlock> find(thread_id id) {
    std::lock_guard guard(registry_lock);
    auto it = registry.find(id);
    return it == registry.end() ? nullptr : it->second;
}

// Called with block->lock held: waits while a suspension is requested.
void park_while_suspended(ThreadBlock* block, std::unique_lock<std::mutex>& held) {
    while (block->suspend_requested) {
        block->parked = true;
        block->changed.notify_all();
        // The variable also carries other news, such as a wake, so the request is tested again
        // after it.
        block->changed.wait(held);
    }
    block->parked = false;
}

// The thread holds its own reference to the block, so the block outlives its removal from the
// registry.
void thread_body(std::shared_ptr<ThreadBlock> block) {
    {
        std::unique_lock held(block->lock);
        block->changed.wait(held, [&] { return block->started; });
    }
    current = block.get();
    int32_t result = block->func(block->arg);
    std::lock_guard guard(block->lock);
    block->result = result;
    block->finished = true;
    block->changed.notify_all();
}

} // namespace

// The new thread waits until resume_thread or wait_for_thread marks it started.
thread_id spawn_thread(thread_func func, const char* name, int32_t, void* arg) {
    auto block = std::make_shared<ThreadBlock>();
    block->func = func;
    block->arg = arg;
    block->name = name;
    thread_id id;
    {
        std::lock_guard guard(registry_lock);
        id = next_id++;
        block->id = id;
        registry[id] = block;
    }
    std::thread thread(thread_body, block);
    // Linux allows 15 characters in a thread name.
    pthread_setname_np(thread.native_handle(), block->name.substr(0, 15).c_str());
    // Detached, so that a thread left parked at exit does not abort the process.
    thread.detach();
    return id;
}

int resume_thread(thread_id id) {
    auto block = find(id);
    if (!block) return 1;
    std::lock_guard guard(block->lock);
    block->started = true;
    block->suspend_requested = false;
    block->changed.notify_all();
    return 0;
}

int suspend_thread(thread_id id) {
    auto block = find(id);
    if (!block) return 1;
    std::unique_lock held(block->lock);
    if (block.get() == current) return 1; // a thread cannot wait for itself to park
    block->suspend_requested = true;
    block->changed.notify_all();
    // A thread not yet started or already finished runs no code of its own, so there is no parking
    // to wait for.
    block->changed.wait(held, [&] { return block->parked || block->finished || !block->started; });
    return 0;
}

int wait_for_thread(thread_id id, int32_t* result) {
    auto block = find(id);
    if (!block) return 1;
    {
        std::unique_lock held(block->lock);
        // A thread that was not resumed yet is started here, or the wait would not end.
        block->started = true;
        block->changed.notify_all();
        block->changed.wait(held, [&] { return block->finished; });
        if (result) *result = block->result;
    }
    std::lock_guard guard(registry_lock);
    // From here on the id is unknown, and resume, suspend and wait return 1 for it.
    registry.erase(id);
    return 0;
}

thread_id current_thread() { return current ? current->id : 0; }

void safe_point() {
    ThreadBlock* block = current;
    if (!block) return;
    std::unique_lock held(block->lock);
    park_while_suspended(block, held);
}

void snooze(int64_t microseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    ThreadBlock* block = current;
    if (!block) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    std::unique_lock held(block->lock);
    // The thread counts as parked for the whole sleep, so a suspension need not wait for the
    // deadline.
    block->parked = true;
    block->changed.notify_all();
    // Notifications on the shared variable do not shorten the sleep; the loop goes back to waiting
    // until the deadline.
    while (std::chrono::steady_clock::now() < deadline)
        block->changed.wait_until(held, deadline);
    // A suspension asked during the sleep keeps the thread here past the deadline until it is
    // resumed.
    park_while_suspended(block, held);
}

void block_until(const std::function<bool()>& ready) {
    ThreadBlock* block = current;
    if (!block) {
        while (!ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    std::unique_lock held(block->lock);
    block->parked = true;
    block->changed.notify_all();
    // The test runs with the block's lock held, so it must not resume, suspend or wake this same
    // thread.
    while (!ready()) {
        // The wake flag stays set until it is used, so a wake just before the wait is not lost; a
        // change made without one is noticed within about 100 ms.
        block->changed.wait_for(held, std::chrono::milliseconds(100), [&] { return block->wake; });
        block->wake = false;
    }
    park_while_suspended(block, held);
}

void wake_thread(thread_id id) {
    auto block = find(id);
    if (!block) return;
    std::lock_guard guard(block->lock);
    block->wake = true;
    block->changed.notify_all();
}

int64_t real_time_clock_usecs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

system_info get_system_info() {
    system_info info;
    info.cpu_count = static_cast<int>(std::thread::hardware_concurrency());
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The blanks before the colon are cut, so a key followed by tabs still compares equal to
        // "cpu MHz".
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        std::string value = line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos
                                            ? line.size()
                                            : line.find_first_not_of(' ', colon + 1));
        // The list repeats for each processor; the first name and the first nonzero clock are
        // kept, and 2400.000 MHz becomes 2400000000 Hz.
        if (key == "model name" && info.cpu_name.empty()) info.cpu_name = value;
        if (key == "cpu MHz" && info.cpu_clock_hz == 0)
            info.cpu_clock_hz = static_cast<int64_t>(std::strtod(value.c_str(), nullptr) * 1e6);
    }
    info.platform = "Linux";
    return info;
}

} // namespace platform
