// The readers of outside files refuse damaged input with a reason: pictures
// shorter than their headers say or with bad sizes, and .x files whose
// counts the file cannot hold.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/geometry/picture.h"
#include "platform/geometry/x_file_mesh.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 24-bit bottom-up BMP of w x h: red rising left to right, green down.
Bytes makeBmp(int w, int h) {
    const int stride = (w * 3 + 3) / 4 * 4;
    Bytes b(54 + static_cast<size_t>(stride) * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b[54 + static_cast<size_t>(h - 1 - y) * stride + x * 3];
            p[0] = 7;                           // blue
            p[1] = static_cast<uint8_t>(y * 10);  // green
            p[2] = static_cast<uint8_t>(x * 20);  // red
        }
    return b;
}

Bytes encoded(bool png) {
    std::vector<uint8_t> rgb(8 * 8 * 3, 100);
    Bytes out;
    auto sink = [](void* context, void* data, int size) {
        auto* o = static_cast<Bytes*>(context);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (png) stbi_write_png_to_func(sink, &out, 8, 8, 3, rgb.data(), 8 * 3);
    else stbi_write_jpg_to_func(sink, &out, 8, 8, 3, rgb.data(), 90);
    return out;
}

bool decode(const Bytes& b, Picture& p, std::string& why) { return decodePicture(b.data(), b.size(), 4, p, why); }

TEST(Picture, GoodFilesDecodeRowsFromTheTop) {
    Picture p;
    std::string why;
    ASSERT_TRUE(decode(makeBmp(5, 3), p, why)) << why;
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 3);
    ASSERT_EQ(p.pixels.size(), 5u * 3 * 4);
    const uint8_t* last = &p.pixels[(2 * 5 + 4) * 4];  // row 2, column 4
    EXPECT_EQ(last[0], 80);
    EXPECT_EQ(last[1], 20);
    EXPECT_EQ(last[2], 7);
    EXPECT_EQ(last[3], 255);
    ASSERT_TRUE(decodePicture(makeBmp(5, 3).data(), makeBmp(5, 3).size(), 3, p, why)) << why;
    EXPECT_EQ(p.pixels.size(), 5u * 3 * 3);
    for (bool png : {true, false}) {
        ASSERT_TRUE(decode(encoded(png), p, why)) << (png ? "PNG: " : "JPEG: ") << why;
        EXPECT_EQ(p.width, 8);
    }
}

TEST(Picture, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"BMP cut to 100 bytes", [] { Bytes b = makeBmp(64, 64); b.resize(100); return b; }, "truncated"},
        {"BMP one byte short", [] { Bytes b = makeBmp(64, 64); b.pop_back(); return b; }, "truncated"},
        {"BMP with its declared size wrong but short of pixels",
         [] { Bytes b = makeBmp(64, 64); b.resize(b.size() - 200); put32(b, 2, 0); return b; }, "truncated"},
        {"BMP of width 0", [] { Bytes b = makeBmp(4, 4); put32(b, 18, 0); return b; }, "out of range"},
        {"BMP of height 2000000000", [] { Bytes b = makeBmp(4, 4); put32(b, 22, 2000000000); return b; },
         "out of range"},
        {"BMP of width 100000", [] { Bytes b = makeBmp(4, 4); put32(b, 18, 100000); return b; }, "out of range"},
        {"BMP of 7 bits a pixel", [] { Bytes b = makeBmp(4, 4); put16(b, 28, 7); return b; }, "bits a pixel"},
        {"BMP compressed with RLE", [] { Bytes b = makeBmp(4, 4); put32(b, 30, 1); return b; }, "compression"},
        {"BMP with pixels past the end", [] { Bytes b = makeBmp(4, 4); put32(b, 10, 5000); return b; }, "truncated"},
        {"BMP with a bad header size", [] { Bytes b = makeBmp(4, 4); put32(b, 14, 7); return b; }, "header size"},
        {"BMP of its signature only", [] { return Bytes{'B', 'M'}; }, "too short"},
        {"PNG cut in half", [] { Bytes b = encoded(true); b.resize(b.size() / 2); return b; }, "truncated"},
        {"JPEG cut in half", [] { Bytes b = encoded(false); b.resize(b.size() / 2); return b; }, "truncated"},
        {"PNG with damaged data",
         [] { Bytes b = encoded(true); for (size_t i = 41; i < b.size() - 16; ++i) b[i] ^= 0x5A; return b; },
         "cannot be decoded"},
        {"empty file", [] { return Bytes{}; }, "not a BMP"},
        {"text", [] { const char* t = "hello, world"; return Bytes(t, t + 12); }, "not a BMP"},
    };
    for (const Case& c : cases) {
        Picture p;
        p.width = 99;
        std::string why;
        EXPECT_FALSE(decode(c.make(), p, why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(p.pixels.empty() && p.width == 0) << c.name;
    }
}

TEST(Picture, ReadFileNamesTheFileAndTheReason) {
    Picture p;
    std::string why;
    EXPECT_FALSE(readPicture("/nonexistent/tile.bmp", 4, p, why));
    EXPECT_NE(why.find("/nonexistent/tile.bmp: No such file or directory"), std::string::npos) << why;
    const std::string path = testing::TempDir() + "cut.bmp";
    Bytes b = makeBmp(16, 16);
    b.resize(100);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    EXPECT_FALSE(readPicture(path.c_str(), 4, p, why));
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("truncated"), std::string::npos) << why;
}

