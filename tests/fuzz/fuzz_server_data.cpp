// What the games server's client reads from outside: the server's answers (an account, a run, a stage's
// answer, a board, the achievements, the server's info, a refusal) and its own files in the server's
// folder (account.json, boards.json, the outbox's items). Each reader takes the input: it gives a value
// or refuses with a sentence, and throws nothing; a state, a copy or an item it accepts is written back
// and read again unchanged.
#include "Fuzz_Support.h"
#include "services/Outbox.h"
#include "services/Server_Api.h"
#include "services/Server_State.h"

namespace {

template <class T, class Write, class Parse>
void Round_Trip(const T& value, Write write, Parse parse, const char* what) {
    std::string problem;
    const std::optional<T> again = parse(write(value), problem);
    if (!again) fuzz::Fault(std::string(what) + " written back is refused: " + problem);
    if (!(*again == value)) fuzz::Fault(std::string(what) + " written back reads differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    std::string problem;
    try {
        Server_Api::Read_Account(text, problem);
        Server_Api::Read_Run(text, problem);
        Server_Api::Read_Stage_Answer(text, problem);
        Server_Api::Read_Board(text, problem);
        Server_Api::Read_Achievements(text, problem);
        Server_Api::Read_Info(text, problem);
        Server_Api::Refusal({422, std::string(text), "", -1});
        if (std::optional<Server_State> s = Parse_State(text, problem))
            Round_Trip(*s, State_Text, Parse_State, "an account state");
        if (std::optional<Server_Copy> c = Parse_Copy(text, problem))
            Round_Trip(*c, Copy_Text, Parse_Copy, "a copy of the boards");
        if (std::optional<Outbox_Item> i = Parse_Item(text, problem))
            Round_Trip(*i, Item_Text, Parse_Item, "an outbox item");
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("a reader of the server's data threw: ") + e.what());
    }
    return 0;
}
