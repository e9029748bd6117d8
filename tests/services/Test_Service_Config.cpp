// The deployment settings: the shipped file is valid, and each kind of bad setting names its key.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "services/Service_Config.h"

namespace {

// Checks the settings parser against the shipped file, which is both the valid example and the
// base for the invalid ones. This function reads its text; the table test parses that text,
// changes or removes one setting, and expects an exception whose whole message matches. Editing
// the shipped settings can therefore break cases here.
std::string Shipped_Text() {
    std::filesystem::path f = std::filesystem::path(SHAPEFALL_SOURCE_DIR) / "config" / "services.json";
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Service_Config, ShippedSettingsLoadAndPointAtTheShippedPages) {
    Service_Config c =
        Service_Config::Load(std::filesystem::path(SHAPEFALL_SOURCE_DIR) / "config/services.json");
    EXPECT_EQ(c.ids.leaderboard_ranking, "shapefall.leaderboard.reached_stage");
    EXPECT_EQ(c.events.run_start.size(), 6u);
    EXPECT_TRUE(c.analytics_enabled);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It must stop the test on failure, because the next line cuts off those 7 characters; what
    // remains has to end in a slash for the page names to be appended.
    ASSERT_EQ(c.info_address.rfind("file://", 0), 0u);
    std::string dir = c.info_address.substr(7);
    EXPECT_TRUE(std::filesystem::exists(dir + "TermsofService.html"));
    EXPECT_TRUE(std::filesystem::exists(dir + "PrivacyPolicy.html"));
}

// The message is the complete exception text, file name included. As null stands for removal, a
// setting whose value is JSON null cannot be expressed.
struct Bad_Case {
    const char* pointer;  // JSON pointer of the setting to change
    nlohmann::json value; // null: remove it
    const char* message;
};

class Bad_Setting : public ::testing::TestWithParam<Bad_Case> {};

TEST_P(Bad_Setting, IsAnErrorNamingFileAndKey) {
    const Bad_Case& c = GetParam();
    nlohmann::json j = nlohmann::json::parse(Shipped_Text());
    nlohmann::json::json_pointer p(c.pointer);
    // Erasing needs the parent object and the last key: /analytics/enabled removes enabled from
    // analytics, while /info_pages has the root as its parent.
    if (c.value.is_null())
        j[p.parent_pointer()].erase(p.back());
    else
        j[p] = c.value;
    try {
        Service_Config::Parse(j.dump(), "config/services.json", "/opt/shapefall");
        FAIL() << "accepted " << c.pointer;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Bad_Setting,
    ::testing::Values(
        Bad_Case{"/games_service/leaderboard_ranking", nullptr,
                 "config/services.json: games_service.leaderboard_ranking: missing"},
        Bad_Case{"/games_service/achievement_10_stage_clear", "",
                 "config/services.json: games_service.achievement_10_stage_clear: must be a non-empty text"},
        Bad_Case{"/analytics/events/stage_20", "ABC123",
                 "config/services.json: analytics.events.stage_20: 'ABC123' is not a token of 6 lowercase "
                 "letters and digits"},
        Bad_Case{"/analytics/events/stage_40", "abc12",
                 "config/services.json: analytics.events.stage_40: 'abc12' is not a token of 6 lowercase "
                 "letters and digits"},
        Bad_Case{"/analytics/events/stage_60", "r7k2qa",
                 "config/services.json: analytics.events: token 'r7k2qa' is used twice"},
        Bad_Case{"/analytics/enabled", "yes",
                 "config/services.json: analytics.enabled: must be true or false"},
        Bad_Case{"/info_pages/address", "javascript://x/",
                 "config/services.json: info_pages.address: only http, https and file addresses are opened"},
        Bad_Case{"/info_pages/address", "https://example.org/info",
                 "config/services.json: info_pages.address: must end in '/'"},
        Bad_Case{"/info_pages", nullptr, "config/services.json: info_pages: missing"}));

// The JSON library's own exceptions do not derive from std::runtime_error, so a syntax error has
// to be turned into one to pass here.
TEST(Service_Config, NotJsonIsAnError) {
    EXPECT_THROW(Service_Config::Parse("{", "f.json", "/"), std::runtime_error);
    EXPECT_THROW(Service_Config::Load("/nonexistent/services.json"), std::runtime_error);
}

TEST(Service_Config, WebAddressesAreKeptAsGiven) {
    nlohmann::json j = nlohmann::json::parse(Shipped_Text());
    j["info_pages"]["address"] = "https://shapefall.example/info/";
    EXPECT_EQ(Service_Config::Parse(j.dump(), "f", "/").info_address, "https://shapefall.example/info/");
}

} // namespace
