/*
 * Loads part meshes from a small OBJ dialect in two stages. readObjFile collects positions,
 * texture coordinates, normals, per-corner index triples and the bounding box, and records any
 * failure only in a status. loadObj then checks every index, places and scales the positions, and
 * unrolls everything into per-corner arrays of a PartMesh. Keeping the stages apart lets one read
 * file be placed several times with different sizes and axes.
 */
#include "model/part_mesh.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

void PartMesh::clear()
{
    vertices.clear();
    uvs.clear();
    normals.clear();
    faceVertexIndices.clear();
    vertexToCorner.clear();
}

namespace {

// Closes the file on every return of readObjFile, including the early returns for unparsable
// lines.
struct FileCloser {
    std::FILE* f;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

// Nothing of a file the parser gave up on is kept.
ObjFile unparsable(ObjFile& obj)
{
    obj = ObjFile();
    obj.status = ObjFile::Status::Unparsable;
    return obj;
}

}  // namespace

ObjFile readObjFile(const std::string& path)
{
    ObjFile obj;
    FileCloser file{std::fopen(path.c_str(), "r")};
    if (!file.f) {
        obj.status = ObjFile::Status::CannotOpen;
        return obj;
    }

    char token[256];
    // The width 255 keeps each token inside the 256-byte buffer.
    while (std::fscanf(file.f, "%255s", token) == 1) {
        const std::string t(token);
        if (t == "v") {
            vec3 p;
            if (std::fscanf(file.f, "%f %f %f\n", &p.x, &p.y, &p.z) != 3)
                return unparsable(obj);
            obj.positions.push_back(p);
            for (int l = 0; l < 3; ++l) {
                // The box starts inverted, so the first vertex sets both bounds; a file without
                // vertices keeps it inverted.
                if (p[l] > obj.maxP[l])
                    obj.maxP[l] = p[l];
                if (p[l] < obj.minP[l])
                    obj.minP[l] = p[l];
            }
        } else if (t == "vt") {
            float u, v;
            if (std::fscanf(file.f, "%f %f\n", &u, &v) != 2)
                return unparsable(obj);
            obj.texCoords.push_back(vec2(u, -v));
        } else if (t == "vn") {
            vec3 n;
            if (std::fscanf(file.f, "%f %f %f\n", &n.x, &n.y, &n.z) != 3)
                return unparsable(obj);
            obj.normals.push_back(n);
        } else if (t == "f") {
            int p[3], tx[3], n[3];
            // Only the full p/t/n triangle form is accepted. A quad, or p//n without a texture
            // index, misses the count of 9 and makes the file unparsable.
            if (std::fscanf(file.f, "%d/%d/%d %d/%d/%d %d/%d/%d\n", &p[0], &tx[0], &n[0], &p[1], &tx[1],
                            &n[1], &p[2], &tx[2], &n[2]) != 9)
                return unparsable(obj);
            for (int c = 0; c < 3; ++c) {
                obj.positionIndices.push_back(p[c]);
                obj.texIndices.push_back(tx[c]);
                obj.normalIndices.push_back(n[c]);
            }
        } else {
            // Any other keyword, such as a comment or a group name, has the rest of its line
            // skipped; the end of the file stops the loop.
            char rest[1001];
            if (!std::fgets(rest, sizeof rest, file.f))
                break;
        }
    }
    return obj;
}

bool loadObj(const ObjFile& obj, const std::string& path, PartMesh& mesh, float sx, float sy, float sz,
             const vec3& axis, vec3& sizeOut)
{
    mesh.clear();
    if (obj.status == ObjFile::Status::CannotOpen) {
        std::printf("Cannot open the file: %s!\n  Are you in the right path ?\n", path.c_str());
        kv::pauseForKey();
        return false;
    }
    if (obj.status == ObjFile::Status::Unparsable) {
        // A partial mesh would carry face numbers without positions into the
        // merged body meshes and their OBJ export.
        std::printf("File can't be read by our simple parser :-( Try exporting with other options\n");
        return false;
    }

    // Every corner must refer to an existing position, texture coordinate
    // and normal.
    const int np = static_cast<int>(obj.positions.size());
    const int nt = static_cast<int>(obj.texCoords.size());
    const int nn = static_cast<int>(obj.normals.size());
    for (size_t j = 0; j < obj.positionIndices.size(); ++j) {
        // Numbers are 1-based, so 0 and OBJ's negative relative numbers are refused, as are
        // numbers beyond the lists.
        if (obj.positionIndices[j] < 1 || obj.positionIndices[j] > np || obj.texIndices[j] < 1 ||
            obj.texIndices[j] > nt || obj.normalIndices[j] < 1 || obj.normalIndices[j] > nn) {
            std::printf("Invalid face numbers in %s\n", path.c_str());
            return false;
        }
    }

    const vec3& maxP = obj.maxP;
    const vec3& minP = obj.minP;
    vec3 extent = maxP - minP;
    vec3 offset;
    float divisor = 0.0f;
    bool hasAxis = false;
    // A zero axis component centres the part on that axis, a component of 1 moves its maximum to
    // 0, and any other non-zero component moves its minimum to 0. The last non-zero axis supplies
    // the divisor. Example: axis (0,1,0) with y from 2 to 5 gives offset.y = -5 and divisor 3, so
    // y maps to sy/3*(y-5), from -sy to 0.
    for (int l = 0; l < 3; ++l) {
        if (axis[l] == 0.0f) {
            offset[l] = -(maxP[l] + minP[l]) / 2.0f;
        } else {
            offset[l] = axis[l] == 1.0f ? -maxP[l] : -minP[l];
            divisor = extent[l];
            hasAxis = true;
        }
    }
    if (!hasAxis)
        divisor = std::max(extent.x, std::max(extent.y, extent.z));
    // A flat or empty part has no extent to scale by.
    if (!(divisor > 0.0f)) {
        std::printf("Part mesh without extent along its scaling axis: %s\n", path.c_str());
        return false;
    }

    const vec3 s(sx, sy, sz);
    mesh.faceVertexIndices = obj.positionIndices;
    mesh.vertexToCorner.assign(obj.positions.size(), 0);
    const size_t corners = obj.positionIndices.size();
    mesh.vertices.reserve(corners);
    mesh.uvs.reserve(corners);
    mesh.normals.reserve(corners);
    for (size_t j = 0; j < corners; ++j) {
        // Each corner gets its own copy of position, uv and normal, so a shared OBJ vertex appears
        // once per corner that uses it.
        const vec3& P = obj.positions[obj.positionIndices[j] - 1];
        mesh.vertices.push_back(vec3(sx / divisor * (P.x + offset.x), sy / divisor * (P.y + offset.y),
                                     sz / divisor * (P.z + offset.z)));
        mesh.uvs.push_back(obj.texCoords[obj.texIndices[j] - 1]);
        mesh.normals.push_back(obj.normals[obj.normalIndices[j] - 1]);
        mesh.vertexToCorner[obj.positionIndices[j] - 1] = static_cast<int>(j);
    }
    for (int l = 0; l < 3; ++l)
        sizeOut[l] = extent[l] * s[l] / divisor;
    return true;
}

bool loadObj(const std::string& path, PartMesh& mesh, float sx, float sy, float sz,
             const vec3& axis, vec3& sizeOut)
{
    return loadObj(readObjFile(path), path, mesh, sx, sy, sz, axis, sizeOut);
}
