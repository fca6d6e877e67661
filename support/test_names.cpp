/*
 * Holds the names, descriptions and units of four programs' tests or result columns, and formats
 * such a table as aligned rows of text. testTableHelp takes any of the arrays with its length and
 * returns the rows as one string. The order of the entries is the order of the rows, and with
 * numbering on, it also fixes each entry's number.
 */
#include "support/test_names.h"

#include <algorithm>
#include <cstring>

#include "support/text_format.h"

namespace support {

// Moving an entry renumbers it: the numbered table prints index + 1, so "BitBlt1" is 1 and
// "Ellips1K" is 8.
const TestName kPencasterTestNames[8] = {
    {"BitBlt1", "block copies from memory to the screen", "Mpixels/s"},
    {"Ellipse", "filled ellipses", "Mpixels/s"},
    {"Rectfill", "filled rectangles", "Mpixels/s"},
    {"SetPixel", "single pixels", "Mpixels/s"},
    {"DrawLine", "line spirals", "Mpixels/s"},
    {"BitBlt2", "block copies from the screen", "Mpixels/s"},
    {"Lines10K", "10000 random lines a frame", "frames/s"},
    {"Ellips1K", "1000 ellipses a frame", "frames/s"},
};

// Each name is 15 characters long, so these rows need no padding.
const TestName kFlitterdeckTestNames[5] = {
    {"bltfast vid_ram", "off-screen 64 x 64 tiles", "Mpixels/s, frames/s"},
    {"blt_and stretch", "stretched blits by XRender", "Mpixels/s"},
    {"bltfill rectngl", "colour-filled bands", "Mpixels/s, frames/s"},
    {"bltrect +vsynch", "fills at the vertical blank", "Mpixels/s, refresh"},
    {"bltfast cpu_ram", "copies from system memory", "Mpixels/s, frames/s"},
};

const TestName kTrellisorTestNames[8] = {
    {"Shaded Egg", "Egg Gouraud shading", "frames/s"},
    {"WireEgg Vsync", "Egg Wireframe, Vsync", "frames/s"},
    {"500 Cubes", "Wireframe 500 Cubes", "frames/s"},
    {"Texture Tunnel", "Textured Tunnel", "frames/s"},
    {"Colour Objects", "Plain Colour Objects", "frames/s"},
    {"Texture Objects", "Textured Objects", "frames/s"},
    {"Pixel Shader2", "Pixel Shader 2.0", "frames/s"},
    {"Vertex Shader2", "Vertex Shader 2.0", "frames/s"},
};

// Units differ from column to column here, from seconds to a count of bitmaps.
const TestName kRasterholdColumnNames[7] = {
    {"Enlarge/Display", "the image enlarged to the window's size and shown", "s"},
    {"Save", "the image written to a file past the file cache", "s"},
    {"Load/Display", "the file read back past the cache and shown", "s"},
    {"Scroll/Repeat", "one scroll step of the image in the window", "ms"},
    {"Scroll Overall", "the image's bytes scrolled a second", "MB/s"},
    {"Rotate 90 deg", "the image turned by 90 degrees and shown", "s"},
    {"Use Fast BitBlt", "images held by the display, at most 3", "device bitmaps"},
};

std::string testTableHelp(const TestName* tests, int count, bool numbered) {
    size_t width = 0;
    // A first pass finds the longest name, which sets the column width for the second. The length
    // is in bytes, so columns line up for plain ASCII names.
    for (int i = 0; i < count; ++i) width = std::max(width, std::strlen(tests[i].name));
    std::string out;
    for (int i = 0; i < count; ++i) {
        const TestName& t = tests[i];
        // One blank between the number and the name, two or more after
        // the name: the number and the name are the row's tag.
        out += numbered ? formatText("  %d %-*s  %s (%s)\n", i + 1, static_cast<int>(width), t.name, t.description,
                                     t.unit)
                        : formatText("  %-*s  %s (%s)\n", static_cast<int>(width), t.name, t.description, t.unit);
    }
    // A count of 0 gives an empty string.
    return out;
}

}  // namespace support
