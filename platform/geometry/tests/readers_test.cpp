// The .x reader refuses files whose counts the file cannot hold, with a
// reason, before it allocates for them (pictures: picture_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry/x_file_mesh.h"

namespace platform {
namespace {

// Puts the header of the text form in front, so a case is judged by its body. The cases about the
// header itself spell out their whole text.
std::string xFile(const std::string& body) { return "xof 0303txt 0032\n" + body; }

TEST(XFileCounts, CountsTheFileCannotHoldAreRefused) {
    // Three vertices, one triangle, one normal shared by its corners and one material, with every
    // count matching what follows. It shows that the checks let a correct file through.
    const std::string goodMesh =
        "Mesh M {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n"
        " MeshNormals {\n 1;\n 0.0;0.0;1.0;;\n 1;\n 3;0,0,0;;\n }\n"
        " MeshMaterialList {\n 1;\n 1;\n 0;;\n Material R { 1.0;0.0;0.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n }\n}\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // null: accepted
    };
    // Most refused cases state a large count and then give one value or none, so a reader that
    // allocated by the count would ask for gigabytes. 99999999999999999999999 does not fit 64 bits
    // and must not wrap round to a small number. The template case puts a GUID where a mesh has
    // its vertex count, so the reader has to tell the two apart and still accept the mesh behind
    // it. Stray bytes in a mesh's name must not hide its count.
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
        // The length is passed along with the pointer, so the check works on a counted range of
        // bytes.
        const bool ok = checkXFileCounts(c.text.data(), c.text.size(), why);
        // Accepted cases stop here: they have no reason to look for, and find must not be given a
        // null pointer.
        if (!c.reason) {
            EXPECT_TRUE(ok) << c.name << ": " << why;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        // The reason names the count or block at fault, so a refusal that comes from a different
        // check fails the case.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

}  // namespace
}  // namespace platform
