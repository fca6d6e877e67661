// The device, the scenes of tests 1 to 3 and an effect pass on a real X
// server with Mesa, read back with glReadPixels.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <unistd.h>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/display.h"
#include "platform/gl_device.h"
#include "platform/gl_effect.h"
#include "platform/gl_mesh.h"
#include "platform/gl_window.h"
#include "trellisor/command_line.h"
#include "trellisor/device_setup.h"
#include "trellisor/frame_loop.h"
#include "trellisor/geometry.h"
#include "trellisor/vertex_data.h"
#include "support/timer.h"

namespace trellisor {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Frame {
    std::vector<uint8_t> rgba;
    uint32_t at(int x, int y) const {  // y from the top
        const uint8_t* p = &rgba[((kHeight - 1 - y) * kWidth + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    int litPixels() const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += at(x, y) != 0;
        return n;
    }
};

class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::openDisplay());
        chdir(TRELLISOR_DATA_DIR);  // egg.x and the effect files
    }
    void SetUp() override {
        s.autoRun = 1;
        s.windowWidth = kWidth;
        s.windowHeight = kHeight;
        s.aspect = static_cast<float>(kWidth) / kHeight;
        s.tunnelHalfWidth = (s.aspect - 1.0f) * 0.5f + 1.1f;
        s.firstInit = 0;
        copyTestNames(s);
        s.window = std::make_unique<platform::GlWindow>(0, 0, kWidth, kHeight, "render test");
        s.window->show();
        s.window->waitUntilMapped();
    }
    void TearDown() override { platform::overrideShaderVersions(0, 0); }

    void setUpTest(int test) {
        s.currentTest = s.lastTest = test;
        ASSERT_EQ(InitD3D(s), kOk);
        ASSERT_EQ(InitGeometry(s), kOk);
        if (test >= 3) {
            ASSERT_EQ(InitVB(s), kOk);
            s.device->setLighting(false);
        }
    }

    // The frame render() draws, read back from the front buffer after it
    // was presented.
    Frame renderFrame() {
        render(s);
        glFinish();
        Frame f;
        f.rgba.resize(kWidth * kHeight * 4);
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        return f;
    }

    D3DTestState s;
};

TEST_F(Render, LitEggIsShadedSolidAndItsWireframeIsLinesOnly) {
    setUpTest(1);
    const Frame solid = renderFrame();
    const int solidLit = solid.litPixels();
    EXPECT_GT(solidLit, kWidth * kHeight / 20) << "the egg covers part of the window";
    std::set<uint32_t> shades;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (solid.at(x, y)) shades.insert(solid.at(x, y));
    EXPECT_GT(shades.size(), 20u) << "lighting shades the egg";
    EXPECT_EQ(solid.at(0, 0), 0u) << "cleared to black";
    cleanup(s);

    setUpTest(2);
    const Frame wire = renderFrame();
    EXPECT_GT(wire.litPixels(), 500);
    // Inside the egg's outline the lines leave gaps.
    int inside = 0, gaps = 0;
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
    EXPECT_GT(coloured, kWidth * kHeight / 10);
    EXPECT_GT(maxX - minX, kWidth / 3);
    EXPECT_GT(maxY - minY, kHeight / 2);
    EXPECT_NEAR((minX + maxX) / 2, kWidth / 2, kWidth / 8);
    EXPECT_NEAR((minY + maxY) / 2, kHeight / 2, kHeight / 8);
}

TEST_F(Render, ShapesAreClonedToPlainVerticesAndPainted) {
    setUpTest(3);
    struct Shape {
        platform::Mesh* mesh;
        uint32_t a, b;
    };
    const Shape shapes[] = {{s.sphereMesh.get(), 0xFFFFFF00, 0xFFFF0000}, {s.teapotMesh.get(), 0xFF00FFFF, 0xFF0000FF},
                            {s.torusMesh.get(), 0xFF00FFFF, 0xFF007F00}, {s.polygonMesh.get(), 0xFFB200B2, 0xFF0000FF},
                            {s.cylinderMesh.get(), 0xFFFF9900, 0xFF4CFF00}, {s.boxMesh.get(), 0xFFE50000, 0xFF4C00FF}};
    for (const Shape& shape : shapes) {
        ASSERT_TRUE(shape.mesh);
        const platform::MeshData d = shape.mesh->data();
        ASSERT_EQ(d.fvf, kPlainVertexFormat);
        const auto* v = reinterpret_cast<const PlainVertex*>(d.vertices.data());
        const uint32_t n = d.vertexCount();
        for (uint32_t i = 0; i + 1 < n; i += 2) {
            ASSERT_EQ(v[i].colour, shape.a) << i;
            ASSERT_EQ(v[i + 1].colour, shape.b) << i;
        }
        if (n % 2) {
            EXPECT_EQ(v[n - 1].colour, 0xFFFFFFFFu) << "the odd last vertex keeps its cloned white";
        }
    }
    // The polygon has 11 vertices: its last keeps the clone's colour.
    EXPECT_EQ(s.polygonMesh->numVertices(), 11u);
    const platform::MeshData text = s.textMesh->data();
    ASSERT_EQ(text.fvf, kPlainVertexFormat);
    for (uint32_t i = 0; i < text.vertexCount(); ++i)
        ASSERT_EQ(reinterpret_cast<const PlainVertex*>(text.vertices.data())[i].colour, kRed);
}

