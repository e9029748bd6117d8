// Saving and restoring the player record.
//
// The record is written as a whole, crash-safely, after each stage result, after the first tutorial and
// when the player quits (the three callers of DataSave). The frame does not wait for the disk: a copy of
// the record goes to the game's writer (persist/File_Writer.h), whose thread writes it while play goes
// on, in the order the saves were made; two saves close together (a result and then quitting) each write
// the whole record and the later one wins.
//
// The one subtle point: a quit waits for the write. A write that fails keeps the game running, so the
// player is not sent away believing the progress was kept: the question panel says why it failed and
// asks whether to quit without saving or to try again (the back key closes the question and play goes
// on, nothing lost). Closing the window asks the same when its save fails.
#include <filesystem>
#include <memory>
#include <sstream>

#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/GeneralClass_Save.h"
#include "persist/Match_File.h"
#include "persist/Save_File.h"
#include "platform/Engine.h"
#include "platform/text/Label.h"
#include "views/GM_UI.h"

namespace {
constexpr std::string_view Player_File_Name = "PlayerData.dat";

// Why a save failed, short enough for the question panel: the system's reason when there is one ("No
// space left on device"), else the sentence with each path cut to its last name, in lines of at most
// Line_Chars.
std::string Short_Reason(const std::string& error) {
    constexpr std::size_t Line_Chars = 34;
    const std::size_t colon = error.rfind(": ");
    const std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
    std::string out, line, word;
    std::istringstream words(reason);
    while (words >> word) {
        if (word.size() > 1 && word[0] == '/') {
            const bool comma = word.back() == ',';
            if (comma) word.pop_back();
            word = std::filesystem::path(word).filename().string() + (comma ? "," : "");
        }
        if (!line.empty() && line.size() + 1 + word.size() > Line_Chars) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}
} // namespace

void GM_ControlCenter::Save_Record(File_Writer::Done done) {
    Submit_Player_File(m_Writer, GeneralClass::AndroidPath(m_Save_Location, Player_File_Name),
                       m_PlayerProperty, [done = std::move(done)](const host::File_Result& r) {
                           if (!r.ok) host::Log::Warning("the player record was not saved: " + r.error);
                           if (done) done(r);
                       });
}

host::Routine GM_ControlCenter::DataSave(bool quit, std::string dataName) {
    // Leaving a stage does not end a save that the stage's result started.
    const host::Routine_Scope own(m_Own_Routines);
    return Save_Routine(quit, std::move(dataName));
}

host::Routine GM_ControlCenter::Save_Routine(bool quit, std::string dataName) {
    if (!Release_Version_Game) {
        if (quit) Quit_Done();
        co_return;
    }
    if (!dataName.empty()) {
        host::Log::Warning("nothing is saved under the name '" + dataName + "'");
        co_return;
    }
    if (PlayerData_Unreadable) {
        host::Log::Warning("the player record is not saved: " + *PlayerData_Unreadable);
        if (quit) Quit_Done();
        co_return;
    }
    if (!quit) {
        Save_Record({});
        co_return;
    }
    // Shared with the writer's report, which may come after this routine was killed (a teardown).
    auto outcome = std::make_shared<std::optional<host::File_Result>>();
    Save_Record([outcome](const host::File_Result& r) { *outcome = r; });
    while (!*outcome) {
        co_await host::Next_Frame();
        m_Writer.Deliver();
    }
    if (!(*outcome)->ok) {
        Ask_Save_Failed((*outcome)->error);
        co_return;
    }
    // Where the files are kept elsewhere too (the browser's storage), the quit says saved once they are.
    if (const auto& keep = m_Engine.Services().keep_written) {
        auto kept = std::make_shared<std::optional<bool>>();
        keep([kept](bool ok) { *kept = ok; });
        while (!*kept)
            co_await host::Next_Frame();
        if (!**kept) {
            Ask_Save_Failed("the browser refused to keep it (is its storage full?)");
            co_return;
        }
    }
    Quit_Done();
}

void GM_ControlCenter::Stage_End_Save() {
    const bool remove_match = Match_Removal_Due();
    if (!Release_Version_Game) return;
    if (PlayerData_Unreadable) {
        // The match stays too: the stage's end cannot be kept, so the stage can still be resumed.
        host::Log::Warning("the player record is not saved: " + *PlayerData_Unreadable);
        return;
    }
    Submit_Stage_End(m_Writer, GeneralClass::AndroidPath(m_Save_Location, Player_File_Name), m_PlayerProperty,
                     remove_match ? std::optional(std::filesystem::path(Match_Path())) : std::nullopt,
                     [](const host::File_Result& r) {
                         if (!r.ok) host::Log::Warning("the player record was not saved: " + r.error);
                     });
}

bool GM_ControlCenter::Close_Window() {
    // The browser calls this when the page is put away, when the game may be ended without another frame.
    Match_Keep_As_Left();
    if (!Release_Version_Game || PlayerData_Unreadable) { // nothing is saved: told at start-up
        m_Writer.Flush();
        return true;
    }
    host::File_Result written{false, "the write was not reported"};
    Save_Record([&written](const host::File_Result& r) { written = r; });
    m_Writer.Flush();
    if (written.ok) return true;
    Ask_Save_Failed(written.error);
    return false;
}

void GM_ControlCenter::Ask_Save_Failed(const std::string& error) {
    if (!m_UI || !m_UI->Confirm) return;
    Controller_Confirm& c = *m_UI->Confirm;
    c.Text->text = "Your progress could not be saved:\n" + Short_Reason(error) + "\nQuit without saving?";
    c.Yes_Label->text = "Quit";
    if (c.No_Label) c.No_Label->text = "Try again";
    const bool open = c.Owner().Active_Self();
    m_Confirm_Step = "Save_Failed";
    if (open) return; // a question already on the stack now asks this one
    // Play waits under the question, as under the option page.
    if (m_GameMode == GameMode::Game_Ingame && BackSpace_List.empty()) {
        option_State = m_Match.State;
        m_Match.State = GameState::Game_Pause;
    }
    c.Owner().Set_Active(true);
    BackSpace(&c.Owner());
}

void GM_ControlCenter::PlayerData_Load() {
    m_PlayerProperty = Player_Property();
    Player_File_Load loaded =
        Restore_Player_File(GeneralClass::AndroidPath(m_Save_Location, Player_File_Name));
    m_PlayerProperty.Copy(loaded.record);
    PlayerData_Notice = std::move(loaded.notice);
    PlayerData_Unreadable = std::move(loaded.unreadable);
}

// The match in progress lies beside the record (game/controller/Resume.cpp).
std::string GM_ControlCenter::Match_Path() const {
    return GeneralClass::AndroidPath(m_Save_Location, Match_File_Name);
}

std::optional<std::string> GM_ControlCenter::Take_PlayerData_Notice() {
    std::optional<std::string> notice = std::move(PlayerData_Notice);
    PlayerData_Notice.reset();
    return notice;
}
