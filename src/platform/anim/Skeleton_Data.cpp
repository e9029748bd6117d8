// Reading skeleton data from JSON.
//
// The reader walks the document with the path of where it stands ("/skins/Circle/body/0/w"), so that
// every complaint says which file and which value. Names are resolved in one pass: bones may only name
// earlier bones as parents, slots and timelines name bones and slots that exist, skins name slots that
// exist. Keys are sorted by time after reading, so a file may list them in any order.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Files.h"
#include "base/Json_Text.h"
#include "platform/Resources.h"
#include "platform/anim/Skeleton.h"

namespace host {

namespace {

using json = nlohmann::json;

// Typed access to the JSON. The caller passes the path of the object it stands in, and a complaint
// about a missing key names that object, while one about a wrong value adds the key to the path.
// An absent optional key yields the fallback, but a key that is present with the wrong type, null
// included, is an error.
class Reader {
public:
    explicit Reader(const std::string& file) : m_File(file) {}

    // Throws and never returns, so callers go on after a check without an else. An empty path
    // stands for the document's root and is shown as "/".
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw Skeleton_Error(m_File + ": " + (path.empty() ? "/" : path) + ": " + what);
    }

    const json& Object(const json& parent, const std::string& path, const char* key, bool required) const {
        // Static because the function returns a reference: callers loop over the result after the
        // call has ended, so a local object would dangle.
        static const json empty = json::object();
        // On a value that is not an object, find reports nothing found, so a wrong type would be
        // reported as a missing key. Callers therefore run Need_Object on the parent first.
        auto it = parent.find(key);
        if (it == parent.end()) {
            if (required) Fail(path, std::string("missing \"") + key + "\"");
            return empty;
        }
        if (!it->is_object()) Fail(path + "/" + key, "expected an object");
        return *it;
    }

    const json& Array(const json& parent, const std::string& path, const char* key, bool required) const {
        static const json empty = json::array();
        auto it = parent.find(key);
        if (it == parent.end()) {
            if (required) Fail(path, std::string("missing \"") + key + "\"");
            return empty;
        }
        if (!it->is_array()) Fail(path + "/" + key, "expected an array");
        return *it;
    }

    float Number(const json& obj, const std::string& path, const char* key, float fallback,
                 bool required = false) const {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(path, std::string("missing \"") + key + "\"");
            return fallback;
        }
        if (!it->is_number()) Fail(path + "/" + key, "expected a number");
        double v = it->get<double>();
        if (!std::isfinite(v)) Fail(path + "/" + key, "expected a finite number");
        return static_cast<float>(v);
    }

    // Required asks only that the key is there; an empty string passes and is returned as it
    // stands.
    std::string Text(const json& obj, const std::string& path, const char* key, bool required,
                     std::string fallback = {}) const {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(path, std::string("missing \"") + key + "\"");
            return fallback;
        }
        if (!it->is_string()) Fail(path + "/" + key, "expected a string");
        return it->get<std::string>();
    }

    Color Colour(const json& obj, const std::string& path, const char* key) const {
        // An absent colour becomes opaque white, and goes through the same parse as a written one.
        std::string hex = Text(obj, path, key, false, "FFFFFFFF");
        Color c;
        if (!Parse_Color_Hex(hex, c))
            Fail(path + "/" + key, "expected a colour RRGGBBAA, got \"" + hex + "\"");
        return c;
    }

    void Need_Object(const json& j, const std::string& path) const {
        if (!j.is_object()) Fail(path, "expected an object");
    }

private:
    // A reference, not a copy: the string must outlive the reader. In Parse_Skeleton it is the
    // caller's argument, which does.
    const std::string& m_File;
};

// Each bone is appended only after its parent was looked up among those already in out.bones, so a
// parent's index is below its child's, and a bone can be neither its own parent nor part of a
// cycle. With "root" then "arm" under it, arm gets parent 0; listed the other way round, the file
// fails at /bones/0/parent.
void Read_Bones(const Reader& r, const json& doc, Skeleton_Data& out) {
    const json& bones = r.Array(doc, "", "bones", true);
    if (bones.empty()) r.Fail("/bones", "a skeleton needs at least one bone");
    for (std::size_t i = 0; i < bones.size(); ++i) {
        std::string p = "/bones/" + std::to_string(i);
        r.Need_Object(bones[i], p);
        Bone_Data b;
        b.name = r.Text(bones[i], p, "name", true);
        // Find_Bone returns the first match, so a second bone of the same name could never be
        // reached by name.
        if (out.Find_Bone(b.name) >= 0) r.Fail(p + "/name", "a second bone \"" + b.name + "\"");
        std::string parent = r.Text(bones[i], p, "parent", false);
        // An absent or empty parent leaves b.parent at -1, which makes the bone a root; several
        // roots are accepted.
        if (!parent.empty()) {
            b.parent = out.Find_Bone(parent);
            if (b.parent < 0) r.Fail(p + "/parent", "no earlier bone \"" + parent + "\"");
        }
        b.x = r.Number(bones[i], p, "x", 0);
        b.y = r.Number(bones[i], p, "y", 0);
        b.rotation = r.Number(bones[i], p, "rotation", 0);
        b.scale_x = r.Number(bones[i], p, "scale_x", 1);
        b.scale_y = r.Number(bones[i], p, "scale_y", 1);
        out.bones.push_back(std::move(b));
    }
}

