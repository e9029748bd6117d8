// The art library. Each entry draws into the box [-w/2, w/2] × [-h/2, h/2]; the helpers below keep
// the drawings in proportions of that box so that one drawing serves every size.
#include "platform/render/Art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/render/Canvas.h"

namespace host {

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color With_Alpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}

Color Palette::Of_Code(int code) {
    switch (code) {
    case 1:
        return Circle;
    case 2:
        return Triangle;
    case 3:
        return Square;
    case 4:
        return Disturb;
    default:
        return {1, 1, 1, 1};
    }
}

namespace {

constexpr Color White{1, 1, 1, 1};
constexpr Color Black{0, 0, 0, 1};

Color Lighter(Color c, float t) {
    return Mix(c, White, t);
}
Color Darker(Color c, float t) {
    return Mix(c, Black, t);
}

struct Box {
    Canvas& cv;
    float w, h;
    Color tint;
    Color T(Color c) const { return Multiply(c, tint); } // an own colour, tinted
};

// A cell gem: a dark rim, a body with a gradient, a soft gloss. `shape` draws one outline at a scale.
void Gem(const Box& b, Color base, const std::function<void(float, Color, Color)>& shape) {
    shape(0.96f, b.T(Darker(base, 0.35f)), b.T(Darker(base, 0.45f)));
    shape(0.84f, b.T(Lighter(base, 0.25f)), b.T(Darker(base, 0.08f)));
}

void Gloss(const Box& b, float x, float y, float rx, float ry) {
    b.cv.Fill_Ellipse(x * b.w, y * b.h, rx * b.w, ry * b.h, b.T(With_Alpha(White, 0.55f)),
                      b.T(With_Alpha(White, 0.15f)));
}

void Triangle_Points(Point* p, float w, float h, float s) {
    p[0] = {0, 0.42f * h * s};
    p[1] = {-0.47f * w * s, -0.40f * h * s};
    p[2] = {0.47f * w * s, -0.40f * h * s};
}

void Draw_Circle_Cell(const Box& b) {
    b.cv.Fill_Ellipse(0, -0.04f * b.h, 0.44f * b.w, 0.44f * b.h, b.T(With_Alpha(Black, 0.22f)));
    Gem(b, Palette::Circle, [&](float s, Color top, Color bottom) {
        b.cv.Fill_Ellipse(0, 0, 0.45f * b.w * s, 0.45f * b.h * s, top, bottom);
    });
    Gloss(b, -0.12f, 0.17f, 0.17f, 0.09f);
}

void Draw_Triangle_Cell(const Box& b) {
    Point p[3];
    Triangle_Points(p, b.w, b.h, 1.0f);
    for (Point& q : p)
        q.y -= 0.04f * b.h;
    b.cv.Fill_Rounded_Polygon(p, 3, 0.08f * b.w, b.T(With_Alpha(Black, 0.22f)),
                              b.T(With_Alpha(Black, 0.22f)));
    Gem(b, Palette::Triangle, [&](float s, Color top, Color bottom) {
        Point t[3];
        Triangle_Points(t, b.w, b.h, s);
        for (Point& q : t)
            q.y -= 0.02f * b.h * (1 - s) * 4;
        b.cv.Fill_Rounded_Polygon(t, 3, 0.09f * b.w * s, top, bottom);
    });
    Gloss(b, -0.07f, 0.05f, 0.12f, 0.07f);
}

void Draw_Square_Cell(const Box& b) {
    b.cv.Fill_Rounded_Rect(0, -0.04f * b.h, 0.86f * b.w, 0.86f * b.h, 0.16f * b.w,
                           b.T(With_Alpha(Black, 0.22f)));
    Gem(b, Palette::Square, [&](float s, Color top, Color bottom) {
        b.cv.Fill_Rounded_Rect(0, 0, 0.88f * b.w * s, 0.88f * b.h * s, 0.16f * b.w * s, top, bottom);
    });
    b.cv.Fill_Rounded_Rect(-0.08f * b.w, 0.2f * b.h, 0.42f * b.w, 0.12f * b.h, 0.06f * b.w,
                           b.T(With_Alpha(White, 0.5f)), b.T(With_Alpha(White, 0.2f)));
}

void Draw_Disturb_Cell(const Box& b) {
    const Color base = Palette::Disturb;
    b.cv.Fill_Rounded_Rect(0, -0.04f * b.h, 0.9f * b.w, 0.9f * b.h, 0.12f * b.w,
                           b.T(With_Alpha(Black, 0.25f)));
    b.cv.Fill_Rounded_Rect(0, 0, 0.92f * b.w, 0.92f * b.h, 0.12f * b.w, b.T(Darker(base, 0.35f)));
    b.cv.Fill_Rounded_Rect(0, 0.01f * b.h, 0.8f * b.w, 0.8f * b.h, 0.09f * b.w, b.T(Lighter(base, 0.15f)),
                           b.T(Darker(base, 0.1f)));
    const Point d1[2] = {{-0.24f * b.w, 0.24f * b.h}, {0.24f * b.w, -0.24f * b.h}};
    const Point d2[2] = {{-0.24f * b.w, -0.24f * b.h}, {0.24f * b.w, 0.24f * b.h}};
    b.cv.Stroke(d1, 2, 0.1f * b.w, b.T(Darker(base, 0.45f)), false);
    b.cv.Stroke(d2, 2, 0.1f * b.w, b.T(Darker(base, 0.45f)), false);
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            b.cv.Fill_Ellipse(sx * 0.3f * b.w, sy * 0.3f * b.h, 0.045f * b.w, 0.045f * b.h,
                              b.T(Lighter(base, 0.45f)));
}

void Draw_Box(const Box& b) {
    b.cv.Fill_Rounded_Rect(0, 0, 0.9f * b.w, 0.9f * b.h, 0.16f * b.w, b.T(With_Alpha(White, 0.035f)));
    b.cv.Fill_Ellipse(0, 0, 0.05f * b.w, 0.05f * b.h, b.T(With_Alpha(White, 0.10f)));
}

void Speaker(const Box& b, Color c) {
    b.cv.Fill_Rounded_Rect(-0.26f * b.w, 0, 0.16f * b.w, 0.26f * b.h, 0.03f * b.w, c);
    const Point cone[4] = {{-0.2f * b.w, 0.13f * b.h},
                           {0.04f * b.w, 0.34f * b.h},
                           {0.04f * b.w, -0.34f * b.h},
                           {-0.2f * b.w, -0.13f * b.h}};
    b.cv.Fill_Rounded_Polygon(cone, 4, 0.03f * b.w, c, c);
}

void Draw_Sound_On(const Box& b) {
    Speaker(b, b.tint);
    b.cv.Stroke_Arc(0.06f * b.w, 0, 0.16f * b.w, -45, 45, 0.07f * b.w, b.tint);
    b.cv.Stroke_Arc(0.06f * b.w, 0, 0.30f * b.w, -45, 45, 0.07f * b.w, b.tint);
}

void Draw_Sound_Off(const Box& b) {
    Speaker(b, b.tint);
    const Point a[2] = {{0.16f * b.w, 0.13f * b.h}, {0.40f * b.w, -0.13f * b.h}};
    const Point c[2] = {{0.16f * b.w, -0.13f * b.h}, {0.40f * b.w, 0.13f * b.h}};
    b.cv.Stroke(a, 2, 0.08f * b.w, b.tint, false);
    b.cv.Stroke(c, 2, 0.08f * b.w, b.tint, false);
}

// A shadow under a shape that hides most of it: only its rim where the shape is opaque enough that
// nothing of the rest would show (at 90 % the rest would change a pixel by less than a level).
void Shadow(const Box& b, const Canvas::Rounded_Box& shadow, const Canvas::Rounded_Box& shape, Color c) {
    if (b.tint.a >= 0.9f)
        b.cv.Fill_Rounded_Rim(shadow, shape, c);
    else
        b.cv.Fill_Rounded_Rect(shadow.cx, shadow.cy, shadow.w, shadow.h, shadow.radius, c);
}

void Draw_Panel(const Box& b) {
    float r = std::min(b.w, b.h) * 0.08f;
    r = std::min(r, 28.0f);
    Shadow(b, {0, -6, b.w, b.h, r}, {0, 0, b.w, b.h, r}, With_Alpha(Black, 0.3f * b.tint.a));
    b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h, r, Lighter(b.tint, 0.25f), b.tint);
    b.cv.Fill_Rounded_Rect(0, -2, b.w - 8, b.h - 10, std::max(r - 4, 0.0f), Lighter(b.tint, 0.08f),
                           Darker(b.tint, 0.12f));
}

