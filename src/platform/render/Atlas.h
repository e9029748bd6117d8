#pragma once
// The one texture page that all drawing samples: a block of white texels for the flat-coloured vector art,
// the glyphs of the fonts (white, their coverage in alpha) and the baked art (vector art rasterised once at
// the size it is shown, in colour with straight alpha), packed as they are first needed. Keeping
// everything on one page lets the backend submit a whole frame in a single batch. Backends sample it
// multiplied by the vertex colour.
//
// Where the texels live: by default the atlas keeps the page itself (the software frames sample it). A
// backend with a texture of its own attaches a Device instead, and from then on every write goes straight
// to the device and the atlas keeps no copy: a region is handed over with its free border (white,
// transparent), so that what the device holds is the same as a kept page wherever anything samples it.
// Everything on the page can be made again from the vector definitions and the fonts; so a page that runs
// full, or that changes size with the window, is emptied and its pieces are baked again as they are drawn.
#include <cstdint>
#include <vector>

namespace host {

class Atlas {
public:
    // The default page is the one for a target of the design's size (Side_For(720, 1280)).
    explicit Atlas(int size = 1024);

    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };

    // A texture of a backend's own that holds the page instead of the atlas.
    class Device {
    public:
        virtual ~Device() = default;
        // A new, empty page of size × size texels (made at attaching and whenever the size changes);
        // nothing of the old one is sampled again.
        virtual void New_Page(int size) = 0;
        // RGBA texels (straight alpha, `stride` bytes a row) for a region of the page.
        virtual void Write(const Region& r, const std::uint8_t* rgba, int stride) = 0;
    };
    // From now on the page lives in `device`: the texels in use are handed over, and the atlas' own copy
    // is let go. Null detaches: the atlas keeps a page of its own again, empty (every piece is baked
    // again when it is next drawn).
    void Attach(Device* device);
    bool Attached() const { return m_Device != nullptr; }

    int Size() const { return m_Size; }
    // The page's side for a target of width × height pixels: what a frame of that size bakes fits with
    // room to spare (a target of a quarter of the design's area or less takes a quarter of the page). The
    // art is baked at the target's density, so a target of more pixels than the design's takes a page
    // of a side larger in proportion to its own (in steps of 256 texels, up to Largest_Size): a phone at
    // three device pixels a point (1170 x 2532) takes 2048.
    static int Side_For(int width, int height);
    // Called once a frame (Build_Frame does), with the target's size: chooses the page's size when the
    // target's is new (Side_For; the page is emptied when its size changes), and counts the frames for
    // Make_Room. A page that grew keeps its size while the target keeps its own.
    void Fit(int width, int height);
    // The largest page Make_Room grows to, the page of the design's target.
    static constexpr int Max_Size = 1024;
    // The largest page of all, for the largest targets.
    static constexpr int Largest_Size = 2048;

    // RGBA, 8 bits a channel, row by row from the top; colour is white, alpha is the coverage. Empty while
    // a device holds the page.
    const std::vector<std::uint8_t>& Pixels() const;
    // Grows whenever the pixels change, so a backend knows when to upload the page again.
    std::uint64_t Version() const { return m_Version; }

    // The texture coordinate of a white texel, for flat colour.
    float White_U() const { return m_White_UV; }
    float White_V() const { return m_White_UV; }

    // Room for a w × h coverage bitmap (with a free border around it); false when the page is full.
    bool Allocate(int w, int h, Region& out);
    // Copies an 8-bit coverage bitmap into a region.
    void Put(const Region& r, const std::uint8_t* coverage, int stride);
    // Copies RGBA pixels (straight alpha, `stride` bytes a row) into a region.
    void Put_Rgba(const Region& r, const std::uint8_t* rgba, int stride);
    // A page that ran full mid-frame asks to be cleared at the start of the next one (Font_Library's
    // Begin_Frame does it, through Make_Room), so that nothing drawn in the frame loses its texels.
    void Request_Clear() { m_Clear_Requested = true; }
    bool Clear_Requested() const { return m_Clear_Requested; }
    // Empties a page that ran full: twice the side while it is smaller than Max_Size and it ran full
    // soon after it was last emptied, else the same.
    void Make_Room();
    // The texels changed since the last Take_Dirty (empty when none), for a backend that uploads only
    // what changed from the kept page.
    Region Take_Dirty();
    // Forgets every glyph (keeps the white block). Callers that cached regions must drop them.
    void Clear();
    // Bumped by Clear, so caches can tell their regions went stale.
    std::uint64_t Generation() const { return m_Generation; }

private:
    int m_Size;
    mutable std::vector<std::uint8_t> m_Pixels; // the kept page; made when first needed
    Device* m_Device = nullptr;
    std::vector<std::uint8_t> m_Scratch; // a region and its border on their way to the device
    std::uint64_t m_Version = 1;
    std::uint64_t m_Generation = 0;
    float m_White_UV;
    int m_Fit_Width = 0, m_Fit_Height = 0;        // the target Fit last chose for
    std::uint64_t m_Frames = 0, m_Cleared_At = 0; // frames (counted by Fit) and when Clear last ran
    // The skyline: the page's columns as spans left to right, each with the row below which it is taken.
    // A region goes where its top comes out lowest, resting on the spans under it (the space below
    // those it bridges is lost); packing that way keeps a page of pieces of many heights dense.
    struct Span {
        int x, y, w;
    };
    std::vector<Span> m_Skyline;
    int m_Used_Rows = 0; // the first row below every region
    bool m_Clear_Requested = false;
    int m_Dirty_X0, m_Dirty_Y0, m_Dirty_X1, m_Dirty_Y1; // end exclusive; empty when x0 >= x1
    void Mark_Dirty(int x0, int y0, int x1, int y1);
    void Resize(int size);
    void Fill_Empty_Page() const; // the kept page as Clear leaves it
    // Hands a region and its border to the device: `texel(x, y, out)` gives the RGBA of a texel inside.
    template <class F>
    void Send(const Region& r, F&& texel);
};

} // namespace host
