#pragma once
// GM_ControlCenter: the one controller of the game. It owns the match (the stage in progress as one value:
// the board, the piece and its preview, the monster slots, the damage, the scores, the drop timer's count,
// the state of play and the game's random generator), the views that show it, the pools of effects and
// floating texts, the back stack of open panels, the mode, the routines of the stage, and references to
// the screens, the pool parents and the sound player. Every operation of the game is a method of it.
//
// Words that mean something else here:
//   Block     a cell (Block_Init, Block_SpriteName), the piece (Block_Current, Block_Make, Block_Down), the
//             board (Block_All, Block_Check) or a monster slot (Block_Stage_GameObjectList) by the name
//   Tile      a monster (Stage_Block_Init_Setting: a stage's monsters; Change_Tile_Pivot: aim at one;
//             Stage_Tile_Check: the turn's damage step); "Disturb" an obstacle cell, "Box" an empty one
//   Pivot     the board column under the piece's column 0 (m_Match.Pivot); Tile_Pivot the target
//   Arrow     a landing guide (Arrow_Indicate); Combo a run, or the turn's run count and its bonus
//   Match     the stage's state (rules/Match.h); its rules step by step are Match_Rules
//   Turn_Pass the one routine that plays a turn: it asks the rules' turn (rules/Turn.h) for each step (the
//             landing, the chain, the damage step, the next piece, the monsters' turn) and shows it
//
// The class is declared here whole; its operations are defined in one file per topic, and each section
// below names the file that owns its declarations:
//
//   game/controller/  Startup.cpp, Player_Input.cpp, Stage_Flow.cpp, Stage_Result.cpp, Sound.cpp,
//                     Options.cpp, Save.cpp, Settings.cpp, Warnings.cpp, Guide.cpp, Service_Calls.cpp,
//                     Effect_Pool.cpp, Floating_Texts.cpp, Progress.cpp, Controls.cpp, Match_View.cpp,
//                     Stars.cpp
//   game/board/       Block_Cells.cpp, Board_Fill.cpp, Piece_Generation.cpp, Piece_Movement.cpp
//   game/match/       Turn_Resolution.cpp (the match itself, its rules and its turn step by step are
//                     rules/Match.h, rules/Match_Rules.h and rules/Turn.h; the board's view of a match and
//                     of each step is views/Board_View.h)
//   game/monsters/    Monster_Tiles.cpp, Monster_Skills.cpp
//
// Grids. The board (7 x 13), the piece (3 x 3) and the preview (2 columns x 3 rows) are the match's grids
// of codes; their views Block_All, Block_Current and Block_Next are stored the same way, row by row, row 0
// at the top: index = row x width + column, and each view record's Block_Index equals its index. Board rows 0
// .. Rules::Dead_Line - 1 (indices 0 to 20) are the dead zone, which must be empty when a turn ends. With the
// board's and the piece's parents at one origin and the piece's parent at (50 x m_Match.Pivot_Pos(), 50, 0),
// piece cell (r, c) is drawn over board cell (r, m_Match.Pivot + c).
//
// Cell codes: 0 "Box" (empty), 1 "Circle", 2 "Triangle", 3 "Square", 4 "Disturb" (obstacle). Only 1 to 3
// form runs; random shapes are drawn from 1 to Block_Type_Number - 1. Monster types use 1 to 3.
//
// Everything runs on the engine's one thread: the entries, the controls, the service answers and the
// stepped routines, which share these fields without locks. m_Match.State keeps them apart: piece input
// and the drop timer act only in Game_Playing_BlockSelect.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math.h"
#include "data/GM_DataLoad.h"
#include "game/lesson/Lesson.h"
#include "persist/File_Writer.h"
#include "persist/Player_Property.h"
#include "persist/Player_Settings.h"
#include "persist/Replay_Format.h"
#include "persist/Save_Location.h"
#include "persist/Setting_Table.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Text_Edit.h"
#include "rules/Board_Codes.h"
#include "rules/Match.h"
#include "rules/Match_Rules.h"
#include "rules/Turn.h"
#include "services/Games_Service.h"
#include "services/Service_Config.h"
#include "views/Board_View.h"
#include "views/Effect_Kind.h"

namespace host {
class Engine;
} // namespace host

// The view sets that the scene places; the controller reaches them through these references only.
class GM_Sound;
class GM_UI;
class GM_PoolManager;
class Controller_Touch_Area;
class Controller_Tutorial;
namespace host {
class Button;
} // namespace host

class GM_ControlCenter : public host::Component, public Effect_Sink {
public:
    // ---- Enumerations -------------------------------------------------------------------------------

    // The state of play: the match's (rules/Match.h).
    using GameState = Game_State;

    // How a floating text is aligned: Kept leaves the label as its last use left it. The names are what
    // traces show ("" for Kept).
    enum class Text_Alignment { Kept, Left, Right, Center };
    static const char* Text_Alignment_Name(Text_Alignment align);

    // Whether a stage starts with new monsters (a new stage, a retry) or keeps those it has (a continue).
    enum class Stage_Monsters { Kept = 0, Fresh = 1 };
    // The sound switch's two uses: a control turns it over; the game shows and applies the setting kept.
    // The values are the controls' parameter (true turns it over).
    enum class Sound_Change { Reapply = 0, Toggle = 1 };
    // A panel opened or closed; the values are the controls' parameter (true opens).
    enum class Panel_Change { Close = 0, Open = 1 };

