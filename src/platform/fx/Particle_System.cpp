// Particles: birth, motion, drawing.
//
// Each Animate: every emitter that is still emitting adds its burst at its start and `rate` particles a
// second (carrying the fraction of a particle to the next frame, so a low rate is not lost to rounding),
// until its duration ends or, looping, forever; then every particle ages, and those past their life are
// dropped; the living ones move (drag, then gravity, then velocity). Particles of a local-space emitter
// live in the node's space; those of a world-space emitter are born at the node's world position and
// stay in the world, so a moving node leaves them behind as a trail.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/fx/Particle_System.h"
#include "platform/render/Art.h"
#include "platform/render/Canvas.h"

namespace host {

namespace {
// Each system draws its own random numbers: effects never move the game's generator.
std::uint64_t Next_Seed() {
    static std::atomic<std::uint64_t> seed{0x9e3779b97f4a7c15ULL};
    return seed.fetch_add(0x632be59bd9b4e019ULL);
}
} // namespace

Particle_System::Particle_System() : Particle_System(std::vector<Emitter_Settings>{}) {}

Particle_System::Particle_System(std::vector<Emitter_Settings> settings)
    : Particle_System(std::make_shared<const std::vector<Emitter_Settings>>(std::move(settings))) {}

Particle_System::Particle_System(std::shared_ptr<const std::vector<Emitter_Settings>> settings)
    : m_Settings(std::move(settings)), m_Rng(Next_Seed()) {}

void Particle_System::Play() {
    m_State.assign(m_Settings->size(), Emitter_State{});
    m_Emitting = !m_Settings->empty();
    for (std::size_t e = 0; e < m_Settings->size(); ++e)
        Emit(e, (*m_Settings)[e].burst);
}

void Particle_System::Stop() {
    m_Emitting = false;
    for (auto& s : m_State)
        s.done = true;
}

void Particle_System::Emit(std::size_t e, int count) {
    const Emitter_Settings& s = (*m_Settings)[e];
    int room = s.max - static_cast<int>(std::count_if(m_Particles.begin(), m_Particles.end(),
                                                      [e](const Particle& p) { return p.emitter == e; }));
    count = std::min(count, room);
    if (count <= 0) return;
    if (m_Particles.size() + static_cast<std::size_t>(count) > m_Particles.capacity()) {
        // Room at once for as many as the emitters may ever keep alive, so that play allocates once.
        std::size_t most = 0;
        for (const Emitter_Settings& es : *m_Settings)
            most += static_cast<std::size_t>(std::max(es.max, 0));
        m_Particles.reserve(std::max(most, m_Particles.size() + static_cast<std::size_t>(count)));
    }
    Vec3 origin;
    if (s.world_space) origin = Owner().World_Position();
    for (int i = 0; i < count; ++i) {
        Particle p;
        float a = (s.angle + s.spread * (m_Rng.Value() - 0.5f)) * Deg_To_Rad;
        float speed = m_Rng.Range(s.speed_min, s.speed_max);
        float r = s.radius * std::sqrt(m_Rng.Value());
        float ra = m_Rng.Range(0.0f, 6.2831853f);
        p.x = origin.x + r * std::cos(ra);
        p.y = origin.y + r * std::sin(ra);
        p.vx = speed * std::cos(a);
        p.vy = speed * std::sin(a);
        p.age = 0;
        p.life = std::max(0.01f, m_Rng.Range(s.life_min, s.life_max));
        p.rotation = m_Rng.Range(0.0f, 360.0f);
        p.spin = s.spin * (m_Rng.Value() < 0.5f ? -1.0f : 1.0f);
        p.emitter = e;
        m_Particles.push_back(p);
    }
}

void Particle_System::Animate(float dt) {
    if (m_Emitting) {
        bool any = false;
        for (std::size_t e = 0; e < m_Settings->size() && e < m_State.size(); ++e) {
            Emitter_State& st = m_State[e];
            if (st.done) continue;
            const Emitter_Settings& s = (*m_Settings)[e];
            float span = s.loop ? dt : std::max(0.0f, std::min(dt, s.duration - st.time));
            st.time += dt;
            st.owed += s.rate * span;
            // A hair of slack: 30 a second over half a second adds up to 14.9999 in floats, not 15.
            int n = static_cast<int>(st.owed + 1e-3f);
            st.owed = std::max(0.0f, st.owed - static_cast<float>(n));
            if (n > 0) Emit(e, n);
            if (!s.loop && st.time >= s.duration) st.done = true;
            any = any || !st.done;
        }
        m_Emitting = any;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_Particles.size(); ++i) {
        Particle p = m_Particles[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        const Emitter_Settings& s = (*m_Settings)[p.emitter];
        if (s.drag > 0) {
            float k = std::max(0.0f, 1 - s.drag * dt);
            p.vx *= k;
            p.vy *= k;
        }
        p.vy -= s.gravity * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.rotation += p.spin * dt;
        m_Particles[out++] = p;
    }
    m_Particles.resize(out);
    // An effect that has ended gives its room back: the effect pool's hundred members would otherwise each
    // keep the room of the largest effect it ever played, heap that creeps up over a session as more of
    // them are used (Emit takes it again, once, at the next Play).
    if (!m_Emitting && m_Particles.empty() && m_Particles.capacity() > 0)
        std::vector<Particle>().swap(m_Particles);
}

void Particle_System::Draw(Canvas& canvas, const Draw_State& state) {
    for (const Particle& p : m_Particles) {
        const Emitter_Settings& s = (*m_Settings)[p.emitter];
        float t = p.age / p.life;
        float size = s.size_start + (s.size_end - s.size_start) * t;
        if (size <= 0) continue;
        Color c = Mix(s.color_start, s.color_end, t);
        if (c.a <= 0) continue;
        float rot = p.rotation * Deg_To_Rad;
        float len = size;
        if (s.stretch > 0) {
            // Streaks point along their motion.
            rot = std::atan2(p.vy, p.vx) - 1.5707963f;
            len = size + s.stretch * std::sqrt(p.vx * p.vx + p.vy * p.vy);
        }
        float cs = std::cos(rot), sn = std::sin(rot);
        Transform2D local{cs, sn, -sn, cs, p.x, p.y, 0};
        canvas.Set_Transform(s.world_space ? local : state.world * local);
        Draw_Art(canvas, s.art, size, len, c, Bake_Sizes::Octaves);
    }
}

bool Particle_System::Call(std::string_view method, const Args& args) {
    static const auto table = Method_Table<Particle_System>()
                                  .Add("Play", &Particle_System::Play)
                                  .Add("Stop", &Particle_System::Stop);
    return table.Call(*this, method, args);
}

} // namespace host
