// The star table's loader. The input is the table's text. A table the loader refuses is a Table_Error
// naming the table; anything else escaping is a fault, and so is an accepted table that breaks what the
// loader promises: one row per stage in order, thresholds in order within their bounds, and one to three
// stars for a win of any length.
#include <string>

#include "Fuzz_Support.h"
#include "base/Log.h"
#include "data/GM_DataLoad.h"
#include "platform/Resources.h"
#include "rules/Table_Check.h"
#include "rules/Table_Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const host::Log::Capture quiet; // the warnings of a bad file, kept off the fuzzer's output
    host::Resources resources(host::Resources::Find_Asset_Root());
    resources.Override_Text(std::string(Stars_Table_Resource), std::string(fuzz::Text(data, size)));
    GM_DataLoad tables;
    if (!fuzz::Accepts<Table_Error>([&] { tables.StarsLoad(resources); }, Stars_Table_Resource)) return 0;
    if (tables.Stage_StarsList.size() > Table_Bounds::Max_Stages)
        fuzz::Fault("the loader let more stages through than a table holds");
    for (std::size_t i = 0; i < tables.Stage_StarsList.size(); ++i) {
        const GM_DataLoad::Stage_Stars& row = tables.Stage_StarsList[i];
        if (row.Stage != static_cast<int>(i) + 1) fuzz::Fault("a row out of its stage's order");
        if (row.Three_Stars < 1 || row.Three_Stars > row.Two_Stars || row.Two_Stars > Max_Star_Turns)
            fuzz::Fault("thresholds out of order or out of bounds");
        for (int turns : {0, 1, row.Three_Stars, row.Two_Stars, row.Two_Stars + 1, 1 << 30}) {
            const int stars = tables.Stars_For(static_cast<int>(i), turns);
            if (stars < 1 || stars > 3) fuzz::Fault("a win worth no star or more than three");
        }
    }
    return 0;
}