    // Which part of the game is shown. Once a game has started it stays Game_Ingame.
    enum class GameMode {
        Game_Menu = 0,          // the lobby
        Game_Option = 1,        // never set
        Game_Ingame = 2,        // a game is running
        Game_Ingame_Option = 3, // never set
    };

    // The view of one cell of a grid (views/Board_View.h).
    using Block_Property = Board_View::Block_Property;

    // The player record is specified with the save file.
    using Player_Property = ::Player_Property;

    // ---- Construction ---------------------------------------------------------------------------------

    // The controller reads the engine's clock, resources and random generator, fills `data` when it is
    // created (Awake), and keeps the save file where `save_location` says. All three outlive it.
    // The match's generator starts as the engine's configuration seeded the engine's own.
    GM_ControlCenter(host::Engine& engine, GM_DataLoad& data, Save_Location save_location);

    host::Engine& Engine() const { return m_Engine; }
    // What the match's rules need of the game's settings and tables.
    Match_Rules::Setup Rules_Setup() const;
    GM_DataLoad& DataLoad() const { return m_DataLoad; }
    const Save_Location& Save_Place() const { return m_Save_Location; }
    // The game's writer of files off the frame (persist/File_Writer.h): the record, the games service's
    // state and anything else the game keeps go through it. The controller delivers its results at the
    // start of each of its frames; it lives as long as the controller.
    File_Writer& Writer() { return m_Writer; }

    // ---- Fields, in the model's order -----------------------------------------------------------------
    // The scene may give the settings and the scene references other values after creation; the defaults
    // are the controller's own. Game_Init fills the lists once; they live as long as the scene.

    // The stage in progress: the board, the piece, the preview, the monsters, the damage, the scores, the
    // drop timer's count, the state of play and the game's random generator. The one copy: the views
    // show it, nothing else keeps any of it.
    Match m_Match;
    host::Node* m_UICamera = nullptr;        // the interface camera's node (set by the scene)
    GM_Sound* m_Sound = nullptr;             // music and sound effects (set by the scene)
    GM_UI* m_UI = nullptr;                   // the screens (set by the scene)
    GM_PoolManager* m_PoolManager = nullptr; // parents of the cell views and the pools (set by the scene)
    bool Release_Version_Game = true;        // false: new games start at test_Stage, nothing is saved
    // The player's record. One per controller (one controller per game); Game_Init replaces it with the
    // record restored from the save file or with the defaults.
    Player_Property m_PlayerProperty;
    GameMode m_GameMode = GameMode::Game_Menu;
    int Block_Type_Number = 4; // exclusive bound of a random shape: 1, 2 or 3
    // The row of the stage table the stage plays by (monster kinds, basic life, time per piece, layout);
    // the stage's index and its number of monsters are the match's.
    GM_DataLoad::Stage_Property m_Stage_Property;
    // The cell views of the board (Block_All, 91 after Game_Init), the preview (Block_Next, 6) and the
    // piece (Block_Current, 9), and what they show of the match.
    Board_View m_Board;
    std::vector<host::Node*> Block_Stage_GameObjectList; // the monster slots' views (each a
                                                         // Controller_Tile) in slot order; 3 after Game_Init
    std::vector<host::Node*> EffectLists;    // the effect pool, in creation order; 100 from the second
                                             // frame or the first effect (Effect_Pool_Fill); a set is
                                             // free while its node is hidden; never shrinks
    std::vector<host::Node*> TextLists;      // the floating-text pool, likewise; 20 after Game_Init
    int test_Stage = -1;                     // where a new game starts when Release_Version_Game is false
    std::vector<host::Node*> BackSpace_List; // open panels in opening order; the last closes first
    bool googleLogin = false;                // signed in to the games service
    bool Touch_Check = false;                // a gesture that began in the touch area is in progress
    std::string AD_Name = "ReStart";         // the last choice passed to Select_RewardAD

    // Set by PlayerData_Load when the save file is there but cannot be read (no permission, an
    // input/output error, not a regular file): why. While set nothing is saved, so the unread record is
    // never written over; the lobby's notice has told the player.
    std::optional<std::string> PlayerData_Unreadable;

private:
    host::Vec3 Block_Pivot_Adjust{0, 17, 0}; // offset of the first cell of the board and the piece grid
    std::vector<int> Combo_Score{3, 4, 5};   // damage of a run of 3, 4, and 5 or more cells
    float Block_PixelSize = 50;              // edge of one cell in interface units
    host::Vec3 OriginPos_Init;               // screen position where the touch gesture began
    host::Vec3 OriginPos;                    // the gesture's reference, moved after each sideways step
    bool adjust_Finish = false;              // the run-start analytics event has been sent
    GameState option_State = GameState::Game_Playing_BlockSelect; // restored when the back stack empties
    // What start-up found when the save file could not be read, for the lobby to show once: the old
    // record was set aside and where it was kept. Filled by PlayerData_Load; see Take_PlayerData_Notice.
    std::optional<std::string> PlayerData_Notice;

public:
    // ---- Watching the game: tools and tests ------------------------------------------------------------
    // Told of each effect, floating text, skill and stage result as it starts, with its arguments and the
    // game time; unset in the game itself. Effect_Play, Text_Send, Show_Skill_Begin and Game_Result call
    // them first.
    struct Effect_Note {
        double Time;
        Effect_Kind Kind;
        int Number;
        host::Vec3 Pos, Next_Pos;
        bool Sound;
    };
    struct Text_Note {
        double Time;
        std::string Message;
        int Font_Size;
        host::Vec3 Pre_Pos, Next_Pos;
        host::Color Color;
        bool Combo;
        Text_Alignment Align;
    };
    struct Game_Watch {
        std::function<void(const Effect_Note&)> effect;
        std::function<void(const Text_Note&)> text;
        std::function<void(bool win)> result;
        std::function<void(int slot, int skill)> skill; // a monster begins to use a skill
    };
    Game_Watch m_Watch;

