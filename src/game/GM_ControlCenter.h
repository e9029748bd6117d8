#pragma once
// GM_ControlCenter: the one controller of the game. It owns the board, the falling piece and its preview,
// the three monster slots, the pools of effects and floating texts, the scores, the drop timer, the back
// stack of open panels, the mode and state of play, and references to the screens, the pool parents and
// the sound player. Every operation of the game is a method of it.
//
// The class is declared here whole; its operations are defined in one file per topic, and each section
// below names the file that owns its declarations:
//
//   game/controller/  Startup.cpp, Input.cpp, Stage_Flow.cpp, Stage_Result.cpp, Sound.cpp, Options.cpp,
//                     Save.cpp, Games_Service.cpp, Effect_Pool.cpp, Floating_Texts.cpp, Controls.cpp
//   game/board/       Block_Cells.cpp, Board_Fill.cpp, Piece_Generation.cpp, Piece_Movement.cpp,
//                     Piece_Landing.cpp
//   game/match/       Line_Detection.cpp, Clearing.cpp, Damage.cpp, Turn_Resolution.cpp
//   game/monsters/    Monster_Tiles.cpp, Skill_Scheduling.cpp, Skill_Effects.cpp, Falling_Skills.cpp
//
// Grids. The board Block_All (7 x 13), the piece Block_Current (3 x 3) and the preview Block_Next
// (2 columns x 3 rows) are stored row by row, row 0 at the top: index = row x width + column, and each
// cell record's Block_Index equals its index. Board rows 0 .. DeadLine - 1 (indices 0 to 20) are the dead
// zone, which must be empty when a turn ends. With the board's and the piece's parents at one origin and
// the piece's parent at (50 x Block_Pivot_Pos, 50, 0), piece cell (r, c) is drawn over board cell
// (r, Block_Pivot_Index + c).
//
// Cell codes: 0 "Box" (empty), 1 "Circle", 2 "Triangle", 3 "Square", 4 "Disturb" (obstacle). Only 1 to 3
// form runs; random shapes are drawn from 1 to Block_Type_Number - 1. Monster types use 1 to 3.
//
// Everything runs on the engine's one thread: the entries, the controls, the service answers and the
// stepped routines, which share these fields without locks. m_GameState keeps them apart: piece input
// and the drop timer act only in Game_Playing_BlockSelect.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GM_DataLoad.h"
#include "game/rules/Board_Codes.h"
#include "persist/Player_Property.h"
#include "persist/Save_Location.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "services/Games_Service.h"
#include "services/Service_Config.h"

namespace host {
class Engine;
} // namespace host

// The view sets that the scene places; the controller reaches them through these references only.
class GM_Sound;
class GM_UI;
class GM_PoolManager;

class GM_ControlCenter : public host::Component {
public:
    // ---- Enumerations -------------------------------------------------------------------------------

    // The state of play.
    enum class GameState {
        Game_Playing_BlockSelect = 0, // the player steers; only here do input, drop timer and options act
        Game_Playing_BlockCheck = 1,  // a landing, a turn or a monster skill is running
        Game_Pause = 2,               // the tutorial or the option page is open
        Game_Result_Lose = 3,         // the stage is lost; the result screen follows
        Game_Result_Win = 4,          // the stage is won; the result screen follows
    };

    // Which part of the game is shown. Once a game has started it stays Game_Ingame.
    enum class GameMode {
        Game_Menu = 0,          // the lobby
        Game_Option = 1,        // never set
        Game_Ingame = 2,        // a game is running
        Game_Ingame_Option = 3, // never set
    };

    // Declared with the model; no cell is coded with it (cells use the codes 0 to 4 above).
    enum class Block_Types { Block_BG = 0, Triangle = 1, Square = 2, Circle = 3, Hexagon = 4 };

    // ---- Nested records -----------------------------------------------------------------------------