void Draw_Button(const Box& b) {
    float r = std::min(b.h * 0.5f, b.w * 0.5f);
    b.cv.Fill_Rounded_Rect(0, -0.08f * b.h, b.w, b.h, r, With_Alpha(Darker(b.tint, 0.5f), b.tint.a));
    b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h * 0.92f, r, Lighter(b.tint, 0.3f), b.tint);
    b.cv.Fill_Rounded_Rect(0, 0.2f * b.h, b.w - r, b.h * 0.22f, b.h * 0.11f,
                           With_Alpha(White, 0.35f * b.tint.a), With_Alpha(White, 0.08f * b.tint.a));
}

void Draw_Bar_Back(const Box& b) {
    float r = b.h * 0.5f;
    b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h, r, Darker(b.tint, 0.2f), b.tint);
}

void Draw_Bar_Fill(const Box& b) {
    float r = std::min(b.h * 0.5f, b.w * 0.5f);
    b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h, r, Lighter(b.tint, 0.35f), b.tint);
    if (b.w > b.h)
        b.cv.Fill_Rounded_Rect(0, 0.18f * b.h, b.w - b.h * 0.6f, b.h * 0.22f, b.h * 0.11f,
                               With_Alpha(White, 0.4f * b.tint.a));
}

// A spot on the floor: a soft ellipse with a rim `weight` of its height heavy, flattened by the box's
// proportions; and, when `bright` is above 0, a lighter line that wide along the rim's middle.
void Marker(const Box& b, float weight, float bright = 0) {
    b.cv.Fill_Ellipse(0, 0, 0.5f * b.w, 0.5f * b.h, With_Alpha(b.tint, 0.28f));
    constexpr int Segments = 64;
    Point rim[Segments];
    const float line = weight * std::min(b.w, b.h * 2);
    for (int i = 0; i < Segments; ++i) {
        float a = 2.0f * 3.14159265f * static_cast<float>(i) / Segments;
        rim[i] = {(0.5f * b.w - line * 0.5f) * std::cos(a), (0.5f * b.h - line * 0.5f) * std::sin(a)};
    }
    b.cv.Stroke(rim, Segments, line, b.tint, true);
    if (bright > 0) b.cv.Stroke(rim, Segments, bright * line, Lighter(b.tint, 0.75f), true);
}

