// Accounts: an anonymous player made with a name and a token; read, renamed, deleted with everything
// of it.
//
// The subtle point is a repeated sign-up. The token is never kept, so a second request with the same
// Idempotency-Key cannot be given the first answer: it is given the same player with a new token, and
// the first one stops working (its answer never reached the client, which is why it asked again).
#include <nlohmann/json.hpp>

#include "server/service/Json_Body.h"
#include "server/service/Secrets.h"
#include "server/service/Service.h"

namespace Server {

using nlohmann::json;

namespace {

// The body {"name": "..."} of a sign-up or a rename, its name checked and trimmed.
std::optional<std::string> Name_Of(const Request& r, std::string& error) {
    const std::optional<Json_Body> body = Json_Body::Read(r.body, {"name"}, error);
    return body ? body->Name("name", error) : std::nullopt;
}

} // namespace

Answer Service::Create_Player(const Request& r) {
    std::string error;
    const std::optional<std::string> name = Name_Of(r, error);
    if (!name) return Error_Answer(400, error);

    Connection_Pool::Lease db = m_Setup.db.Take();
    const std::optional<std::string> key =
        r.idempotency_key.empty() ? std::nullopt : std::optional<std::string>(Secret_Hash(r.idempotency_key));
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string token = New_Token();
        Db::Tx tx(*db);
        if (key) {
            if (const std::optional<Db::Player> made = Db::Player_By_Signup(*db, *key, r.now)) {
                Db::Set_Token(*db, made->id, Secret_Hash(token));
                tx.Commit();
                Answer a = Json_Answer(
                    200, json{{"player", Id_Text(made->id)}, {"token", token}, {"name", made->name}});
                a.headers.emplace_back("Idempotent-Replay", "true");
                return a;
            }
            Db::Forget_Signup(*db, *key, r.now);
        }
        Db::Player p{Random_Id(), *name, r.now, Secret_Hash(token)};
        try {
            Db::Insert_Player(*db, p, key, r.now + Signup_Key_Keep);
            tx.Commit();
        } catch (const Sql_Error& e) {
            // An id taken, or the same key made a player meanwhile: look again.
            if (e.kind() != Sql_Error::Kind::Conflict) throw;
            continue;
        }
        return Json_Answer(201, json{{"player", Id_Text(p.id)}, {"token", token}, {"name", p.name}});
    }
    return Error_Answer(503, "the server could not make an account; try again");
}

Answer Service::Me(std::int64_t player) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    const std::optional<Db::Player> p = Db::Player_By_Id(*db, player);
    if (!p) return Error_Answer(401, "the token is not one this server gave (or its player is gone)");
    json out{{"player", Id_Text(p->id)},
             {"name", p->name},
             {"created", Time_Text(p->created)},
             {"reached_stage", 0},
             {"rank", nullptr}};
    if (const std::optional<Db::Entry> e = Db::Entry_Of(*db, Db::All_Time, player)) {
        out["reached_stage"] = e->stage;
        out["rank"] = Db::Rank_Of(*db, Db::All_Time, *e);
    }
    return Json_Answer(200, out);
}

Answer Service::Rename(const Request& r, const Caller& c) {
    std::string error;
    const std::optional<std::string> name = Name_Of(r, error);
    if (!name) return Error_Answer(400, error);
    Connection_Pool::Lease db = m_Setup.db.Take();
    Db::Tx tx(*db);
    Db::Rename(*db, c.player, *name);
    const Answer a = Json_Answer(200, json{{"player", Id_Text(c.player)}, {"name", *name}});
    Keep(*db, c, a);
    tx.Commit();
    return a;
}

Answer Service::Delete(const Caller& c) {
    Connection_Pool::Lease db = m_Setup.db.Take();
    Db::Tx tx(*db);
    Db::Delete_Player(*db, c.player);
    tx.Commit();
    return Json_Answer(200, json{{"deleted", true}});
}

} // namespace Server
