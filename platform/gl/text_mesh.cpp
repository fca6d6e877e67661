/*
 * Turns a font pattern and a text into a solid mesh: fontconfig finds the font file, FreeType
 * walks each glyph's outline into flattened contours, and GLU's tessellator fills them for the two
 * faces while the contour edges become the side walls. FreeType's callbacks share an OutlineWalk
 * through their user pointer, GLU's callbacks a Tessellation. The orientation found with the
 * outlines has to travel with them, since the side normals depend on it. findFontFile reports
 * failure by an empty name, the later steps by false and a reason in error.
 */
#include "platform/gl/text_mesh.h"

#include <cmath>
#include <deque>

#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace platform {

namespace {

// Adds the points of a Bezier curve after its start point, halving it until
// its control points lie within deviation of the chord.
void flatten(Contour& out, const Point2* p, int order, float deviation, int depth) {
    // The curve has order + 1 points, and order may be at most 3 because the work arrays below
    // hold four.
    const Point2& a = p[0];
    const Point2& b = p[order];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    float worst = 0;
    for (int i = 1; i < order; ++i) {
        const float ex = p[i].x - a.x, ey = p[i].y - a.y;
        // The cross product over the chord's length is the distance from the chord's line: for a
        // chord from (0, 0) to (4, 0) and a control point (2, 3) it is 12 / 4 = 3. When the ends
        // coincide there is no line, so the distance to the start point is taken.
        const float d = len > 0 ? std::fabs(ex * dy - ey * dx) / len : std::sqrt(ex * ex + ey * ey);
        worst = std::fmax(worst, d);
    }
    // A Bezier curve stays within the hull of its control points, so control points near the chord
    // mean a curve near it. The depth limit ends the recursion even if rounding keeps the
    // deviation from being met.
    if (worst <= deviation || depth > 16) {
        out.push_back(b);
        return;
    }
    // de Casteljau split at t = 1/2
    Point2 work[4], left[4], right[4];
    for (int i = 0; i <= order; ++i) work[i] = p[i];
    // Each level averages neighbouring points; the first of each level belongs to the left half,
    // the last to the right. For order 2 the left half is p0, mid(p0, p1), m and the right half m,
    // mid(p1, p2), p2, where m is the midpoint of the two averages.
    for (int level = 0; level <= order; ++level) {
        left[level] = work[0];
        right[order - level] = work[order - level];
        for (int i = 0; i < order - level; ++i) work[i] = {(work[i].x + work[i + 1].x) / 2, (work[i].y + work[i + 1].y) / 2};
    }
    // The left half goes first to keep the points in the direction of travel. Its end is the right
    // half's start, which is added only once because a call leaves out its start point.
    flatten(out, left, order, deviation, depth + 1);
    flatten(out, right, order, deviation, depth + 1);
}

// State for one walk over the whole text. last is the pen position, kept because FreeType passes a
// segment's control and end points but not its start; offsetX moves on from glyph to glyph.
struct OutlineWalk {
    std::vector<Contour>* contours;
    float scale, offsetX, deviation;
    Point2 last;
    Point2 at(const FT_Vector* v) const { return {v->x * scale + offsetX, v->y * scale}; }
};

// Each move opens a new contour, to which the other callbacks append. Returning 0 tells FreeType
// to go on.
int moveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->contours->emplace_back();
    w->last = w->at(to);
    w->contours->back().push_back(w->last);
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->last = w->at(to);
    w->contours->back().push_back(w->last);
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    const Point2 p[3] = {w->last, w->at(control), w->at(to)};
    flatten(w->contours->back(), p, 2, w->deviation, 0);
    w->last = p[2];
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    const Point2 p[4] = {w->last, w->at(c1), w->at(c2), w->at(to)};
    flatten(w->contours->back(), p, 3, w->deviation, 0);
    w->last = p[3];
    return 0;
}

// What the GLU tessellator hands back: triangles over the contour points and
// the points it had to add where outlines cross.
struct Tessellation {
    // A deque, because growing at the end leaves its elements where they are: GLU and corners hold
    // pointers to them.
    std::deque<GLdouble[3]> added;
    // Three per triangle, pointing into the caller's contour points or into added, so both must
    // outlive their use.
    std::vector<const GLdouble*> corners;
    bool failed = false;
};

void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEnd(void*) {}
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}  // its presence makes GLU emit plain triangles
void GLAPIENTRY onVertex(void* vertex, void* data) {
    static_cast<Tessellation*>(data)->corners.push_back(static_cast<const GLdouble*>(vertex));
}
// Makes a vertex where edges cross. The blend weights are ignored, as a vertex carries nothing but
// its position.
void GLAPIENTRY onCombine(const GLdouble coords[3], void*[4], const GLfloat[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->added.emplace_back();
    GLdouble* v = t->added.back();
    v[0] = coords[0];
    v[1] = coords[1];
    v[2] = coords[2];
    *out = v;
}
void GLAPIENTRY onError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

}  // namespace

std::string findFontFile(const char* pattern) {
    // A configuration of our own, destroyed again, so the lookup leaves no
    // state behind in the process's fontconfig (which the toolkit may use).
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    if (FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        // Matching expects the configuration's substitutions and the defaults to be applied to the
        // pattern first.
        FcConfigSubstitute(config, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, p, &result)) {
            FcChar8* name = nullptr;
            // The name belongs to match, so it is copied before match is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name)
                file = reinterpret_cast<const char*>(name);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(p);
    }
    FcConfigDestroy(config);
    return file;
}

