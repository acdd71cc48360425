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

struct FileCloser {
    std::FILE* f;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

bool failParse(PartMesh& mesh)
{
    std::printf("File can't be read by our simple parser :-( Try exporting with other options\n");
    // A partial mesh would carry face numbers without positions into the
    // merged body meshes and their OBJ export.
    mesh.clear();
    return false;
}

}  // namespace

bool loadObj(const std::string& path, PartMesh& mesh, float sx, float sy, float sz,
             const vec3& axis, vec3& sizeOut)
{
    mesh.clear();
    FileCloser file{std::fopen(path.c_str(), "r")};
    if (!file.f) {
        std::printf("Cannot open the file: %s!\n  Are you in the right path ?\n", path.c_str());
        kv::pauseForKey();
        return false;
    }

    std::vector<vec3> positions;
    std::vector<vec2> texCoords;
    std::vector<vec3> fileNormals;
    std::vector<int> texIndices, normalIndices;
    vec3 maxP(-9999999.0f, -9999999.0f, -9999999.0f);
    vec3 minP(9999999.0f, 9999999.0f, 9999999.0f);

    char token[256];
    while (std::fscanf(file.f, "%255s", token) == 1) {
        const std::string t(token);
        if (t == "v") {
            vec3 p;
            if (std::fscanf(file.f, "%f %f %f\n", &p.x, &p.y, &p.z) != 3)
                return failParse(mesh);
            positions.push_back(p);
            for (int l = 0; l < 3; ++l) {
                if (p[l] > maxP[l])
                    maxP[l] = p[l];
                if (p[l] < minP[l])
                    minP[l] = p[l];
            }
        } else if (t == "vt") {
            float u, v;
            if (std::fscanf(file.f, "%f %f\n", &u, &v) != 2)
                return failParse(mesh);
            texCoords.push_back(vec2(u, -v));
        } else if (t == "vn") {
            vec3 n;
            if (std::fscanf(file.f, "%f %f %f\n", &n.x, &n.y, &n.z) != 3)
                return failParse(mesh);
            fileNormals.push_back(n);
        } else if (t == "f") {
            int p[3], tx[3], n[3];
            if (std::fscanf(file.f, "%d/%d/%d %d/%d/%d %d/%d/%d\n", &p[0], &tx[0], &n[0], &p[1], &tx[1],
                            &n[1], &p[2], &tx[2], &n[2]) != 9)
                return failParse(mesh);
            for (int c = 0; c < 3; ++c) {
                mesh.faceVertexIndices.push_back(p[c]);
                texIndices.push_back(tx[c]);
                normalIndices.push_back(n[c]);
            }
        } else {
            char rest[1001];
            if (!std::fgets(rest, sizeof rest, file.f))
                break;
        }
    }

    // Every corner must refer to an existing position, texture coordinate
    // and normal.
    const int np = static_cast<int>(positions.size());
    const int nt = static_cast<int>(texCoords.size());
    const int nn = static_cast<int>(fileNormals.size());
    for (size_t j = 0; j < mesh.faceVertexIndices.size(); ++j) {
        if (mesh.faceVertexIndices[j] < 1 || mesh.faceVertexIndices[j] > np || texIndices[j] < 1 ||
            texIndices[j] > nt || normalIndices[j] < 1 || normalIndices[j] > nn) {
            std::printf("Invalid face numbers in %s\n", path.c_str());
            mesh.clear();
            return false;
        }
    }

    vec3 extent = maxP - minP;
    vec3 offset;
    float divisor = 0.0f;
    bool hasAxis = false;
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
        mesh.clear();
        return false;
    }

    const vec3 s(sx, sy, sz);
    mesh.vertexToCorner.assign(positions.size(), 0);
    for (size_t j = 0; j < mesh.faceVertexIndices.size(); ++j) {
        const vec3& P = positions[mesh.faceVertexIndices[j] - 1];
        mesh.vertices.push_back(vec3(sx / divisor * (P.x + offset.x), sy / divisor * (P.y + offset.y),
                                     sz / divisor * (P.z + offset.z)));
        mesh.uvs.push_back(texCoords[texIndices[j] - 1]);
        mesh.normals.push_back(fileNormals[normalIndices[j] - 1]);
        mesh.vertexToCorner[mesh.faceVertexIndices[j] - 1] = static_cast<int>(j);
    }
    for (int l = 0; l < 3; ++l)
        sizeOut[l] = extent[l] * s[l] / divisor;
    return true;
}