    // ---- Engine entries: game/controller/Startup.cpp ------------------------------------------------
    // At creation: GM_DataLoad::Dataload, then the games service's set-up (InitiatePlayGames). At start,
    // before the first frame: Game_Init, then the sign-in (Google_Login_At_Start). The start entry is
    // overridden together with Game_Init's definition: a virtual entry cannot be declared ahead of its body.
    void Awake() override;
    void Start() override;

private:
    void Game_Init();

public:
    // ---- Input and drop timer: game/controller/Player_Input.cpp ---------------------------------------
    // The per-frame entry (the run-start event, touch gestures and keys into Block_Move, the back key) and
    // the per-fixed-step entry (the drop timer) override host::Component's Update and Fixed_Update, and
    // Phases names both; like the start entry, they join this section with their definitions.
    unsigned Phases() const override;
    void Update(float dt) override;
    void Fixed_Update(float step) override;
    // With a node: that panel has just been opened. With none: the back action.
    void BackSpace(host::Node* nextOpen);

private:
    // The frame's one touch, while the player steers: begins, steps, taps and drops.
    void Touch_Gesture();
    // The keys of the frame: steering, turning (Left Shift, Up, Space), aiming (1, 2, 3), pausing (P).
    void Key_Input(float dt);
    // P pressed while runs clear, a skill plays or the banner shows: the option page opens as soon as
    // the player holds the piece (a step of the per-frame entry). P again, a result or the lobby takes
    // the wish back.
    bool m_Pause_Wanted = false;
    void Pause_When_Allowed();
    // A held Left or Right steps again after Repeat_Delay, then every Repeat_Interval: from one edge
    // of the board to the other in about 0.3 s.
    void Key_Repeat(float dt);
    static constexpr float Repeat_Delay = 0.15f;
    static constexpr float Repeat_Interval = 0.035f;
    int m_Repeat_Dir = 0;    // -1 Left, 1 Right: the arrow last pressed, while it is held; 0 none
    float m_Repeat_Time = 0; // seconds it has been held in the player's turn, less the repeats made
    // The drop timer's bar at the frame's time (the fixed steps set it at theirs).
    void Timer_Bar_Show();
    // The drop timer stands still: a first-time hint waits to be read, or a touch holds a monster.
    bool Clock_Held() const;
    void On_Touch_Check(bool check);
    // A step of the per-frame entry: away from the game, silence and, in play, the option page.
    void Away_Check();
    bool m_Away = false; // the window lost the player's attention and has not had it back since

public:
    // ---- Stage flow: game/controller/Stage_Flow.cpp ---------------------------------------------------
    void GameStart();
    void Game_Start_Continue();
    void Select_RewardAD(const std::string& name);
    void Game_StagePlay_Ready(int stageNumber, Stage_Monsters monsters);
    // Game_StagePlay_Ready without its tutorial or banner: the row, the monsters (when Fresh), the
    // board, the preview and the piece. An index outside the table prepares the nearest stage; returns
    // the index prepared. The scenario runner starts play from here.
    int Stage_Prepare(int stageNumber, Stage_Monsters monsters);
    // The one door into play for a match put in place whole (a replay's start, the scenario runner's
    // set-up, the tests' and benchmarks' stages): the game runs, the lobby goes and no panel is left open,
    // the play screen comes up with `m` in place, shown whole (Match_Show). A stage prepared first
    // (Stage_Prepare) gives it its table row and its views.
    void Enter_Play(const Match& m);
    // The banner as a routine of the stage.
    void Start_Stage_Title();
    // The routines a stage started (its landings, turns, skills and banner, and what they start): they
    // end when the stage is left (Stage_Prepare, GameQuit) or the controller goes.
    host::Routine_Owner& Stage_Routines() { return m_Stage_Routines; }
    // The controller's own routines, which no stage ends: its saves (DataSave) and the lobby title's
    // leaving (GameStart_Title_Tween). They end when the controller goes.
    const host::Routine_Owner& Own_Routines() const { return m_Own_Routines; }
    // The lesson opened at step `first`, or closed.
    void Show_Tutorial(Panel_Change change, int first);
    void Game_Stage_Next();
    void Game_Stage_Retry();
    void Game_Stage_Continue();
    void Back_Stage(bool stage);

private:
    // The stage's table row into m_Stage_Property and its number of monsters into the match.
    void Stage_Row_Take(int stageNumber);
    host::Routine GameStart_Title_Tween();
    host::Routine Start_Title();
    // The lobby's title makes way for the stage (GameStart_Title_Tween, one of the controller's own
    // routines).
    void Title_Leave();
    int m_Banner_Serial = 0; // counts the banners; only the last one's end hands the piece over

public:
    // ---- Stage result and records: game/controller/Stage_Result.cpp ---------------------------------
    // The stage's end shown, as the turn's Stage_End step leaves it (Match_Rules::Stage_End applied).
    void Game_Result(const Match_Rules::Stage_Outcome& outcome);
    void Show_Record(bool show);

private:
    // The result screen's texts and controls for a loss: back, retry and, when offered, continue.
    void Result_Lose_Fill(bool continue_offered);

public:
    // ---- Sound: game/controller/Sound.cpp -------------------------------------------------------------
    void Sound_Switch(Sound_Change change);
    // The play track of the stage being played: track 1, track 2 from the late stages on (a track that
    // is already playing goes on).
    void Music_For_Stage();
    static constexpr int Late_Music_Stage = 100; // the stage index from which the late track plays

