#include "views/Controller_Tutorial.h"

#include "platform/clip/Clip_Player.h"

void Controller_Tutorial::Tutorial_01_Play() {
    if (auto* player = Owner().Get<host::Clip_Player>()) player->Play("Animation_1");
}

bool Controller_Tutorial::Call(std::string_view method, const host::Args& args) {
    static const auto table = host::Method_Table<Controller_Tutorial>().Add(
        "Tutorial_01_Play", &Controller_Tutorial::Tutorial_01_Play);
    return table.Call(*this, method, args);
}