    // One cell of a grid. The view is owned by the scene (under a GM_PoolManager parent) and carries a
    // Controller_Block.
    struct Block_Property {
        int Block_Index;              // the cell's index in its list
        host::Node* Block_GameObject; // the cell's view
        int Block_Type;               // cell code 0 to 4
        Block_Property(int block_index, host::Node* block_gameobject, int block_type)
            : Block_Index(block_index), Block_GameObject(block_gameobject), Block_Type(block_type) {}
    };

    // Damage counters per shape. Code 1 counts in Circle, 2 in Triangle, 3 in Square; Hexagon is never
    // counted.
    struct Block_Type_Property {
        int Circle;
        int Hexagon;
        int Square;
        int Triangle;
        Block_Type_Property(int circle, int hexagon, int square, int triangle)
            : Circle(circle), Hexagon(hexagon), Square(square), Triangle(triangle) {}
    };

    // A monster's skill progress.
    struct Skill_Checker {
        int Select_Number = 0; // index into the slot's skill lists of the skill in preparation
        int CoolTime = 0;      // monster turns counted towards it
    };

    // One monster slot. Life 0 means empty or dead. The three skill lists are the slot's own copies of
    // its kind's lists and are indexed together.
    struct Stage_Block_Property {
        int Index = 0;                          // slot index 0 to 2
        host::Node* Block_GameObject = nullptr; // the slot's view (a Controller_Tile); entry Index of
                                                // Block_Stage_GameObjectList once a stage is set up
        int Type = 0;                           // the monster's shape code 1 to 3
        int Life_Max = 0;                       // the life it started with; the ceiling for healing
        int Life = 0;
        std::vector<int> Skill;       // skill numbers; a first -1 means no skill
        std::vector<int> Skill_Power; // per skill
        std::vector<int> Skill_Turn;  // per skill: turns counted before it fires
        Skill_Checker Skill_Info;
        int Character = 0; // not used
    };

    // Declared with the model; no operation uses it.
    struct Skill_Property {
        int Turn;
        bool Active;
        bool Wait;
        Skill_Property(int turn, bool active, bool wait) : Turn(turn), Active(active), Wait(wait) {}
    };

    // A count-up timer: it fires once Timer_Check has reached Timer.
    struct Time_Checker {
        float Timer = 0;       // seconds after which it fires
        float Timer_Check = 0; // seconds counted so far
    };

    // One pending damage pop-up.
    struct Combo_Text {
        int Combo_Idx;        // the combo count when the cell was counted
        host::Vec3 Combo_Pos; // local position of the cell's view
        Combo_Text(int combo_idx, host::Vec3 combo_pos) : Combo_Idx(combo_idx), Combo_Pos(combo_pos) {}
    };

    // The player record is specified with the save file.
    using Player_Property = ::Player_Property;

    // ---- Construction ---------------------------------------------------------------------------------

    // The controller reads the engine's clock, resources and random generator, fills `data` when it is
    // created (Awake), and keeps the save file where `save_location` says. All three outlive it.
    GM_ControlCenter(host::Engine& engine, GM_DataLoad& data, Save_Location save_location)
        : m_Engine(engine), m_DataLoad(data), m_Save_Location(std::move(save_location)) {}

    host::Engine& Engine() const { return m_Engine; }
    GM_DataLoad& DataLoad() const { return m_DataLoad; }
    const Save_Location& Save_Place() const { return m_Save_Location; }

    // ---- Fields, in the model's order -----------------------------------------------------------------
    // The scene may give the settings and the scene references other values after creation; the defaults
    // are the controller's own. Game_Init fills the lists once; they live as long as the scene.

