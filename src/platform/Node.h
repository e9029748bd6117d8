#pragma once
#include <cstdint>
// Scene nodes and their components.
//
// A node has a name, an active flag, a parent, ordered children that it owns, a local position, scale and
// rotation, and components that it owns. A node is drawn and updated only while it and all its parents
// are active. World positions come from the parent chain; rotation about z turns the node in the plane,
// rotation about x or y only foreshortens it (a coin seen turning), which is all a flat scene needs.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/Math.h"
#include "platform/Value.h"

namespace host {

class Node;
class Engine;

// The engine's entries into a component. Components say which they use, so that the frame visits only
// those (see Engine::Frame for the order of the phases).
enum Phase : unsigned {
    Phase_None = 0,
    Phase_Fixed = 1,   // Fixed_Update, once per fixed step
    Phase_Update = 2,  // Update, the per-frame entry
    Phase_Animate = 4, // Animate: tweens, skeletons, particles
    Phase_Draw = 8,    // the component is a Renderer (platform/render/Renderer.h) and draws itself
};

class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& Owner() const { return *m_Node; }

    // Called once, right after the component has been added to its node (the entry at creation).
    virtual void Awake() {}
    // Called once, at the start of the first frame in which the component's node is active.
    virtual void Start() {}
    virtual void Fixed_Update(float /*step*/) {}
    virtual void Update(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    virtual unsigned Phases() const { return Phase_None; }

    // Runs the operation `method` with `args` by position; false when the component has no such operation.
    virtual bool Call(std::string_view /*method*/, const Args& /*args*/) { return false; }

    // Shared with delayed calls and Weak references, which see null once the component is gone.
    std::shared_ptr<Component*> Lifeline() const { return m_Life; }
    bool Started() const { return m_Started; }
    // The phases the component takes part in (Phases() as it was when the component was added).
    unsigned Active_Phases() const { return m_Phases; }

protected:
    Component() : m_Life(std::make_shared<Component*>(this)) {}

private:
    friend class Node;
    friend class Engine;
    Node* m_Node = nullptr;
    std::shared_ptr<Component*> m_Life; // emptied when the component goes; delayed calls hold it weakly
    bool m_Started = false;
    unsigned m_Phases = 0;
};

// A reference to a component that turns null when the component is destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* c) : m_Life(c ? c->Lifeline() : nullptr) {}
    T* Get() const { return m_Life && *m_Life ? static_cast<T*>(*m_Life) : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }

private:
    std::shared_ptr<Component*> m_Life;
};

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return m_Name; }
    void Set_Name(std::string name) { m_Name = std::move(name); }

    // Shown/hidden.
    bool Active_Self() const { return m_Active; }
    void Set_Active(bool active) {
        if (active && !m_Active) ++s_Changes;
        m_Active = active;
    }
    // Counts the changes that may bring unstarted components into the shown tree (a node shown, a child
    // added), so that the engine looks for components to start only after one of them.
    static std::uint64_t Tree_Changes() { return s_Changes; }
    bool Active_In_Hierarchy() const;

    // Tree. A node owns its children; Add_Child takes ownership, Set_Parent moves a node that already has a
    // parent under another one (keeping its local transform).
    Node* Parent() const { return m_Parent; }
    Node& Add_Child(std::unique_ptr<Node> child);
    Node& Create_Child(std::string name);
    void Set_Parent(Node& new_parent);
    std::unique_ptr<Node> Detach();
    const std::vector<std::unique_ptr<Node>>& Children() const { return m_Children; }
    std::size_t Child_Count() const { return m_Children.size(); }
    Node& Child(std::size_t i) const { return *m_Children[i]; }
    // A descendant by a path of names separated by "/"; nullptr when there is none.
    Node* Find(std::string_view path) const;
    std::size_t Sibling_Index() const;

    // Transform.
    Vec3 local_position;
    Vec3 local_scale{1, 1, 1};
    Vec3 local_rotation; // degrees about x, y and z

    Transform2D Local_Transform() const;
    Transform2D World_Transform() const;
    Vec3 World_Position() const;
    void Set_World_Position(Vec3 world);
    // A world position expressed in this node's own local space, and back.
    Vec3 World_To_Local(Vec3 world) const;
    Vec3 Local_To_World(Vec3 local) const;

    // Components.
    template <class T, class... A>
    T& Add(A&&... args) {
        auto owned = std::unique_ptr<T>(new T(std::forward<A>(args)...));
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* Get() const {
        for (const auto& c : m_Components)
            if (auto p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    // The first component of type T on this node or a descendant, depth first in child order.
    template <class T>
    T* Get_In_Children() const {
        if (T* p = Get<T>()) return p;
        for (const auto& ch : m_Children)
            if (T* p = ch->Get_In_Children<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // The phases of the components of this node and of every node below it, so that a frame's walk skips
    // the subtrees that take no part in a phase. Only ever widened: a subtree that lost its last component
    // of a phase is still walked, which costs time, never an entry.
    unsigned Subtree_Phases() const { return m_Subtree_Phases; }

private:
    static inline thread_local std::uint64_t s_Changes = 0;
    void Attach(std::unique_ptr<Component> c);
    void Mark_Phases(unsigned phases);

    std::string m_Name;
    unsigned m_Subtree_Phases = 0;
    bool m_Active = true;
    Node* m_Parent = nullptr;
    std::vector<std::unique_ptr<Node>> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
};

} // namespace host
