// The browser's renderer: a frame's batches as WebGL draw calls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/web/Web_Ranges.h"

using host::Batch;
using host::web::Draw_Range;

namespace {

// Checks how a frame's batches turn into draw calls: neighbours on the same page whose ranges
// touch become one call, whatever their flag says, and the order of drawing is kept. Each case
// pairs the batches with the exact calls wanted.
struct Ranges_Case {
    const char* name;
    std::vector<Batch> batches;
    std::vector<Draw_Range> want;
};

TEST(Web_Ranges, Batches_On_One_Page_Are_One_Draw_Call) {
    const Ranges_Case cases[] = {
        {"nothing drawn", {}, {}},
        // The canvas splits the atlas' batches where flat colour meets sampled art.
        {"flat, sampled, flat on the atlas",
         {{0, false, 0, 6}, {0, true, 6, 12}, {0, false, 18, 3}},
         {{0, 0, 21}}},
        {"another page between two atlas batches",
         {{0, true, 0, 6}, {2, true, 6, 6}, {0, false, 12, 6}},
         {{0, 0, 6}, {2, 6, 6}, {0, 12, 6}}},
        {"an empty batch adds nothing", {{0, true, 0, 6}, {0, false, 6, 0}, {0, false, 6, 3}}, {{0, 0, 9}}},
        {"ranges that do not meet stay apart", {{0, true, 0, 6}, {0, false, 9, 3}}, {{0, 0, 6}, {0, 9, 3}}},
    };
    // Shared by all the cases, so Draw_Ranges has to replace what the last call left: appending
    // would give four calls instead of three in the third case.
    std::vector<Draw_Range> got;
    for (const Ranges_Case& c : cases) {
        host::web::Draw_Ranges(c.batches, got);
        // Stops here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].texture, c.want[i].texture) << c.name << ", call " << i;
            EXPECT_EQ(got[i].first, c.want[i].first) << c.name << ", call " << i;
            EXPECT_EQ(got[i].count, c.want[i].count) << c.name << ", call " << i;
        }
    }
}

} // namespace
