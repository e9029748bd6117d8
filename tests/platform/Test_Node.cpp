// Node transforms and the tree.
#include <gtest/gtest.h>

#include "platform/Node.h"

using host::Node;
using host::Vec3;

namespace {

// Builds small trees of nodes by hand and checks the world positions, lookups and active flags
// that follow from the parents. Positions are compared component by component within 0.001, since
// they pass through float scaling and rotation.
void Expect_Near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(Node, WorldPositionThroughScaledAndMovedParents) {
    Node root("root");
    Node& a = root.Create_Child("a");
    a.local_position = {100, 50, 0};
    a.local_scale = {2, 2, 1};
    Node& b = a.Create_Child("b");
    b.local_position = {10, -5, 0};
    b.local_scale = {0.5f, 0.5f, 1};
    Node& c = b.Create_Child("c");
    c.local_position = {4, 8, 1};
    // a maps (x, y) to (100 + 2x, 50 + 2y); b maps to (10 + x/2, -5 + y/2).
    Expect_Near(b.World_Position(), {120, 40, 0});
    // b takes (4, 8) to (10 + 2, -5 + 4) = (12, -1), and a takes that to (100 + 24, 50 - 2) =
    // (124, 48). Both z scales are 1, so z stays 1.
    Expect_Near(c.World_Position(), {124, 48, 1});
}

TEST(Node, WorldToLocalIsTheInverseThroughTheChain) {
    Node root("root");
    Node& a = root.Create_Child("a");
    a.local_position = {-150, 67, 0};
    a.local_scale = {1.5f, 0.75f, 1};
    // A rotation and an uneven scale do not commute, so an inverse that undoes them in the wrong
    // order fails the round trip.
    a.local_rotation = {0, 0, 30};
    Node& b = a.Create_Child("b");
    b.local_position = {20, 30, 0};
    b.local_scale = {2, 2, 1};
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{33, -12, 0}, Vec3{-500, 400, 2}}) {
        Expect_Near(b.Local_To_World(b.World_To_Local(p)), p);
        Expect_Near(b.World_To_Local(b.Local_To_World(p)), p);
    }
    Node& c = b.Create_Child("c");
    c.Set_World_Position({7, 9, 0});
    Expect_Near(c.World_Position(), {7, 9, 0});
}

TEST(Node, ReparentingKeepsTheLocalTransform) {
    Node root("root");
    Node& a = root.Create_Child("a");
    a.local_position = {100, 0, 0};
    Node& b = root.Create_Child("b");
    Node& n = root.Create_Child("n");
    n.local_position = {5, 5, 0};
    n.Set_Parent(a);
    Expect_Near(n.World_Position(), {105, 5, 0});
    EXPECT_EQ(n.Parent(), &a);
    // Only a and b are left: n has moved out of the root's list.
    EXPECT_EQ(root.Child_Count(), 2u);
    // n is already below a, so this would close a cycle.
    EXPECT_THROW(a.Set_Parent(n), std::logic_error);
    EXPECT_EQ(root.Find("a/n"), &n);
    EXPECT_EQ(root.Find("b"), &b);
    EXPECT_EQ(root.Find("a/x"), nullptr);
}

TEST(Node, HiddenParentHidesChildren) {
    Node root("root");
    Node& a = root.Create_Child("a");
    Node& b = a.Create_Child("b");
    EXPECT_TRUE(b.Active_In_Hierarchy());
    a.Set_Active(false);
    EXPECT_FALSE(b.Active_In_Hierarchy());
    // Hiding a leaves b's own flag alone.
    EXPECT_TRUE(b.Active_Self());
    a.Set_Active(true);
    b.Set_Active(false);
    EXPECT_TRUE(a.Active_In_Hierarchy());
    EXPECT_FALSE(b.Active_In_Hierarchy());
}

} // namespace
