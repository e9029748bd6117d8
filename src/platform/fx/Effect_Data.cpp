// Reading the effect settings, and the node of one effect entry.
//
// An emitter is read in two layers: its preset's settings, then its own over them; both are checked
// with the path where they were written, so an error in a preset names the preset.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Files.h"
#include "base/Json_Text.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/audio/Audio_Player.h"
#include "platform/fx/Particle_System.h"

namespace host {

namespace {

using json = nlohmann::json;

// Holds the file name for the messages and turns each failed check into an Effect_Error. As the
// first failure throws, Parse_Effects either returns a library whose checks have passed or returns
// nothing at all.
class Reader {
public:
    explicit Reader(const std::string& file) : m_File(file) {}
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw Effect_Error(m_File + ": " + (path.empty() ? "/" : path) + ": " + what);
    }
    void Need(bool ok, const std::string& path, const char* what) const {
        if (!ok) Fail(path, what);
    }

    // Overlays the settings in `j` (written at `path`) on `s`.
    void Settings(const json& j, const std::string& path, Emitter_Settings& s) const {
        // Parse_Effects passes an emitter that is not an object straight on, without looking for
        // its preset, and relies on this check to report it.
        Need(j.is_object(), path, "expected an object");
        for (const auto& item : j.items()) {
            // Named apart, not bound: the lambdas below capture them, which clang 14 refuses for a
            // structured binding.
            const std::string& key = item.key();
            const json& v = item.value();
            std::string p = path + "/" + key;
            auto number = [&](float& out) {
                Need(v.is_number(), p, "expected a number");
                out = v.get<float>();
            };
            auto count = [&](int& out) {
                // A number written with a fraction, even 4.0, is not an integer to the JSON
                // library and is refused here, while `number` takes both forms.
                Need(v.is_number_integer() && v.get<int>() >= 0, p, "expected a whole number, 0 or more");
                out = v.get<int>();
            };
            auto colour = [&](Color& out) {
                Need(v.is_string(), p, "expected a colour RRGGBBAA");
                Need(Parse_Color_Hex(v.get<std::string>(), out), p, "expected a colour RRGGBBAA");
            };
            // Parse_Effects has resolved the preset before this call, so the key is only kept from
            // counting as unknown. A preset that names another preset does not pull it in: presets
            // do not chain.
            if (key == "preset") continue;
            if (key == "art") {
                Need(v.is_string(), p, "expected an art name");
                s.art = v.get<std::string>();
            } else if (key == "color_start")
                colour(s.color_start);
            else if (key == "color_end")
                colour(s.color_end);
            else if (key == "duration")
                number(s.duration);
            else if (key == "loop") {
                Need(v.is_boolean(), p, "expected true or false");
                s.loop = v.get<bool>();
            } else if (key == "world_space") {
                Need(v.is_boolean(), p, "expected true or false");
                s.world_space = v.get<bool>();
            } else if (key == "burst")
                count(s.burst);
            else if (key == "max")
                count(s.max);
            else if (key == "rate")
                number(s.rate);
            else if (key == "life_min")
                number(s.life_min);
            else if (key == "life_max")
                number(s.life_max);
            else if (key == "speed_min")
                number(s.speed_min);
            else if (key == "speed_max")
                number(s.speed_max);
            else if (key == "angle")
                number(s.angle);
            else if (key == "spread")
                number(s.spread);
            else if (key == "size_start")
                number(s.size_start);
            else if (key == "size_end")
                number(s.size_end);
            else if (key == "gravity")
                number(s.gravity);
            else if (key == "drag")
                number(s.drag);
            else if (key == "spin")
                number(s.spin);
            else if (key == "radius")
                number(s.radius);
            else if (key == "stretch")
                number(s.stretch);
            else
                Fail(p, "unknown setting");
        }
    }

private:
    // A reference, not a copy: the string given to the constructor must outlive the Reader, as the
    // parameter of Parse_Effects does.
    const std::string& m_File;
};

} // namespace

const std::vector<Effect_Entry>* Effect_Library::Find(std::string_view kind) const {
    // The first kind of that name wins. The pointer returned leads into `kinds`, so it holds only
    // while the library lives and its kinds are not changed.
    for (const Kind& k : kinds)
        if (k.name == kind) return &k.entries;
    return nullptr;
}

