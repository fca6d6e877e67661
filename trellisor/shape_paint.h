// How the shape meshes' cloned vertices are rewritten: plain vertices get
// two colours in turn, textured vertices the corners of the texture in
// groups of four.
#pragma once
#include <cstdint>

#include "trellisor/vertex_data.h"

namespace trellisor {

// Vertices (0, 1), (2, 3), ...: the first of a pair colourA, the second
// colourB; a last vertex without partner is left as it is.
void paintPairs(PlainVertex* vertices, uint32_t count, uint32_t colourA, uint32_t colourB);
// Vertices in groups of four get (0, 0), (1, 0), (0, 1), (1, 1); a last
// group of fewer than four is left as it is.
void mapQuads(TexVertex* vertices, uint32_t count);
// Every vertex the colour.
void paintAll(PlainVertex* vertices, uint32_t count, uint32_t colour);

}  // namespace trellisor
