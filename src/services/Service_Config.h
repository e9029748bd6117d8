#pragma once
// The settings of the deployment: the games service's identifiers, the analytics event tokens, the web
// address of the information pages and the games server (when there is one), read from
// config/services.json. A missing or bad setting is an error that names the file and the key.
#include <filesystem>
#include <string>

struct Games_Service_Ids {
    std::string achievement_10_stage_clear;
    std::string achievement_20_stage_clear;
    std::string achievement_40_stage_clear;
    std::string achievement_60_stage_clear;
    std::string achievement_80_stage_clear;
    std::string achievement_100_stage_clear;
    std::string achievement_max_stage_clear;
    std::string leaderboard_ranking;
};

// Tokens of the eight analytics events: 6 lowercase letters and digits each.
struct Analytics_Tokens {
    std::string run_start;
    std::string stage_10;
    std::string stage_20;
    std::string stage_40;
    std::string stage_60;
    std::string stage_80;
    std::string stage_200;
    std::string leaderboard_opened;
};

struct Service_Config {
    Games_Service_Ids ids;
    Analytics_Tokens events;
    bool analytics_enabled = true;
    // Where "TermsofService.html" and "PrivacyPolicy.html" lie: an http(s):// or file:// address ending in
    // "/". A relative path in the file is resolved against the folder above config/ and becomes file://.
    std::string info_address;
    // The games server's address (http:// or https://, no query); "" (or no "server" key): none, and the
    // games service is the local one.
    std::string server;

    // Throws std::runtime_error("config/services.json: <key>: <problem>") on a bad or missing setting.
    static Service_Config Load(const std::filesystem::path& file);
    static constexpr std::size_t Max_File_Bytes = 1u << 20;
    static Service_Config Parse(const std::string& text, const std::string& file_name,
                                const std::filesystem::path& base_dir);
    // config/services.json next to the assets (installed or in the source tree).
    static std::filesystem::path Default_File(const std::filesystem::path& asset_root);
};
