// The controller's creation and start: from nothing to the lobby with its music.
//
// At creation the loader is filled before anything else, since every later step reads the tables and
// the templates. A table the game cannot play throws a Table_Error out of here: the program refuses to
// start with its message rather than run a stage from a broken row.
//
// Game_Init then builds, once for the whole run, every view that play reuses: the 91 board cells, the
// 6 preview cells, the 9 piece cells, the 3 monster slots and 20 floating texts, in that order, each
// list in the order of its indices; the 100 effect sets follow once the first frame is shown. The
// subtle point is the positions: the board, the piece and the preview share one frame, in which board
// cell (r, c) stands at (-150 + 50c, 67 - 50r), piece cell (r, c) at (50c, 17 - 50r) under its moving
// parent, preview cell (r, c) at (-291 + 50c, 84 - 50r).
#include <algorithm>

#include "game/GM_ControlCenter.h"
#include "persist/Match_Bytes.h"
#include "platform/Engine.h"
#include "platform/anim/Skeleton.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Tween.h"
#include "util/GeneralClass.h"
#include "views/Controller_Block.h"
#include "views/Controller_Shake.h"
#include "views/GM_Sound.h"
#include "views/GM_UI.h"

namespace {

host::Node& Copy_Cell(host::Engine& engine, const GM_DataLoad& data, host::Node& parent, host::Vec3 pos) {
    host::Node& view = engine.Instantiate(data.BlockList.at(0), parent, pos);
    view.local_scale = {1, 1, 1};
    if (auto* block = view.Get<Controller_Block>()) block->Anim_Data = data.spine_Block_Anim;
    return view;
}

} // namespace

GM_ControlCenter::GM_ControlCenter(host::Engine& engine, GM_DataLoad& data, Save_Location save_location)
    : m_Engine(engine), m_DataLoad(data), m_Save_Location(std::move(save_location)) {
    m_Match.Random = engine.Rng();
    m_Run_Seed = engine.Config().seed;
}

Match_Rules::Setup GM_ControlCenter::Rules_Setup() const {
    Match_Rules::Setup s;
    s.Type_Number = Block_Type_Number;
    for (std::size_t k = 0; k < s.Scores.size() && k < Combo_Score.size(); ++k)
        s.Scores[k] = Combo_Score[k];
    s.Fixed_Step = m_Engine.Fixed_Step();
    s.Stages = static_cast<int>(m_DataLoad.Stage_PropertyList.size());
    return s;
}

void GM_ControlCenter::Awake() {
    m_DataLoad.Dataload(m_Engine.Assets());
    m_Tables_Hash = Tables_Hash(m_DataLoad);
    InitiatePlayGames();
}

void GM_ControlCenter::Start() {
    Game_Init();
    Google_Login_At_Start();
}

