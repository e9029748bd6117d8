/*
 * Music and jingles share one player, and m_Playing_BG remembers its track so that Audio_Keep_BG
 * can leave a running one alone.
 */
#include "views/GM_Sound.h"

#include "platform/audio/Audio_Player.h"

void GM_Sound::Audio_Play_BG(int playnumber) {
    if (m_Audio_BG_Player->Is_Playing()) m_Audio_BG_Player->Stop();
    // at throws std::out_of_range for a number outside the list.
    m_Audio_BG_Player->clip = m_AudioList_BG.at(static_cast<std::size_t>(playnumber));
    m_Audio_BG_Player->loop = true;
    m_Audio_BG_Player->Play();
    m_Playing_BG = playnumber;
}

void GM_Sound::Audio_Keep_BG(int playnumber) {
    if (m_Playing_BG == playnumber && m_Audio_BG_Player->Is_Playing()) return;
    Audio_Play_BG(playnumber);
}

void GM_Sound::Audio_Play_Jingle(int playnumber) {
    // The cast turns a negative number into a huge one, so this single test rejects both ends.
    if (static_cast<std::size_t>(playnumber) >= m_AudioList_Jingle.size()) return;
    m_Audio_BG_Player->clip = m_AudioList_Jingle[static_cast<std::size_t>(playnumber)];
    m_Audio_BG_Player->loop = false;
    m_Audio_BG_Player->Play(); // the track fades out under it
    // Makes the next Audio_Keep_BG start its track even while the jingle is still playing.
    m_Playing_BG = -1;
}

void GM_Sound::Audio_Play_Effect(int playnumber) {
    m_Audio_Effect_Player->clip = m_AudioList_Effect.at(static_cast<std::size_t>(playnumber));
    m_Audio_Effect_Player->Play();
}

void GM_Sound::Audio_Play_Warning() {
    if (!m_Audio_Warning_Player || !m_Warning_Clip) return;
    m_Audio_Warning_Player->clip = m_Warning_Clip;
    m_Audio_Warning_Player->Play();
}
