#pragma once
// Music and the steering tick: two audio players and the clips they choose from. Effects of the effect
// pool play their own sounds; this player serves the music and effect 0.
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

    // Music clip n, looping; a playing track stops first.
    void Audio_Play_BG(int playnumber);
    // Effect clip n; it cuts off the effect still playing on this player.
    void Audio_Play_Effect(int playnumber);
};
