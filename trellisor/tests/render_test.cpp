// The device, the scenes of tests 1 to 3 and an effect pass on a real X
// server with Mesa, read back with glReadPixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/gl/tests/read_back.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/tests/other_client.h"
#include "platform/x11/tests/shown_colour.h"
#include "platform/x11/window_system.h"
#include "trellisor/command_line.h"
#include "trellisor/device_setup.h"
#include "trellisor/frame_loop.h"
#include "trellisor/geometry.h"
#include "trellisor/gl_objects.h"
#include "trellisor/startup.h"
#include "trellisor/vertex_data.h"
#include "fake_run.h"
#include "support/timer.h"

namespace trellisor {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// A picture read back from GL: four bytes a pixel, with the bottom row first as glReadPixels
// delivers it. The methods take y from the top and leave the turning over to at().
struct Frame {
    std::vector<uint8_t> rgba;
    uint32_t at(int x, int y) const {  // y from the top
        // Row 0 at the top is the last row in memory: at(0, 0) reads from byte (479 * 640 + 0) * 4
        // = 1226240. Alpha is dropped, so black is 0 whatever its alpha. Coordinates are not
        // checked; callers must stay inside the window.
        const uint8_t* p = &rgba[((kHeight - 1 - y) * kWidth + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    // Pixels of the rectangle [x0, x1) x [y0, y1) for which pick is true.
    template <class Pick>
    int count(int x0, int y0, int x1, int y1, Pick pick) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pick(at(x, y)) ? 1 : 0;
        return n;
    }
    // Counts the different colours in the half-open rectangle, black included. A flat area gives
    // 1, so a high count tells a texture or a blend from a plain fill.
    int distinct(int x0, int y0, int x1, int y1) const {
        std::set<uint32_t> colours;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) colours.insert(at(x, y));
        return static_cast<int>(colours.size());
    }
    // Takes whatever is not black as drawn, which works because the scenes are cleared to black. A
    // black pixel of an object is not counted.
    int litPixels() const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += at(x, y) != 0;
        return n;
    }
};

// The fixture opens the display once for the suite, but each test gets a new fixture object and
// with it a fresh state and a fresh window. A test therefore starts from the state's initial
// animation values, and values carry over only between the set-ups made within one test.
class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::openDisplay());
        platform::useLinearColormaps();  // as Trellisor does
        // The working directory belongs to the whole process, and the data files are opened by
        // relative names. A test that moves elsewhere has to come back here, or the tests after it
        // will not find egg.x.
        chdir(TRELLISOR_DATA_DIR);  // egg.x and the effect files
    }
    void SetUp() override {
        s.autoRun = 1;
        s.windowWidth = kWidth;
        s.windowHeight = kHeight;
        s.aspect = static_cast<float>(kWidth) / kHeight;
        // At 640 x 480 the aspect is 1.333, which makes the half width 0.333 * 0.5 + 1.1 = 1.267.
        s.tunnelHalfWidth = (s.aspect - 1.0f) * 0.5f + 1.1f;
        s.firstInit = 0;
        copyTestNames(s);
        makeGlWindow(s, 0, 0, kWidth, kHeight, "render test");
        s.window->show();
        // Read-back needs a window that is really on the screen: the contents of pixels belonging
        // to an unmapped window are undefined in GL.
        s.window->waitUntilMapped();
    }
    // The override is not part of s and would outlast the test. Clearing it here, rather than at
    // the end of the test that sets it, also covers a test left early by a failed ASSERT.
    void TearDown() override { platform::overrideShaderVersions(0, 0); }

    // Frames of the scenes of tests 4 to 8 stand still: no object turns
    // (speed factor 0) and fVary keeps the value it is given.
    void setUpStillScene(int test) {
        setUpTest(test);
        s.speedFactor = 0;
        // With a rate of 100 the sweep moves fVary by 0.005 a frame, as the carry-over test below
        // shows. At this rate the step is far too small to change a float near 1.
        s.fps = 1e12;
    }

    // Brings the state to the point where render() can draw the given test. The test number has to
    // be in place first, since the set-up functions take nothing but the state. A failing ASSERT
    // in here returns from this helper alone, so callers that must stop wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void setUpTest(int test) {
        s.currentTest = s.lastTest = test;
        ASSERT_EQ(InitD3D(s), kOk);
        ASSERT_EQ(InitGeometry(s), kOk);
        // Tests 1 and 2 draw the lit egg, which InitGeometry has loaded by now. The later scenes
        // need the objects of InitVB and show vertex colours or textures, so lighting is turned
        // off for them.
        if (test >= 3) {
            ASSERT_EQ(InitVB(s), kOk);
            s.gl->device->setLighting(false);
        }
    }

    // The frame render() draws, read back from the front buffer after it
    // was presented.
    Frame renderFrame() {
        // render() presents its frame, and after a buffer swap the back buffer's contents are
        // undefined. The picture is therefore taken from the front buffer, once drawing has
        // finished.
        render(s);
        platform::testing::finishDrawing();
        Frame f;
        f.rgba = platform::testing::readPixels(platform::testing::ReadBuffer::Front, kWidth, kHeight);
        return f;
    }

    D3DTestState s;
};