void Draw_Marker(const Box& b) {
    Marker(b, 0.06f);
}

// The target's marker: a rim three times as heavy, so that the target shows without its colour, with a
// bright line along its middle, so that it outshines the other markers whatever their colours.
void Draw_Marker_Bold(const Box& b) {
    Marker(b, 0.18f, 0.35f);
}

void Draw_Marker_Arrow(const Box& b) {
    const Point p[3] = {{0, -0.45f * b.h}, {-0.45f * b.w, 0.35f * b.h}, {0.45f * b.w, 0.35f * b.h}};
    b.cv.Fill_Rounded_Polygon(p, 3, 0.12f * b.w, Lighter(b.tint, 0.3f), b.tint);
}

// A halo that is brightest in its middle and fades to nothing at its rim, in one layer (the opacity
// rises as six stacked discs of 12 % would, smoothed).
void Draw_Glow(const Box& b) {
    const float radii[5] = {1.0f, 0.85f, 0.6f, 0.35f, 0.0f};
    const Color colors[5] = {With_Alpha(b.tint, 0), With_Alpha(b.tint, 0.17f), With_Alpha(b.tint, 0.33f),
                             With_Alpha(b.tint, 0.46f), With_Alpha(b.tint, 0.53f)};
    b.cv.Fill_Radial(0, 0, 0.5f * b.w, 0.5f * b.h, radii, colors, 5);
}

void Draw_Star(const Box& b) {
    b.cv.Fill_Star(0, 0, 0.5f * b.w, 0.22f * b.w, 5, 0, b.tint);
}

void Draw_Heart(const Box& b) {
    b.cv.Fill_Ellipse(-0.2f * b.w, 0.12f * b.h, 0.27f * b.w, 0.27f * b.h, b.tint);
    b.cv.Fill_Ellipse(0.2f * b.w, 0.12f * b.h, 0.27f * b.w, 0.27f * b.h, b.tint);
    const Point p[3] = {{-0.46f * b.w, 0.05f * b.h}, {0.46f * b.w, 0.05f * b.h}, {0, -0.46f * b.h}};
    b.cv.Fill_Rounded_Polygon(p, 3, 0.05f * b.w, b.tint, b.tint);
}

