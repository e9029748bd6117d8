#include "views/GM_Sound.h"

#include "platform/audio/Audio_Player.h"

void GM_Sound::Audio_Play_BG(int playnumber) {
    if (m_Audio_BG_Player->Is_Playing()) m_Audio_BG_Player->Stop();
    m_Audio_BG_Player->clip = m_AudioList_BG.at(static_cast<std::size_t>(playnumber));
    m_Audio_BG_Player->loop = true;
    m_Audio_BG_Player->Play();
}

void GM_Sound::Audio_Play_Effect(int playnumber) {
    m_Audio_Effect_Player->clip = m_AudioList_Effect.at(static_cast<std::size_t>(playnumber));
    m_Audio_Effect_Player->Play();
}