    // ---- Option page, quitting, information pages: game/controller/Options.cpp -----------------------
    void Option_Page(bool open);
    void GameQuit();
    // The address under which "TermsofService.html" and "PrivacyPolicy.html" lie (a deployment setting).
    std::string m_InfoAddress;
    void Open_Info(const std::string& name);
    std::string FrameCheck();

private:
    // The quit asked for, once the record is saved (or nothing is to be saved): the program ends; where
    // it cannot end itself (a browser's page) the lobby comes back with every panel closed.
    void Quit_Done();

public:
    // ---- Progress kept and told: game/controller/Progress.cpp -----------------------------------------
    // A question before a step: "GameStart" (asked once a further stage is reached), "Back_Stage_Option",
    // "Back_Stage_Result" and "Delete_Account" (the settings' "Delete my account"). Confirm_Answer closes
    // it and, with Yes, takes the step.
    void Ask_Confirm(const std::string& step);
    void Confirm_Answer(bool yes);
    static constexpr const char* Delete_Account_Question =
        "Delete your account on the\ngames server? Your name, runs\nand trophies there go for good.\nYour "
        "game on this device stays.";
    // From the option page in play back to the lobby, the record saved.
    void Back_Lobby();
    // The lobby's start and continue controls for the record, and its furthest stage.
    void Lobby_Controls_Place();
    // A short notice over everything, gone after Toast_Seconds; a new one replaces it.
    void Show_Toast(const std::string& text);
    static constexpr float Toast_Seconds = 2.5f;
    // The lobby's notice panel as tall as the lines its text takes.
    void Lobby_Notice_Fit();

private:
    // The furthest stage reached, from 1 ("Your furthest stage stays 24", "Stage 24 of 201").
    int Furthest_Stage() const;
    // The milestone after `reached` (a stage number won), 0 after the last.
    static int Next_Milestone(int reached);
    std::string m_Confirm_Step; // the step of the open question; empty while none is open
    // The way back to the lobby, from anywhere in play: the panels and the play screen go, the lobby
    // comes back.
    void Lobby_Return();
    // After a win: the new-best badges and note for the records beaten, with the next milestone.
    void Best_Note_Show(bool stage_best, bool score_best);
    host::Routine Toast_Hide(int serial);
    int m_Toast_Serial = 0; // counts the notices, so that only the last one's routine hides the toast

public:
    // ---- Stars won: game/controller/Stars.cpp -----------------------------------------------------------
    // One to three stars per won stage by the turns it took (the star table's thresholds), the best kept
    // in the settings; shown on the result screen, and their sum on the lobby's record.
    int m_Stage_Turns = 0; // pieces dropped in the stage since its monsters were fresh

private:
    // On the way out with the match kept: the count kept in the settings with that match's hash.
    void Stage_Turns_Keep();
    // At a resume: the count kept for that match, else 0.
    void Stage_Turns_Resume();
    // A win of stage `stage` (from 0): its stars kept when they beat the best, and shown.
    void Stars_Award(int stage);
    // "Stars 12 of 603" for the record; empty without a star table.
    std::string Stars_Text() const;

public:
    // ---- Player record and save file: game/controller/Save.cpp ---------------------------------------
    // Hands a copy of the player record to the writer (unless Release_Version_Game is false), so the
    // frame goes on without waiting for the disk. With `quit` it waits, a frame at a time, until the
    // writer reports the write, and ends the application in the frame it is reported good; a failed
    // write asks the player (Ask_Save_Failed) and cancels the quit. Without `quit` a failure is logged
    // when it is reported. While PlayerData_Unreadable is set nothing is written and a quit goes ahead.
    // dataName "" selects the player record; the game passes nothing else.
    // The routine belongs to the controller (Own_Routines), wherever it was started from.
    host::Routine DataSave(bool quit, std::string dataName);
    // A stage's end (a win, a loss past its continue): the record saved as DataSave saves it, and the
    // match in progress removed only once the record is on disk (persist/Match_File.h: Submit_Stage_End),
    // so that no moment of the writes loses the stage both ways.
    void Stage_End_Save();
    // The window is closing: saves (the record, and the match in progress when the player holds the
    // piece) and waits for the writes; true when the game may end now. A failed save of the record asks
    // the player (Ask_Save_Failed) and keeps the window open.
    bool Close_Window();
    // Start-up's restoring of the record (a step of Game_Init): a fresh record with the defaults, then
    // the save file's contents, or its backup's; a file that cannot be read is set aside and leaves
    // PlayerData_Notice.
    void PlayerData_Load();
    // The notice of PlayerData_Load, once: it is cleared when taken.
    std::optional<std::string> Take_PlayerData_Notice();

private:
    // The question after a failed save on the way out: why, then quit without saving (Yes) or try the
    // save again (No); the back key closes it and play goes on. Answered through Confirm_Answer with the
    // step "Save_Failed".
    void Ask_Save_Failed(const std::string& error);

public:
    // ---- The match in progress kept, and resumed: game/controller/Resume.cpp -------------------------
    // At every turn boundary (the piece handed to the player) and when play pauses because the game went
    // to the background, the match is written to "Match.dat" beside the record, crash-safely, after the
    // frame. The next launch's lobby offers it: Continue resumes that exact stage. A stage that ends (won,
    // lost with no continue left, retried, left for stage 1, a new game) removes it; a loss with the
    // continue on offer keeps the lost match, and resuming it brings back its result screen. A file that
    // cannot be resumed is set aside at start-up and the lobby says so once. The player record is never
    // touched by any of it.
    bool Match_Keep = false; // the game keeps the match in progress (Game_App); tools and the bot do not
    // The match that Continue resumes: the one start-up found, then the last one kept in this run; nothing
    // once its stage has ended.
    std::optional<Match> m_Resume_Match;

private:
    std::optional<std::string> Match_Notice; // what start-up found that could not be resumed, once
    // Why the match file found at start-up cannot be read (no permission, an input/output error): it may
    // hold the newest turn, so nothing writes over it or removes it in this run.
    std::optional<std::string> Match_Unreadable;
    std::string Match_Path() const;
    void Match_Load();
    // Keeps the match as it stands (`state` is the state written: the player's turn for a pause): its
    // bytes go to the game's writer, which writes them off the frame (Writer()).
    void Match_Save(GameState state);
    // The way out (closing the window, Save and Quit, back to the lobby): the match as it stands when
    // the player holds the piece (or paused it on the option page), the piece where it is.
    void Match_Keep_As_Left();
    void Match_Remove();
    // The match is no longer to be resumed; true when its file is to be removed (kept in this run, or
    // standing there from before, and not a file that could not be read).
    bool Match_Removal_Due();
    // The lobby's Continue with a match to resume: the play screen shows the match; after the banner the
    // piece is the player's, or the result screen of the lost stage comes back.
    void Match_Resume();

public:
    // ---- The whole match shown: game/controller/Match_View.cpp ---------------------------------------
    // Every view of play brought to what the match holds, as the stage played to this point leaves them:
    // the stage's title, the cells and the guides, the piece, the preview, the monsters, their labels and
    // markers. A resumed stage, a replay's start and the scenario runner's set-up show their match so.
    void Match_Show();
    // One monster slot's view, labels and marker (part of Match_Show; in game/monsters/Monster_Tiles.cpp,
    // with the markers' colours, and shown so when a stage's monsters are drawn too).
    void Monster_Show(int slot);

