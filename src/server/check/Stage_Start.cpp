// A stage's start on the rules alone (see Stage_Start.h). The order is the game's Stage_Prepare: the
// stage score from 0, the row taken (its index, its monster count, the time for a piece), the monsters
// drawn when they are fresh (by the rules the game's stage draws them with: rules/Monster_Draw.h), the
// board filled, a fresh preview, and the first piece made from it (the guides found anew).
#include "server/check/Stage_Start.h"

#include "rules/Fill.h"
#include "rules/Match_Fields.h"
#include "rules/Monster_Draw.h"

namespace Server {

namespace {

// The fields of a match in the order of its walk, each as a name and its value in words.
class Field_List {
public:
    std::vector<std::pair<std::string, std::string>> fields;
    template <class G>
    void Grid(const G& g, const char* name) {
        std::string s;
        for (int i = 0; i < G::Size; ++i)
            s += static_cast<char>('0' + g[i]);
        fields.emplace_back(name, s);
    }
    void Int(int v, int, int, const char* name) { fields.emplace_back(name, std::to_string(v)); }
    void Float(float v, float, const char* name) { fields.emplace_back(name, std::to_string(v)); }
    void Flag(bool v, const char* name) { fields.emplace_back(name, v ? "yes" : "no"); }
    void Count(int n, int, const char* name) { fields.emplace_back(name, std::to_string(n)); }
    void List(const std::vector<int>& v, int, const char* name) {
        std::string s;
        for (int x : v) {
            if (!s.empty()) s += '/';
            s += std::to_string(x);
        }
        fields.emplace_back(name, s);
    }
    void Random(const host::Random& r) {
        fields.emplace_back("the random generator",
                            std::to_string(r.State()) + ":" + std::to_string(r.Increment()));
    }
    template <class T>
    void Require(T, const char*) {}
};

Field_List Fields(const Match& m) {
    Field_List f;
    Visit_Fields(m, f);
    return f;
}

} // namespace

namespace {

// Each kind of start: what the API calls it, and in words.
struct Start_Words {
    Start_Kind kind;
    const char* word;
    const char* name;
};
constexpr Start_Words Start_Table[] = {
    {Start_Kind::First, "first", "the run's first stage"},
    {Start_Kind::Next, "next", "the next stage"},
    {Start_Kind::Retry, "retry", "a retry"},
    {Start_Kind::Continue, "continue", "the continue"},
    {Start_Kind::Back_To_First, "back_to_first", "stage 1 again"},
};

const Start_Words& Words_Of(Start_Kind kind) {
    for (const Start_Words& w : Start_Table)
        if (w.kind == kind) return w;
    return Start_Table[0];
}

} // namespace

const char* Start_Kind_Name(Start_Kind kind) {
    return Words_Of(kind).name;
}

const char* Start_Kind_Word(Start_Kind kind) {
    return Words_Of(kind).word;
}

Match Prepare_Stage(Match m, int index, bool fresh, const Stage_Tables& tables) {
    const Game_Tables::Stage_Property& row =
        tables.data.Stage_PropertyList.at(static_cast<std::size_t>(index));
    m.Stage_Score = 0;
    m.Stage = index;
    m.Monster_Count = row.Tile_Monster_Number;
    m.Drop_Limit = static_cast<float>(row.Limit_ControlTime);
    if (fresh) Match_Rules::Draw_Monsters(m, row, tables.data);
    Rules::Fill_Board(m.Board, row.Map_Property, m.Random, tables.setup.Type_Number);
    Match_Rules::Next_Preview(m, tables.setup);
    m.Guides.Clear();
    Match_Rules::Block_Make(m, tables.setup);
    return m;
}

Match First_Start(std::uint64_t seed, int index, const Stage_Tables& tables) {
    Match m;
    m.Random.Seed(seed);
    return Prepare_Stage(m, index, true, tables);
}

std::vector<Allowed_Start> Starts_After(const Match& start, const Match& end, bool won,
                                        const Stage_Tables& tables) {
    std::vector<Allowed_Start> out;
    if (won) {
        // The last stage's win keeps its index: the run is over.
        if (end.Stage != start.Stage)
            out.push_back({Start_Kind::Next, Prepare_Stage(end, end.Stage, true, tables)});
        return out;
    }
    Match retry = end;
    retry.Account = {};
    retry.Continue_Offer = true;
    out.push_back({Start_Kind::Retry, Prepare_Stage(retry, end.Stage, true, tables)});
    if (start.Continue_Offer) {
        Match kept = end;
        kept.Account = {};
        out.push_back({Start_Kind::Continue, Prepare_Stage(kept, end.Stage, false, tables)});
    }
    out.push_back({Start_Kind::Back_To_First, Prepare_Stage(end, 0, true, tables)});
    return out;
}

std::optional<Start_Kind> Match_Start(const Match& start, const std::vector<Allowed_Start>& allowed,
                                      const Stage_Tables& tables) {
    for (const Allowed_Start& a : allowed) {
        Match relaxed = a.match;
        // A run's first stage is prepared from whatever screen the new game was started on (the lobby,
        // the option page, a result): the state of play is that screen's until the banner hands the
        // piece over, and plays no part.
        if (a.kind == Start_Kind::First && start.State != Game_State::Game_Playing_BlockCheck)
            relaxed.State = start.State;
        const float limit = static_cast<float>(
            tables.data.Stage_PropertyList.at(static_cast<std::size_t>(a.match.Stage)).Limit_ControlTime);
        if (start.Drop_Limit == limit * 2.0f) relaxed.Drop_Limit = start.Drop_Limit;
        if (start == relaxed) return a.kind;
    }
    return std::nullopt;
}

std::string Start_Difference(const Match& start, const std::vector<Allowed_Start>& allowed) {
    if (allowed.empty()) return "the run is over: its last stage was the last one there is";
    const Field_List got = Fields(start);
    // The nearest: the allowed start that agrees with the most fields.
    std::size_t best = 0, best_same = 0;
    for (std::size_t k = 0; k < allowed.size(); ++k) {
        const Field_List want = Fields(allowed[k].match);
        std::size_t same = 0;
        for (std::size_t i = 0; i < want.fields.size() && i < got.fields.size(); ++i)
            same += want.fields[i] == got.fields[i];
        if (k == 0 || same > best_same) best = k, best_same = same;
    }
    const Field_List want = Fields(allowed[best].match);
    for (std::size_t i = 0; i < want.fields.size() && i < got.fields.size(); ++i)
        if (want.fields[i].second != got.fields[i].second)
            return std::string("as ") + Start_Kind_Name(allowed[best].kind) + " of stage " +
                   std::to_string(allowed[best].match.Stage + 1) + ", " + want.fields[i].first +
                   " would be " + want.fields[i].second + ", not " + got.fields[i].second;
    return std::string("it differs from ") + Start_Kind_Name(allowed[best].kind);
}

} // namespace Server