    std::vector<Block_Property> Arrow_GameObject; // board cells showing a landing guide, in marking order;
                                                  // filled and emptied by the guide operations
    std::vector<Combo_Text> Combo_ScoreList;      // damage pop-ups of the last line check; emptied when a
                                                  // check starts, shown when the lines clear
    host::Node* m_UICamera = nullptr;             // the interface camera's node (set by the scene)
    GM_Sound* m_Sound = nullptr;                  // music and sound effects (set by the scene)
    GM_UI* m_UI = nullptr;                        // the screens (set by the scene)
    GM_PoolManager* m_PoolManager = nullptr; // parents of the cell views and the pools (set by the scene)
    bool Release_Version_Game = true;        // false: new games start at test_Stage, nothing is saved
    // The player's record. One per controller (one controller per game); Game_Init replaces it with the
    // record restored from the save file or with the defaults.
    Player_Property m_PlayerProperty;
    GameMode m_GameMode = GameMode::Game_Menu;
    GameState m_GameState = GameState::Game_Playing_BlockSelect;
    int Block_Type_Number = 4; // exclusive bound of a random shape: 1, 2 or 3
    int Total_Score = 0;       // the run: 0 at a new game, + Stage_Score at each result
    int Stage_Score = 0;       // the stage: 0 when prepared, + damage at each monster check
    GM_DataLoad::Stage_Property m_Stage_Property; // the current stage's row; StageTile_Idx is its index
    std::vector<Block_Property> Block_All;        // the board; 91 cells after Game_Init
    std::vector<Block_Property> Block_Next;       // the preview; 6 cells after Game_Init
    std::vector<Block_Property> Block_Current;    // the piece; 9 cells after Game_Init
    int Block_Number = 0;                         // how the next piece's cells are placed (always 3, the L)
    int Block_Pivot_Pos = 0;                      // the piece parent's offset in cells; Block_Pivot_Index - 3
                                                  // from the first piece of a stage on
    int Block_Pivot_Index = 0;                    // board column under the piece grid's column 0; may be -1
                                                  // or above 4 while the grid's outer column is empty
    host::Vec3 Block_Pivot_Adjust{0, 17, 0};      // offset of the first cell of the board and the piece grid
    int Width_CurrentBlock_Count = 3;
    int Height_CurrentBlock_Count = 3;
    int Width_AllBlock_Count = 7;
    int Height_AllBlock_Count = 13;
    std::vector<int> Block_Clear;                  // board indices to clear after a line check; a crossing
                                                   // cell is listed twice
    std::vector<int> Block_Disturb_Clear;          // obstacle cells touching those runs; may repeat
    int DeadLine = 3;                              // top rows that must be empty when a turn ends
    std::vector<int> Combo_Score{3, 4, 5};         // damage of a run of 3, 4, and 5 or more cells
    int Check_Combo = 0;                           // runs of the turn so far; then the turn's combo bonus
    float Block_PixelSize = 50;                    // edge of one cell in interface units
    int Tile_Amount = 3;                           // not read: the slot count 3 is fixed in Game_Init
    int Tile_Pivot_Index = 0;                      // the targeted monster slot
    std::vector<Stage_Block_Property> Block_Stage; // the monster slots; 3 after Game_Init
    std::vector<host::Node*> Block_Stage_GameObjectList; // the slot views in slot order; 3 after Game_Init
    Block_Type_Property m_Block_Type{0, 0, 0, 0}; // damage of the turn waiting for the target; emptied by
                                                  // the monster check and by restarts
    Block_Type_Property m_Block_Type_Calculate{0, 0, 0, 0}; // damage of the turn's line checks before the
                                                            // combo bonus
    host::Vec3 OriginPos_Init;                              // screen position where the touch gesture began
    host::Vec3 OriginPos;                 // the gesture's reference, moved after each sideways step
    bool Touch_Check = false;             // a gesture that began in the touch area is in progress
    std::vector<host::Node*> EffectLists; // the effect pool, in creation order; 100 after Game_Init;
                                          // a set is free while its node is hidden; never shrinks
    std::vector<host::Node*> TextLists;   // the floating-text pool, likewise; 20 after Game_Init
    std::string AD_Name = "ReStart";      // the last choice passed to Select_RewardAD
    bool adjust_Finish = false;           // the run-start analytics event has been sent
    Time_Checker BlockDown;               // the drop timer
    int test_Stage = -1;                  // where a new game starts when Release_Version_Game is false
    bool continue_Switch = true;          // the one continue after a loss is still on offer
    GameState option_State = GameState::Game_Playing_BlockSelect; // restored when the back stack empties
    std::vector<host::Node*> BackSpace_List; // open panels in opening order; the last closes first
    bool googleLogin = false;                // signed in to the games service
    bool Tile_Effect_Play_Switch = false;    // set by each monster check; not read
    float Tile_Monster_Height = 300;         // not read
    int Stage_Add_Monster_Life_Divide = 10;  // not read