// The icons of a monster's skill families (next to its counter): cells that fall, cells that change
// shape, the next piece.
void Draw_Icon_Fall(const Box& b) {
    b.cv.Fill_Rounded_Rect(0, 0.16f * b.h, 0.2f * b.w, 0.5f * b.h, 0.04f * b.w, b.tint);
    const Point head[3] = {{-0.36f * b.w, -0.04f * b.h}, {0.36f * b.w, -0.04f * b.h}, {0, -0.38f * b.h}};
    b.cv.Fill_Rounded_Polygon(head, 3, 0.04f * b.w, b.tint, b.tint);
    b.cv.Fill_Rounded_Rect(0, -0.45f * b.h, 0.8f * b.w, 0.09f * b.h, 0.04f * b.w, b.tint);
}

void Draw_Icon_Recolour(const Box& b) {
    b.cv.Stroke_Arc(0, 0, 0.38f * b.w, 20, 160, 0.09f * b.w, b.T(White));
    b.cv.Stroke_Arc(0, 0, 0.38f * b.w, 200, 340, 0.09f * b.w, b.T(White));
    const Point a[3] = {{0.26f * b.w, 0.04f * b.h}, {0.5f * b.w, 0.04f * b.h}, {0.38f * b.w, -0.16f * b.h}};
    const Point c[3] = {
        {-0.26f * b.w, -0.04f * b.h}, {-0.5f * b.w, -0.04f * b.h}, {-0.38f * b.w, 0.16f * b.h}};
    b.cv.Fill_Polygon(a, 3, b.T(White));
    b.cv.Fill_Polygon(c, 3, b.T(White));
    b.cv.Fill_Ellipse(-0.1f * b.w, 0.06f * b.h, 0.13f * b.w, 0.13f * b.h, b.T(Palette::Circle));
    b.cv.Fill_Ellipse(0.1f * b.w, -0.06f * b.h, 0.13f * b.w, 0.13f * b.h, b.T(Palette::Triangle));
}

void Draw_Icon_Piece(const Box& b) {
    const float s = 0.4f * b.w, r = 0.08f * b.w;
    b.cv.Fill_Rounded_Rect(-0.22f * b.w, 0.22f * b.h, s, s, r, b.tint);
    b.cv.Fill_Rounded_Rect(-0.22f * b.w, -0.22f * b.h, s, s, r, b.tint);
    b.cv.Fill_Rounded_Rect(0.22f * b.w, -0.22f * b.h, s, s, r, b.tint);
}

// Monster bodies: a soft outline, a body with a gradient, a lighter belly and two feet.
void Monster_Body(const Box& b, Color base, const std::function<void(float, float, Color, Color)>& shape) {
    b.cv.Fill_Ellipse(-0.22f * b.w, -0.44f * b.h, 0.14f * b.w, 0.08f * b.h, b.T(Darker(base, 0.4f)));
    b.cv.Fill_Ellipse(0.22f * b.w, -0.44f * b.h, 0.14f * b.w, 0.08f * b.h, b.T(Darker(base, 0.4f)));
    shape(1.0f, 0, b.T(Darker(base, 0.35f)), b.T(Darker(base, 0.45f)));
    shape(0.93f, 0.01f, b.T(Lighter(base, 0.3f)), b.T(Darker(base, 0.05f)));
}

void Draw_Monster_Circle(const Box& b) {
    Monster_Body(b, Palette::Circle, [&](float s, float dy, Color top, Color bottom) {
        b.cv.Fill_Ellipse(0, dy * b.h, 0.48f * b.w * s, 0.46f * b.h * s, top, bottom);
    });
    b.cv.Fill_Ellipse(0, -0.2f * b.h, 0.26f * b.w, 0.16f * b.h, b.T(With_Alpha(White, 0.25f)));
}

void Draw_Monster_Triangle(const Box& b) {
    Monster_Body(b, Palette::Triangle, [&](float s, float dy, Color top, Color bottom) {
        const Point p[3] = {{0, (0.48f * s + dy) * b.h},
                            {-0.5f * b.w * s, (-0.42f * s + dy) * b.h},
                            {0.5f * b.w * s, (-0.42f * s + dy) * b.h}};
        b.cv.Fill_Rounded_Polygon(p, 3, 0.14f * b.w * s, top, bottom);
    });
    b.cv.Fill_Ellipse(0, -0.26f * b.h, 0.22f * b.w, 0.1f * b.h, b.T(With_Alpha(White, 0.25f)));
}