    // ---- Player settings: game/controller/Settings.cpp -----------------------------------------------
    // The player's settings and marks (persist/Player_Settings.h), in their own file next to the record.
    // Game_Init reads them after the record; whatever changes them calls Settings_Save, which keeps them
    // at once (they do not wait for the record's next save).
    Player_Settings m_Settings;
    // A mark of m_Settings set and kept at once (a hint shown, a lesson done); nothing is written when
    // it was set already.
    void Settings_Mark(std::string_view flag);
    // Puts every setting in force at once (start-up, and each change on the settings screen).
    void Settings_Apply();
    // The time for one piece: the stage's, twice it in relaxed mode.
    float Piece_Time() const;
    // A short buzz on a clear, when the player wants it and the device has one.
    void Clear_Buzz();
    // The settings screen: opened over the option page, closed by the back action.
    void Settings_Page(bool open);
    // One control of the screen (persist/Setting_Table.h): a volume by `delta` tenths, the drag step by
    // `delta` choices, a switch (delta 0) turned over; in force and kept at once. name: a row's name.
    void Setting_Change(const std::string& name, int delta);
    // The account's name on the settings page (while there is an account on a server): its control
    // starts the typing (the name as it is, the keyboard raised) or, while typing, keeps it. Enter keeps
    // it too and Escape (back) drops it; a name kept is trimmed, and one that trims to nothing leaves the
    // old name. Kept, it shows at once and goes to the server through the games service.
    void Name_Change();
    std::optional<host::Text_Edit> m_Name_Edit; // the name being typed
    static constexpr float Large_Text_Scale = 1.2f;

private:
    void Settings_Load();
    // True when the file was written; a failure is logged and the settings stay in force for this run.
    // Nothing is written over a file that could not be read at the start (Settings_Unreadable).
    bool Settings_Save();
    std::optional<std::string> Settings_Unreadable;
    // The preview and the option control on the side the player's hand asks for.
    void Settings_Layout();
    // One setting put in force where it acts.
    void Setting_Act(Setting_Acts acts);
    void Settings_Show();
    // Once a frame: the typing of the name, ended where the page or the account went; true while it
    // has the keys.
    bool Name_Input();
    void Name_End(bool keep);
    static constexpr float Preview_Frame_X = -266; // the preview frame's x for the right hand
    static constexpr float Option_Button_X = 290;  // the option control's x for the right hand
    static constexpr float Monster_Card_X = -53;   // the monster card's, beside it
    static constexpr int Clear_Buzz_Ms = 40;

public:
private:
    // After a change: in force, kept, and shown on the settings screen.
    void Settings_Changed();

public:
    // ---- Warnings before a loss: game/controller/Warnings.cpp ---------------------------------------
    // Each frame while the player holds the piece: the dead line and every column whose top cell is one
    // or two rows below it pulse, and a drop that would lose rings the cells it would leave above the
    // line; with 3 s left for the piece the timer bar turns red and ticks once a second. A loss rings the
    // dead-zone cells that caused it and brings the result screen after Loss_Mark_Seconds. Shown only:
    // nothing here changes the play.
    static constexpr double Loss_Mark_Seconds = 1.0;

private:
    static constexpr float Timer_Warning_Seconds = 3;
    void Danger_Show();
    // The cells the drop as it stands would leave above the line, ringed (none while not `holding`).
    void Losing_Drop_Show(bool holding);
    using Losing_Cells = std::array<std::uint8_t, 21>; // the dead zone's codes after the drop; 0 none
    Losing_Cells m_Losing_Cells{};                     // as the rings show them
    void Danger_Reset();
    void Loss_Mark_Show();
    host::Routine Result_Show_Later(int serial);
    int m_Result_Serial = 0; // counts results and stage preparations: a later one cancels a pending
                             // result screen
    int m_Tick_Second = 0;   // the whole second of the last timer tick; 0 when none is due

public:
    // ---- Hints and monster cards: game/controller/Guide.cpp -------------------------------------------
    // A one-line hint the first time something new appears in play (a second monster, a third, an
    // obstacle, each skill a monster prepares), once each for good: the settings keep the flag
    // "hint.<topic>" from the moment it shows. One hint shows at a time, for Hint_Seconds; the others
    // wait their turn. The monsters' badges show the family of the skill each prepares, the target's
    // marker its heavy rim, and a monster held for Card_Hold_Seconds (or under a resting mouse) its card:
    // its shape and life, what its next skill does, and in how many turns.
    bool Hint_Reading = true; // false: a player who reads no hint (the bot); the timer never waits
    static constexpr double Hint_Seconds = 5;
    static constexpr double Hint_Hold_Seconds = 3; // the drop timer waits this long at most for it

private:
    static constexpr double Card_Hold_Seconds = 0.35;
    static constexpr float Other_Marker_Alpha = 0.5f; // the opacity of the markers not under the target
    void Guide_Show();
    void Hint_Check();
    // A hint the player's own action calls for: shown next, before those that are due.
    void Hint_Now(const std::string& flag, const std::string& text);
    void Monster_Badges_Show();
    void Monster_Card_Check();
    void Monster_Card_Fit();
    // The hints due now that the player has not been shown: flag and text, in the order they show.
    std::vector<std::pair<std::string, std::string>> Hints_Due() const;
    std::vector<std::pair<std::string, std::string>> m_Hint_Queue; // due, not yet shown
    double m_Hint_Until = 0;                                       // game time the hint on screen goes
    double m_Hint_Hold_Until = 0;  // game time the drop timer goes on, unless a touch came first
    int m_Card_Held = -1;          // the slot whose card a held touch shows, -1 none
    int m_Card_Press_Slot = -1;    // the slot whose button a touch presses, -1 none
    double m_Card_Press_Since = 0; // game time that press began

public:
    // ---- Where to touch: game/controller/Touch_Area.cpp -----------------------------------------------
    // While the lesson and the first Touch_Area_Stages stages play, the touch area of the gestures is
    // drawn faintly where it lies on the screen; a touch that begins outside it and presses no control
    // rings where it landed and, the first time ever, brings the hint of where to touch.
    static constexpr int Touch_Area_Stages = 3;
    static constexpr const char* Touch_Area_Flag = "hint.touch_area";
    static constexpr const char* Touch_Area_Hint = "Start your touch inside the marked area";

private:
    void Touch_Area_Show();
    // `area` over the touch area as the screen stands now.
    void Touch_Area_Place(Controller_Touch_Area& area) const;
    // A touch began outside the area: the ring, unless it pressed a control (other than `blocker`, the
    // catch-all of a panel). True when the hint is due: the first time, marked now.
    bool Touch_Outside(Controller_Touch_Area& area, const host::Touch& touch, const host::Button* blocker);

public:
    // ---- The lesson: game/controller/Lesson.cpp --------------------------------------------------------
    // The lesson played by hand on its own small board, opened by Show_Tutorial. Each frame while it is
    // open the first finger goes to it (Lesson_Input); its drags of the move step may bring the question
    // of the drag step, answered by Lesson_Answer; the monsters' buttons in it aim through Lesson_Aim.
    static constexpr int Lesson_Rounds = 3;            // the drag step is offered at most this often
    static constexpr double Lesson_Read_Seconds = 1.8; // a line the lesson goes on from by itself
    Lesson m_Lesson;
    int m_Lesson_Offer = 0; // the drag step the open question offers; 0 while none is open
    void Lesson_Open(int step);
    void Lesson_Answer(bool yes);
    void Lesson_Aim(int slot);
    // "Pieces went one column too far.\nUse a longer drag step?" for a miss of +1.
    static std::string Lesson_Offer_Text(int miss);

private:
    int m_Lesson_Round = 0; // the times the move step ran again with a new drag step
    void Lesson_Input();
    Controller_Tutorial* Lesson_View() const;
    // The whole lesson view from the lesson as it stands; the piece and its guides alone.
    void Lesson_Show();
    void Lesson_Piece_Show();
    void Lesson_Move_Done();
    host::Routine Lesson_Drop();
    host::Routine Lesson_Goal_Later();
    // The lesson's routines: the drop's turn, the way to the goal. Closing or opening the lesson ends them.
    host::Routine_Owner m_Lesson_Routines;

public:
    // ---- Games service and analytics: game/controller/Service_Calls.cpp ------------------------------
    // The services and their identifiers, given by the program before the controller starts. While a
    // service is unset the calls to it do nothing (tests, tools).
    Games_Service* m_GamesService = nullptr;
    Analytics_Service* m_Analytics = nullptr;
    Games_Service_Ids m_GamesIds;
    Analytics_Tokens m_AnalyticsTokens;
    void InitiatePlayGames();
    void Google_Login();
    void Google_SendMessageToGoogle(const std::string& name, const std::string& id, int score);
    void Google_ShowToGoogleBoard(const std::string& name);
    void Google_LogOut();
    // The account on the games server deleted (asked first: Ask_Confirm); a toast says how it went.
    void Delete_Account();
    // The seed the match's generator was last started from: the engine's, or a run's (the replays'
    // header names it; the bot sets it as it seeds each stage's run).
    std::uint64_t m_Run_Seed = 0;

private:
    void Analytics_Event(const std::string& token);
    // Runs, for a service that ranks the play it checked itself (the games server; services/
    // Games_Service.h): a new game and the way back to the first stage begin one, its generator seeded as
    // the service says; play that goes on from the lobby goes on in the run from the match its last stage
    // left; every stage that ends goes to the service with its replay. Only while signed in, and never
    // with a test stage (nothing of it is saved). With the local service none of it changes anything.
    void Run_Begin(int stage);
    void Run_Carry_On(int stage);
    void Stage_Report(bool win);
    // Start-up's sign-in: none while the player's own sign-out stands (they sign in from the lobby).
    void Google_Login_At_Start();
    void Google_Login_Answer(bool success);    // the sign-in answer of the games service
    void Google_Show_Signed_In(bool signedIn); // the lobby's controls of the games service

public:
    // ---- Effect pool: game/controller/Effect_Pool.cpp --------------------------------------------------
    // Plays effect number effectNum (from 1) of a kind on the first free set of EffectLists at pos (local
    // under GM_PoolManager.Effect); a Tail flies to next_pos.
    void Effect_Play(Effect_Kind effecttype, int effectNum, host::Vec3 pos, host::Vec3 next_pos,
                     bool sound) override;
    // The pool's first Effect_Pool_Size sets: made after the first frame is shown, a tenth a frame
    // (Effect_Pool_After_First_Frame, started by Game_Init), or the rest at once by the first effect played
    // if that comes sooner. Effect_Pool_Fill(count) makes sets until the pool holds count.
    static constexpr std::size_t Effect_Pool_Size = 100;
    void Effect_Pool_Fill(std::size_t count);
    host::Routine Effect_Pool_After_First_Frame();