    // What start-up found when the save file could not be read, for the lobby to show once: the old
    // record was set aside and where it was kept. Filled by PlayerData_Load; see Take_PlayerData_Notice.
    std::optional<std::string> PlayerData_Notice;

    // ---- Watching the game: tools and tests ------------------------------------------------------------
    // Told of each effect, floating text and stage result as it starts, with its arguments and the game
    // time; unset in the game itself. Effect_Play, Text_Send and Game_Result call them first.
    struct Effect_Note {
        double Time;
        std::string Kind;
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
        std::string Align;
    };
    struct Game_Watch {
        std::function<void(const Effect_Note&)> effect;
        std::function<void(const Text_Note&)> text;
        std::function<void(bool win)> result;
    };
    Game_Watch m_Watch;

    // ---- Engine entries: game/controller/Startup.cpp ------------------------------------------------
    // At creation: GM_DataLoad::Dataload, then the games service's set-up (InitiatePlayGames). At start,
    // before the first frame: Game_Init, then the sign-in (Google_Login). The start entry is overridden
    // together with Game_Init's definition: a virtual entry cannot be declared ahead of its body.
    void Awake() override;
    void Start() override;
    void Game_Init();

    // ---- Input and drop timer: game/controller/Input.cpp ---------------------------------------------
    // The per-frame entry (the run-start event, touch gestures and keys into Block_Move, the back key) and
    // the per-fixed-step entry (the drop timer) override host::Component's Update and Fixed_Update, and
    // Phases names both; like the start entry, they join this section with their definitions.
    unsigned Phases() const override;
    void Update(float dt) override;
    void Fixed_Update(float step) override;
    // The frame's one touch, while the player steers: begins, steps, taps and drops.
    void Touch_Gesture();
    // The drop timer's bar at the frame's time (the fixed steps set it at theirs).
    void Timer_Bar_Show();
    void On_Touch_Check(bool check);
    // A step of the per-frame entry: away from the game, silence and, in play, the option page.
    void Away_Check();
    bool m_Away = false; // the window lost the player's attention and has not had it back since
    // With a node: that panel has just been opened. With none: the back action.
    void BackSpace(host::Node* nextOpen);

    // ---- Stage flow: game/controller/Stage_Flow.cpp ---------------------------------------------------
    void GameStart();
    void Game_Start_Continue();
    void Select_RewardAD(const std::string& name);
    void Game_StagePlay_Ready(int stageNumber, bool stage_Init);
    // Game_StagePlay_Ready without its tutorial or banner: the row, the monsters (when stage_Init), the
    // board, the preview and the piece. An index outside the table prepares the nearest stage; returns
    // the index prepared. The scenario runner starts play from here.
    int Stage_Prepare(int stageNumber, bool stage_Init);
    host::Routine GameStart_Title_Tween();
    host::Routine Start_Title();
    void Show_Tutorial(bool show, int first);
    void Game_Stage_Next();
    void Game_Stage_Retry();
    void Game_Stage_Continue();
    void Back_Stage(bool stage);

    // ---- Stage result and records: game/controller/Stage_Result.cpp ---------------------------------
    void Game_Result(bool win);
    void Show_Record(bool show);

    // ---- Sound: game/controller/Sound.cpp -------------------------------------------------------------
    // True toggles the stored setting, false re-applies it.
    void Sound_Switch(bool switchOn);

    // ---- Option page, quitting, information pages: game/controller/Options.cpp -----------------------
    void Option_Page(bool open);
    void GameQuit();
    // The address under which "TermsofService.html" and "PrivacyPolicy.html" lie (a deployment setting).
    std::string m_InfoAddress;
    void Open_Info(const std::string& name);
    std::string FrameCheck();