void Draw_Monster_Square(const Box& b) {
    Monster_Body(b, Palette::Square, [&](float s, float dy, Color top, Color bottom) {
        b.cv.Fill_Rounded_Rect(0, dy * b.h, 0.94f * b.w * s, 0.88f * b.h * s, 0.2f * b.w * s, top, bottom);
    });
    b.cv.Fill_Rounded_Rect(0, -0.22f * b.h, 0.5f * b.w, 0.2f * b.h, 0.1f * b.w,
                           b.T(With_Alpha(White, 0.25f)));
}

void Draw_Eye(const Box& b) {
    b.cv.Fill_Ellipse(0, 0, 0.5f * b.w, 0.5f * b.h, b.T(White));
    b.cv.Fill_Ellipse(0.06f * b.w, -0.04f * b.h, 0.3f * b.w, 0.32f * b.h, b.T(Palette::Ink));
    b.cv.Fill_Ellipse(0.16f * b.w, 0.1f * b.h, 0.1f * b.w, 0.1f * b.h, b.T(White));
}

void Draw_Mouth(const Box& b) {
    b.cv.Stroke_Arc(0, 0.5f * b.h, 0.5f * b.w, 200, 340, 0.12f * b.w, b.T(Palette::Ink));
}

void Draw_Mouth_Open(const Box& b) {
    const Point p[4] = {{-0.5f * b.w, 0.3f * b.h},
                        {0.5f * b.w, 0.3f * b.h},
                        {0.3f * b.w, -0.4f * b.h},
                        {-0.3f * b.w, -0.4f * b.h}};
    b.cv.Fill_Rounded_Polygon(p, 4, 0.2f * b.w, b.T(Palette::Ink), b.T(Palette::Ink));
    b.cv.Fill_Ellipse(0, -0.2f * b.h, 0.22f * b.w, 0.14f * b.h, b.T(Color{1.0f, 0.45f, 0.5f, 1}));
}

void Draw_Fang(const Box& b) {
    const Point p[3] = {{-0.5f * b.w, 0.5f * b.h}, {0.5f * b.w, 0.5f * b.h}, {0, -0.5f * b.h}};
    b.cv.Fill_Polygon(p, 3, b.T(White));
}

void Draw_Brow(const Box& b) {
    const Point p[2] = {{-0.5f * b.w, 0}, {0.5f * b.w, 0}};
    b.cv.Stroke(p, 2, b.h, b.T(Palette::Ink), false);
}

void Draw_Cheek(const Box& b) {
    b.cv.Fill_Ellipse(0, 0, 0.5f * b.w, 0.5f * b.h, b.T(Color{1.0f, 0.42f, 0.55f, 0.45f}));
}

void Draw_Shine(const Box& b) {
    b.cv.Fill_Star(0, 0, 0.5f * b.w, 0.14f * b.w, 4, 0, b.T(With_Alpha(White, 0.9f)));
}

// A whole character: a body with its face, eyes open (skeletons draw the parts themselves and animate
// them: "Eye", "Eye_Closed", "Mouth", ...).
void Face(const Box& b, float eye_y, float eye_dx, float eye_size, bool open_mouth) {
    for (float side : {-1.0f, 1.0f}) {
        Canvas& cv = b.cv;
        float ex = side * eye_dx * b.w, ey = eye_y * b.h, es = eye_size * b.w;
        cv.Fill_Ellipse(ex, ey, 0.5f * es, 0.55f * es, b.T(White));
        cv.Fill_Ellipse(ex + 0.05f * es, ey - 0.04f * es, 0.3f * es, 0.34f * es, b.T(Palette::Ink));
        cv.Fill_Ellipse(ex + 0.14f * es, ey + 0.12f * es, 0.1f * es, 0.1f * es, b.T(White));
        cv.Fill_Ellipse(side * (eye_dx + 0.1f) * b.w, ey - 0.13f * b.h, 0.07f * b.w, 0.04f * b.h,
                        b.T(Color{1.0f, 0.42f, 0.55f, 0.45f}));
    }
    if (open_mouth) {
        const Point p[4] = {{-0.09f * b.w, (eye_y - 0.14f) * b.h},
                            {0.09f * b.w, (eye_y - 0.14f) * b.h},
                            {0.05f * b.w, (eye_y - 0.24f) * b.h},
                            {-0.05f * b.w, (eye_y - 0.24f) * b.h}};
        b.cv.Fill_Rounded_Polygon(p, 4, 0.03f * b.w, b.T(Palette::Ink), b.T(Palette::Ink));
        b.cv.Fill_Ellipse(0, (eye_y - 0.21f) * b.h, 0.04f * b.w, 0.025f * b.h,
                          b.T(Color{1.0f, 0.45f, 0.5f, 1}));
    } else {
        b.cv.Stroke_Arc(0, (eye_y - 0.08f) * b.h, 0.09f * b.w, 210, 330, 0.03f * b.w, b.T(Palette::Ink));
    }
}

