#pragma once
// What the game has to tell the games server, kept until the server has heard it: one small file per
// item in a directory of the server's folder, named by its place in the line (0000000042.json), each
// written whole and crash-safe through the game's writer, in order with the game's other saves. An item
// leaves the directory only after the server has answered it; a game killed in between finds it again at
// the next start and sends it again, and the item's idempotency key (made with it, kept in its file) lets
// the server see that it had it already. So each item is delivered once, however often it is sent.
//
// The items go in the order they were made: a run before its stages, a stage before the next. A file
// that is not an item (damaged from outside) is moved aside to .damaged when it comes to the front, and
// passed over.
//
// Events go together, up to a hundred in one request, under one key; so a batch is fixed before it is
// first sent: its key and its last item are written into its first item's file, and from then on it
// holds those events and no others, however often it is sent (events that join the outbox meanwhile
// wait for the next batch, after a relaunch too). Its files are removed last to first, so that a kill
// in the middle leaves the first item, and with it the batch's key, to the items still there.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/Server_Api.h"

class File_Writer;

struct Outbox_Item {
    enum class Kind { Run, Stage, Event, Name };
    Kind kind = Kind::Event;
    std::string key;         // the idempotency key: 32 hex digits, made with the item
    std::string run;         // Run, Stage: the game's own name of the run
    std::uint64_t seed = 0;  // Run: the seed the run was started with
    int stage = 0;           // Run: its first stage; Stage: the stage; both from 1
    bool win = false;        // Stage
    std::string replay;      // Stage: the replay's text
    Server_Api::Event event; // Event
    std::string name;        // Name: the player's new name
    // Event, the first of a batch that was sent: the batch's key and the number of its last item.
    std::string batch_key;
    std::uint64_t batch_last = 0;

    bool operator==(const Outbox_Item&) const = default;
};

std::string Item_Text(const Outbox_Item& item);
std::optional<Outbox_Item> Parse_Item(std::string_view text, std::string& problem);

class Outbox {
public:
    static constexpr std::size_t Max_Items = 10000;
    static constexpr std::size_t Max_Item_Bytes = 1u << 20;

    // `writer` writes and removes the files (off the frame); without one each is done in the call.
    Outbox(std::filesystem::path dir, File_Writer* writer);
    // The items kept in the directory, in their order; the files are read when they come to the front.
    void Load();
    // Keeps a new item at the back; false (nothing kept) when the outbox is full.
    bool Add(Outbox_Item item);
    std::size_t Size() const { return m_Items.size(); }
    bool Empty() const { return m_Items.empty(); }
    // The front item, read from its file when it was not made in this run; nothing when empty.
    const Outbox_Item* Front();
    struct Event_Batch {
        std::vector<Outbox_Item> events;
        std::string key; // "" until the batch is fixed
        std::uint64_t last = 0;
    };
    // The events at the front as one batch (read as Front reads them): the batch fixed when it was first
    // sent, else the events from the front, at most `n`, not fixed yet.
    Event_Batch Front_Batch(std::size_t n);
    // Fixes the front batch under `key` (see above); `done` hears whether that reached the disk, once it
    // has (through the writer, on the game's thread; in the call without one).
    void Fix_Batch(const Event_Batch& batch, const std::string& key, std::function<void(bool)> done);
    // Removes the first `n` items, their files through the writer, the last one first.
    void Pop(std::size_t n = 1);
    const std::filesystem::path& Directory() const { return m_Dir; }

private:
    struct Entry {
        std::uint64_t number = 0;
        std::optional<Outbox_Item> item; // in memory: made in this run, or read
    };
    std::filesystem::path Path_Of(std::uint64_t number) const;
    bool Read(Entry& e); // false: the file is no item (moved aside)
    std::filesystem::path m_Dir;
    File_Writer* m_Writer;
    std::vector<Entry> m_Items; // front first
    std::uint64_t m_Next = 1;
};

// 128 random bits as 32 hex digits, from the system's generator (never the game's).
std::string Random_Key();