    // ---- Floating texts: game/controller/Floating_Texts.cpp --------------------------------------------
    // color (0, 0, 0, 0) keeps the label's colour, Text_Alignment::Kept its alignment.
    void Text_Send(const std::string& message, int fontsize, host::Vec3 pre_pos, host::Vec3 next_pos,
                   host::Color color, bool combo, Text_Alignment align);
    void Text_Off();

    // ---- Operations invoked by name (buttons, animations): game/controller/Controls.cpp ---------------
    // GameStart, Select_RewardAD, Show_Tutorial, Show_Record, Option_Page, Sound_Switch, Text_Off,
    // GameQuit, BackSpace, Open_Info, Google_Login, Google_ShowToGoogleBoard, Google_LogOut,
    // Game_Stage_Next, Back_Stage, Ask_Confirm, Confirm_Answer, Back_Lobby, and Change_Tile_Pivot for the
    // monster slots' buttons, through an override of host::Component::Call that joins the first of them.

    // ---- Operations invoked by name (buttons, animations): game/controller/Controls.cpp ---------------
    bool Call(std::string_view method, const host::Args& args) override;

    // ---- Block cells and shape naming: game/board/Block_Cells.cpp -------------------------------------
    // The name of a cell code ("Box", "Circle", "Triangle", "Square", "Disturb"; "" for any other).
    static std::string Block_SpriteName(int idx);
    // A board cell empty: its code, then its look (the skin and the overlay "Box").
    void Block_Init(int idx);
    void Block_CurrentSetting(int idx, int block_type);
    void Block_NextSetting(int idx);