TEST_F(Render, LitEggIsShadedSolidAndItsWireframeIsLinesOnly) {
    setUpTest(1);
    const Frame solid = renderFrame();
    const int solidLit = solid.litPixels();
    // One twentieth of the window is 15360 pixels.
    EXPECT_GT(solidLit, kWidth * kHeight / 20) << "the egg covers part of the window";
    std::set<uint32_t> shades;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (solid.at(x, y)) shades.insert(solid.at(x, y));
    EXPECT_GT(shades.size(), 20u) << "lighting shades the egg";
    EXPECT_EQ(solid.at(0, 0), 0u) << "cleared to black";
    // The next set-up makes a new device in the same state, so the objects of this one are
    // released first.
    cleanup(s);

    setUpTest(2);
    const Frame wire = renderFrame();
    EXPECT_GT(wire.litPixels(), 500);
    // Inside the egg's outline the lines leave gaps.
    int inside = 0, gaps = 0;
    // The solid egg serves as a mask: where it was lit, a black pixel in the wireframe picture is
    // a gap between lines. Counting black over the whole window would prove nothing, as the
    // background is black too.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (solid.at(x, y)) {
                ++inside;
                gaps += wire.at(x, y) == 0;
            }
    EXPECT_GT(gaps, inside / 5) << "a wireframe draws lines only";
    cleanup(s);
    cleanup(s);  // nothing is released twice
}

TEST_F(Render, FiveHundredCubesFillTheMiddleOfTheWindow) {
    setUpTest(3);
    const Frame f = renderFrame();
    // The limits start inside out, so the first lit pixel sets all four. An empty frame leaves
    // maxX - minX at -640 and fails the size checks below.
    int minX = kWidth, maxX = 0, minY = kHeight, maxY = 0, coloured = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t c = f.at(x, y);
            if (!c) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // Lighting is off: the cubes keep their vertex colours.
            coloured += c != 0xFFFFFF;
        }
    // In pixels: more than 30720 coloured, wider than 213, taller than 240, and the centre of the
    // extent within 80 of x = 320 and within 60 of y = 240.
    EXPECT_GT(coloured, kWidth * kHeight / 10);
    EXPECT_GT(maxX - minX, kWidth / 3);
    EXPECT_GT(maxY - minY, kHeight / 2);
    EXPECT_NEAR((minX + maxX) / 2, kWidth / 2, kWidth / 8);
    EXPECT_NEAR((minY + maxY) / 2, kHeight / 2, kHeight / 8);
}

// Checks the vertices of the objects directly in their buffers, without drawing. Shapes are
// painted with two colours in turn, even vertices with a and odd ones with b, while the text has a
// single colour.
TEST_F(Render, ShapesAreClonedToPlainVerticesAndPainted) {
    setUpTest(3);
    struct Shape {
        platform::Mesh* mesh;
        uint32_t a, b;
    };
    const GlObjects& gl = *s.gl;
    const Shape shapes[] = {{gl.sphereMesh.get(), 0xFFFFFF00, 0xFFFF0000}, {gl.teapotMesh.get(), 0xFF00FFFF, 0xFF0000FF},
                            {gl.torusMesh.get(), 0xFF00FFFF, 0xFF007F00}, {gl.polygonMesh.get(), 0xFFB200B2, 0xFF0000FF},
                            {gl.cylinderMesh.get(), 0xFFFF9900, 0xFF4CFF00}, {gl.boxMesh.get(), 0xFFE50000, 0xFF4C00FF}};
    for (const Shape& shape : shapes) {
        ASSERT_TRUE(shape.mesh);
        const platform::MeshData d = shape.mesh->data();
        // The format must be settled before the cast: with another vertex layout the loop would
        // read colours from the wrong bytes. That is why this is an ASSERT.
        ASSERT_EQ(d.fvf, kPlainVertexFormat);
        const auto* v = reinterpret_cast<const PlainVertex*>(d.vertices.data());
        const uint32_t n = d.vertexCount();
        // Goes by pairs and stops before an unpaired vertex. With 11 vertices i runs 0, 2, 4, 6,
        // 8, which covers vertices 0 to 9 and leaves number 10 to the check below.
        for (uint32_t i = 0; i + 1 < n; i += 2) {
            ASSERT_EQ(v[i].colour, shape.a) << i;
            ASSERT_EQ(v[i + 1].colour, shape.b) << i;
        }
        if (n % 2) {
            EXPECT_EQ(v[n - 1].colour, 0xFFFFFFFFu) << "the odd last vertex keeps its cloned white";
        }
    }
    // The polygon has 11 vertices: its last keeps the clone's colour.
    EXPECT_EQ(s.gl->polygonMesh->numVertices(), 11u);
    const platform::MeshData text = s.gl->textMesh->data();
    ASSERT_EQ(text.fvf, kPlainVertexFormat);
    for (uint32_t i = 0; i < text.vertexCount(); ++i)
        ASSERT_EQ(reinterpret_cast<const PlainVertex*>(text.vertices.data())[i].colour, kRed);
}

