// The page's touches: CSS pixels of the canvas element, through the device pixel ratio and the game's
// letterbox, to design units; and the first finger's events, several between two frames, as one touch
// per frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/web/Web_Touch.h"
#include "platform/ui/Ui_Camera.h"

using host::Touch_Phase;
using host::web::Touch_Queue;

namespace {

struct Mapping_Case {
    const char* screen;
    double css_w, css_h, ratio;
    int pixels_w, pixels_h; // the canvas' backing store
    double css_x, css_y;    // the touch on the element, from its top-left
    float world_x, world_y; // design units from the centre, y up
};

// Design corners and centres land where the letterbox puts them; a touch on a bar lands outside the
// 720 x 1280 design area, where no control is.
const Mapping_Case Mappings[] = {
    // A portrait phone, 390 x 844 CSS pixels at 3 device pixels each: bars above and below (226 px).
    {"phone, centre", 390, 844, 3, 1170, 2532, 195, 422, 0, 0},
    {"phone, left half", 390, 844, 3, 1170, 2532, 97.5, 422, -180, 0},
    {"phone, top of the design", 390, 844, 3, 1170, 2532, 0, 226.0 / 3, -360, 640},
    {"phone, on the lower bar", 390, 844, 3, 1170, 2532, 195, 840, 0, -1266.0f / 1.625f + 12 / 1.625f},
    // An Android phone at 1.5 device pixels per CSS pixel: the design fits exactly.
    {"phone at 1.5", 360, 640, 1.5, 540, 960, 120, 160, -120, 320},
    // A landscape tablet, 1024 x 768 at 2: bars left and right (592 px each).
    {"tablet, top-left of the design", 1024, 768, 2, 2048, 1536, 296, 0, -360, 640},
    {"tablet, on the left bar", 1024, 768, 2, 2048, 1536, 100, 384, (200.0f - 1024.0f) / 1.2f, 0},
    // A desktop browser window, 1280 x 720 at 1: a narrow design in the middle.
    {"desktop, centre", 1280, 720, 1, 1280, 720, 640, 360, 0, 0},
    {"desktop, top-right of the design", 1280, 720, 1, 1280, 720, 842.5, 0, 360, 640},
};

TEST(Web_Touch, Css_Pixels_Map_To_Design_Units_Through_Ratio_And_Letterbox) {
    for (const Mapping_Case& c : Mappings) {
        SCOPED_TRACE(c.screen);
        const host::web::Pixel_Size p = host::web::Backing_Size(c.css_w, c.css_h, c.ratio);
        EXPECT_EQ(p.width, c.pixels_w);
        EXPECT_EQ(p.height, c.pixels_h);
        float x = 0, y = 0;
        host::web::Css_To_Pixels(c.css_x, c.css_y, c.css_w, c.css_h, p, x, y);
        const host::Screen_View view = host::Ui_Camera::Fit(p.width, p.height);
        const host::Vec3 world = host::Ui_Camera::Screen_To_World(view, {x, y, 0});
        EXPECT_NEAR(world.x, c.world_x, 0.01f);
        EXPECT_NEAR(world.y, c.world_y, 0.01f);
    }
}

struct Ev {
    Touch_Queue::Kind kind;
    int id;
    float x, y;
};
struct Seen {
    std::optional<Touch_Phase> phase; // nothing: no touch in that frame
    float x = 0, y = 0;
};
struct Queue_Case {
    const char* name;
    std::vector<std::vector<Ev>> frames; // the events that arrive before each frame
    std::vector<Seen> seen;              // what each frame reports
};

using K = Touch_Queue::Kind;
const Queue_Case Queues[] = {
    {"a drag that begins and moves between two frames reports its touch-down point first",
     {{{K::Start, 1, 10, 20}, {K::Move, 1, 30, 20}, {K::Move, 1, 60, 20}}, {}, {}, {{K::End, 1, 70, 20}}},
     {{Touch_Phase::Began, 10, 20},
      {Touch_Phase::Moved, 60, 20},
      {Touch_Phase::Stationary, 60, 20},
      {Touch_Phase::Ended, 70, 20}}},
    {"a tap within one frame begins in it and ends in the next",
     {{{K::Start, 1, 5, 5}, {K::End, 1, 5, 5}}, {}, {}},
     {{Touch_Phase::Began, 5, 5}, {Touch_Phase::Ended, 5, 5}, {}}},
    {"a second finger is ignored, whatever it does",
     {{{K::Start, 1, 1, 1}},
      {{K::Start, 2, 9, 9}, {K::Move, 2, 8, 8}},
      {{K::End, 2, 8, 8}, {K::Move, 1, 2, 2}},
      {{K::End, 1, 3, 3}}},
     {{Touch_Phase::Began, 1, 1},
      {Touch_Phase::Stationary, 1, 1},
      {Touch_Phase::Moved, 2, 2},
      {Touch_Phase::Ended, 3, 3}}},
    {"two taps within one frame come one after the other",
     {{{K::Start, 1, 1, 1}, {K::End, 1, 1, 1}, {K::Start, 2, 4, 4}, {K::End, 2, 4, 4}}, {}, {}, {}, {}},
     {{Touch_Phase::Began, 1, 1},
      {Touch_Phase::Ended, 1, 1},
      {Touch_Phase::Began, 4, 4},
      {Touch_Phase::Ended, 4, 4},
      {}}},
    {"a cancelled touch ends as cancelled",
     {{{K::Start, 7, 3, 3}}, {{K::Move, 7, 4, 4}, {K::Cancel, 7, 4, 4}}, {}},
     {{Touch_Phase::Began, 3, 3}, {Touch_Phase::Canceled, 4, 4}, {}}},
};

TEST(Web_Touch, The_First_Finger_Reports_One_Phase_A_Frame_And_Loses_Nothing) {
    for (const Queue_Case& c : Queues) {
        SCOPED_TRACE(c.name);
        Touch_Queue q;
        ASSERT_EQ(c.frames.size(), c.seen.size());
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            for (const Ev& e : c.frames[f])
                q.Push(e.kind, e.id, e.x, e.y);
            const std::optional<host::Touch> t = q.Next();
            ASSERT_EQ(t.has_value(), c.seen[f].phase.has_value());
            if (!t) continue;
            EXPECT_EQ(t->phase, *c.seen[f].phase);
            EXPECT_FLOAT_EQ(t->x, c.seen[f].x);
            EXPECT_FLOAT_EQ(t->y, c.seen[f].y);
        }
    }
}

TEST(Web_Touch, Going_To_The_Background_Cancels_A_Finger_That_Is_Down) {
    Touch_Queue q;
    q.Push(K::Start, 3, 10, 10);
    ASSERT_EQ(q.Next()->phase, Touch_Phase::Began);
    q.Cancel_All();
    EXPECT_EQ(q.Next()->phase, Touch_Phase::Canceled);
    EXPECT_FALSE(q.Next());
    q.Push(K::Start, 4, 1, 1); // a new finger starts afresh
    EXPECT_EQ(q.Next()->phase, Touch_Phase::Began);
}

} // namespace