    // ---- Initial board fill: game/board/Board_Fill.cpp ------------------------------------------------
    void Block_All_Init();

private:
    int Consecutive_Block_Check(int idx);

public:
    // ---- Piece generation and preview: game/board/Piece_Generation.cpp ---------------------------------
    void Block_NextMake();
    // The turn's Block_Make (Match_Rules::Block_Make) at a stage's start, and shown.
    void Block_Make();

    // ---- Piece movement, rotation and guides: game/board/Piece_Movement.cpp ----------------------------
    // A step right or left, the drop, a quarter turn (rules/Command.h); acts only in
    // Game_Playing_BlockSelect, and an aiming command does nothing here. The drop plays the piece's turn
    // (Turn_Pass).
    using Piece_Command = Rules::Command;
    void Block_Move(Piece_Command command);
    // The commands by the names the scenario files and scripts use; another name does nothing.
    void Block_Move(std::string_view direction);
    // The guides found again from scratch where the piece stands, and shown.
    void Arrow_Indicate();
    // The guides gone, and their overlays.
    void Arrow_Init();

private:
    void Block_Rotation();

public:
    // ---- Turn resolution: game/match/Turn_Resolution.cpp ------------------------------------------------
    // The one routine that plays a turn: it asks `turn` for each step, shows it, and rests for the step's
    // pause (Pause_Seconds, the table of the turn's waits). The drop's turn (Turn::Drop) is the piece's
    // landing, chain, damage step, next piece, monsters' turn and hand-over; Turn::Skill_Use one
    // monster's skill as the monsters' turn plays it.
    host::Routine Turn_Pass(Match_Rules::Turn turn);
    // What the controller's views show of the step just taken (the board's in views/Board_View.h).
    void Show_Step(const Match_Rules::Turn& turn);

private:
    static double Pause_Seconds(Match_Rules::Pause pause);
    // Effect_Sink: a cleared shape's arrival at the target, 0.7 s after its flight left, and the combo
    // count over a run as it clears.
    void Effect_Arrival(Effect_Kind kind, int number, host::Vec3 pos, bool sound) override;
    void Combo_Text(int combo, host::Vec3 pos) override;
    host::Routine Invoke_Effect_Stock_Jelly(Effect_Kind kind, int option, host::Vec3 targetPos, bool sound);

public:
    // ---- Monster tiles: game/monsters/Monster_Tiles.cpp --------------------------------------------------
    // The stage's fresh monsters drawn (Match_Rules::Draw_Monsters) and shown.
    void Stage_Block_Init_Setting();
    void Change_Tile_Pivot(int idx);

private:
    // The turn's Stage_Tile_Check shown: the target's new life, the "-D" text, its death; and the mark
    // passed to the next living monster.
    void Show_Hit(const Match_Rules::Step& step);
    void Show_Retarget(int slot);

public:
    // ---- Monster skills shown: game/monsters/Monster_Skills.cpp -----------------------------------------
    // The monster of slot idx in the interface camera's frame: where its skills start their flights.
    host::Vec3 Monster_Position(int idx) const;

private:
    // The monsters' turn's steps on the monsters' views: a count, a skill beginning (the monster rears
    // up), a heal, a skill over (it settles back), the next skill's count.
    void Show_Count(int slot, int turns);
    void Show_Skill_Begin(const Match_Rules::Step& step);
    void Show_Heal(const Match_Rules::Turn& turn);
    void Show_Skill_End(int slot);

public:
    // ---- Replays: game/controller/Replays.cpp -----------------------------------------------------------
    // Each stage leaves its replay (persist/Replay_Format.h): its start when it is prepared, every input as
    // it acts (a piece command or aiming, with where it came from), the time for a piece when the settings
    // change it, the piece handed over after each turn, and the end. The records go to m_Replay; while it
    // is unset (tests, tools) nothing is recorded.
    class Replay_Sink {
    public:
        virtual ~Replay_Sink() = default;
        virtual void Begin(const Replay::Header& header) = 0;
        virtual void Record(const Replay::Record& record) = 0;
        // The last stage's replay continued from its record of the match kept with hash `kept` (a stage
        // resumed); false when there is none to continue. `*frame`: that record's frame.
        virtual bool Resume(std::uint64_t kept, std::int64_t* frame) {
            static_cast<void>(kept);
            static_cast<void>(frame);
            return false;
        }
        // The file the stage's replay is in; empty when it is kept in none.
        virtual std::filesystem::path File() const { return {}; }
    };
    Replay_Sink* m_Replay = nullptr;
    // Keeps every stage's replay in `dir` (replays/ under the data directory when empty), the newest
    // `keep`, from the next stage on: the game does, tools and tests leave it off. Sets m_Replay.
    void Replay_Keep_Files(const std::filesystem::path& dir = {}, int keep = 50);
    // The lobby's record panel: the place of the newest replay onto the clipboard, where the system has
    // one, and a toast saying so.
    void Copy_Last_Replay();
    class Input_From {
    public:
        Input_From(GM_ControlCenter& gm, Replay::Origin origin) : m_Game(gm), m_Was(gm.m_Input_Origin) {
            gm.m_Input_Origin = origin;
        }
        ~Input_From() { m_Game.m_Input_Origin = m_Was; }
        Input_From(const Input_From&) = delete;
        Input_From& operator=(const Input_From&) = delete;