// Takes one effect through its whole life on a bare device: load, choose technique and texture,
// draw a quad, and compare the four quarters of the window with the four texels. No scene code
// takes part in the drawing, so a failure points to the effect, texture or buffer layer.
TEST_F(Render, EffectPassDrawsATexturedQuad) {
    setUpTest(1);
    platform::Device& dev = *s.gl->device;
    std::string why;
    auto effect = platform::Effect::fromFile(dev, "OneEffect.fx", why);
    ASSERT_TRUE(effect) << why;
    // Two rows of two RGBA texels: red and green, then blue and white. Four different colours make
    // a picture that is mirrored or upside down fail.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto texture = platform::Texture::fromPixels(2, 2, texels);
    ASSERT_TRUE(texture);
    // A quad over the whole window in clip space, texture rows from the top.
    const TexVertex quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    auto vb = dev.createVertexBuffer(sizeof quad, kTexVertexFormat);
    ASSERT_TRUE(vb);
    std::memcpy(vb->lock(0, 0), quad, sizeof quad);
    vb->unlock();
    // With identity matrices the corner positions reach the screen unchanged, so the quad spans
    // the window from -1 to 1 both ways.
    for (auto t : {platform::TransformType::World, platform::TransformType::View, platform::TransformType::Projection})
        dev.setTransform(t, glm::mat4(1.0f));
    dev.clear(0xFF000000, 1.0f);
    ASSERT_TRUE(effect->setTechnique("OneTexture"));
    ASSERT_TRUE(effect->setTexture("texture0", texture.get()));
    // The refused calls stand between the valid settings and the draw on purpose of the later
    // checks: the technique is not chosen again, so begin() and the quad's colours also show that
    // a refusal leaves the earlier choice in force.
    EXPECT_FALSE(effect->setTechnique("NoSuchTechnique"));
    EXPECT_FALSE(effect->setFloat("texture0", 1.0f)) << "wrong type";
    // Handles name the same techniques and parameters.
    EXPECT_EQ(effect->techniqueHandle("OneTexture"), 0);
    // An unknown name gives -1, and the setters below must refuse that handle. Valid handles start
    // at 0, so they have to be tested with >= 0 and not for being nonzero.
    EXPECT_EQ(effect->techniqueHandle("Pshade"), -1);
    const int texture0 = effect->parameterHandle("texture0");
    EXPECT_GE(texture0, 0);
    EXPECT_EQ(effect->parameterHandle("fVary"), -1);
    EXPECT_FALSE(effect->setFloat(texture0, 1.0f)) << "wrong type";
    EXPECT_FALSE(effect->setTexture(-1, texture.get()));
    EXPECT_FALSE(effect->setTechnique(-1));
    ASSERT_TRUE(effect->setTexture(texture0, texture.get()));
    unsigned passes = 0;
    ASSERT_TRUE(effect->begin(&passes));
    EXPECT_EQ(passes, 1u);
    ASSERT_TRUE(effect->beginPass(0));
    // The stride is three position floats and two texture coordinates: 5 * 4 = 20 bytes. The strip
    // of two triangles uses the four corners in the order left, right, left, right.
    dev.setStreamSource(vb.get(), 0, 20);
    dev.setFVF(kTexVertexFormat);
    dev.drawPrimitive(platform::PrimitiveType::TriangleStrip, 0, 2);
    effect->endPass();
    effect->end();
    // Nothing has been presented, so the quad is still in the back buffer.
    const std::vector<uint8_t> rgba =
        platform::testing::readPixels(platform::testing::ReadBuffer::Back, kWidth, kHeight);
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[((kHeight - 1 - y) * kWidth + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // At the texel centres the filtered texture is the texel itself.
    const int left = kWidth / 4, right = kWidth * 3 / 4, top = kHeight / 4, bottom = kHeight * 3 / 4;
    // Allows each channel to differ by 4 of 255, enough for rounding in filtering and conversion
    // but far less than the difference between two of the texels.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 4) return false;
        return true;
    };
    EXPECT_TRUE(near(at(left, top), 0xFF0000)) << "top left texel " << std::hex << at(left, top);
    EXPECT_TRUE(near(at(right, top), 0x00FF00)) << "top right " << std::hex << at(right, top);
    EXPECT_TRUE(near(at(left, bottom), 0x0000FF)) << "bottom left " << std::hex << at(left, bottom);
    EXPECT_TRUE(near(at(right, bottom), 0xFFFFFF)) << "bottom right " << std::hex << at(right, bottom);
    // The effect was given a plain pointer to the texture, so it goes first. Left to the end of
    // the scope, the order would be the reverse of the declarations, with the effect last.
    effect.reset();
    vb.reset();
    texture.reset();
}

// Runs the egg set-up in a directory that holds nothing but a mesh with two materials under the
// egg's name. The texture one material names cannot be found there, and the set-up must go on
// without it and leave a line in the log.
TEST_F(Render, EggMaterialNamingAMissingTextureStillLoads) {
    char dir[] = "/tmp/trellisor_egg_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string egg = std::string(dir) + "/egg.x";
    {
        std::ifstream in(PLATFORM_TEST_DATA "/two_materials.x", std::ios::binary);
        std::ofstream out(egg, std::ios::binary);
        out << in.rdbuf();
    }
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    const std::string log = std::string(dir) + "/log.txt";
    ASSERT_TRUE(s.log.open(log.c_str()));
    s.currentTest = s.lastTest = 1;
    ASSERT_EQ(InitD3D(s), kOk);
    // An EXPECT, so that a failure here still reaches the chdir back to the data directory.
    EXPECT_EQ(InitGeometry(s), kOk);
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(s.eggMaterialCount, 2);
    EXPECT_FALSE(s.gl->eggTextures[1]);
    // Ambient follows diffuse.
    EXPECT_FLOAT_EQ(s.eggMaterials[1].ambient.b, 1.0f);
    EXPECT_FLOAT_EQ(s.eggMaterials[0].ambient.r, 1.0f);
    // The log is closed before it is read, so that text still in its buffer is in the file.
    ASSERT_TRUE(closeLog(s));
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "\n Could not find texture map\n\n");
    std::remove(log.c_str());
    std::remove(egg.c_str());
    rmdir(dir);
}

// The fragment shader is valid and the vertex shader is not, so the message has to name the stage
// that failed.
TEST_F(Render, BrokenEffectFailsToCompile) {
    setUpTest(1);
    std::string why;
    EXPECT_FALSE(platform::Effect::fromText(*s.gl->device,
                                            "technique T\npass P\nvertex_shader {{\n#version 330 core\nnot glsl\n}}\n"
                                            "fragment_shader {{\n#version 330 core\nvoid main() {}\n}}\n",
                                            why));
    EXPECT_NE(why.find("vertex shader"), std::string::npos) << why;
}

TEST_F(Render, ShaderModelSeamClearsOnlyTheMissingShader) {
    // The first value is the pixel shader version and the second the vertex shader version.
    // Lowering just the first shows that the two flags are decided separately.
    platform::overrideShaderVersions(0xFFFF0104, 0xFFFE0200);
    s.currentTest = s.lastTest = 1;
    ASSERT_EQ(InitD3D(s), kOk);
    EXPECT_EQ(s.ps2Available, 0);
    EXPECT_EQ(s.vs2Available, 1);
    // rfind with position 0 can match only at the start, so this asks for a leading space. The
    // size check then asks for a name after it.
    EXPECT_EQ(std::string(s.adapterText).rfind(" ", 0), 0u);
    EXPECT_GT(std::string(s.adapterText).size(), 2u);
}