// The array's order is kept, since a slot's position is both its place in the drawing order and
// the index that skins and slot timelines store.
void Read_Slots(const Reader& r, const json& doc, Skeleton_Data& out) {
    const json& slots = r.Array(doc, "", "slots", true);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::string p = "/slots/" + std::to_string(i);
        r.Need_Object(slots[i], p);
        Slot_Data s;
        s.name = r.Text(slots[i], p, "name", true);
        if (out.Find_Slot(s.name) >= 0) r.Fail(p + "/name", "a second slot \"" + s.name + "\"");
        std::string bone = r.Text(slots[i], p, "bone", true);
        s.bone = out.Find_Bone(bone);
        if (s.bone < 0) r.Fail(p + "/bone", "no bone \"" + bone + "\"");
        s.color = r.Colour(slots[i], p, "color");
        out.slots.push_back(std::move(s));
    }
}

void Read_Skins(const Reader& r, const json& doc, Skeleton_Data& out) {
    const json& skins = r.Object(doc, "", "skins", true);
    // nlohmann::json keeps the members of an object sorted by key, so skins are stored in order of
    // name, not in the order of the file.
    for (const auto& [skin_name, slots] : skins.items()) {
        std::string sp = "/skins/" + skin_name;
        r.Need_Object(slots, sp);
        Skin_Data skin;
        skin.name = skin_name;
        // One list for each slot, so that parts can be indexed by any slot index; slots this skin
        // does not mention keep an empty list. This needs the slots to have been read already.
        skin.parts.resize(out.slots.size());
        for (const auto& [slot_name, parts] : slots.items()) {
            std::string p = sp + "/" + slot_name;
            int slot = out.Find_Slot(slot_name);
            if (slot < 0) r.Fail(p, "no slot \"" + slot_name + "\"");
            if (!parts.is_array()) r.Fail(p, "expected an array of parts");
            for (std::size_t i = 0; i < parts.size(); ++i) {
                std::string pp = p + "/" + std::to_string(i);
                r.Need_Object(parts[i], pp);
                Part_Data part;
                part.art = r.Text(parts[i], pp, "art", true);
                part.x = r.Number(parts[i], pp, "x", 0);
                part.y = r.Number(parts[i], pp, "y", 0);
                // Width and height must be given: the 0 here is never used, nor are the defaults
                // of Part_Data.
                part.w = r.Number(parts[i], pp, "w", 0, true);
                part.h = r.Number(parts[i], pp, "h", 0, true);
                part.rotation = r.Number(parts[i], pp, "rotation", 0);
                part.color = r.Colour(parts[i], pp, "color");
                skin.parts[static_cast<std::size_t>(slot)].push_back(std::move(part));
            }
        }
        out.skins.push_back(std::move(skin));
    }
}

Curve Read_Curve(const Reader& r, const json& key, const std::string& p) {
    std::string c = r.Text(key, p, "curve", false, "linear");
    if (c == "linear") return Curve::Linear;
    if (c == "smooth") return Curve::Smooth;
    if (c == "stepped") return Curve::Stepped;
    // No return follows, because Fail is marked noreturn.
    r.Fail(p + "/curve", "expected \"linear\", \"smooth\" or \"stepped\", got \"" + c + "\"");
}

// Keys with one value (`a_name`) or two (`a_name`, `b_name`).
std::vector<Anim_Key> Read_Keys(const Reader& r, const json& timelines, const std::string& path,
                                const char* kind, const char* a_name, const char* b_name, float fallback,
                                float duration) {
    // A null b_name means a timeline of one value, which each key must then give. With two names
    // either may be left out and takes the fallback: a scale key with only "x": 2 is read as a =
    // 2, b = 1.
    std::vector<Anim_Key> keys;
    const json& arr = r.Array(timelines, path, kind, false);
    for (std::size_t i = 0; i < arr.size(); ++i) {
        std::string p = path + "/" + kind + "/" + std::to_string(i);
        r.Need_Object(arr[i], p);
        Anim_Key k;
        k.time = r.Number(arr[i], p, "time", 0, true);
        // Both ends are allowed: with a duration of 2, a key at 2 is accepted and one at 2.5 is
        // refused.
        if (k.time < 0 || k.time > duration) r.Fail(p + "/time", "a key outside the animation's duration");
        k.a = r.Number(arr[i], p, a_name, fallback, b_name == nullptr);
        if (b_name) k.b = r.Number(arr[i], p, b_name, fallback);
        k.curve = Read_Curve(r, arr[i], p);
        keys.push_back(k);
    }
    // Sample_Keys expects keys sorted by time. The sort is stable, so keys at the same time stay
    // in the file's order: times 1, 0, 1 become 0, then the first 1, then the second.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Anim_Key& x, const Anim_Key& y) { return x.time < y.time; });
    return keys;
}

