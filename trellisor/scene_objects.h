// The objects of the tunnel and object scenes: the eleven object drawers
// with their axis, turning direction and texture, the two object lists with
// slots, speeds and positions, and the per-frame values the scenes advance:
// an object's angle, the camera of the tunnel flight and the shader sweep
// fVary.
#pragma once

namespace trellisor {

struct D3DTestState;

enum class Axis { X, Y, Z };
enum class Turn { Increasing, Decreasing };
enum class Shape { Text, Box, Cylinder, Polygon, Torus, Teapot, Sphere, Cube };
enum class TextureSlot { Untextured, Windows, Tile1, Tile2, Tile4, ATile };

struct Drawer {
    const char* name;
    Shape shape;
    Axis axis;
    Turn turn;
    TextureSlot texture;  // in a scene of the textured look
    int colourSet;        // of a cube in a scene of vertex colours
};

extern const Drawer drawTextZ, drawBoxZ, drawCylinderZ, drawPolygonZ, drawTorusX, drawTeapotY, drawSphereX,
    drawCubeX, drawCubeY, drawCubeZ, drawCubeZBack;

// The colour pattern the shader scenes put into f4Vary before an object.
enum class F4Pattern { Keep, Green, Red, Blue };  // (1-v, v, 1-v), (v, 1-v, 1-v), (1-v, 1-v, v)

struct PlacedObject {
    int slot;
    const Drawer* drawer;
    float speed;  // radians per frame before the speed factor
    float x, y, z;
    F4Pattern f4Vary;
};

constexpr int kTunnelObjectCount = 7;
constexpr int kSceneObjectCount = 26;
extern const PlacedObject kTunnelObjects[kTunnelObjectCount];
extern const PlacedObject kSceneObjects[kSceneObjectCount];

// f4Vary[0..2] for the pattern at sweep value v; element 3 is left alone.
void setF4Pattern(float f4Vary[4], F4Pattern pattern, float v);

// Turns an angle by step in the drawer's direction, wrapping past 2 pi to 0
// and below 0 to 2 pi.
void advanceAngle(float& angle, Turn turn, float step);

// One frame of the shader sweep: fVary moves by 0.5 / fps (at most 0.5)
// between 0.01 and 1.0, turning at each end.
void advanceFVary(D3DTestState& s);

// After a frame of the tunnel flight: the camera moves by eyeStep and turns
// back once it is beyond either end.
void advanceEye(D3DTestState& s);

}  // namespace trellisor