// Uses test 2, the one with Vsync in its name, whose device is expected to wait for the refresh.
TEST_F(Render, SynchronisedPresentationKeepsToTheRefresh) {
    s.currentTest = s.lastTest = 2;
    ASSERT_EQ(InitD3D(s), kOk);
    support::TimerState t;
    // Presenting once before the timer starts keeps the first, possibly immediate, swap out of the
    // measurement.
    s.gl->device->present();
    support::startTimer(t);
    for (int i = 0; i < 20; ++i) {
        s.gl->device->clear(0xFF000000, 1.0f);
        s.gl->device->present();
    }
    support::endTimer(t);
    // Twenty presents must take at least 20 / 70 = 0.286 s; a 60 Hz refresh gives about 0.333 s.
    // The bound is on one side only, so a slow machine passes.
    EXPECT_LE(20 / t.elapsedSecs, 70.0) << "presents per second";
}


namespace colour {
// The classifiers below take colours as Frame::at gives them, 0xRRGGBB, and are handed to
// Frame::count. They use ranges, not exact values, since filtering and blending shift the colours.
int r(uint32_t c) { return (c >> 16) & 0xFF; }
int g(uint32_t c) { return (c >> 8) & 0xFF; }
int b(uint32_t c) { return c & 0xFF; }
// Grey means channels within 30 of each other, so (120, 110, 100) counts with a spread of 20.
// Black would pass as well and is shut out by the last term; otherwise an undrawn area would look
// like flagstones.
bool grey(uint32_t c) { return std::max({r(c), g(c), b(c)}) - std::min({r(c), g(c), b(c)}) < 30 && c; }
bool warm(uint32_t c) { return r(c) > g(c) + 60 && r(c) > b(c) + 60; }
bool textGreen(uint32_t c) { return g(c) > 200 && r(c) < 60 && b(c) < 60; }
bool textRed(uint32_t c) { return r(c) > 200 && g(c) < 60 && b(c) < 60; }
bool yellow(uint32_t c) { return r(c) > 230 && g(c) > 230 && b(c) < 40; }
// Bounded on both sides, unlike the colours above, so that pure red text and bright warm tones are
// not taken for bricks.
bool brick(uint32_t c) { return r(c) >= 140 && r(c) <= 200 && g(c) >= 30 && g(c) <= 80 && b(c) >= 20 && b(c) <= 55; }
}  // namespace colour

// Walks a table of tests with and without shader model 2.0 and checks which objects the set-up
// makes and which handles it finds. Handles of -1 matter as much as valid ones here: they mark
// parameters that the loaded effect does not have.
TEST_F(Render, EachTestGetsItsEffectsAndTextures) {
    struct Case {
        int test;
        bool shaders;      // shader model 2.0 reported
        bool textures;     // the five textures loaded
        const char* main;  // technique mainEffect has: "OneTexture", "Pshade" or none
        bool second;       // secondEffect made
    };
    const Case cases[] = {{3, true, false, nullptr, false},     {4, true, true, "OneTexture", false},
                          {5, true, true, "OneTexture", false},  {6, true, true, "OneTexture", false},
                          {7, true, true, "Pshade", true},       {8, true, true, "Pshade", true},
                          {7, false, true, "OneTexture", true},  {8, false, true, "OneTexture", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "test " << c.test << (c.shaders ? "" : " without shaders"));
        platform::overrideShaderVersions(c.shaders ? 0 : 0xFFFF0104, c.shaders ? 0 : 0xFFFE0104);
        // InitD3D clears the flag of a missing shader model. Both are set again here so that a
        // case does not inherit the result of the one before it.
        s.ps2Available = s.vs2Available = 1;
        ASSERT_NO_FATAL_FAILURE(setUpTest(c.test));
        for (auto* t : {s.gl->texWindows.get(), s.gl->texTile1.get(), s.gl->texTile2.get(), s.gl->texTile4.get(),
                        s.gl->texATile.get()})
            EXPECT_EQ(t != nullptr, c.textures);
        EXPECT_EQ(s.gl->mainEffect != nullptr, c.main != nullptr);
        if (c.main) {
            EXPECT_GE(s.gl->mainEffect->techniqueHandle(c.main), 0);
            // The technique the scene draws with; a shader test without
            // its shader model (skipped then) finds none in the stand-in.
            EXPECT_EQ(s.mainHandles.technique >= 0, c.shaders);
            EXPECT_GE(s.mainHandles.texture0, 0);
        }
        EXPECT_EQ(s.gl->secondEffect != nullptr, c.second);
        if (c.second) {
            // The second effect is the plain texture one in both shader tests, whether or not the
            // shaders are there.
            EXPECT_EQ(s.secondHandles.technique, s.gl->secondEffect->techniqueHandle("OneTexture"));
            EXPECT_GE(s.secondHandles.technique, 0);
        }
        const bool vertexShader = c.test == 8 && c.shaders;
        EXPECT_EQ(s.mainHandles.worldViewProj >= 0, vertexShader);
        EXPECT_EQ(s.mainHandles.fVary >= 0, c.test >= 7 && c.shaders);
        cleanup(s);
    }
}

