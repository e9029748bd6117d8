/*
 * Owns one mixer voice from construction to destruction and forwards play, stop and status
 * requests to it through that handle.
 */
#include "platform/audio/Audio_Player.h"

namespace host {

Audio_Player::Audio_Player(Mixer& mixer) : m_Mixer(&mixer), m_Voice(mixer.Add_Voice()) {}

Audio_Player::~Audio_Player() {
    m_Mixer->Remove_Voice(m_Voice);
}

void Audio_Player::Play() {
    // Without a clip nothing reaches the mixer, so a sound already playing carries on.
    if (clip) m_Mixer->Play(m_Voice, clip, loop, volume, bus);
}

void Audio_Player::Stop() {
    m_Mixer->Stop(m_Voice);
}

bool Audio_Player::Is_Playing() const {
    return m_Mixer->Is_Playing(m_Voice);
}

bool Audio_Player::Call(std::string_view method, const Args& args) {
    static const auto table =
        Method_Table<Audio_Player>().Add("Play", &Audio_Player::Play).Add("Stop", &Audio_Player::Stop);
    return table.Call(*this, method, args);
}

} // namespace host
