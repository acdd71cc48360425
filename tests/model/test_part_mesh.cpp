/*
 * Tests loadObj, which reads a Wavefront OBJ part into a PartMesh that keeps a position, texture
 * coordinate and normal for each triangle corner, places the part along an axis, scales it and
 * returns its size. Each test writes its fixture into the test temporary directory and calls
 * loadObj through load, which captures what it prints. The tests then check that printed text, the
 * corner arrays and the size. A failing load must print a message and leave every array of the
 * mesh empty. The parameterised suite checks the shipped part files for their proportions and for
 * closed, outward-facing surfaces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "model/part_mesh.h"

namespace {

// The file name carries the case name, so each fixture gets its own file; ofstream truncates any
// earlier file of that name.
std::string writeFixture(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + "partmesh_" + name + ".obj";
    std::ofstream(path) << text;
    return path;
}

// Everything one loadObj call yields: its return value, its printed output, the mesh and the size
// out-parameter.
struct Loaded {
    bool ok;
    std::string out;
    PartMesh mesh;
    vec3 size;
};

// Captures standard output around the call, so tests can check that good loads print nothing and
// what failed ones print.
Loaded load(const std::string& path, vec3 scale, vec3 axis)
{
    Loaded r;
    testing::internal::CaptureStdout();
    r.ok = loadObj(path, r.mesh, scale.x, scale.y, scale.z, axis, r.size);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// All five arrays are checked, since a failed load must clear the whole mesh and not only the
// positions.
void expectEmpty(const PartMesh& m)
{
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.uvs.empty());
    EXPECT_TRUE(m.normals.empty());
    EXPECT_TRUE(m.faceVertexIndices.empty());
    EXPECT_TRUE(m.vertexToCorner.empty());
}

// Three positions spanning x 0..2, y 0..1 and z 0..1. The comment, material, object and smoothing
// lines must be skipped without output, as the first test checks that r.out is empty.
const char* kTriangle =
    "# a comment\n"
    "mtllib none.mtl\n"
    "o triangle\n"
    "v 0 0 0\n"
    "v 2 0 0\n"
    "v 0 1 1\n"
    "vt 0.25 0.75\n"
    "vn 0 0 1\n"
    "usemtl skin\n"
    "s off\n"
    "f 1/1/1 2/1/1 3/1/1\n";

}  // namespace

TEST(LoadObj, PlacesAndScalesByAxis)
{
    // Axis +y with unit scale: x and z are centred, y is shifted so the top sits at 0 and the part
    // hangs below, and everything is divided by the y extent 1; for example (2,0,0) becomes
    // (1,-1,-0.5).
    Loaded r = load(writeFixture("triangle", kTriangle), vec3(1, 1, 1), vec3(0, 1, 0));
    ASSERT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.out, "");
    const vec3 expected[3] = {vec3(-1, -1, -0.5f), vec3(1, -1, -0.5f), vec3(-1, 0, 0.5f)};
    ASSERT_EQ(r.mesh.vertices.size(), 3u);
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l)
            EXPECT_FLOAT_EQ(r.mesh.vertices[j][l], expected[j][l]) << "corner " << j;
    // Face indices keep the file's 1-based position numbers, while vertexToCorner holds 0-based
    // corner indices.
    EXPECT_EQ(r.mesh.faceVertexIndices, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.mesh.vertexToCorner, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(r.mesh.uvs.size(), 3u);
    EXPECT_FLOAT_EQ(r.mesh.uvs[0].x, 0.25f);
    // The texture v coordinate comes back negated: 0.75 in the file reads as -0.75.
    EXPECT_FLOAT_EQ(r.mesh.uvs[0].y, -0.75f);
    ASSERT_EQ(r.mesh.normals.size(), 3u);
    EXPECT_EQ(r.mesh.normals[2].z, 1.0f);
    // Size is each extent divided by the axis extent 1, times the unit scale: (2,1,1).
    EXPECT_FLOAT_EQ(r.size.x, 2.0f);
    EXPECT_FLOAT_EQ(r.size.y, 1.0f);
    EXPECT_FLOAT_EQ(r.size.z, 1.0f);
}

TEST(LoadObj, OtherAxesAndScales)
{
    const std::string path = writeFixture("triangle2", kTriangle);
    // Axis -x: the part lies on the positive side, divided by its x extent 2.
    Loaded r = load(path, vec3(4, 2, 2), vec3(-1, 0, 0));
    ASSERT_TRUE(r.ok);
    // x runs 0..2; divided by 2 and multiplied by scale 4 it becomes 0..4.
    EXPECT_FLOAT_EQ(r.mesh.vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(r.mesh.vertices[1].x, 4.0f);
    // y 1 is centred to 0.5, divided by 2 to 0.25, then multiplied by scale 2 gives 0.5.
    EXPECT_FLOAT_EQ(r.mesh.vertices[2].y, 0.5f);
    EXPECT_FLOAT_EQ(r.size.x, 4.0f);
    EXPECT_FLOAT_EQ(r.size.y, 1.0f);
    // No axis: centred, divided by the largest extent.
    r = load(path, vec3(1, 1, 1), vec3(0, 0, 0));
    ASSERT_TRUE(r.ok);
    // The largest extent is x at 2, so (0-1)/2 = -0.5; z 1 is centred to 0.5 and then halved to
    // 0.25.
    EXPECT_FLOAT_EQ(r.mesh.vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(r.mesh.vertices[2].z, 0.25f);
    // With unit scale the sizes are the extents over 2: x 2/2 = 1 and z 1/2 = 0.5.
    EXPECT_FLOAT_EQ(r.size.x, 1.0f);
    EXPECT_FLOAT_EQ(r.size.z, 0.5f);
}

TEST(LoadObj, QuadLosesFourthCornerAndUnusedPositionsMapToZero)
{
    Loaded r = load(writeFixture("quad",
                                 "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 1\nv 5 5 5\nvt 0 0\nvn 0 0 1\n"
                                 "f 1/1/1 2/1/1 3/1/1 4/1/1\nf 3/1/1 2/1/1 1/1/1\n"),
                    vec3(1, 1, 1), vec3(0, 0, 0));
    ASSERT_TRUE(r.ok) << r.out;
    // Only the first three corners of the four-corner face are kept, followed by the second face's
    // three.
    EXPECT_EQ(r.mesh.faceVertexIndices, (std::vector<int>{1, 2, 3, 3, 2, 1}));
    // last corner using each position; positions 4 and 5 are unused
    EXPECT_EQ(r.mesh.vertexToCorner, (std::vector<int>{5, 4, 3, 0, 0}));
}

TEST(LoadObj, LongTokensAreReadSafely)
{
    // 5000 characters, used as an object name and as a line of its own; the load must still
    // succeed and read the triangle that follows.
    const std::string longName(5000, 'x');
    Loaded r = load(writeFixture("longtoken", "o " + longName + "\n" + longName + "\n" + kTriangle), vec3(1, 1, 1),
                    vec3(0, 1, 0));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.mesh.vertices.size(), 3u);
}

TEST(LoadObj, RejectsDamagedFiles)
{
    // Three positions, one texture coordinate and one normal, so any face index outside 1..3, 1
    // and 1 is out of range.
    const std::string header = "v 0 0 0\nv 2 0 0\nv 0 1 1\nvt 0 0\nvn 0 0 1\n";
    const std::string parserMessage =
        "File can't be read by our simple parser :-( Try exporting with other options\n";
    struct Case {
        const char* name;
        std::string text;
        vec3 axis;
        const char* message;  // expected start of the output
    } cases[] = {
        {"noTexture", header + "f 1//1 2//1 3//1\n", vec3(0, 1, 0), parserMessage.c_str()},
        {"noNormal", header + "f 1/1 2/1 3/1\n", vec3(0, 1, 0), parserMessage.c_str()},
        {"secondFaceBad", header + "f 1/1/1 2/1/1 3/1/1\nf 1 2 3\n", vec3(0, 1, 0), parserMessage.c_str()},
        {"shortVertex", "v 0 0\n", vec3(0, 1, 0), parserMessage.c_str()},
        {"positionBeyond", header + "f 1/1/1 2/1/1 4/1/1\n", vec3(0, 1, 0), "Invalid face numbers"},
        {"positionZero", header + "f 0/1/1 2/1/1 3/1/1\n", vec3(0, 1, 0), "Invalid face numbers"},
        {"positionNegative", header + "f -1/1/1 2/1/1 3/1/1\n", vec3(0, 1, 0), "Invalid face numbers"},
        {"textureBeyond", header + "f 1/2/1 2/1/1 3/1/1\n", vec3(0, 1, 0), "Invalid face numbers"},
        {"normalZero", header + "f 1/1/1 2/1/0 3/1/1\n", vec3(0, 1, 0), "Invalid face numbers"},
        {"flatAlongAxis", "v 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1\n", vec3(0, -1, 0),
         "Part mesh without extent"},
        {"empty", "# nothing\n", vec3(0, 0, 0), "Part mesh without extent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded r;
        r.mesh.vertices.push_back(vec3(9, 9, 9));  // a stale mesh must come back empty
        testing::internal::CaptureStdout();
        r.ok = loadObj(writeFixture(c.name, c.text), r.mesh, 1, 1, 1, c.axis, r.size);
        r.out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(r.ok);
        // rfind with start position 0 checks that the output begins with the message.
        EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
        expectEmpty(r.mesh);
    }
}

TEST(LoadObj, MissingFile)
{
    // This path is never created, so opening must fail and the message must name the path.
    Loaded r = load(testing::TempDir() + "no_such_part.obj", vec3(1, 1, 1), vec3(0, 0, 0));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.out.find("Cannot open the file: " + testing::TempDir() + "no_such_part.obj!\n  Are you in the right path ?"),
              std::string::npos);
    expectEmpty(r.mesh);
}

// The generated part meshes: proportions the body model relies on, and
// closed, outward-facing surfaces with unit normals.
class GeneratedPartMesh : public testing::TestWithParam<std::pair<const char*, vec3>> {};

TEST_P(GeneratedPartMesh, ShapeAndProportions)
{
    // Part files are taken from the parts folder under KALVORA_DATA_DIR; with no axis and unit
    // scale, size gives extents relative to the largest.
    const std::string path = std::string(KALVORA_DATA_DIR) + "/parts/" + GetParam().first;
    Loaded r = load(path, vec3(1, 1, 1), vec3(0, 0, 0));
    ASSERT_TRUE(r.ok) << r.out;
    const vec3 expected = GetParam().second;  // extents relative to the largest
    for (int l = 0; l < 3; ++l)
        EXPECT_NEAR(r.size[l], expected[l], 1e-5) << "axis " << l;

    const PartMesh& m = r.mesh;
    // Three entries per triangle: corners are not shared, and vertices, normals and
    // faceVertexIndices run in parallel.
    ASSERT_EQ(m.vertices.size() % 3, 0u);
    ASSERT_FALSE(m.vertices.empty());
    std::map<std::pair<int, int>, int> directedEdges;
    double volume = 0.0;
    for (size_t t = 0; t < m.vertices.size(); t += 3) {
        const vec3 &a = m.vertices[t], &b = m.vertices[t + 1], &c = m.vertices[t + 2];
        const vec3 n = cross(b - a, c - a);
        ASSERT_GT(length(n), 0.0f) << "degenerate triangle " << t / 3;
        for (int j = 0; j < 3; ++j) {
            // Each corner normal must point to the same side as the winding's cross product, and
            // must have unit length.
            EXPECT_GT(dot(n, m.normals[t + j]), 0.0f) << "triangle " << t / 3 << " faces inwards";
            EXPECT_NEAR(length(m.normals[t + j]), 1.0f, 1e-5);
            // Edges are keyed by position numbers, so the corners of neighbouring triangles that
            // share a position also share the key.
            ++directedEdges[{m.faceVertexIndices[t + j], m.faceVertexIndices[t + (j + 1) % 3]}];
        }
        // dot(a, cross(b-a, c-a)) / 6 is the signed volume of the tetrahedron from the origin to
        // the triangle; summed over a closed surface it is positive only when the triangles wind
        // outwards.
        volume += dot(a, n) / 6.0;
    }
    EXPECT_GT(volume, 0.0);
    // Each directed edge used once and its reverse used once means every edge joins exactly two
    // triangles of opposite winding, so the surface has no holes.
    for (const auto& e : directedEdges) {
        EXPECT_EQ(e.second, 1);
        auto reverse = directedEdges.find({e.first.second, e.first.first});
        ASSERT_NE(reverse, directedEdges.end()) << "open edge";
        EXPECT_EQ(reverse->second, 1);
    }
    // every position is used by some corner
    for (size_t p = 0; p < m.vertexToCorner.size(); ++p)
        EXPECT_EQ(m.faceVertexIndices[m.vertexToCorner[p]], static_cast<int>(p) + 1);
}

// Each pair gives a file name under parts and its expected size, where the largest extent is 1.
INSTANTIATE_TEST_SUITE_P(
    Parts, GeneratedPartMesh,
    testing::Values(std::make_pair("sphere.obj", vec3(1, 1, 1)),
                    std::make_pair("2sphere.obj", vec3(2.0f / 3.1f, 1, 2.0f / 3.1f)),
                    std::make_pair("capsule_horizontal.obj", vec3(1, 0.3f, 0.3f)),
                    std::make_pair("capsule_vertical.obj", vec3(0.3f, 1, 0.3f)),
                    std::make_pair("roundedCuboid.obj", vec3(1, 1, 1))));