// Sets up tests 4, 7 and 8 in turn on one state and follows the camera, the angles and the sweep.
// A set-up replaces the device and its objects but must leave these values alone, so each expected
// number builds on the one before.
TEST_F(Render, AnimationValuesCarryFromTestToTest) {
    ASSERT_NO_FATAL_FAILURE(setUpTest(4));
    s.speedFactor = 1.0f;
    s.eyeStep = 0.5f;
    for (int i = 0; i < 3; ++i) render(s);
    // From the starting -7.0, three frames of 0.5 give -5.5; the angle gets 3 * 0.02 = 0.06.
    EXPECT_FLOAT_EQ(s.eyeZ, -5.5f) << "the flight moves after each frame";
    EXPECT_FLOAT_EQ(s.angles[0], 0.06f) << "the sphere, slot 0, turns by 0.02 a frame";
    cleanup(s);

    ASSERT_NO_FATAL_FAILURE(setUpTest(7));
    EXPECT_FLOAT_EQ(s.eyeZ, -5.5f);
    EXPECT_FLOAT_EQ(s.angles[0], 0.06f) << "a new device keeps the angles";
    s.speedFactor = 1.0f;
    s.fps = 100.0;
    for (int i = 0; i < 3; ++i) render(s);
    // The camera still stood at -5.5 after the set-up, so it is render() that puts it back. The
    // angle goes on from 0.06 by 3 * 0.003 to 0.069, and fVary falls by 0.005 a frame from 1 to
    // 0.985.
    EXPECT_FLOAT_EQ(s.eyeZ, -7.0f) << "the object scenes look from -7";
    EXPECT_FLOAT_EQ(s.angles[0], 0.069f) << "slot 0 is now a cube turning by 0.003";
    EXPECT_NEAR(s.fVary, 0.985f, 1e-6f);
    cleanup(s);

    ASSERT_NO_FATAL_FAILURE(setUpTest(8));
    EXPECT_NEAR(s.fVary, 0.985f, 1e-6f) << "the sweep goes on in test 8";
    // Speed factor and rate are still 1 and 100 from test 7, so one frame adds one step to each
    // value: 0.985 - 0.005 = 0.98 and 0.069 + 0.003 = 0.072.
    render(s);
    EXPECT_NEAR(s.fVary, 0.98f, 1e-6f);
    EXPECT_FLOAT_EQ(s.angles[0], 0.072f);
}

TEST_F(Render, TunnelShowsTexturedWallsRoofAndFloor) {
    ASSERT_NO_FATAL_FAILURE(setUpStillScene(4));
    // The regions below are fixed pixel areas that fit the view from this camera position, so
    // there is no point in going on from another.
    ASSERT_FLOAT_EQ(s.eyeZ, -7.0f);
    const Frame f = renderFrame();
    struct Region {
        const char* what;
        int x0, y0, x1, y1;
        bool walls;
    };
    const int band = 30;
    // Strips 30 pixels deep along the window's edges, taken near the middle of each side to stay
    // clear of the corners where two surfaces meet. Roof and floor strips have 240 * 30 = 7200
    // pixels, wall strips 30 * 80 = 2400.
    const Region regions[] = {{"roof", 200, 0, 440, band, false},
                              {"floor", 200, kHeight - band, 440, kHeight, false},
                              {"left wall", 0, 200, band, 280, true},
                              {"right wall", kWidth - band, 200, kWidth, 280, true}};
    for (const Region& r : regions) {
        const int area = (r.x1 - r.x0) * (r.y1 - r.y0);
        EXPECT_EQ(f.count(r.x0, r.y0, r.x1, r.y1, [](uint32_t c) { return c == 0; }), 0) << r.what << " is drawn";
        EXPECT_GT(f.distinct(r.x0, r.y0, r.x1, r.y1), 20) << r.what << " is textured, not flat";
        const int grey = f.count(r.x0, r.y0, r.x1, r.y1, colour::grey);
        const int warm = f.count(r.x0, r.y0, r.x1, r.y1, colour::warm);
        if (r.walls) {
            // For a wall that is more than 1920 of 2400 pixels. Roof and floor need just over 72
            // warm pixels of 7200, as the rosettes are small, and must be less than half grey.
            EXPECT_GT(grey, area * 8 / 10) << r.what << ": grey flagstones";
        } else {
            EXPECT_GT(warm, area / 100) << r.what << ": the floor tile's rosettes";
            EXPECT_LT(grey, area / 2) << r.what;
        }
    }
    // Beyond the tunnel's far end: the objects of the flight on black.
    EXPECT_GT(f.count(280, 200, 360, 280, [](uint32_t c) { return c == 0; }), 100);
    // Both counts are over the same 80 x 80 square in the middle: some of it has to be background
    // and some of it objects.
    EXPECT_GT(f.count(280, 200, 360, 280, [](uint32_t c) { return c != 0; }), 100);
}

// Test 5 is the counterpart of the textured test 6: here green text and yellow vertices must
// appear and brick must not, there the other way round.
TEST_F(Render, PlainColourObjectsShowVertexColoursAndGreenText) {
    ASSERT_NO_FATAL_FAILURE(setUpStillScene(5));
    const Frame f = renderFrame();
    EXPECT_GT(f.count(0, 0, kWidth, kHeight, colour::textGreen), 200) << "the text is green";
    EXPECT_GT(f.count(0, 0, kWidth, kHeight, colour::yellow), 500) << "the sphere's yellow vertices";
    EXPECT_LT(f.count(0, 0, kWidth, kHeight, colour::brick), kWidth * kHeight / 100) << "no texture";
    EXPECT_GT(f.distinct(0, 0, kWidth, kHeight), 2000) << "colours blend across the faces";
    EXPECT_EQ(s.plainCubeSetBytes, 576) << "the cubes' three colour sets";
    // The screen shows that some text is green; the buffer shows that no vertex was left in
    // another colour.
    const platform::MeshData text = s.gl->textMesh->data();
    for (uint32_t i = 0; i < text.vertexCount(); ++i)
        ASSERT_EQ(reinterpret_cast<const PlainVertex*>(text.vertices.data())[i].colour, kGreen);
    EXPECT_EQ(s.gl->sphereMesh->data().fvf, kPlainVertexFormat);
}

