#pragma once
// The match file's writes, off the frame: a turn boundary hands the match's bytes over and play goes on
// at once, while a thread of the writer's own writes them crash-safely (persist/Match_File.h), with the
// syncs that make them last, which cost far more than a frame on some disks. The browser has no such
// thread: there the write is done at once, into the page's memory, and written back later.
//
// Order is kept: what was asked is done in the order asked, except that a write not yet begun is
// replaced by a later write of the same file, and dropped by a later removal of it (only the newest
// state counts). Destroying the writer finishes everything asked first, so a game that ends has its last
// match on disk.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "persist/Match_Bytes.h"

class Match_Writer {
public:
    Match_Writer();
    ~Match_Writer();
    Match_Writer(const Match_Writer&) = delete;
    Match_Writer& operator=(const Match_Writer&) = delete;

    void Write(const std::filesystem::path& path, std::string bytes, const Match_Expect& expect);
    void Remove(const std::filesystem::path& path);
    // Returns once everything asked so far is done.
    void Flush();
    // Why the last write or removal that failed did, once; nothing when none failed since.
    std::optional<std::string> Take_Error();

private:
    struct Job {
        bool remove = false;
        std::filesystem::path path;
        std::string bytes;
        Match_Expect expect;
    };
    void Push(Job job);
    void Do(const Job& job);
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Idle;
    std::deque<Job> m_Jobs;
    bool m_Busy = false, m_Stop = false;
    std::optional<std::string> m_Error;
    std::thread m_Thread; // not started in the browser
};
