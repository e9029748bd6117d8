// The outbox of the games server's client (see Outbox.h): items as files, in their order.
#include "services/Outbox.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "base/Files.h"
#include "base/Json_Text.h"
#include "base/Log.h"
#include "persist/File_Writer.h"

namespace {

using nlohmann::json;

// Keeps a queue of items in memory and mirrors each one to a numbered JSON file. Load takes only
// the numbers from the file names; Read fills an entry from its file when its turn comes, so Front
// and Front_Batch may drop entries while they look. Item_Text and Parse_Item are the two halves of
// one format and have to change together. Load comes first; a batch from Front_Batch goes through
// Fix_Batch before it is sent, and Pop follows the server's answer.
const char* Kind_Name(Outbox_Item::Kind kind) {
    switch (kind) {
    case Outbox_Item::Kind::Run:
        return "run";
    case Outbox_Item::Kind::Stage:
        return "stage";
    case Outbox_Item::Kind::Event:
        return "event";
    case Outbox_Item::Kind::Name:
        break;
    }
    return "name";
}

// A file's number: ten digits and ".json"; nothing for any other name (a temporary, a .damaged).
std::optional<std::uint64_t> Number_Of(const std::string& name) {
    // 15 is ten digits plus the five bytes of ".json". The size test comes first so that
    // substr(10) is in range. "0000000042.json" gives 42; "0000000042.json.damaged" is too long
    // and gives nothing.
    if (name.size() != 15 || name.substr(10) != ".json") return std::nullopt;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return n;
}

// Past this, Path_Of would make a name of eleven digits, which Number_Of refuses, so the next Load
// would pass the file over.
constexpr std::uint64_t Max_Number = 9999999999ULL; // ten digits

// Lower case only, as Random_Key writes it: a key with 'A' to 'F' is refused.
bool Key_Text(const std::string& k) {
    if (k.size() < 16 || k.size() > 64) return false;
    return std::all_of(k.begin(), k.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

// Four draws of 32 bits, each cut into eight hex digits, lowest four bits first: a draw of
// 0x1234ABCD adds "dcba4321".
std::string Random_Key() {
    std::random_device rd;
    static const char* Hex = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = rd();
        for (int k = 0; k < 8; ++k, v >>= 4)
            key += Hex[v & 15];
    }
    return key;
}

// Writes just the fields its kind uses; values set in the others are lost on the way through the
// file. Parse_Item takes the text back only within its own limits, such as a stage from 0 to
// 100000.
std::string Item_Text(const Outbox_Item& item) {
    json j = {{"kind", Kind_Name(item.kind)}, {"key", item.key}};
    switch (item.kind) {
    case Outbox_Item::Kind::Run:
        j["run"] = item.run;
        j["seed"] = item.seed;
        j["stage"] = item.stage;
        break;
    case Outbox_Item::Kind::Stage:
        j["run"] = item.run;
        j["stage"] = item.stage;
        j["win"] = item.win;
        j["replay"] = item.replay;
        break;
    case Outbox_Item::Kind::Event:
        j["token"] = item.event.token;
        j["time"] = item.event.time;
        j["stage"] = item.event.stage;
        // Present only once Fix_Batch has set them, and always as a pair, which Parse_Item insists
        // on.
        if (!item.batch_key.empty()) {
            j["batch_key"] = item.batch_key;
            j["batch_last"] = item.batch_last;
        }
        break;
    case Outbox_Item::Kind::Name:
        j["name"] = item.name;
        break;
    }
    return j.dump() + "\n";
}

// Stops at the first bad field and names it in problem. Fields it does not know are passed over
// without an error.
std::optional<Outbox_Item> Parse_Item(std::string_view text, std::string& problem) {
    host::Json_Failure failure;
    std::optional<json> parsed = host::Parse_Json(text, failure);
    if (!parsed || !parsed->is_object()) {
        problem = parsed ? "not a JSON object" : failure.Dotted() + ": " + failure.problem;
        return std::nullopt;
    }
    const json& j = *parsed;
    auto text_of = [&](const char* name, std::size_t max, std::string& out) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max) {
            problem = std::string(name) + ": must be a text of at most " + std::to_string(max) + " bytes";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    // The JSON library stores a whole number without a sign as unsigned, so 5 passes while -1 and
    // 5.0 are refused. The callers' limit of 100000 is what makes the later casts to int lossless.
    auto whole = [&](const char* name, std::uint64_t max, std::uint64_t& out) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() > max) {
            problem = std::string(name) + ": must be a whole number from 0 to " + std::to_string(max);
            return false;
        }
        out = it->get<std::uint64_t>();
        return true;
    };
    Outbox_Item item;
    std::string kind;
    if (!text_of("kind", 16, kind) || !text_of("key", 64, item.key)) return std::nullopt;
    if (!Key_Text(item.key)) {
        problem = "key: must be 16 to 64 hex digits";
        return std::nullopt;
    }
    std::uint64_t n = 0;
    if (kind == "run") {
        item.kind = Outbox_Item::Kind::Run;
        if (!text_of("run", 64, item.run) || !whole("seed", Server_Api::Max_Seed, item.seed) ||
            !whole("stage", 100000, n))
            return std::nullopt;
        item.stage = static_cast<int>(n);
    } else if (kind == "stage") {
        item.kind = Outbox_Item::Kind::Stage;
        auto win = j.find("win");
        if (!text_of("run", 64, item.run) || !whole("stage", 100000, n) ||
            !text_of("replay", Server_Api::Max_Replay_Bytes, item.replay))
            return std::nullopt;
        if (win == j.end() || !win->is_boolean()) {
            problem = "win: must be true or false";
            return std::nullopt;
        }
        item.stage = static_cast<int>(n);
        item.win = win->get<bool>();
    } else if (kind == "event") {
        item.kind = Outbox_Item::Kind::Event;
        if (!text_of("token", 16, item.event.token) || !text_of("time", 64, item.event.time) ||
            !whole("stage", 100000, n))
            return std::nullopt;
        item.event.stage = static_cast<int>(n);
        // The first item of a batch sent already (both fields or neither).
        if (j.contains("batch_key") || j.contains("batch_last")) {
            // Either field alone leads here and fails on the missing one, so a batch never comes
            // back with a key but no end.
            if (!text_of("batch_key", 64, item.batch_key) ||
                !whole("batch_last", Max_Number, item.batch_last))
                return std::nullopt;
            if (!Key_Text(item.batch_key)) {
                problem = "batch_key: must be 16 to 64 hex digits";
                return std::nullopt;
            }
        }
    } else if (kind == "name") {
        item.kind = Outbox_Item::Kind::Name;
        if (!text_of("name", 200, item.name)) return std::nullopt;
    } else {
        problem = "kind: '" + kind + "' is not run, stage, event or name";
        return std::nullopt;
    }
    return item;
}

