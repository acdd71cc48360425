// Triangle meshes of body parts and whole bodies, and the reader of the
// part files (a small Wavefront OBJ dialect: "v", "vt", "vn" and triangular
// "f p/t/n p/t/n p/t/n" lines; everything else is skipped).
#pragma once

#include <string>
#include <vector>

#include "model/vec_math.h"

struct PartMesh {
    std::vector<vec3> vertices;          // one position per triangle corner
    std::vector<vec2> uvs;               // per corner: (u, -v) of the file
    std::vector<vec3> normals;           // per corner, as given in the file
    std::vector<int> faceVertexIndices;  // per corner: 1-based OBJ position number
    std::vector<int> vertexToCorner;     // per OBJ position: last corner using it (0 if unused)

    void clear();
};

// Reads a part file into `mesh` (emptied first), placed by `axis` and scaled
// so that its extent along the axis (or its largest extent when the axis is
// zero) becomes sx, sy or sz; `sizeOut` receives the stored extents.
// On any failure it prints a message, leaves `mesh` empty and returns false.
bool loadObj(const std::string& path, PartMesh& mesh, float sx, float sy, float sz,
             const vec3& axis, vec3& sizeOut);
