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

// One part file as read, before it is placed and scaled: the body model
// reads each distinct file once and places it for every part that uses it.
struct ObjFile {
    enum class Status { Read, CannotOpen, Unparsable };
    Status status = Status::Read;
    std::vector<vec3> positions;
    std::vector<vec2> texCoords;  // (u, -v) of the file
    std::vector<vec3> normals;
    std::vector<int> positionIndices, texIndices, normalIndices;  // per corner, 1-based
    vec3 maxP{-9999999.0f, -9999999.0f, -9999999.0f};  // bounding box of the positions
    vec3 minP{9999999.0f, 9999999.0f, 9999999.0f};
};

// Reads a part file without a word; a failure shows in the status only.
ObjFile readObjFile(const std::string& path);

// Reads a part file into `mesh` (emptied first), placed by `axis` and scaled
// so that its extent along the axis (or its largest extent when the axis is
// zero) becomes sx, sy or sz; `sizeOut` receives the stored extents.
// On any failure it prints a message, leaves `mesh` empty and returns false.
bool loadObj(const std::string& path, PartMesh& mesh, float sx, float sy, float sz,
             const vec3& axis, vec3& sizeOut);
// The same from a file read already; `path` names it in the messages.
bool loadObj(const ObjFile& file, const std::string& path, PartMesh& mesh, float sx, float sy, float sz,
             const vec3& axis, vec3& sizeOut);
