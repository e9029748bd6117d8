/*
 * Keeps a tree in which each node owns its children and components, while the link to the parent
 * is a plain pointer. Transforms are not cached: world values are computed by walking up the
 * parents on every call. Phase bits travel the same way, from an attached component or added child
 * towards the root. Moving a node is a Detach followed by an Add_Child, so ownership passes
 * through the caller in between.
 */
#include "platform/Node.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Engine.h"

namespace host {

Component::~Component() {
    *m_Life = nullptr;
}

Node::Node(std::string name) : m_Name(std::move(name)) {}

Node::~Node() {
    // Children first, then components, each in reverse order of creation.
    while (!m_Children.empty())
        m_Children.pop_back();
    while (!m_Components.empty()) {
        // Takes back the +1 from Attach for a component that dies before it has started.
        if (!m_Components.back()->m_Started) Engine::Note_Unstarted(-1);
        m_Components.pop_back();
    }
}

bool Node::Active_In_Hierarchy() const {
    for (const Node* n = this; n; n = n->m_Parent)
        if (!n->m_Active) return false;
    return true;
}

Node& Node::Add_Child(std::unique_ptr<Node> child) {
    ++s_Changes;
    if (!child) throw std::invalid_argument("Add_Child: no node");
    if (child->m_Parent)
        throw std::logic_error("Add_Child: node '" + child->m_Name + "' already has a parent");
    child->m_Parent = this;
    m_Children.push_back(std::move(child));
    Mark_Phases(m_Children.back()->m_Subtree_Phases);
    return *m_Children.back();
}

void Node::Mark_Phases(unsigned phases) {
    // The walk stops at the first node that already has all the bits, because its ancestors then
    // have them too. Detach clears none, so a mask may hold more than the subtree still needs.
    for (Node* n = this; n && (n->m_Subtree_Phases | phases) != n->m_Subtree_Phases; n = n->m_Parent)
        n->m_Subtree_Phases |= phases;
}

Node& Node::Create_Child(std::string name) {
    return Add_Child(std::make_unique<Node>(std::move(name)));
}

std::unique_ptr<Node> Node::Detach() {
    if (!m_Parent) throw std::logic_error("Detach: node '" + m_Name + "' has no parent");
    auto& siblings = m_Parent->m_Children;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    m_Parent = nullptr;
    return self;
}

void Node::Set_Parent(Node& new_parent) {
    if (&new_parent == m_Parent) return;
    // The check runs before Detach, so a refused move leaves the tree as it was.
    for (const Node* n = &new_parent; n; n = n->m_Parent)
        if (n == this) throw std::logic_error("Set_Parent: '" + m_Name + "' would become its own ancestor");
    new_parent.Add_Child(Detach());
}

// An empty path gives this node itself. Among children of equal name the first one wins, and the
// search does not go back to try the others.
Node* Node::Find(std::string_view path) const {
    const Node* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& ch : at->m_Children) {
            if (ch->m_Name == part) {
                next = ch.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(at);
}

std::size_t Node::Sibling_Index() const {
    if (!m_Parent) return 0;
    const auto& s = m_Parent->m_Children;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return i;
    return 0;
}

// Turns about x and y are flattened into scale: a y rotation of 60 halves the width, and 180
// mirrors it.
Transform2D Node::Local_Transform() const {
    float rz = local_rotation.z * Deg_To_Rad;
    float sx = local_scale.x * std::cos(local_rotation.y * Deg_To_Rad);
    float sy = local_scale.y * std::cos(local_rotation.x * Deg_To_Rad);
    float cz = std::cos(rz), snz = std::sin(rz);
    return {cz * sx, snz * sx, -snz * sy, cz * sy, local_position.x, local_position.y, local_position.z};
}

Transform2D Node::World_Transform() const {
    Transform2D t = Local_Transform();
    for (const Node* p = m_Parent; p; p = p->m_Parent)
        t = p->Local_Transform() * t;
    return t;
}

Vec3 Node::World_Position() const {
    return m_Parent ? m_Parent->Local_To_World(local_position) : local_position;
}

void Node::Set_World_Position(Vec3 world) {
    local_position = m_Parent ? m_Parent->World_To_Local(world) : world;
}

Vec3 Node::World_To_Local(Vec3 world) const {
    return World_Transform().Inverse().Apply(world);
}

Vec3 Node::Local_To_World(Vec3 local) const {
    return World_Transform().Apply(local);
}

void Node::Attach(std::unique_ptr<Component> c) {
    c->m_Node = this;
    c->m_Phases = c->Phases();
    Mark_Phases(c->m_Phases);
    // The reference outlives the move into the vector, since only the pointer moves. Awake runs
    // last, when the component already has its node and is counted.
    Component& ref = *c;
    m_Components.push_back(std::move(c));
    Engine::Note_Unstarted(+1);
    ref.Awake();
}

} // namespace host