// What the screen shows is what GL drew: cleared colours and the plain
// colour objects of test 5, read back through the window's colormap (on a
// DirectColor screen the GL window's visual or colormap decides whether
// they come out right).
TEST_F(Render, TheWindowShowsTheColoursGlDrawsThroughItsColormap) {
    ASSERT_NO_FATAL_FAILURE(setUpStillScene(5));
    EXPECT_TRUE(s.gl->glWindow->showsTrueColours());
    using platform::testing::showsColour;
    using platform::testing::shownColour;
    const Window w = s.gl->glWindow->xid();
    const uint32_t clears[] = {0xFF808080, 0xFF00FFFF, 0xFFFFFF00, 0xFF800000, 0xFFFFFFFF, 0xFFFFA020};
    // Each clear is presented and finished before the window is asked for its centre pixel.
    // Without that the answer could still be the previous colour.
    for (uint32_t argb : clears) {
        s.gl->device->clear(argb, 1.0f);
        s.gl->device->present();
        platform::testing::finishDrawing();
        // Shifts bind tighter than &, so each term is one channel cut out of the ARGB value; the
        // alpha byte is left out.
        const platform::Colour want = platform::rgb(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
        EXPECT_TRUE(showsColour(shownColour(w, kWidth / 2, kHeight / 2), want)) << std::hex << argb;
    }
    const Frame f = renderFrame();
    // Where the frame is smooth: along edges and fine stripes the window's
    // pixels and GL's read-back may come from different resolves of the
    // multisampled picture.
    const auto smooth = [&f](int x, int y) {
        // A point counts as smooth when the 5 x 5 pixels around it agree with it to within 4 in
        // each channel.
        const uint32_t c = f.at(x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const uint32_t n = f.at(x + dx, y + dy);
                for (int shift : {0, 8, 16})
                    if (std::abs(int(n >> shift & 0xFF) - int(c >> shift & 0xFF)) > 4) return false;
            }
        return true;
    };
    int compared = 0;
    // A grid of every eighth pixel, at least 8 from the edges. The margin matters: smooth() looks
    // 2 pixels to each side, and Frame::at does not check its coordinates.
    for (int y = 8; y < kHeight - 8; y += 8)
        for (int x = 8; x < kWidth - 8; x += 8) {
            const uint32_t drawn = f.at(x, y);  // 0x00RRGGBB
            if (!drawn || !smooth(x, y)) continue;
            ++compared;
            // The red channel needs no mask because the top byte of drawn is 0.
            ASSERT_TRUE(showsColour(shownColour(w, x, y), platform::rgb(drawn >> 16, drawn >> 8 & 0xFF, drawn & 0xFF)))
                << "at " << x << "," << y;
        }
    // Guards against an empty check: if black or uneven points were all the grid met, the loop
    // would compare nothing and still pass.
    EXPECT_GT(compared, 100) << "the objects cover part of the window";
}

TEST_F(Render, TexturedObjectsShowTheirPicturesAndRedText) {
    ASSERT_NO_FATAL_FAILURE(setUpStillScene(6));
    const Frame f = renderFrame();
    EXPECT_GT(f.count(0, 0, kWidth, kHeight, colour::textRed), 200) << "the text is red";
    // Zero is expected here, not just few: this scene has a single text and it is red.
    EXPECT_EQ(f.count(0, 0, kWidth, kHeight, colour::textGreen), 0);
    EXPECT_GT(f.count(0, 0, kWidth, kHeight, colour::brick), kWidth * kHeight / 10) << "the backdrop's bricks";
    EXPECT_LT(f.count(0, 0, kWidth, kHeight, colour::yellow), 50) << "no vertex colours";
    // The shapes are cloned with texture coordinates, the text is not.
    const GlObjects& gl = *s.gl;
    for (platform::Mesh* m : {gl.sphereMesh.get(), gl.teapotMesh.get(), gl.torusMesh.get(), gl.polygonMesh.get(),
                              gl.cylinderMesh.get(), gl.boxMesh.get()}) {
        const platform::MeshData d = m->data();
        ASSERT_EQ(d.fvf, kTexVertexFormat);
        const auto* v = reinterpret_cast<const TexVertex*>(d.vertices.data());
        // The loop below reads the first eight vertices, so they must exist.
        ASSERT_GE(d.vertexCount(), 8u);
        // The corners of the texture are dealt out in a cycle of four: vertices 0 and 4 get (0,
        // 0), 1 and 5 get (1, 0). Looking at eight vertices shows that the cycle repeats.
        const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(v[i].u, corners[i % 4][0]) << i;
            EXPECT_EQ(v[i].v, corners[i % 4][1]) << i;
        }
    }
    // Without texture coordinates the text takes its colour from its vertices, hence the plain
    // format.
    const platform::MeshData text = s.gl->textMesh->data();
    ASSERT_EQ(text.fvf, kPlainVertexFormat);
    EXPECT_EQ(reinterpret_cast<const PlainVertex*>(text.vertices.data())[0].colour, kRed);
}