void Draw_Character_Circle(const Box& b) {
    Draw_Monster_Circle(b);
    Face(b, 0.08f, 0.17f, 0.2f, false);
}

void Draw_Character_Triangle(const Box& b) {
    Draw_Monster_Triangle(b);
    Face(b, -0.04f, 0.13f, 0.17f, true);
}

void Draw_Character_Square(const Box& b) {
    Draw_Monster_Square(b);
    Face(b, 0.1f, 0.2f, 0.2f, false);
    for (float side : {-1.0f, 1.0f}) {
        const Point brow[2] = {{side * 0.3f * b.w, 0.28f * b.h}, {side * 0.1f * b.w, 0.24f * b.h}};
        b.cv.Stroke(brow, 2, 0.04f * b.w, b.T(Palette::Ink), false);
    }
}

void Draw_Eye_Closed(const Box& b) {
    b.cv.Stroke_Arc(0, 0.2f * b.h, 0.4f * b.w, 200, 340, 0.14f * b.w, b.T(Palette::Ink));
}

void Draw_Round(const Box& b) {
    b.cv.Fill_Ellipse(0, 0, 0.5f * b.w, 0.5f * b.h, b.tint);
}
void Draw_Rect(const Box& b) {
    b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h, 0, b.tint);
}
void Draw_Ring(const Box& b) {
    b.cv.Stroke_Arc(0, 0, 0.45f * b.w, 0, 360, 0.1f * b.w, b.tint);
}
void Draw_Triangle_Plain(const Box& b) {
    Point p[3];
    Triangle_Points(p, b.w, b.h, 1.0f);
    b.cv.Fill_Polygon(p, 3, b.tint);
}
void Draw_Diamond(const Box& b) {
    const Point p[4] = {{0, 0.5f * b.h}, {-0.5f * b.w, 0}, {0, -0.5f * b.h}, {0.5f * b.w, 0}};
    b.cv.Fill_Polygon(p, 4, b.tint);
}
void Draw_Spark(const Box& b) {
    const Point p[4] = {{0, 0.5f * b.h}, {-0.12f * b.w, 0}, {0, -0.5f * b.h}, {0.12f * b.w, 0}};
    b.cv.Fill_Polygon(p, 4, b.tint);
}

// A cog: a thick ring with eight square teeth (the settings).
void Draw_Gear(const Box& b) {
    b.cv.Stroke_Arc(0, 0, 0.29f * b.w, 0, 360, 0.17f * b.w, b.tint);
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.785398f, c = std::cos(a), s = std::sin(a);
        const float r0 = 0.32f * b.w, r1 = 0.5f * b.w, h = 0.085f * b.w;
        const Point p[4] = {{c * r0 - s * h, s * r0 + c * h},
                            {c * r1 - s * h, s * r1 + c * h},
                            {c * r1 + s * h, s * r1 - c * h},
                            {c * r0 + s * h, s * r0 - c * h}};
        b.cv.Fill_Polygon(p, 4, b.tint);
    }
}

// The backdrop is the frame's clear colour, one flat colour: a clear costs a device next to nothing,
// where a shape over the whole screen fills every pixel once more. Only while it fades (translucent) is
// it a shape.
void Draw_Background(const Box& b) {
    if (!b.cv.Clear_To(b.tint)) b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h, 0, b.tint);
}

void Draw_Board(const Box& b) {
    Shadow(b, {0, -4, b.w + 8, b.h + 8, 22}, {0, 0, b.w, b.h, 18}, With_Alpha(Black, 0.35f * b.tint.a));
    b.cv.Fill_Rounded_Rect(0, 0, b.w, b.h, 18, Lighter(b.tint, 0.04f), Darker(b.tint, 0.1f));
}

struct Entry {
    std::string_view name;
    void (*draw)(const Box&);
    // Every colour of the drawing is the tint times a colour of its own (white for plain pieces), so one
    // recording serves every tint.
    bool tint_multiplies;
    // Kept as shapes rather than baked: pieces drawn at sizes that the layout picks and changes (panels,
    // bars, the backdrop, the board), some with measures in units of their own, and the spark, whose
    // tips are thinner than a pixel and would blur (it is a few triangles anyway).
    bool shapes = false;
    // Shapes whose size changes from frame to frame (the timer's fill, a spark stretched by its speed):
    // tessellated anew each time, rather than recorded as a mesh that would be thrown away; and the
    // backdrop, which is mostly a clear of the frame, not a shape.
    bool fresh = false;
};