TEST_F(Render, EffectPassDrawsATexturedQuad) {
    setUpTest(1);
    platform::Device& dev = *s.device;
    std::string why;
    auto effect = platform::Effect::fromFile(dev, "OneEffect.fx", why);
    ASSERT_TRUE(effect) << why;
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto texture = platform::Texture::fromPixels(2, 2, texels);
    ASSERT_TRUE(texture);
    // A quad over the whole window in clip space, texture rows from the top.
    const TexVertex quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    auto vb = dev.createVertexBuffer(sizeof quad, kTexVertexFormat);
    ASSERT_TRUE(vb);
    std::memcpy(vb->lock(0, 0), quad, sizeof quad);
    vb->unlock();
    for (auto t : {platform::TransformType::World, platform::TransformType::View, platform::TransformType::Projection})
        dev.setTransform(t, glm::mat4(1.0f));
    dev.clear(0xFF000000, 1.0f);
    ASSERT_TRUE(effect->setTechnique("OneTexture"));
    ASSERT_TRUE(effect->setTexture("texture0", texture.get()));
    EXPECT_FALSE(effect->setTechnique("NoSuchTechnique"));
    EXPECT_FALSE(effect->setFloat("texture0", 1.0f)) << "wrong type";
    unsigned passes = 0;
    ASSERT_TRUE(effect->begin(&passes));
    EXPECT_EQ(passes, 1u);
    ASSERT_TRUE(effect->beginPass(0));
    dev.setStreamSource(vb.get(), 0, 20);
    dev.setFVF(kTexVertexFormat);
    dev.drawPrimitive(platform::PrimitiveType::TriangleStrip, 0, 2);
    effect->endPass();
    effect->end();
    std::vector<uint8_t> rgba(kWidth * kHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[((kHeight - 1 - y) * kWidth + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // At the texel centres the filtered texture is the texel itself.
    const int left = kWidth / 4, right = kWidth * 3 / 4, top = kHeight / 4, bottom = kHeight * 3 / 4;
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 4) return false;
        return true;
    };
    EXPECT_TRUE(near(at(left, top), 0xFF0000)) << "top left texel " << std::hex << at(left, top);
    EXPECT_TRUE(near(at(right, top), 0x00FF00)) << "top right " << std::hex << at(right, top);
    EXPECT_TRUE(near(at(left, bottom), 0x0000FF)) << "bottom left " << std::hex << at(left, bottom);
    EXPECT_TRUE(near(at(right, bottom), 0xFFFFFF)) << "bottom right " << std::hex << at(right, bottom);
    effect.reset();
    vb.reset();
    texture.reset();
}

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
    s.logFile = std::tmpfile();
    s.currentTest = s.lastTest = 1;
    ASSERT_EQ(InitD3D(s), kOk);
    EXPECT_EQ(InitGeometry(s), kOk);
    ASSERT_EQ(chdir(here), 0);
    std::remove(egg.c_str());
    rmdir(dir);
    EXPECT_EQ(s.eggMaterialCount, 2);
    EXPECT_FALSE(s.eggTextures[1]);
    // Ambient follows diffuse.
    EXPECT_FLOAT_EQ(s.eggMaterials[1].ambient.b, 1.0f);
    EXPECT_FLOAT_EQ(s.eggMaterials[0].ambient.r, 1.0f);
    std::rewind(s.logFile);
    char text[200] = {};
    std::fread(text, 1, sizeof text - 1, s.logFile);
    EXPECT_STREQ(text, "\n Could not find texture map\n\n");
}

TEST_F(Render, BrokenEffectFailsToCompile) {
    setUpTest(1);
    std::string why;
    EXPECT_FALSE(platform::Effect::fromText(*s.device,
                                            "technique T\npass P\nvertex_shader {{\n#version 330 core\nnot glsl\n}}\n"
                                            "fragment_shader {{\n#version 330 core\nvoid main() {}\n}}\n",
                                            why));
    EXPECT_NE(why.find("vertex shader"), std::string::npos) << why;
}

TEST_F(Render, ShaderModelSeamClearsOnlyTheMissingShader) {
    platform::overrideShaderVersions(0xFFFF0104, 0xFFFE0200);
    s.currentTest = s.lastTest = 1;
    ASSERT_EQ(InitD3D(s), kOk);
    EXPECT_EQ(s.ps2Available, 0);
    EXPECT_EQ(s.vs2Available, 1);
    EXPECT_EQ(std::string(s.adapterText).rfind(" ", 0), 0u);
    EXPECT_GT(std::string(s.adapterText).size(), 2u);
}

TEST_F(Render, SynchronisedPresentationKeepsToTheRefresh) {
    s.currentTest = s.lastTest = 2;
    ASSERT_EQ(InitD3D(s), kOk);
    support::TimerState t;
    s.device->present();
    support::startTimer(t);
    for (int i = 0; i < 20; ++i) {
        s.device->clear(0xFF000000, 1.0f);
        s.device->present();
    }
    support::endTimer(t);
    EXPECT_LE(20 / t.elapsedSecs, 70.0) << "presents per second";
}

}  // namespace
}  // namespace trellisor