    // ---- Player record and save file: game/controller/Save.cpp ---------------------------------------
    // Writes the player record (unless Release_Version_Game is false) and, one frame after a successful
    // write, ends the application when `quit` is set. A failed write is logged, ends the routine and
    // cancels the quit. dataName "" selects the player record; the game passes nothing else.
    host::Routine DataSave(bool quit, std::string dataName);
    // Start-up's restoring of the record (a step of Game_Init): a fresh record with the defaults, then
    // the save file's contents, or its backup's; a file that cannot be read is set aside and leaves
    // PlayerData_Notice.
    void PlayerData_Load();
    // The notice of PlayerData_Load, once: it is cleared when taken.
    std::optional<std::string> Take_PlayerData_Notice();

    // ---- Games service and analytics: game/controller/Games_Service.cpp ------------------------------
    // The services and their identifiers, given by the program before the controller starts. While a
    // service is unset the calls to it do nothing (tests, tools).
    Games_Service* m_GamesService = nullptr;
    Analytics_Service* m_Analytics = nullptr;
    Games_Service_Ids m_GamesIds;
    Analytics_Tokens m_AnalyticsTokens;
    void Analytics_Event(const std::string& token);
    void InitiatePlayGames();
    void Google_Login();
    void Google_Login_Answer(bool success); // the sign-in answer of the games service
    void Google_SendMessageToGoogle(const std::string& name, const std::string& id, int score);
    void Google_ShowToGoogleBoard(const std::string& name);
    void Google_LogOut();

    // ---- Effect pool: game/controller/Effect_Pool.cpp --------------------------------------------------
    // Plays effect number effectNum (from 1) of a kind ("Block", "Tile", "Tail", "Stock", "Magic") on the
    // first free set of EffectLists at pos (local under GM_PoolManager.Effect); "Tail" flies to next_pos.
    void Effect_Play(const std::string& effecttype, int effectNum, host::Vec3 pos, host::Vec3 next_pos,
                     bool sound);

    // ---- Floating texts: game/controller/Floating_Texts.cpp --------------------------------------------
    // color (0, 0, 0, 0) keeps the label's colour; align "Left", "Right", "Center", anything else keeps it.
    void Text_Send(const std::string& message, int fontsize, host::Vec3 pre_pos, host::Vec3 next_pos,
                   host::Color color, bool combo, const std::string& align);
    void Text_Off();

    // ---- Operations invoked by name (buttons, animations): game/controller/Controls.cpp ---------------
    // GameStart, Select_RewardAD, Show_Tutorial, Show_Record, Option_Page, Sound_Switch, Text_Off,
    // GameQuit, BackSpace, Open_Info, Google_Login, Google_ShowToGoogleBoard, Google_LogOut,
    // Game_Stage_Next, Back_Stage, and Change_Tile_Pivot for the monster slots' buttons, through an
    // override of host::Component::Call that joins the first of them.

    // ---- Operations invoked by name (buttons, animations): game/controller/Controls.cpp ---------------
    bool Call(std::string_view method, const host::Args& args) override;

    // ---- Block cells and shape naming: game/board/Block_Cells.cpp -------------------------------------
    // The name of a cell code ("Box", "Circle", "Triangle", "Square", "Disturb"; "" for any other).
    static std::string Block_SpriteName(int idx);
    void Block_Init(int idx);
    void Block_CurrentSetting(int idx, int block_type);
    void Block_NextSetting(int idx);

    // ---- Initial board fill: game/board/Board_Fill.cpp ------------------------------------------------
    void Block_All_Init();
    int Consecutive_Block_Check(int idx);

    // ---- Piece generation and preview: game/board/Piece_Generation.cpp ---------------------------------
    void Block_NextMake();
    void Block_Make();

    // ---- Piece movement, rotation and guides: game/board/Piece_Movement.cpp ----------------------------
    // "Right", "Left", "Down" or "Rotation"; acts only in Game_Playing_BlockSelect.
    void Block_Move(const std::string& direction);
    void Block_Rotation();
    void Arrow_Indicate(bool init);
    void Arrow_Init();
    void Block_Shake();

