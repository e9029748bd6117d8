// Stars: what a won stage is worth, one to three by the turns it took, kept for good.
//
// A turn is a piece dropped, by the player or by the drop timer. The count starts with a stage's fresh
// monsters (a new stage, the next one, a retry) and runs on through a continue after a loss, so a stage won
// after a continue counts every turn it took. A win looks up the stage's thresholds (the star table beside
// the stage table, data/GM_DataLoad.h), keeps the stars in the settings when they beat the stage's best,
// and the result screen shows them with the turns taken and what the next star asks; the lobby's record
// shows the stars won of all there are.
//
// The subtle point is a stage left in progress. The count is no part of the match (whose bytes and hash
// stay as they are), so on the way out (closing, Save and Quit, the lobby, a loss kept with its continue)
// it is kept in the settings with the hash of the match kept then; a resumed match with that hash counts
// on from it. A match kept only at a turn boundary (a game that ended without its way out) has no count
// kept for it: it counts from where it resumes.
#include "game/GM_ControlCenter.h"
#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "views/GM_UI.h"

namespace {

constexpr host::Color Star_Won{1.00f, 0.84f, 0.25f, 1};
constexpr host::Color Star_Not_Won{0.36f, 0.38f, 0.58f, 1};

std::string Turns(int n) {
    return std::to_string(n) + (n == 1 ? " turn" : " turns");
}

} // namespace

void GM_ControlCenter::Stage_Turns_Keep() {
    if (!m_Resume_Match) return;
    m_Settings.Turns_Match = Hash(*m_Resume_Match);
    m_Settings.Turns_In_Stage = m_Stage_Turns;
    Settings_Save();
}

void GM_ControlCenter::Stage_Turns_Resume() {
    m_Stage_Turns =
        m_Resume_Match && m_Settings.Turns_Match == Hash(*m_Resume_Match) ? m_Settings.Turns_In_Stage : 0;
}

void GM_ControlCenter::Stars_Award(int stage) {
    const int stars = m_DataLoad.Stars_For(stage, m_Stage_Turns);
    if (stars > 0 && m_Settings.Keep_Stars(stage, stars)) Settings_Save();
    Controller_Result& r = *m_UI->Result;
    if (!r.Stars_Row) return;
    r.Stars_Row->Set_Active(stars > 0);
    if (stars == 0) return;
    for (std::size_t k = 0; k < r.Stars.size(); ++k)
        r.Stars[k]->color = static_cast<int>(k) < stars ? Star_Won : Star_Not_Won;
    const GM_DataLoad::Stage_Stars& row = m_DataLoad.Stage_StarsList[static_cast<std::size_t>(stage)];
    std::string note = "Won in " + Turns(m_Stage_Turns);
    if (stars < 3) {
        const int next = stars == 1 ? row.Two_Stars : row.Three_Stars;
        note.append("\n").append(std::to_string(stars + 1)).append(" stars: ").append(Turns(next));
        note.append(" or fewer");
    }
    r.Stars_Note->text = note;
}

std::string GM_ControlCenter::Stars_Text() const {
    const std::size_t stages =
        std::min(m_DataLoad.Stage_StarsList.size(), m_DataLoad.Stage_PropertyList.size());
    if (stages == 0) return "";
    int won = 0;
    for (std::size_t s = 0; s < stages; ++s)
        won += m_Settings.Stars_Of(static_cast<int>(s));
    return "Stars " + std::to_string(won) + " of " + std::to_string(3 * stages);
}