void GM_ControlCenter::Game_Init() {
    if (m_Engine.Services().keep_display_awake) m_Engine.Services().keep_display_awake(true);
    m_GameMode = GameMode::Game_Menu;
    // The lobby's state of play: neither the piece input nor the drop timer acts in it (no stage is
    // prepared yet); the lobby's option control opens the option page in the lobby's mode.
    m_Match.State = GameState::Game_Pause;
    PlayerData_Load();
    Match_Load();
    Settings_Load();
    Settings_Apply();

    m_Match.Pivot = Rules::Start_Pivot;
    // A shake asked for without its jolts (CameraShake) draws from the engine's generator.
    if (auto* shake = m_PoolManager->Block_Tris->Get<Controller_Shake>()) shake->rng = &m_Engine.Rng();

    m_Board.Board_Parent = m_PoolManager->Block_Tris;
    m_Board.Piece_Parent = m_PoolManager->Block_Current_Tris;
    m_Board.Camera = m_UICamera;
    m_Board.Block_PixelSize = Block_PixelSize;
    const float S = Block_PixelSize;
    const int W = Rules::Board_Width;
    const host::Vec3 A = Block_Pivot_Adjust;

    // The board.
    const float x0 = A.x - (S * static_cast<float>(W / 2) + S * static_cast<float>(W % 2 - 1) * 0.5f);
    host::Vec3 pos{x0, S + A.y, A.z};
    for (int r = 0; r < Rules::Board_Height; ++r) {
        for (int c = 0; c < W; ++c) {
            int i = r * W + c;
            host::Node& view = Copy_Cell(m_Engine, m_DataLoad, *m_PoolManager->Block_Tris, pos);
            m_Board.Block_All.emplace_back(i, &view);
            view.Get<Controller_Block>()->Block_Idx = i;
            pos.x += S;
        }
        pos.x = x0;
        pos.y -= S;
    }

    // The preview.
    pos = {-291, 84, 0};
    for (int r = 0; r < Rules::Preview::Height; ++r) {
        for (int c = 0; c < Rules::Preview::Width; ++c) {
            host::Node& view = Copy_Cell(m_Engine, m_DataLoad, *m_PoolManager->Block_Next_Tris, pos);
            view.Set_Active(false);
            m_Board.Block_Next.emplace_back(r * Rules::Preview::Width + c, &view);
            pos.x += S;
        }
        pos.x = -291;
        pos.y -= S;
    }

    // The piece: drawn above the board, without the cells' overlay sprite.
    const float p0 = A.x + S * static_cast<float>(W % 2 - 1) * -0.5f;
    pos = {p0, A.y, A.z};
    for (int r = 0; r < Rules::Piece::Height; ++r) {
        for (int c = 0; c < Rules::Piece::Width; ++c) {
            host::Node& view = Copy_Cell(m_Engine, m_DataLoad, *m_PoolManager->Block_Current_Tris, pos);
            auto* block = view.Get<Controller_Block>();
            if (block->Block_sprite) block->Block_sprite->Set_Active(false);
            if (block->m_Skel) block->m_Skel->order = 2;
            view.Set_Active(false);
            m_Board.Block_Current.emplace_back(r * Rules::Piece::Width + c, &view);
            pos.x += S;
        }
        pos.x = p0;
        pos.y -= S;
    }

    // The monster slots, hidden until a stage gives them monsters.
    for (int k = 0; k < 3; ++k) {
        host::Node& slot =
            m_Engine.Instantiate(m_DataLoad.BlockList.at(1), *m_UI->Ingame->Monster_PosList[k], {0, 100, 0});
        slot.local_scale = {1, 1, 1};
        if (auto* character = slot.Get_In_Children<Controller_Character>())
            character->Anim_Data = m_DataLoad.spine_Tile_Anim;
        slot.Set_Active(false);
        // Touching a living monster aims at it: the slot's one handler, whichever monster it holds.
        GeneralClass::AddOnClickEvent(this, *slot.Get<host::Button>(), "Change_Tile_Pivot", host::Value(k),
                                      host::Value_Type::Int, 0);
        Block_Stage_GameObjectList.push_back(&slot);
    }

    // The pools. The effect sets wait until the lobby is on screen (Effect_Pool.cpp): the lobby plays none.
    m_Own_Routines.Run([this] { return Effect_Pool_After_First_Frame(); });
    const host::Vec3 here = Owner().World_Position();
    for (int i = 0; i < 20; ++i) {
        host::Node& text = m_Engine.Instantiate(m_DataLoad.Text_All, *m_PoolManager->Text,
                                                m_PoolManager->Text->World_To_Local(here));
        text.local_scale = {1, 1, 1};
        text.Set_Active(false);
        TextLists.push_back(&text);
    }

    // The screens: the lobby with its music.
    m_UI->Result->Owner().Set_Active(false);
    m_UI->Option_Page->Set_Active(false);
    m_UI->Lobby->Owner().Set_Active(true);
    m_UI->Ingame->Tutorial->Set_Active(false);
    Sound_Switch(Sound_Change::Reapply);
    m_Sound->Audio_Play_BG(0);

    Controller_Lobby& lobby = *m_UI->Lobby;
    Lobby_Controls_Place();
    m_UI->Ingame->Owner().Set_Active(false);
    // Told once, on the lobby: the old record (or the games service's state) could not be read, and where
    // its copy was kept.
    std::optional<std::string> notice = Take_PlayerData_Notice();
    if (std::optional<std::string> games = m_GamesService ? m_GamesService->Take_Notice() : std::nullopt)
        notice = notice ? *notice + "\n\n" + *games : *games;
    if (Match_Notice) notice = notice ? *notice + "\n\n" + *Match_Notice : *Match_Notice;
    Match_Notice.reset();
    if (notice && lobby.Notice) {
        lobby.Notice->text = *notice;
        host::Node& box = *lobby.Notice->Owner().Parent();
        box.Set_Active(true);
        Lobby_Notice_Fit(); // two notices may come together
    }
    // The lobby is there in the first frame shown, whole (it fades in only on the way back from a game).
    lobby.Lobby_Title_Tween->Stop();
    lobby.Lobby_Title_Tween->Set_Factor(0);
}