const Entry Entries[] = {
    {"Box", Draw_Box, true},
    {"Circle", Draw_Circle_Cell, true},
    {"Triangle", Draw_Triangle_Cell, true},
    {"Square", Draw_Square_Cell, true},
    {"Disturb", Draw_Disturb_Cell, true},
    {"Icon_Sound_On", Draw_Sound_On, true},
    {"Icon_Sound_Off", Draw_Sound_Off, true},
    {"Icon_Gear", Draw_Gear, true},
    {"Panel", Draw_Panel, false, true},
    {"Button", Draw_Button, false},
    {"Bar_Back", Draw_Bar_Back, false, true},
    {"Bar_Fill", Draw_Bar_Fill, false, true, true},
    {"Marker", Draw_Marker, true},
    {"Marker_Bold", Draw_Marker_Bold, false}, // its bright line is lighter than its colour
    {"Marker_Arrow", Draw_Marker_Arrow, false},
    {"Glow", Draw_Glow, true},
    {"Star", Draw_Star, true},
    {"Heart", Draw_Heart, true},
    {"Icon_Fall", Draw_Icon_Fall, true},
    {"Icon_Recolour", Draw_Icon_Recolour, true},
    {"Icon_Piece", Draw_Icon_Piece, true},
    {"Monster_Circle", Draw_Monster_Circle, true},
    {"Monster_Triangle", Draw_Monster_Triangle, true},
    {"Monster_Square", Draw_Monster_Square, true},
    {"Character_Circle", Draw_Character_Circle, true},
    {"Character_Triangle", Draw_Character_Triangle, true},
    {"Character_Square", Draw_Character_Square, true},
    {"Eye", Draw_Eye, true},
    {"Eye_Closed", Draw_Eye_Closed, true},
    {"Mouth", Draw_Mouth, true},
    {"Mouth_Open", Draw_Mouth_Open, true},
    {"Fang", Draw_Fang, true},
    {"Brow", Draw_Brow, true},
    {"Cheek", Draw_Cheek, true},
    {"Shine", Draw_Shine, true},
    {"Round", Draw_Round, true},
    {"Rect", Draw_Rect, true},
    {"Ring", Draw_Ring, true},
    {"Triangle_Plain", Draw_Triangle_Plain, true},
    {"Diamond", Draw_Diamond, true},
    {"Spark", Draw_Spark, true, true, true},
    {"Background", Draw_Background, false, true, true},
    {"Board", Draw_Board, false, true},
};

const Entry* Find_Entry(std::string_view name) {
    for (const Entry& e : Entries)
        if (e.name == name) return &e;
    return nullptr;
}

// Sizes and scales are recorded in steps of a 32nd of an octave (2.2 %): a piece drawn at any size within
// a step reuses the step's tessellation stretched by at most 1.1 %, which leaves its outline where it is
// (the stretch is to the exact size) and keeps its curves within their own tolerance.
constexpr float Steps_Per_Octave = 32;

std::int32_t Size_Step(float size) {
    return static_cast<std::int32_t>(std::lround(std::log2(std::max(size, 1e-3f)) * Steps_Per_Octave));
}
float Step_Size(std::int32_t step) {
    return std::exp2(static_cast<float>(step) / Steps_Per_Octave);
}

