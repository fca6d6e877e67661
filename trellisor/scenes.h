// Trellisor's scenes, one row a test: everything that differs from one test
// to the next, as plain data (the driver turns the set-up and draw the row
// names into its functions). The device set-up, the geometry, the frame
// loop, the phases, the log and the command line read the row of the
// current test; the number of tests is the number of rows.
//
// To add a scene, add a row at the end (its test number is its place in the
// table) and the set-up or draw it names, if new; docs/ARCHITECTURE.md has
// the steps.
#pragma once
#include <cstdint>
#include <iterator>

#include "platform/gl/device.h"
#include "support/log_format/trellisor.h"
#include "trellisor/scene_objects.h"
#include "trellisor/vertex_data.h"

namespace trellisor {

struct D3DTestState;

// What a scene makes after the egg is loaded: nothing more, or the buffers,
// shapes, text, textures and effects (InitVB in geometry.cpp, which reads
// the row for what differs).
enum class SceneSetUp { EggOnly, Buffers };

// What render draws of the scene between the camera and the end of the
// frame (the draw functions of scene_draw.h).
enum class SceneDraw {
    Egg,            // the egg mesh, material by material
    EggAndCubes,    // the egg and the 500 cubes
    Tunnel,         // the tunnel's two halves, then the row's objects
    Objects,        // the row's objects
    ShaderObjects,  // the objects under the shader sweep (fVary, f4Vary)
};

// The shader model a scene's effect needs (Any: every device has what it
// needs); on a device without it the scene is skipped and the log says so.
enum class ShaderModel { Any, Pixel2, Vertex2 };

// How the scene's objects look: in vertex colours without an effect, or
// textured through the scene's effect. It also gives the vertex format the
// shapes are cloned to.
enum class ObjectLook { VertexColours, Textured };

// The camera setupMatrices sets: the egg's (the world turning with the
// clock), the tunnel flight's (the eye moving along z; the frame loop
// sets the speed from the first batch and restarts the timing after it),
// or the fixed eye of the object scenes.
enum class Camera { Egg, Flight, Fixed };

// The effect the scene draws through. A scene whose effect needs a shader
// model gets "OneEffect.fx" as secondEffect too (its backdrop polygon is
// drawn through that), and the shader file as mainEffect only where the
// device has the model ("OneEffect.fx" otherwise).
struct SceneEffect {
    const char* file = nullptr;       // mainEffect's file; none: the scene draws no effect
    const char* technique = nullptr;  // mainEffect's technique for the objects (and the tunnel)
    ShaderModel needs = ShaderModel::Any;
    int failNumber = 0;               // n of "D3DXCreateEffectFromFile n failed"
};

// A shader effect: the scene's effect needs a shader model.
inline constexpr bool underShaderEffect(const SceneEffect& effect) { return effect.needs != ShaderModel::Any; }

struct ObjectList {
    const PlacedObject* objects = nullptr;
    int count = 0;
};

struct Scene {
    const char* name;        // the test name, in captions and the log
    const char* heading[2];  // the log's column heading, one word a line
    platform::PresentInterval present;
    platform::FillMode fill;
    uint32_t ambient;        // the ambient light colour
    bool lit;                // lighting stays on (else off once set up)
    bool textures;           // the five textures are loaded, and the effect made with them
    SceneEffect effect;
    ObjectLook look;
    uint32_t textColour;     // of the 3D text's vertices
    Camera camera;
    ObjectList objects;      // drawn in this order by the draw function
    SceneSetUp setUp;
    SceneDraw draw;
};

inline constexpr SceneEffect kTextureEffect{"OneEffect.fx", "OneTexture", ShaderModel::Any, 1};
inline constexpr ObjectList kTunnelList{kTunnelObjects, kTunnelObjectCount};
inline constexpr ObjectList kObjectList{kSceneObjects, kSceneObjectCount};

using platform::FillMode;
using platform::PresentInterval;
// The names and column headings the log shows.
namespace logFormat = support::log_format::trellisor;

inline constexpr Scene kScenes[] = {
    {.name = logFormat::kTestTitles[0],
     .heading = {logFormat::kColumnHeadings[0][0], logFormat::kColumnHeadings[0][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Solid,
     .ambient = 0x00203020,
     .lit = true,
     .textures = false,
     .effect = {},
     .look = ObjectLook::VertexColours,
     .textColour = kRed,
     .camera = Camera::Egg,
     .objects = {},
     .setUp = SceneSetUp::EggOnly,
     .draw = SceneDraw::Egg},
    {.name = logFormat::kTestTitles[1],
     .heading = {logFormat::kColumnHeadings[1][0], logFormat::kColumnHeadings[1][1]},
     .present = PresentInterval::One,
     .fill = FillMode::Wireframe,
     .ambient = 0x00FFFFFF,
     .lit = true,
     .textures = false,
     .effect = {},
     .look = ObjectLook::VertexColours,
     .textColour = kRed,
     .camera = Camera::Egg,
     .objects = {},
     .setUp = SceneSetUp::EggOnly,
     .draw = SceneDraw::Egg},
    {.name = logFormat::kTestTitles[2],
     .heading = {logFormat::kColumnHeadings[2][0], logFormat::kColumnHeadings[2][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Wireframe,
     .ambient = 0x00203020,
     .lit = false,
     .textures = false,
     .effect = {},
     .look = ObjectLook::VertexColours,
     .textColour = kRed,
     .camera = Camera::Egg,
     .objects = {},
     .setUp = SceneSetUp::Buffers,
     .draw = SceneDraw::EggAndCubes},
    {.name = logFormat::kTestTitles[3],
     .heading = {logFormat::kColumnHeadings[3][0], logFormat::kColumnHeadings[3][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Solid,
     .ambient = 0x00203020,
     .lit = false,
     .textures = true,
     .effect = kTextureEffect,
     .look = ObjectLook::Textured,
     .textColour = kRed,
     .camera = Camera::Flight,
     .objects = kTunnelList,
     .setUp = SceneSetUp::Buffers,
     .draw = SceneDraw::Tunnel},
    {.name = logFormat::kTestTitles[4],
     .heading = {logFormat::kColumnHeadings[4][0], logFormat::kColumnHeadings[4][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Solid,
     .ambient = 0x00203020,
     .lit = false,
     .textures = true,
     .effect = kTextureEffect,
     .look = ObjectLook::VertexColours,
     .textColour = kGreen,
     .camera = Camera::Fixed,
     .objects = kObjectList,
     .setUp = SceneSetUp::Buffers,
     .draw = SceneDraw::Objects},
    {.name = logFormat::kTestTitles[5],
     .heading = {logFormat::kColumnHeadings[5][0], logFormat::kColumnHeadings[5][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Solid,
     .ambient = 0x00203020,
     .lit = false,
     .textures = true,
     .effect = kTextureEffect,
     .look = ObjectLook::Textured,
     .textColour = kRed,
     .camera = Camera::Fixed,
     .objects = kObjectList,
     .setUp = SceneSetUp::Buffers,
     .draw = SceneDraw::Objects},
    {.name = logFormat::kTestTitles[6],
     .heading = {logFormat::kColumnHeadings[6][0], logFormat::kColumnHeadings[6][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Solid,
     .ambient = 0x00203020,
     .lit = false,
     .textures = true,
     .effect = {"pixel.shd", "Pshade", ShaderModel::Pixel2, 3},
     .look = ObjectLook::Textured,
     .textColour = kRed,
     .camera = Camera::Fixed,
     .objects = kObjectList,
     .setUp = SceneSetUp::Buffers,
     .draw = SceneDraw::ShaderObjects},
    {.name = logFormat::kTestTitles[7],
     .heading = {logFormat::kColumnHeadings[7][0], logFormat::kColumnHeadings[7][1]},
     .present = PresentInterval::Immediate,
     .fill = FillMode::Solid,
     .ambient = 0x00203020,
     .lit = false,
     .textures = true,
     .effect = {"vertex.shd", "Pshade", ShaderModel::Vertex2, 4},
     .look = ObjectLook::Textured,
     .textColour = kRed,
     .camera = Camera::Fixed,
     .objects = kObjectList,
     .setUp = SceneSetUp::Buffers,
     .draw = SceneDraw::ShaderObjects},
};

// Test numbers run from 1 to kSceneCount.
inline constexpr int kSceneCount = static_cast<int>(std::size(kScenes));

// The row of test number test (1 to kSceneCount).
inline const Scene& sceneOf(int test) { return kScenes[test - 1]; }

// The name shown in the caption after the last test.
inline constexpr const char* kFinishedName = " Finished";

// Whether the device offers the shader model, as InitD3D found.
bool shaderModelAvailable(const D3DTestState& s, ShaderModel model);

// What the log and the message box say of a test skipped for want of its
// shader model.
struct MissingShaderTexts {
    const char* singleTestLine;  // the single-test form's line
    const char* box;
    const char* cell;            // the table row's cell, 8 characters
};
const MissingShaderTexts& missingShaderTexts(ShaderModel model);

// testNames from the rows, and kFinishedName after the last.
void copyTestNames(D3DTestState& s);

}  // namespace trellisor