// Draws the same still scene with fVary near its two ends and compares the pictures pixel by
// pixel. That works because nothing turns between the two frames, so a difference can come only
// from the value.
TEST_F(Render, ShaderScenesChangeColourAsFVarySweeps) {
    for (int test : {7, 8}) {
        SCOPED_TRACE(test);
        ASSERT_NO_FATAL_FAILURE(setUpStillScene(test));
        s.fVary = 1.0f;
        const Frame high = renderFrame();
        // render() passes the value on in the fourth component of f4Vary, so this is looked at
        // after the frame.
        EXPECT_FLOAT_EQ(s.f4Vary[3], 1.0f);
        s.fVary = 0.01f;
        const Frame low = renderFrame();
        int changed = 0, same = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t a = high.at(x, y), b = low.at(x, y);
                // The largest difference in a single channel decides. A sum over the channels
                // would let several small changes pass for a real one.
                const int d = std::max({std::abs(colour::r(a) - colour::r(b)), std::abs(colour::g(a) - colour::g(b)),
                                        std::abs(colour::b(a) - colour::b(b))});
                changed += d > 40;
                // Black is left out, since background that is equal in both frames would say
                // nothing about the backdrop.
                same += a == b && a != 0;
            }
        EXPECT_GT(changed, kWidth * kHeight / 10) << "the objects follow fVary";
        // The backdrop goes through the plain texture effect.
        EXPECT_GT(same, kWidth * kHeight / 5) << "the polygon backdrop stays as it is";
        EXPECT_GT(high.count(0, 0, kWidth, kHeight, colour::textRed), 200) << "the text is drawn without effect";
        cleanup(s);
    }
}

// A run through the phases, on real devices and scenes, whose frames are
// stand-ins that move a fake clock by 1 ms: the log comes out exactly.
struct PhaseRun {
    testing::FakeRun run;
    // The command line is read by the FakeRun, which is built first, so the window size is known
    // when the window is made. FakeRun replaces the render step but not the set-up, so devices,
    // textures and effects are the real ones.
    explicit PhaseRun(const char* commandLine) : run(commandLine, 1'000'000) {
        run.s.windowSystem = platform::x11::openWindowSystem();
        makeGlWindow(run.s, 0, 0, run.s.windowWidth, run.s.windowHeight, "phases");
        run.s.window->show();
        run.s.window->waitUntilMapped();
        run.s.escapeBaseline = platform::escapeKeyStateFromServer();
        run.s.autoRun = 1;
    }
    std::string go() {
        while (!run.s.runEnded) phaseStep(run.s);
        return run.log();
    }
};

// The heading of a run over several tests. A run of one test starts its log with a line naming
// that test instead.
const char* const kHeadings =
    "               ..................... Frames Per Second ......................\n"
    " Resolution    Shaded WireEgg     500 Texture  Colour Texture   Pixel  Vertex\n"
    "                  Egg   Vsync   Cubes  Tunnel Objects Objects Shader2 Shader2\n\n";

// Besides the log this follows the captions, so it steps through the phases itself and does not
// use go().
TEST(Phases, FullRunWritesTheRowCellByCellWithoutShaders) {
    ASSERT_TRUE(platform::openDisplay());
    ASSERT_EQ(chdir(TRELLISOR_DATA_DIR), 0);
    platform::overrideShaderVersions(0xFFFF0104, 0xFFFE0104);
    PhaseRun p("A S 5 W 640 H 480 NOC");
    // The caption after each test names the next one.
    std::vector<std::string> captions;
    while (!p.run.s.runEnded) {
        // Noted before the step, because the step moves the phase on and the caption is wanted
        // from the step that did the recording.
        const bool recording = p.run.s.phase == RecordTest;
        phaseStep(p.run.s);
        if (recording) captions.push_back(p.run.s.captionText);
    }
    const std::string log = p.run.log();
    const std::vector<std::string> expected = {"    Egg Wireframe, Vsync ", "    Wireframe 500 Cubes ",
                                               "    Textured Tunnel ",      "    Plain Colour Objects ",
                                               "    Textured Objects ",     "    Pixel Shader 2.0 ",
                                               "    Vertex Shader 2.0 ",    "    Finished "};
    EXPECT_EQ(captions, expected);
    // Outside the fixture there is no TearDown to clear the override, so it is done by hand.
    platform::overrideShaderVersions(0, 0);
    EXPECT_FALSE(p.run.s.runFailed);
    // Frames of 1 ms give 1000.0 in six cells; the last two hold the text for a missing shader
    // model. The size is that of the window, 640 x 480, and not the 1024 x 768 set as the
    // screen's.
    EXPECT_EQ(log, std::string(kHeadings) + "  640  480 32  1000.0  1000.0  1000.0  1000.0  1000.0  1000.0 PS2 N/A VS2 N/A \n");
    EXPECT_EQ(p.run.s.singleTestMode, 0);
}

TEST(Phases, SingleShaderTestWithoutShadersSaysSoAndDrawsNothing) {
    ASSERT_TRUE(platform::openDisplay());
    ASSERT_EQ(chdir(TRELLISOR_DATA_DIR), 0);
    struct Case {
        const char* commandLine;
        const char* log;
    };
    const Case cases[] = {
        {"T 7 A S 5 W 640 H 480 NOC", "  Pixel Shader 2.0 at 640 x 480 x 32 bits\n  Pixel Shader Not Available\n\n"},
        {"T 8 A S 5 W 640 H 480 NOC", "  Vertex Shader 2.0 at 640 x 480 x 32 bits\n  Vertex Shader Not Available\n\n"},
    };
    for (const Case& c : cases) {
        platform::overrideShaderVersions(0xFFFF0104, 0xFFFE0104);
        PhaseRun p(c.commandLine);
        EXPECT_EQ(p.go(), c.log);
        platform::overrideShaderVersions(0, 0);
        // Not even the calibration frames may be drawn: the test is passed over before its timing
        // starts.
        EXPECT_EQ(p.run.clock.frames, 0) << "no frame is rendered";
        EXPECT_FALSE(p.run.s.runFailed);
    }
}