std::uint32_t Pack(Color c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// Baked art comes in sizes a quarter of an octave (19 %) apart, rounded up, so that a bitmap is never
// enlarged and shrinks by at most 16 %, and a piece that grows or shrinks as it moves (a cell that pops,
// a monster that breathes) visits a few sizes, each baked once; particles take whole octaves.
// Bitmaps beyond this many pixels (the art, its margin) are not baked: the atlas is for pieces. A
// monster's glow on a phone's canvas (460 x 420 pixels, 550 x 510 with its margin) is a piece: drawn as
// rings it was a thousand triangles of the busiest frames for three monsters, baked it is six.
constexpr int Bake_Max_Area = 600 * 600;

float Steps_Per_Octave_Of(Bake_Sizes sizes) {
    return sizes == Bake_Sizes::Octaves ? 1.0f : 4.0f;
}
std::int32_t Bake_Step(float px, float per_octave) {
    return static_cast<std::int32_t>(std::ceil(std::log2(std::max(px, 1.0f)) * per_octave - 1e-3f));
}
int Bake_Pixels(std::int32_t step, float per_octave) {
    return static_cast<int>(std::ceil(std::exp2(static_cast<float>(step) / per_octave) - 1e-3f));
}

// Draws `e` from the atlas; false when it is not baked and cannot be (too large, the atlas full).
bool Draw_Baked_Art(Canvas& canvas, const Entry& e, float w, float h, float sx, float sy, Color tint,
                    Bake_Sizes sizes) {
    const float per_octave = Steps_Per_Octave_Of(sizes);
    // The bitmap keeps the piece's own proportions, at the pixels per unit of its more stretched axis: a
    // piece that squashes and stretches as it moves is the same bitmap squashed by its quad.
    const float k = std::max(sx, sy);
    const float pw = std::fabs(w) * k, ph = std::fabs(h) * k;
    // Plain pieces are baked in their colour at full opacity; the opacity goes to the quad.
    const Color colour = e.tint_multiplies ? White : Color{tint.r, tint.g, tint.b, 1};
    const Mesh_Key key{&e,
                       Bake_Step(pw, per_octave),
                       Bake_Step(ph, per_octave),
                       static_cast<std::int32_t>(sizes),
                       -1,
                       e.tint_multiplies ? 0u : Pack(colour)};
    const Baked* art = canvas.Find_Baked(key);
    if (!art) {
        const int bw = Bake_Pixels(key.w, per_octave), bh = Bake_Pixels(key.h, per_octave);
        // Shadows and soft edges reach beyond the box: a tenth of it, and two pixels.
        const int margin = static_cast<int>(std::ceil(0.1f * static_cast<float>(std::max(bw, bh)))) + 2;
        // In 64 bits: a piece the size of a screen many times over (a dimming that covers any screen)
        // would overflow an int's product and pass as small.
        if (static_cast<std::int64_t>(bw + 2 * margin) * (bh + 2 * margin) > Bake_Max_Area) return false;
        art = canvas.Bake_Art(key, bw, bh, margin, [&] {
            e.draw(Box{canvas, static_cast<float>(bw), static_cast<float>(bh), colour});
        });
        if (!art) return false;
    }
    canvas.Draw_Baked(*art, w, h, e.tint_multiplies ? tint : Color{1, 1, 1, tint.a});
    return true;
}

} // namespace

bool Draw_Art(Canvas& canvas, std::string_view name, float w, float h, Color tint, Bake_Sizes sizes) {
    const Entry* e = Find_Entry(name);
    if (!e) return false;
    if (!canvas.reuse_meshes || e->fresh) {
        e->draw(Box{canvas, w, h, tint});
        return true;
    }
    const Transform2D& m = canvas.Pixel_Transform();
    const float sx = m.Scale_X(), sy = m.Scale_Y();
    if (!(std::fabs(w) * sx > 0) || !(std::fabs(h) * sy > 0) || !std::isfinite(w * sx) ||
        !std::isfinite(h * sy))
        return true;
    if (canvas.bake_art && !e->shapes && Draw_Baked_Art(canvas, *e, w, h, sx, sy, tint, sizes)) return true;
    // The key holds the box in units and the pixels per unit apart: a square piece is recorded square,
    // so a piece squashed by its node is the piece squashed, and pieces with measures in units of their
    // own (a panel's corner) keep them.
    const Mesh_Key key{e,
                       Size_Step(std::fabs(w)),
                       Size_Step(std::fabs(h)),
                       Size_Step(sx),
                       Size_Step(sy),
                       e->tint_multiplies ? 0u : Pack(tint)};
    const Mesh* mesh = canvas.Find_Mesh(key);
    if (!mesh) {
        const float bw = Step_Size(key.w), bh = Step_Size(key.h);
        const float kx = Step_Size(key.scale_x), ky = Step_Size(key.scale_y);
        const Color recorded = e->tint_multiplies ? White : tint;
        mesh = &canvas.Record_Mesh(key, bw * kx, bh * ky, kx, ky, [&] {
            e->draw(Box{canvas, bw, bh, recorded});
        });
    }
    canvas.Draw_Mesh(*mesh, w, h, e->tint_multiplies ? tint : White);
    return true;
}

bool Has_Art(std::string_view name) {
    return Find_Entry(name) != nullptr;
}

const std::vector<std::string_view>& Art_Names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const Entry& e : Entries)
            v.push_back(e.name);
        return v;
    }();
    return names;
}

} // namespace host
