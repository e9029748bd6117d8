/*
 * Turns the settings text into a checked Service_Config, or throws at the first fault, so a caller
 * never gets a half-filled one. Load reads the file and passes its text to Parse, with the folder
 * that relative addresses start from; Default_File derives the file's path from the asset folder.
 * Parse goes through the JSON section by section with Reader's typed lookups, and both report
 * faults through Reader's Fail. Keys it does not look up are ignored.
 */
#include "services/Service_Config.h"

#include "base/Files.h"
#include "base/Json_Text.h"
#include "platform/net/Http.h"
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::json;

// Keeps a reference to the file name, so it must not outlive that string. In the lookups `name` is
// the key within `parent`, while `key` is its full dotted path, used only in messages.
struct Reader {
    const std::string& file;
    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
        throw std::runtime_error(file + ": " + key + ": " + problem);
    }
    // The result points into `parent`, so it is valid only while the parsed document lives.
    const json& Object(const json& parent, const std::string& name, const std::string& key) const {
        if (!parent.contains(name)) Fail(key, "missing");
        const json& v = parent.at(name);
        if (!v.is_object()) Fail(key, "must be an object");
        return v;
    }
    std::string Text(const json& parent, const std::string& name, const std::string& key) const {
        if (!parent.contains(name)) Fail(key, "missing");
        const json& v = parent.at(name);
        if (!v.is_string() || v.get<std::string>().empty()) Fail(key, "must be a non-empty text");
        return v.get<std::string>();
    }
    std::string Token(const json& parent, const std::string& name, const std::string& key) const {
        std::string t = Text(parent, name, key);
        // Length and characters must both fit: "abc123" passes, "abc12" and "Abc123" do not.
        bool ok = t.size() == 6;
        for (char c : t)
            ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        if (!ok) Fail(key, "'" + t + "' is not a token of 6 lowercase letters and digits");
        return t;
    }
};

bool Starts_With(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

Service_Config Service_Config::Parse(const std::string& text, const std::string& file_name,
                                     const std::filesystem::path& base_dir) {
    Reader r{file_name};
    host::Json_Failure failure;
    std::optional<json> parsed = host::Parse_Json(text, failure);
    if (!parsed) r.Fail(failure.Dotted(), failure.problem);
    const json& root = *parsed;
    if (!root.is_object()) r.Fail("(file)", "must hold a JSON object");

    Service_Config c;
    const json& gs = r.Object(root, "games_service", "games_service");
    auto id = [&](const char* name) { return r.Text(gs, name, std::string("games_service.") + name); };
    // Filled by position: the order must match the members of Games_Service_Ids, since swapped
    // texts would still compile.
    c.ids = {id("achievement_10_stage_clear"),  id("achievement_20_stage_clear"),
             id("achievement_40_stage_clear"),  id("achievement_60_stage_clear"),
             id("achievement_80_stage_clear"),  id("achievement_100_stage_clear"),
             id("achievement_max_stage_clear"), id("leaderboard_ranking")};

    const json& an = r.Object(root, "analytics", "analytics");
    // Optional, on by default; the event tokens below are required even when it is false.
    if (an.contains("enabled")) {
        if (!an.at("enabled").is_boolean()) r.Fail("analytics.enabled", "must be true or false");
        c.analytics_enabled = an.at("enabled").get<bool>();
    }
    const json& ev = r.Object(an, "events", "analytics.events");
    auto token = [&](const char* name) { return r.Token(ev, name, std::string("analytics.events.") + name); };
    c.events = {token("run_start"), token("stage_10"), token("stage_20"),  token("stage_40"),
                token("stage_60"),  token("stage_80"), token("stage_200"), token("leaderboard_opened")};
    // A new event must be added here and to the bound of 8 below, or its duplicates go unnoticed.
    const std::string* seen[] = {&c.events.run_start, &c.events.stage_10,          &c.events.stage_20,
                                 &c.events.stage_40,  &c.events.stage_60,          &c.events.stage_80,
                                 &c.events.stage_200, &c.events.leaderboard_opened};
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (*seen[i] == *seen[j]) r.Fail("analytics.events", "token '" + *seen[i] + "' is used twice");

    const json& info = r.Object(root, "info_pages", "info_pages");
    std::string address = r.Text(info, "address", "info_pages.address");
    if (address.back() != '/') r.Fail("info_pages.address", "must end in '/'");
    if (Starts_With(address, "https://") || Starts_With(address, "http://") ||
        Starts_With(address, "file://")) {
        c.info_address = address;
    } else if (address.find("://") != std::string::npos) {
        r.Fail("info_pages.address", "only http, https and file addresses are opened");
    } else {
        std::filesystem::path p = std::filesystem::weakly_canonical(base_dir / address);
        c.info_address = "file://" + p.string();
        if (c.info_address.back() != '/') c.info_address += '/';
    }

    if (root.contains("server")) {
        const json& v = root.at("server");
        if (!v.is_string()) r.Fail("server", "must be the games server's address, or \"\" for none");
        c.server = v.get<std::string>();
        std::string problem;
        // An empty text skips the URL check and means no server, as a missing key does.
        if (!c.server.empty() && !host::Parse_Url(c.server, &problem))
            r.Fail("server", "'" + c.server + "' " + problem);
    }
    return c;
}

Service_Config Service_Config::Load(const std::filesystem::path& file) {
    std::string error;
    std::optional<std::string> text = host::Read_File(file, Max_File_Bytes, &error);
    // An empty `error` is taken to mean that the file does not exist.
    if (!text)
        throw std::runtime_error(error.empty() ? file.string() + ": cannot be read: no such file" : error);
    // Two steps up: /opt/game/config/services.json gives /opt/game.
    return Parse(*text, file.string(), file.parent_path().parent_path());
}

std::filesystem::path Service_Config::Default_File(const std::filesystem::path& asset_root) {
    // /opt/game/assets gives /opt/game/config/services.json; with a trailing separator parent_path
    // would stay inside the asset folder.
    return asset_root.parent_path() / "config" / "services.json";
}