void Read_Animations(const Reader& r, const json& doc, Skeleton_Data& out) {
    const json& anims = r.Object(doc, "", "animations", false);
    for (const auto& [anim_name, body] : anims.items()) {
        std::string ap = "/animations/" + anim_name;
        r.Need_Object(body, ap);
        Animation_Data a;
        a.name = anim_name;
        a.duration = r.Number(body, ap, "duration", 0, true);
        // Checked before any timeline is read, since Read_Keys measures key times against it.
        if (a.duration <= 0) r.Fail(ap + "/duration", "expected a duration above 0");
        // The loop may hold this reference: it points into the document or, when "bones" is
        // absent, to the reader's static empty object, and then the loop does nothing.
        for (const auto& [bone_name, lines] : r.Object(body, ap, "bones", false).items()) {
            std::string p = ap + "/bones/" + bone_name;
            r.Need_Object(lines, p);
            Bone_Timeline t;
            t.bone = out.Find_Bone(bone_name);
            if (t.bone < 0) r.Fail(p, "no bone \"" + bone_name + "\"");
            t.rotate = Read_Keys(r, lines, p, "rotate", "angle", nullptr, 0, a.duration);
            t.translate = Read_Keys(r, lines, p, "translate", "x", "y", 0, a.duration);
            // A coordinate left out counts as 1 in a scale key, but as 0 in a translate key.
            t.scale = Read_Keys(r, lines, p, "scale", "x", "y", 1, a.duration);
            a.bones.push_back(std::move(t));
        }
        for (const auto& [slot_name, lines] : r.Object(body, ap, "slots", false).items()) {
            std::string p = ap + "/slots/" + slot_name;
            r.Need_Object(lines, p);
            Slot_Timeline t;
            t.slot = out.Find_Slot(slot_name);
            if (t.slot < 0) r.Fail(p, "no slot \"" + slot_name + "\"");
            t.alpha = Read_Keys(r, lines, p, "alpha", "value", nullptr, 1, a.duration);
            a.slots.push_back(std::move(t));
        }
        out.animations.push_back(std::move(a));
    }
}

} // namespace

// The pointer leads into the skins vector, so it holds only while the data lives and the vector is
// not changed. Null when no skin has that name.
const Skin_Data* Skeleton_Data::Find_Skin(std::string_view skin) const {
    for (const auto& s : skins)
        if (s.name == skin) return &s;
    return nullptr;
}

// Returns a pointer into the animations vector, under the same conditions as Find_Skin, or null
// when there is no match.
const Animation_Data* Skeleton_Data::Find_Animation(std::string_view animation) const {
    for (const auto& a : animations)
        if (a.name == animation) return &a;
    return nullptr;
}

// Read_Bones calls this while the list is still growing, so there it sees only earlier bones; that
// one lookup serves both the duplicate check and the parent rule.
int Skeleton_Data::Find_Bone(std::string_view bone) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == bone) return static_cast<int>(i);
    return -1;
}

// The index also selects the slot's list in Skin_Data::parts. The result is -1 when there is none,
// so test it before converting it to an unsigned index.
int Skeleton_Data::Find_Slot(std::string_view slot) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slot) return static_cast<int>(i);
    return -1;
}

Skeleton_Data Parse_Skeleton(std::string_view json_text, const std::string& file) {
    Reader r(file);
    Json_Failure failure;
    std::optional<json> parsed = Parse_Json(json_text, failure);
    if (!parsed) r.Fail(failure.Pointer(), failure.problem);
    const json& doc = *parsed;
    r.Need_Object(doc, "");
    Skeleton_Data out;
    // The name is the file name without folder and extension: "anim/Tile.json" gives "Tile".
    out.name = std::filesystem::path(file).stem().string();
    // The order matters, as each step resolves names against what the steps before it stored:
    // slots need the bones, skins need the slots, and animations need both. An error in any of
    // them throws, so a half-read skeleton is never returned.
    Read_Bones(r, doc, out);
    Read_Slots(r, doc, out);
    Read_Skins(r, doc, out);
    Read_Animations(r, doc, out);
    return out;
}

Skeleton_Data Load_Skeleton_File(const std::filesystem::path& file) {
    std::string error;
    std::optional<std::string> text = Read_File(file, Max_Skeleton_File_Bytes, &error);
    // A failure that comes without a message is reported as a missing file; otherwise the message
    // is passed on unchanged.
    if (!text) throw Skeleton_Error(error.empty() ? file.string() + ": cannot be read: no such file" : error);
    return Parse_Skeleton(*text, file.string());
}

void Load_Skeletons(Resources& resources, const std::filesystem::path& asset_root) {
    for (const char* name : {"Block", "Tile"}) {
        // Each file is fully parsed before its resource is registered. Block comes first, so if
        // Tile then fails, the exception leaves "Anim/Block" registered.
        auto data = std::make_shared<Skeleton_Data>(
            Load_Skeleton_File(asset_root / "anim" / (std::string(name) + ".json")));
        resources.Register_Object<Skeleton_Data>(std::string("Anim/") + name, std::move(data));
    }
}

} // namespace host
