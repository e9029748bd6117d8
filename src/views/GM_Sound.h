#pragma once
// Music and the steering tick: two audio players and the clips they choose from. Effects of the effect
// pool play their own sounds; this player serves the music and effect 0.
//
// The music: track 0 in the lobby, track 1 in play, track 2 in the late stages; a stage's result plays a
// short jingle in the music's place (on the music player, so the sound switch and the music volume
// rule it), and the next stage brings its track back.
#include <memory>
#include <vector>

#include "platform/Node.h"
#include "platform/audio/Mixer.h"

namespace host {
class Audio_Player;
} // namespace host

class GM_Sound : public host::Component {
public:
    host::Audio_Player* m_Audio_BG_Player = nullptr;
    std::vector<std::shared_ptr<const host::Clip>> m_AudioList_BG;
    host::Audio_Player* m_Audio_Effect_Player = nullptr;
    std::vector<std::shared_ptr<const host::Clip>> m_AudioList_Effect;

    // The soft tick of the drop timer's last seconds, on a player of its own so that it never cuts off
    // the steering tick.
    host::Audio_Player* m_Audio_Warning_Player = nullptr;
    std::shared_ptr<const host::Clip> m_Warning_Clip;

    // Music clip n, looping; a playing track stops first.
    void Audio_Play_BG(int playnumber);
    // Effect clip n; it cuts off the effect still playing on this player.
    void Audio_Play_Effect(int playnumber);
    void Audio_Play_Warning();

    std::vector<std::shared_ptr<const host::Clip>> m_AudioList_Jingle; // 0 a win, 1 a loss
    static constexpr int Jingle_Win = 0, Jingle_Lose = 1;
    // Jingle n once, in the music's place.
    void Audio_Play_Jingle(int playnumber);
    // Music clip n, unless it is already the one playing (a track goes on from stage to stage).
    void Audio_Keep_BG(int playnumber);

private:
    int m_Playing_BG = -1; // the track on the music player; -1 for none or a jingle
};