// Tests 1 to 3 load no textures, so a wrong file name does not show until the set-up of test 4. By
// then three rates are in the row, and they must stay there with the reason below them.
TEST(Phases, MissingTextureFailsTheTunnelAfterTheFirstThreeTests) {
    ASSERT_TRUE(platform::openDisplay());
    ASSERT_EQ(chdir(TRELLISOR_DATA_DIR), 0);
    PhaseRun p("A S 5 W 640 H 480 F2 nosuch.bmp");
    const std::string log = p.go();
    EXPECT_TRUE(p.run.s.runFailed);
    EXPECT_EQ(log, std::string(kHeadings) + "  640  480 32  1000.0  1000.0  1000.0 " +
                       "\n  nosuch.bmp file not found\n  Commands: A S 5 W 640 H 480 F2 nosuch.bmp\n" +
                       "\n InitVB Failed\n\n");
}

// Breaks one effect file at a time and checks which number the log gives. The same broken file
// gives 1 in test 4 and 2 in test 7, so the number tells the place of the load, not the file.
TEST(Phases, BrokenEffectFileGivesItsNumberedText) {
    ASSERT_TRUE(platform::openDisplay());
    struct Case {
        const char* commandLine;
        const char* broken;
        const char* heading;
        const char* line;
    };
    const Case cases[] = {
        {"T 4 A S 5 W 640 H 480", "OneEffect.fx", " Textured Tunnel", "\nD3DXCreateEffectFromFile 1 failed\n"},
        {"T 7 A S 5 W 640 H 480", "OneEffect.fx", " Pixel Shader 2.0", "\nD3DXCreateEffectFromFile 2 failed\n"},
        {"T 7 A S 5 W 640 H 480", "pixel.shd", " Pixel Shader 2.0", "\nD3DXCreateEffectFromFile 3 failed\n"},
        {"T 8 A S 5 W 640 H 480", "vertex.shd", " Vertex Shader 2.0", "\nD3DXCreateEffectFromFile 4 failed\n"},
    };
    char dir[] = "/tmp/trellisor_fx_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const char* const files[] = {"egg.x", "OneEffect.fx", "pixel.shd", "vertex.shd", "tile1.bmp", "tile2.bmp",
                                 "tile4.bmp", "atile256.bmp", "windows.bmp"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        // All files are written anew for each case, which also replaces the one the previous case
        // broke. The others are sound copies, so the broken effect is the only cause of failure.
        for (const char* f : files) {
            std::ifstream in(std::string(TRELLISOR_DATA_DIR) + "/" + f, std::ios::binary);
            std::ofstream out(std::string(dir) + "/" + f, std::ios::binary);
            // The text has the shape of an effect with a known technique, but its shader is no
            // GLSL, so loading fails when the shader is compiled and not because the file is
            // missing.
            if (strcasecmp(f, c.broken) == 0) out << "technique OneTexture\npass P0\nvertex_shader {{\nnot glsl\n}}\n";
            else out << in.rdbuf();
        }
        ASSERT_EQ(chdir(dir), 0);
        PhaseRun p(c.commandLine);
        const std::string log = p.go();
        EXPECT_TRUE(p.run.s.runFailed);
        EXPECT_EQ(log, std::string(" ") + c.heading + " at 640 x 480 x 32 bits\n" + c.line + "\n InitVB Failed\n\n");
    }
    for (const char* f : files) std::remove((std::string(dir) + "/" + f).c_str());
    rmdir(dir);
    // The process still stands in the directory that was just removed, so it goes back to one that
    // exists.
    chdir(TRELLISOR_DATA_DIR);
}

// A window mapped over the program's during test 2 (as a lock screen or a
// notification is): the server skipped drawing under it, so the block gives
// the reason in place of the rate and the run ends, not as a failure.
TEST(Phases, AWindowOverTheProgramEndsTheRunWithoutTheRate) {
    ASSERT_TRUE(platform::openDisplay());
    ASSERT_EQ(chdir(TRELLISOR_DATA_DIR), 0);
    PhaseRun p("A S 5 W 640 H 480 NOC");
    // Test 2 under way (its set-up raised the window).
    while (!p.run.s.runEnded && (p.run.s.currentTest < 2 || p.run.s.phase != RunTest)) phaseStep(p.run.s);
    std::string log;
    {
        // The cover stays mapped until the end of this block, so it lies over the window for the
        // rest of the run. It is just 50 x 50 pixels: covering a small part is enough to spoil the
        // rate.
        platform::testing::CoverWindow cover(100, 100, 50, 50);
        ASSERT_TRUE(cover.valid());
        log = p.go();
    }
    EXPECT_FALSE(p.run.s.runFailed);
    EXPECT_EQ(p.run.s.notShownTest, 2);
    EXPECT_TRUE(p.run.s.window->viewFaultSeen());
    // The rate of test 1 was recorded before the cover appeared and stays; the cell of test 2 is
    // not written.
    EXPECT_EQ(log, std::string(kHeadings) + "  640  480 32  1000.0 " +
                       "\n The window was covered during test 2; the rates are not valid\n\n");
}

// Kept last: the X error it provokes counts for the rest of the process.
TEST(XErrors, RatesMeasuredWhileTheServerReportedErrorsAreNotLogged) {
    ASSERT_TRUE(platform::openDisplay());
    ASSERT_EQ(chdir(TRELLISOR_DATA_DIR), 0);
    PhaseRun p("A S 5 W 640 H 480 NOC");
    while (!p.run.s.runEnded && p.run.s.currentTest < 3) phaseStep(p.run.s);
    // A request that fails: the error reaches the program only later.
    platform::testing::sendAFailingRequest();
    // X requests are answered asynchronously, so the error turns up while later steps run. The
    // rates of tests 1 and 2 were logged before the request was sent and stay; that of test 3 is
    // replaced by the reason.
    const std::string log = p.go();
    // Unlike the covered window, errors from the server make the run a failed one.
    EXPECT_TRUE(p.run.s.runFailed);
    EXPECT_EQ(log, std::string(kHeadings) + "  640  480 32  1000.0  1000.0 " +
                       "\n The X server reported errors during the run; the rates are not valid\n\n");
}

}  // namespace
}  // namespace trellisor
