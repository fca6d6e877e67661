/*
 * Rewrites the colours or texture coordinates of a caller's vertex array in place, and the
 * vertices' other fields stay as they were.
 */
#include "trellisor/shape_paint.h"

namespace trellisor {

void paintPairs(PlainVertex* vertices, uint32_t count, uint32_t colourA, uint32_t colourB) {
    // Written i + 1 < count because count is unsigned: count - 1 would wrap for 0.
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        vertices[i].colour = colourA;
        vertices[i + 1].colour = colourB;
    }
}

void mapQuads(TexVertex* vertices, uint32_t count) {
    static const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (uint32_t i = 0; i + 3 < count; i += 4)
        for (int k = 0; k < 4; ++k) {
            vertices[i + k].u = corners[k][0];
            vertices[i + k].v = corners[k][1];
        }
}

void paintAll(PlainVertex* vertices, uint32_t count, uint32_t colour) {
    for (uint32_t i = 0; i < count; ++i) vertices[i].colour = colour;
}

}  // namespace trellisor