Outbox::Outbox(std::filesystem::path dir, File_Writer* writer) : m_Dir(std::move(dir)), m_Writer(writer) {}

// Pads to ten digits: 42 gets eight zeros and becomes 0000000042.json. The min keeps the unsigned
// subtraction from wrapping on a longer number.
std::filesystem::path Outbox::Path_Of(std::uint64_t number) const {
    std::string name = std::to_string(number);
    name.insert(0, 10 - std::min<std::size_t>(10, name.size()), '0');
    return m_Dir / (name + ".json");
}

// Replaces whatever is in memory. A directory that cannot be opened only sets ec, and the outbox
// then starts empty.
void Outbox::Load() {
    m_Items.clear();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_Dir, ec)) {
        const std::string name = e.path().filename().string();
        // The name is cut before ".tmp." to get the file the temporary was meant for:
        // "0000000042.json.tmp.x" leads to 0000000042.json.
        if (name.find(".tmp.") != std::string::npos) {
            host::Remove_Stale_Temporaries(m_Dir / name.substr(0, name.find(".tmp.")));
            continue;
        }
        if (std::optional<std::uint64_t> n = Number_Of(name)) m_Items.push_back({*n, std::nullopt});
    }
    // A directory lists its files in no particular order; the numbers bring back the order of
    // making.
    std::sort(m_Items.begin(), m_Items.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number; });
    // New items must get numbers above the kept ones, or they would sort ahead of them at the next
    // start.
    m_Next = m_Items.empty() ? 1 : m_Items.back().number + 1;
}

bool Outbox::Add(Outbox_Item item) {
    if (m_Items.size() >= Max_Items || m_Next > Max_Number) {
        host::Log::Warning("games server: the outbox is full; this report is not kept");
        return false;
    }
    const std::uint64_t number = m_Next++;
    // Taken before the item is moved into m_Items, which leaves it empty.
    std::string text = Item_Text(item);
    m_Items.push_back({number, std::move(item)});
    const std::filesystem::path path = Path_Of(number);
    // The path is captured by value because the writer may call this after Add has returned. A
    // failed write is only logged: the item stays in memory and can still be sent in this run.
    auto done = [path](const host::File_Result& r) {
        if (!r.ok) host::Log::Warning("games server: a report was not kept on disk: " + r.error);
    };
    if (m_Writer)
        m_Writer->Write_File(path, std::move(text), done);
    else
        done(host::Write_File_Atomic(path, text));
    return true;
}

