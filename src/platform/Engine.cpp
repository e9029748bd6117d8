#include "platform/Engine.h"

#include "base/Log.h"
#include "platform/Start_Trace.h"
#include "platform/audio/Mixer.h"
#include "platform/render/Atlas.h"
#include "platform/text/Font.h"

namespace host {

namespace {
thread_local int g_Unstarted = 0;
// A component was added since the last look for components to start.
thread_local bool g_Added = false;
// Fixed steps are counted against sums of frame lengths; 0.02 + 0.02 must make two steps although the
// sum may round a hair below 0.04.
constexpr double Step_Epsilon = 1e-7;
} // namespace

Engine::Engine(Engine_Config config)
    : m_Config(std::move(config)), m_Resources(m_Config.asset_root), m_Random(m_Config.seed),
      m_Scene(std::make_unique<Node>("Scene")) {
    m_Services.open_address = [](const std::string& a) {
        Log::Info("open address: " + a);
        return false; // no browser here
    };
    m_Services.keep_display_awake = [](bool) {};
    m_Services.capture_screen = [] { return Image{}; };
}

Engine::~Engine() {
    m_Scene.reset();
    Start_Trace("scene destroyed");
}

Atlas& Engine::Texture_Atlas() {
    if (!m_Atlas) m_Atlas = std::make_unique<Atlas>();
    return *m_Atlas;
}

Font_Library& Engine::Fonts() {
    if (!m_Fonts) m_Fonts = std::make_unique<Font_Library>(Texture_Atlas(), m_Config.asset_root);
    return *m_Fonts;
}

Mixer& Engine::Audio() {
    if (!m_Mixer) m_Mixer = std::make_unique<Mixer>();
    return *m_Mixer;
}

void Engine::Note_Unstarted(int delta) {
    g_Unstarted += delta;
    if (delta > 0) g_Added = true;
}

template <class F>
void Engine::Visit(Node& n, unsigned phase, F&& f) {
    if (!n.Active_Self() || !(n.Subtree_Phases() & phase)) return;
    // By index: an entry may add children or components while the walk goes on.
    for (std::size_t i = 0; i < n.Components().size(); ++i) {
        Component& c = *n.Components()[i];
        if ((c.m_Phases & phase) && c.m_Started) f(c);
    }
    // Hidden children and those with nothing of the phase below them are passed over here, without a
    // call: most of a scene is one or the other.
    for (std::size_t i = 0; i < n.Children().size(); ++i) {
        Node& child = *n.Children()[i];
        if (child.Active_Self() && (child.Subtree_Phases() & phase)) Visit(child, phase, f);
    }
}

void Engine::Start_Pending(Node& n) {
    if (!n.Active_Self()) return;
    for (std::size_t i = 0; i < n.Components().size(); ++i) {
        Component& c = *n.Components()[i];
        if (!c.m_Started) {
            c.m_Started = true;
            --g_Unstarted;
            c.Start();
        }
    }
    for (std::size_t i = 0; i < n.Children().size(); ++i)
        Start_Pending(*n.Children()[i]);
}

void Engine::Frame(float dt) {
    if (dt < 0) dt = 0;
    if (dt > m_Config.max_frame) dt = m_Config.max_frame;
    ++m_Frame;
    m_Delta = dt;
    m_Time += dt;
    m_Scheduler.Begin_Frame(m_Frame, m_Time);

    // Components wait for their start only in hidden parts of the tree, which nothing walks until a node
    // is shown, a child added or a component added.
    if (g_Unstarted > 0 && (g_Added || Node::Tree_Changes() != m_Seen_Changes)) {
        g_Added = false;
        m_Seen_Changes = Node::Tree_Changes();
        Start_Pending(*m_Scene);
        if (m_Frame == 1) Start_Trace("frame 1: components started");
    }

    m_Accumulator += dt;
    const float step = m_Config.fixed_step;
    while (m_Accumulator + Step_Epsilon >= step) {
        m_Accumulator -= step;
        ++m_Fixed_Steps;
        Visit(*m_Scene, Phase_Fixed, [step](Component& c) { c.Fixed_Update(step); });
    }
    if (m_Accumulator < 0) m_Accumulator = 0;

    Visit(*m_Scene, Phase_Update, [dt](Component& c) { c.Update(dt); });
    m_Scheduler.Run_Due();
    Visit(*m_Scene, Phase_Animate, [dt](Component& c) { c.Animate(dt); });
    if (m_Draw) m_Draw();
    m_Scheduler.Run_End_Of_Frame();

    if (std::exception_ptr e = m_Scheduler.Take_Error()) std::rethrow_exception(e);
}

Node& Engine::Instantiate(std::string_view path, Node& parent, Vec3 position) {
    Node& n = parent.Add_Child(m_Resources.Build(path));
    n.local_position = position;
    return n;
}

} // namespace host
