// Three-dimensional text: the glyph outlines of a font, scaled so that the
// font's em is one unit, flattened to polygons, the front face at z = 0
// facing -z, the back face at z = extrusion facing +z, and the sides joining
// the outlines, in format position + normal.
#pragma once
#include <string>
#include <vector>

#include "platform/geometry/mesh_data.h"

namespace platform {

struct Point2 {
    float x = 0, y = 0;
};
using Contour = std::vector<Point2>;  // closed: the last point joins the first

// The file of the font that fontconfig chooses for a pattern such as
// "Courier New:bold"; empty when none.
std::string findFontFile(const char* pattern);

// The outlines of text set in the font file, in em units, each curve
// flattened so that no point of it lies further than deviation from its
// polygon. filledOnRight tells the outlines' orientation: true when the
// filled area lies to the right of the direction of travel.
bool textOutlines(const std::string& fontFile, const char* text, float deviation, std::vector<Contour>& contours,
                  bool& filledOnRight, std::string& error);

// The solid text mesh of the outlines (non-zero winding).
bool extrudeOutlines(const std::vector<Contour>& contours, bool filledOnRight, float extrusion, MeshData& mesh,
                     std::string& error);

// The two steps together for a fontconfig pattern.
bool createTextMesh(const char* fontPattern, const char* text, float deviation, float extrusion, MeshData& mesh,
                    std::string& error);

}  // namespace platform