std::string xFile(const std::string& body) { return "xof 0303txt 0032\n" + body; }

TEST(XFileCounts, CountsTheFileCannotHoldAreRefused) {
    const std::string goodMesh =
        "Mesh M {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n"
        " MeshNormals {\n 1;\n 0.0;0.0;1.0;;\n 1;\n 3;0,0,0;;\n }\n"
        " MeshMaterialList {\n 1;\n 1;\n 0;;\n Material R { 1.0;0.0;0.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n }\n}\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // null: accepted
    };
    const Case cases[] = {
        {"a good mesh", xFile(goodMesh), nullptr},
        {"a template named Mesh", xFile("template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
                                        " array Vector vertices[nVertices];\n}\n" + goodMesh), nullptr},
        {"2000000000 vertices", xFile("Mesh M {\n 2000000000;\n 0.0;0.0;0.0;;\n 0;;\n}\n"), "vertex count 2000000000"},
        {"a count beyond 64 bits", xFile("Mesh {\n 99999999999999999999999;\n}\n"), "vertex count"},
        {"2000000000 faces", xFile("Mesh M {\n 1;\n 0.0;0.0;0.0;;\n 2000000000;\n 3;0,0,0;;\n}\n"), "face count"},
        {"a face of 2000000000 indices", xFile("Mesh M {\n 1;\n 0.0;0.0;0.0;;\n 1;\n 2000000000;0,0,0;;\n}\n"),
         "face index count"},
        {"normals", xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshNormals {\n 900000000;\n 0;0;1;;\n 0;;\n }\n}\n"),
         "MeshNormals block's vertex count"},
        {"texture coordinates", xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshTextureCoords {\n 70000000;\n 0;0;;\n }\n}\n"),
         "MeshTextureCoords"},
        {"material indices", xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshMaterialList {\n 1;\n 123456789;\n 0;;\n }\n}\n"),
         "face index count 123456789"},
        {"a material index beyond the materials",
         xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshMaterialList {\n 1;\n 1;\n 1;;\n { R }\n }\n}\n"),
         "beyond its materials"},
        {"fewer materials than named",
         xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshMaterialList {\n 2;\n 1;\n 0;;\n { R }\n }\n}\n"),
         "names 2 materials but holds 1"},
        {"something else among the materials",
         xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshMaterialList {\n 1;\n 1;\n 0;;\n Materia0;-1.0;;\n }\n}\n"),
         "something other than materials"},
        {"two material lists in one mesh",
         xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshMaterialList {\n 1;\n 1;\n 0;;\n { R }\n }\n"
               " MeshMaterialList {\n 1;\n 1;\n 0;;\n { R }\n }\n}\n"),
         "more than one MeshMaterialList"},
        {"a face of no corners", xFile("Mesh M {\n 3;\n 0;0;0;,1;0;0;,0;1;0;;\n 2;\n 3;0,1,2;,0;;\n}\n"),
         "fewer than three corners"},
        {"a negative count", xFile("Mesh M {\n -1;\n 0;0;0;;\n}\n"), "vertex count is negative"},
        {"a mesh whose name runs into other characters",
         xFile("Mesh M\x01\xff {\n 2000000000;\n 0;0;0;;\n}\n"), "vertex count 2000000000"},
        {"a material whose keyword runs into its name",
         xFile("Mesh M {\n 1;\n 0;0;0;;\n 0;;\n MeshMaterialList {\n 1;\n 1;\n 0;;\n Material\x1fR { 1;1;1;1;; }\n }\n}\n"),
         "something other than materials"},
        {"binary form", "xof 0303bin 0032\n\x01\x02\x03\x04", "text form"},
        {"not an .x file", "hello there, nothing here", "not a DirectX"},
    };
    for (const Case& c : cases) {
        std::string why;
        const bool ok = checkXFileCounts(c.text.data(), c.text.size(), why);
        if (!c.reason) {
            EXPECT_TRUE(ok) << c.name << ": " << why;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

}  // namespace
}  // namespace platform