bool textOutlines(const std::string& fontFile, const char* text, float deviation, std::vector<Contour>& contours,
                  bool& filledOnRight, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        error = "FreeType cannot start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face)) {
        error = "cannot read the font " + fontFile;
        FT_Done_FreeType(library);
        return false;
    }
    // Font units times scale give em units: with 2048 units per em, an advance of 1229 becomes
    // about 0.6.
    OutlineWalk walk{&contours, 1.0f / static_cast<float>(face->units_per_EM), 0, deviation, {}};
    const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    contours.clear();
    filledOnRight = true;
    bool ok = true;
    for (const char* c = text; *c && ok; ++c) {
        // Without scaling, outline and advance both stay in font units and no character size has
        // to be set. The cast keeps bytes above 127 from becoming negative character codes; each
        // byte is looked up as one character.
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            error = std::string("the font has no outline for '") + *c + "'";
            ok = false;
            break;
        }
        FT_Outline* outline = &face->glyph->outline;
        // A blank has no contours: it only advances the pen and leaves the orientation as the
        // glyphs before it set it.
        if (outline->n_contours > 0) {
            filledOnRight = FT_Outline_Get_Orientation(outline) != FT_ORIENTATION_POSTSCRIPT;
            FT_Outline_Decompose(outline, &funcs, &walk);
        }
        walk.offsetX += static_cast<float>(face->glyph->advance.x) * walk.scale;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // A contour's closing point repeats its first.
    for (Contour& contour : contours)
        if (contour.size() > 1 && contour.front().x == contour.back().x && contour.front().y == contour.back().y)
            contour.pop_back();
    return ok;
}

bool extrudeOutlines(const std::vector<Contour>& contours, bool filledOnRight, float extrusion, MeshData& mesh,
                     std::string& error) {
    // GLU takes doubles and keeps pointers to them, as do the corners it returns. The list is
    // therefore complete before the first vertex is passed and lives until the mesh is built.
    std::vector<std::vector<GLdouble>> points;  // x, y, 0 per contour point
    for (const Contour& contour : contours) {
        std::vector<GLdouble> xyz;
        for (const Point2& p : contour) xyz.insert(xyz.end(), {p.x, p.y, 0.0});
        points.push_back(std::move(xyz));
    }
    Tessellation t;
    GLUtesselator* tess = gluNewTess();
    if (!tess) {
        error = "no tessellator";
        return false;
    }
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(onBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(onEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(onError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // With the normal given, GLU works in the xy plane and need not derive a plane from the
    // points.
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &t);
    for (auto& xyz : points) {
        // Nine numbers are three points; fewer enclose no area. The side walls leave out the same
        // contours.
        if (xyz.size() < 9) continue;
        gluTessBeginContour(tess);
        // The coordinates are also passed as the vertex's own data, so onVertex gets back a
        // pointer to them.
        for (size_t i = 0; i < xyz.size(); i += 3) gluTessVertex(tess, &xyz[i], &xyz[i]);
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.failed || t.corners.size() % 3 != 0) {
        error = "the outlines cannot be tessellated";
        return false;
    }

    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    // Front (z = 0, facing -z) and back (z = extrusion, facing +z).
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? 0.0f : extrusion;
        const Vec3 n{0, 0, side == 0 ? -1.0f : 1.0f};
        for (const GLdouble* c : t.corners) {
            // The index is the number of vertices so far, so it must be taken before the position
            // is added.
            idx.push_back(static_cast<uint32_t>(pos.size()));
            pos.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), z});
            nrm.push_back(n);
        }
    }
    // Sides: a quad per outline edge, facing away from the filled area.
    const float outward = filledOnRight ? 1.0f : -1.0f;
    for (const Contour& contour : contours) {
        for (size_t i = 0; i < contour.size() && contour.size() >= 3; ++i) {
            const Point2 a = contour[i], b = contour[(i + 1) % contour.size()];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Repeated points give an edge without direction, and its normal would divide by zero.
            if (len == 0) continue;
            // (-dy, dx) points left of the direction of travel, which is outward when the filled
            // area is on the right. An edge going up, (0, 1), then gets the normal (-1, 0).
            const Vec3 n{-dy / len * outward, dx / len * outward, 0};
            const uint32_t base = static_cast<uint32_t>(pos.size());
            // Each wall has four vertices of its own, so its normal is not shared with the
            // neighbouring walls and edges stay sharp.
            for (const Vec3& p : {Vec3{a.x, a.y, 0}, Vec3{b.x, b.y, 0}, Vec3{a.x, a.y, extrusion},
                                  Vec3{b.x, b.y, extrusion}}) {
                pos.push_back(p);
                nrm.push_back(n);
            }
            idx.insert(idx.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
        }
    }
    // The mesh is assigned only here, so a failure leaves the caller's mesh as it was.
    mesh = makePositionNormalMesh(pos, nrm, std::move(idx));
    return true;
}

bool createTextMesh(const char* fontPattern, const char* text, float deviation, float extrusion, MeshData& mesh,
                    std::string& error) {
    const std::string file = findFontFile(fontPattern);
    if (file.empty()) {
        error = std::string("no font for ") + fontPattern;
        return false;
    }
    std::vector<Contour> contours;
    bool filledOnRight = true;
    if (!textOutlines(file, text, deviation, contours, filledOnRight, error)) return false;
    return extrudeOutlines(contours, filledOnRight, extrusion, mesh, error);
}

}  // namespace platform