// After false the entry still stands in m_Items without an item; the caller has to erase it.
bool Outbox::Read(Entry& e) {
    if (e.item) return true;
    const std::filesystem::path path = Path_Of(e.number);
    host::File_Read r = host::Read_Regular_File(path, Max_Item_Bytes);
    std::string problem = r.error;
    if (r.status == host::Read_Status::Ok) {
        if ((e.item = Parse_Item(r.bytes, problem))) return true;
        problem = path.string() + ": " + problem;
    } else if (r.status == host::Read_Status::Missing) {
        problem = path.string() + " is gone";
    }
    host::Log::Warning("games server: a report cannot be sent: " + problem);
    if (r.status != host::Read_Status::Missing) host::Move_Aside(path);
    return false;
}

// The pointer leads into m_Items, so it holds only until the next call that adds or removes
// entries.
const Outbox_Item* Outbox::Front() {
    while (!m_Items.empty()) {
        if (Read(m_Items.front())) return &*m_Items.front().item;
        m_Items.erase(m_Items.begin());
    }
    return nullptr;
}

Outbox::Event_Batch Outbox::Front_Batch(std::size_t n) {
    Event_Batch batch;
    const Outbox_Item* front = Front();
    if (!front || front->kind != Outbox_Item::Kind::Event) return batch;
    const bool fixed = !front->batch_key.empty();
    if (fixed) {
        // Copied before the loop, because an erase there may move the entry that front points to.
        batch.key = front->batch_key;
        batch.last = front->batch_last;
    }
    // For a fixed batch, n must not be below the count it was fixed with, or the same key would go
    // out with fewer events.
    for (std::size_t i = 0; i < m_Items.size() && batch.events.size() < n;) {
        if (fixed && m_Items[i].number > batch.last) break; // joined after it was sent
        if (!Read(m_Items[i])) {
            // The next entry slides into place i, so i is not advanced.
            m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (m_Items[i].item->kind != Outbox_Item::Kind::Event) break;
        batch.events.push_back(*m_Items[i].item);
        // Follows the last event taken: with events 5 and 6 and a stage at 7, it ends as 6.
        if (!fixed) batch.last = m_Items[i].number;
        ++i;
    }
    return batch;
}

// Expects a batch just taken from Front_Batch and not empty: the front item is used without a
// check, and done is called without one too. Memory is changed before the file, so a further
// Front_Batch in this run already returns the fixed batch. The file keeps its number and with it
// its place in the line.
void Outbox::Fix_Batch(const Event_Batch& batch, const std::string& key, std::function<void(bool)> done) {
    Outbox_Item& first = *m_Items.front().item;
    first.batch_key = key;
    first.batch_last = batch.last;
    auto kept = [done = std::move(done)](const host::File_Result& r) {
        if (!r.ok) host::Log::Warning("games server: a batch of events was not fixed on disk: " + r.error);
        done(r.ok);
    };
    const std::filesystem::path path = Path_Of(m_Items.front().number);
    if (m_Writer)
        m_Writer->Write_File(path, Item_Text(first), kept);
    else
        kept(host::Write_File_Atomic(path, Item_Text(first)));
}

void Outbox::Pop(std::size_t n) {
    n = std::min(n, m_Items.size());
    // Testing before the decrement lets the unsigned index count down to 0 without wrapping: for n
    // = 3 it visits 2, 1, 0.
    for (std::size_t i = n; i-- > 0;) {
        const std::filesystem::path path = Path_Of(m_Items[i].number);
        auto remove = [path] {
            std::string error;
            if (host::Remove_File(path, &error)) return host::File_Result{true, ""};
            return host::File_Result{false, error};
        };
        // When a removal fails, the item still leaves memory. The next Load finds its file, and it
        // is sent again under the same key.
        auto done = [](const host::File_Result& r) {
            if (!r.ok) host::Log::Warning("games server: a report sent stays on disk: " + r.error);
        };
        if (m_Writer)
            m_Writer->Submit(path.string(), remove, done);
        else
            done(remove());
    }
    m_Items.erase(m_Items.begin(), m_Items.begin() + static_cast<std::ptrdiff_t>(n));
}