Effect_Library Parse_Effects(std::string_view json_text, const std::string& file) {
    Reader r(file);
    Json_Failure failure;
    std::optional<json> parsed = Parse_Json(json_text, failure);
    if (!parsed) r.Fail(failure.Pointer(), failure.problem);
    const json& doc = *parsed;
    r.Need(doc.is_object(), "", "expected an object");
    // Static, so that `presets` can refer to it when the file has no presets; the reference then
    // still names a living, empty object.
    static const json none = json::object();
    auto pit = doc.find("presets");
    const json& presets = pit != doc.end() ? *pit : none;
    r.Need(presets.is_object(), "/presets", "expected an object");
    auto kit = doc.find("kinds");
    r.Need(kit != doc.end() && kit->is_object(), "/kinds", "expected an object of effect kinds");

    Effect_Library lib;
    // The JSON library keeps an object's keys sorted, so the kinds come out in alphabetical order
    // whatever the file's order; the entries of a kind are an array and keep theirs.
    for (const auto& [kind, entries] : kit->items()) {
        std::string kp = "/kinds/" + kind;
        r.Need(entries.is_array(), kp, "expected an array of entries");
        Effect_Library::Kind k{kind, {}};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const json& e = entries[i];
            std::string ep = kp + "/" + std::to_string(i);
            r.Need(e.is_object(), ep, "expected an object");
            Effect_Entry entry;
            // The test for presence has to come first: on a const object, [] with a missing key is
            // undefined behaviour, not null.
            r.Need(e.contains("name") && e["name"].is_string(), ep + "/name", "expected a name");
            entry.name = e["name"].get<std::string>();
            if (e.contains("sound")) {
                r.Need(e["sound"].is_string(), ep + "/sound", "expected a clip name");
                entry.sound = e["sound"].get<std::string>();
            }
            if (e.contains("order")) {
                r.Need(e["order"].is_number_integer(), ep + "/order", "expected a whole number");
                entry.order = e["order"].get<int>();
            }
            r.Need(e.contains("emitters") && e["emitters"].is_array() && !e["emitters"].empty(),
                   ep + "/emitters", "expected an array of emitters");
            for (std::size_t m = 0; m < e["emitters"].size(); ++m) {
                const json& em = e["emitters"][m];
                std::string mp = ep + "/emitters/" + std::to_string(m);
                Emitter_Settings s;
                if (em.is_object() && em.contains("preset")) {
                    r.Need(em["preset"].is_string(), mp + "/preset", "expected a preset name");
                    std::string name = em["preset"].get<std::string>();
                    r.Need(presets.contains(name), mp + "/preset", "no such preset");
                    // A preset is checked only here, when an emitter uses it; a mistake in a
                    // preset that no emitter names goes unreported.
                    r.Settings(presets[name], "/presets/" + name, s);
                }
                // Only the keys written here replace what is in `s`. With a preset of burst 12 and
                // life_min 0.3 and an emitter of burst 20, the result has burst 20, life_min 0.3
                // and the default life_max 0.6.
                r.Settings(em, mp, s);
                // Checked once both layers are in, since either may supply one end of the range.
                // The defaults count too: life_min 0.8 alone is refused against the default
                // life_max 0.6.
                r.Need(s.life_max >= s.life_min && s.life_min > 0, mp,
                       "life_min must be above 0 and at most life_max");
                entry.emitters.push_back(std::move(s));
            }
            // A copy taken once the list is complete; later changes to `emitters` do not reach it,
            // and Make_Effect_Node prefers this one.
            entry.shared_emitters = std::make_shared<const std::vector<Emitter_Settings>>(entry.emitters);
            k.entries.push_back(std::move(entry));
        }
        lib.kinds.push_back(std::move(k));
    }
    return lib;
}

void Load_Effects(Resources& resources, const std::filesystem::path& asset_root) {
    std::filesystem::path file = asset_root / "effects" / "Effect.json";
    std::string error;
    std::optional<std::string> text = Read_File(file, Max_Effect_File_Bytes, &error);
    // No text and no error message is taken to mean that the file does not exist.
    if (!text) throw Effect_Error(error.empty() ? file.string() + ": cannot be read: no such file" : error);
    // Parsing finishes before the registration is called, so a malformed file throws without
    // registering anything.
    resources.Register_Object<Effect_Library>(
        "Effect/Settings", std::make_shared<Effect_Library>(Parse_Effects(*text, file.string())));
}

// The node comes back idle: constructing a Particle_System emits nothing until its Play is called.
std::unique_ptr<Node> Make_Effect_Node(const Effect_Entry& entry, const Resources& resources, Mixer& mixer) {
    auto node = std::make_unique<Node>(entry.name);
    auto& ps = entry.shared_emitters ? node->Add<Particle_System>(entry.shared_emitters)
                                     : node->Add<Particle_System>(entry.emitters);
    ps.order = entry.order;
    // A sound that is not among the resources is no error; the node just gets no Audio_Player, as
    // with an entry without a sound.
    if (auto clip = resources.Get_Object<Clip>("Audio/" + entry.sound); clip && !entry.sound.empty())
        node->Add<Audio_Player>(mixer).clip = std::move(clip);
    return node;
}

} // namespace host
