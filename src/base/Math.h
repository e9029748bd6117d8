#pragma once
// Small value types shared by the engine and the game: positions, colours, 2-D transforms.
#include <cmath>
#include <string_view>

namespace host {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Normalized(Vec3 v) {
    float len = v.Length();
    return len > 1e-5f ? v * (1.0f / len) : Vec3{};
}

// Four channels from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// A colour written as 8 hexadecimal digits RRGGBBAA ("8700FFFF"); false, and `out` untouched, for any
// other text. The data files of skeletons and effects write their colours so.
inline bool Parse_Color_Hex(std::string_view text, Color& out) {
    if (text.size() != 8) return false;
    float channel[4];
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[static_cast<std::size_t>(i * 2 + k)];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        channel[i] = static_cast<float>(v) / 255.0f;
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

// A 2-D affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty). Depth (z) adds up along the chain.
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;

    constexpr Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    constexpr Vec3 Apply_Vector(Vec3 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y, v.z}; }
    // this ∘ o: apply o first, then this.
    constexpr Transform2D operator*(const Transform2D& o) const {
        return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty, o.tz + tz};
    }
    Transform2D Inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, -tx, -ty, -tz};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty), -tz};
    }
    float Scale_X() const { return std::sqrt(a * a + b * b); }
    float Scale_Y() const { return std::sqrt(c * c + d * d); }
};

constexpr float Deg_To_Rad = 3.14159265358979323846f / 180.0f;

} // namespace host
