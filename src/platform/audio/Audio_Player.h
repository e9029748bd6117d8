#pragma once
// An audio player: a component that plays one clip at a time through the mixer, once or looping.
// Playing again restarts the clip (a sound still playing is faded out, not cut).
#include <memory>

#include "platform/Node.h"
#include "platform/audio/Mixer.h"

namespace host {

class Audio_Player : public Component {
public:
    std::shared_ptr<const Clip> clip;
    bool loop = false;
    float volume = 1;
    Bus bus = Bus::Effects; // whose volume it follows

    // Plays on `mixer` (the engine's, Engine::Audio()), which outlives the player.
    explicit Audio_Player(Mixer& mixer);
    ~Audio_Player() override;

    void Play();
    void Stop();
    bool Is_Playing() const;

    bool Call(std::string_view method, const Args& args) override;

private:
    Mixer* m_Mixer;
    int m_Voice;
};

} // namespace host