    // ---- Piece landing: game/board/Piece_Landing.cpp ----------------------------------------------------
    host::Routine Block_Down();

    // ---- Line detection: game/match/Line_Detection.cpp --------------------------------------------------
    // True when the board holds no run.
    bool Block_Check();
    // direction "Width" or "Height".
    void Block_DisturbCheck(int idx, int lineCount, const std::string& direction);

    // ---- Clearing and collapse: game/match/Clearing.cpp -------------------------------------------------
    // True when at least one shape cell was cleared.
    bool Block_LeftMove();

    // ---- Damage and combos: game/match/Damage.cpp -------------------------------------------------------
    void BlockDamage_Calculate(const Block_Property& m_block_property, int damage);
    void BlockDamage_Calculate_Combo();
    host::Routine Invoke_Effect_Stock_Jelly(std::string name, int option, host::Vec3 targetPos, bool sound);

    // ---- Turn resolution: game/match/Turn_Resolution.cpp ------------------------------------------------
    host::Routine Turn_Pass(bool Advance_Add_Score, bool Monsterskill_Check_Pass);

    // ---- Monster tiles: game/monsters/Monster_Tiles.cpp --------------------------------------------------
    void Stage_Block_Init_Setting();
    void Tile_Setting(int Tileidx);
    // The monster kind for a draw r (0 to 99999): the first kind whose cumulative threshold is at least r,
    // kind 0 when none is.
    static int Tile_Kind(const std::vector<int>& thresholds, int r);
    void Change_Tile_Pivot(int idx);
    // True when the target is still alive afterwards (or no damage was due).
    bool Stage_Tile_Check();

    // ---- Monster skill scheduling: game/monsters/Skill_Scheduling.cpp ----------------------------------
    // The monsters' turn. Once a skill's own turn resolution has decided the stage, no further monster
    // acts and the decided state stays; otherwise the turn ends in Game_Playing_BlockSelect.
    host::Routine Monster_Skill_Check();
    host::Routine Monster_SkillUse(int idx, int skillNumber, int skillPower);
    void Monster_Skill_Effect_Check();
    void Monster_Skill_Effect_Init();
    // The monster of slot idx in the interface camera's frame: where its skills start their flights.
    host::Vec3 Monster_Position(int idx) const;
    // Whether the slot's Select_Number names a skill (-1 or an index beyond its lists names none).
    bool Monster_Skill_Ready(const Stage_Block_Property& slot) const;

    // ---- Monster skill effects: game/monsters/Skill_Effects.cpp -----------------------------------------
    // The skill routine: its frame, the dispatch on the skill number, and the skills that change cells in
    // place or heal (1, 3, 4, 5, 7, 8, 12, 14). The falling-cell skills (0, 2, 6, 15) are its branches in
    // game/monsters/Falling_Skills.cpp.
    host::Routine Monster_Skill(int idx, int skillNumber, int skillPower);
    // The steps that the skills share: the board as codes, positions of board and preview cells in the
    // frame of the effects, a flight ("Tail" number) and a board cell turned into an obstacle.
    Rules::Board Skill_Board() const;
    host::Vec3 Board_Cell_Position(int idx) const;
    host::Vec3 Next_Cell_Position(int idx) const;
    void Skill_Flight(host::Vec3 from, host::Vec3 to, int number);
    void Skill_Disturb(int idx);
    // A board cell takes `code` and the look of its name.
    void Skill_Set_Cell(int idx, int code);

    // ---- Falling-cell skills: game/monsters/Falling_Skills.cpp ------------------------------------------
    // Skills 0, 2, 6 and 15 of Monster_Skill: cells that enter row DeadLine and fall 0.02 s a row.
    host::Routine Monster_Skill_Falling(int skillNumber, int skillPower, host::Vec3 targetPos);

private:
    host::Engine& m_Engine;
    GM_DataLoad& m_DataLoad;
    Save_Location m_Save_Location;
};
