// The shape meshes of the 3D layer, in format position + normal with unit
// normals, centred on the origin: the sphere, cylinder and torus have z as
// their axis, the polygon lies in the x-y plane facing +z.
#pragma once
#include "platform/geometry/mesh_data.h"

namespace platform {

// Poles at (0, 0, +-radius): 2 + slices * (stacks - 1) vertices,
// 2 * slices * (stacks - 1) triangles.
MeshData createSphere(float radius, unsigned slices, unsigned stacks);
// A tube of radius innerRadius around the circle of radius outerRadius:
// sides * rings vertices, 2 * sides * rings triangles.
MeshData createTorus(float innerRadius, float outerRadius, unsigned sides, unsigned rings);
// A regular polygon of the given side length: a centre and one vertex per
// corner, one triangle per side.
MeshData createPolygon(float length, unsigned sides);
// From z = -length/2 (radius1) to +length/2 (radius2), closed by two caps:
// 2 + slices * (stacks + 3) vertices, 2 * slices * (stacks + 1) triangles.
MeshData createCylinder(float radius1, float radius2, float length, unsigned slices, unsigned stacks);
// Width along x, height along y, depth along z; four vertices a face.
MeshData createBox(float width, float height, float depth);
// Newell's teapot: its 32 bicubic patches, each tessellated into a grid,
// spout to +x, lid up (+y), scaled to a height of about 1.5.
MeshData createTeapot();

}  // namespace platform