    private:
        GM_ControlCenter& m_Game;
        Replay::Origin m_Was;
    };
    // A playback's inputs: called at the start of each of the drop timer's fixed steps and before the
    // frame's own input, while set, so that a recorded input acts where the player's did.
    std::function<void()> m_Input_Feed;
    // The fixed steps counted for the piece in hand (the drop timer's count in steps).
    int Piece_Steps() const;
    std::uint64_t Tables_Hash_Value() const { return m_Tables_Hash; }
    void Replay_Limit();

private:
    // Where the input being handled comes from; the entries that read keys, touches and the timer set it
    // for as long as they act (Input_From), a tool's command is Command.
    Replay::Origin m_Input_Origin = Replay::Origin::Command;
    void Replay_Begin(bool fresh);
    void Replay_Input(Replay::Act act);
    void Replay_Hand_Over();
    // The match kept for a resume (Match.dat), and play resumed from it: one replay goes on across the
    // interruption (a new one begins from the resumed match when the old one cannot be continued).
    void Replay_Kept(const Match& kept);
    void Replay_Resumed(const Match& kept);
    void Replay_End(bool win);
    // The frames since the stage was prepared.
    std::int64_t Replay_Frame() const;
    std::uint64_t m_Replay_Frame0 = 0; // the engine's frame count when the stage was prepared
    int m_Command_Depth = 0;           // Block_Move within Block_Move (a turn's push) is no input of its own

private:
    host::Routine Save_Routine(bool quit, std::string dataName);

    host::Routine_Owner m_Stage_Routines;
    host::Routine_Owner m_Own_Routines;
    std::unique_ptr<Replay_Sink> m_Replay_Files; // the sink of Replay_Keep_Files
    std::uint64_t m_Tables_Hash = 0; // of the tables as loaded at creation (persist/Match_Bytes.h)
    host::Engine& m_Engine;
    GM_DataLoad& m_DataLoad;
    Save_Location m_Save_Location;
    File_Writer m_Writer;
    // Hands the record over; `done` (on this thread) is told how the write went.
    void Save_Record(File_Writer::Done done);
};
