/*
 * Lays out a rest pose from default bone lengths and directions, reads the part meshes once and
 * scales them to those lengths, and places each part on the current pose through per-bone rotation
 * frames. computePenetrations writes bodyJoints and runs computeBoneFrames. placePartMesh and
 * rebuildBodyMeshes then read the boneFrames and boneLengths that call left behind. The free
 * functions at the end forward to the instance held in g_current.
 */
#include "model/body_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// Named joint indices; the unnamed joints 3 and 6 take the default branch in every joint switch
// below.
enum {
    ROOT = 0, CHEST = 1, L_SHOULDER = 2, L_HAND = 4, R_SHOULDER = 5, R_HAND = 7, HEAD = 8,
    L_HIP = 9, L_KNEE = 10, L_ANKLE = 11, L_FOOT = 12, R_HIP = 13, R_KNEE = 14, R_ANKLE = 15, R_FOOT = 16
};

// Default bone lengths, indexed by the joint that ends the bone; the root
// takes the left hip's.
constexpr float kDefaultLength[BodyModel::kJoints] = {
    0.128885f, 0.211712f, 0.173511f, 0.225885f, 0.261302f, 0.1678f,   0.225885f, 0.261301f, 0.18208f,
    0.128885f, 0.318104f, 0.340275f, 0.110319f, 0.126027f, 0.320031f, 0.335133f, 0.111747f};

// Bone directions of the rest pose (arms spread along x, legs slightly apart).
constexpr vec3 kRestDirection[BodyModel::kJoints] = {
    vec3(0, 0, 0),   vec3(0, 1, 0),  vec3(1, 0, 0),  vec3(1, 0, 0),
    vec3(1, 0, 0),   vec3(-1, 0, 0), vec3(-1, 0, 0), vec3(-1, 0, 0),
    vec3(0, 1, 0),   vec3(0.4472136f, -0.8944272f, 0), vec3(0, -1, 0), vec3(0, -1, 0),
    vec3(0, 0, 1),   vec3(-0.4472136f, -0.8944272f, 0), vec3(0, -1, 0), vec3(0, -1, 0),
    vec3(0, 0, 1)};

// Source row for partTable. file is a bare name that loadPartMeshes prefixes with the parts
// folder, and an all-zero axis makes placePartMesh scale the part uniformly.
struct PartRow {
    const char* file;
    vec3 scale;
    vec3 axis;
};

// Rows 0–16 belong to the joint that ends each bone, and rows 17 and 18 are the left and right
// hand balls. scale is a multiple of the bone length, or of the hand's thickness for the balls.
constexpr PartRow kPartRows[BodyModel::kPartMeshes] = {
    {"sphere.obj", vec3(1, 1, 1), vec3(0, 0, 0)},
    {"2sphere.obj", vec3(2, 1, 0.75f), vec3(0, -1, 0)},
    {"capsule_horizontal.obj", vec3(1, 1.2f, 1.2f), vec3(-1, 0, 0)},
    {"capsule_horizontal.obj", vec3(1, 0.9f, 0.9f), vec3(-1, 0, 0)},
    {"capsule_horizontal.obj", vec3(1, 0.9f, 0.9f), vec3(-1, 0, 0)},
    {"capsule_horizontal.obj", vec3(1, 1.2f, 1.2f), vec3(1, 0, 0)},
    {"capsule_horizontal.obj", vec3(1, 0.9f, 0.9f), vec3(1, 0, 0)},
    {"capsule_horizontal.obj", vec3(1, 0.9f, 0.9f), vec3(1, 0, 0)},
    {"sphere.obj", vec3(0.75f, 1, 0.75f), vec3(0, -1, 0)},
    {"sphere.obj", vec3(0.8f, 0.8f, 0.8f), vec3(0, 0, 0)},
    {"capsule_vertical.obj", vec3(1, 1, 1), vec3(0, 1, 0)},
    {"capsule_vertical.obj", vec3(1, 1, 1), vec3(0, 1, 0)},
    {"roundedCuboid.obj", vec3(0.75f, 0.4f, 1), vec3(0, 0, -1)},
    {"sphere.obj", vec3(0.8f, 0.8f, 0.8f), vec3(0, 0, 0)},
    {"capsule_vertical.obj", vec3(1, 1, 1), vec3(0, 1, 0)},
    {"capsule_vertical.obj", vec3(1, 1, 1), vec3(0, 1, 0)},
    {"roundedCuboid.obj", vec3(0.75f, 0.4f, 1), vec3(0, 0, -1)},
    {"sphere.obj", vec3(1, 1, 1), vec3(0, 0, 0)},
    {"sphere.obj", vec3(1, 1, 1), vec3(0, 0, 0)}};

// Within one person, two proxies that share a nonzero group are never counted as self-penetration,
// while group 0 takes no part in this filter. For example, proxies 1 and 8 are both in group 2.
constexpr int kCollisionGroups[BodyModel::kProxies] = {1, 2, 2, 0, 0, 2, 0, 0, 2, 1, 1, 0, 0, 1, 1, 0, 0, 2};

// The rotation that turns unit direction `from` onto `to` (identity when
// they are (anti)parallel within the rotation's tolerance).
mat3 rotationBetween(const vec3& from, const vec3& to)
{
    mat3 r;
    // Rotates about from × to by the angle between the two directions; the vector output of
    // rodriguesRotation is discarded.
    vec3 axis = cross(from, to);
    vec3 unused;
    rodriguesRotation(axis, static_cast<float>(vec3Angle(to, from)), unused, r);
    return r;
}

// Set by setCurrentBodyModel and reset to null by the destructor of the model registered here.
BodyModel* g_current = nullptr;

}  // namespace

BodyModel::BodyModel(const std::string& partsFolder)
    : bodyPenetrationAB(0.0f), bodySelfPenetrationA(0.0f), bodySelfPenetrationB(0.0f), world(nullptr),
      space(nullptr), jointGroup(nullptr), partsFolder_(partsFolder)
{
    for (int p = 0; p < 2; ++p) {
        for (int k = 0; k < kJoints; ++k) {
            for (int c = 0; c < 3; ++c)
                bodyJoints[p][k][c] = 0.0f;
            restPose[p][k] = vec3();
            boneLengths[p][k] = 0.0f;
            boneFrames[p][k] = identity3D();
        }
        for (int i = 0; i < kProxies; ++i)
            contactFlags[p][i] = false;
    }
    for (int k = 0; k < kJoints; ++k) {
        partSizes[k] = vec3();
        partEnabled[k] = false;
    }
    for (int i = 0; i < 2 * kProxies; ++i) {
        bodies[i] = nullptr;
        geoms[i] = nullptr;
        // Each body's user data points at its own entry, so nearCallback reads back the body index
        // and derives the person and proxy from it.
        bodyIndices[i] = i;
    }
    setBodyParents();
    for (int i = 0; i < kProxies; ++i)
        collisionGroups[i] = kCollisionGroups[i];
    // Must come before loadPartMeshes, which scales parts by the boneLengths set here. bodyIndices
    // must already be filled before createCollisionWorld stores their addresses.
    initBodyRestPose();
    loadPartMeshes();
    createCollisionWorld();
}

void BodyModel::setBodyParents()
{
    // -1 gives the root no parent, so nearCallback's neighbour test never matches on it.
    bodyParents[0] = -1;
    for (int i = 1; i < kJoints; ++i)
        bodyParents[i] = kJointParents[i];
    // The lower chest capsule (17) hangs from the root, so contacts between the two are skipped as
    // neighbours.
    bodyParents[17] = 0;
}

vec3 BodyModel::joint(int person, int j) const
{
    return vec3(bodyJoints[person][j][0], bodyJoints[person][j][1], bodyJoints[person][j][2]);
}

void BodyModel::initBodyRestPose()
{
    for (int p = 0; p < 2; ++p) {
        for (int k = 0; k < kJoints; ++k)
            boneLengths[p][k] = kDefaultLength[k];
        restPose[p][0] = vec3(0.0f, 0.16f, 0.0f);
        for (int k = 1; k < kJoints; ++k)
            restPose[p][k] = restPose[p][kJointParents[k]] + kRestDirection[k] * boneLengths[p][k];
        // joint() therefore reads the rest pose until the first computePenetrations.
        for (int k = 0; k < kJoints; ++k)
            for (int c = 0; c < 3; ++c)
                bodyJoints[p][k][c] = restPose[p][k][c];
    }
}

std::vector<std::string> BodyModel::partMeshFiles() const
{
    std::vector<std::string> files;
    for (const BodyPartEntry& e : partTable)
        files.push_back(e.file);
    return files;
}

void BodyModel::loadPartMeshes()
{
    // Rows 17 and 18 get table entries here but are loaded only inside the hand branch below.
    for (int k = 0; k < kPartMeshes; ++k) {
        partTable[k].file = partsFolder_ + "/" + kPartRows[k].file;
        partTable[k].scale = kPartRows[k].scale;
        partTable[k].axis = kPartRows[k].axis;
    }
    for (int k = 0; k < kJoints; ++k)
        partEnabled[k] = true;

    // Most files serve several parts: each is read once, and every part
    // placed from it reports its own troubles as if it had read the file.
    std::map<std::string, ObjFile> files;
    // std::map nodes do not move on insertion, so a reference returned for one path stays valid
    // while later paths are added.
    auto fileOf = [&files](const std::string& path) -> const ObjFile& {
        auto it = files.find(path);
        if (it == files.end())
            it = files.emplace(path, readObjFile(path)).first;
        return it->second;
    };
    // A part that fails to load stays empty and is drawn as nothing.
    for (int k = 0; k < kJoints; ++k) {
        // Parts are scaled by person 0's default lengths; later poses of either person are handled
        // as stretch in placePartMesh. For example, the left hand (row 4) is read at 0.261302 ×
        // 0.2351718 × 0.2351718.
        const float L = boneLengths[0][k];
        const BodyPartEntry& e = partTable[k];
        loadObj(fileOf(e.file), e.file, partMeshes[k], L * e.scale.x, L * e.scale.y, L * e.scale.z, e.axis,
                partSizes[k]);
        if (k == L_HAND || k == R_HAND) {
            // The hand ball's diameter is the forearm's thickness.
            const int ball = k == L_HAND ? 17 : 18;
            const BodyPartEntry& b = partTable[ball];
            // The ball is sized from the hand's measured y extent rather than from a bone length,
            // and its own measured size is discarded.
            const float d = partSizes[k].y;
            vec3 ballSize;
            loadObj(fileOf(b.file), b.file, partMeshes[ball], d * b.scale.x, d * b.scale.y, d * b.scale.z, b.axis,
                    ballSize);
        }
    }
}

void BodyModel::computeBoneFrames()
{
    // Also refreshes boneLengths from the posed joints. The proxies and placePartMesh use these as
    // current lengths, and the root's length is the hip-to-hip distance.
    for (int k = 0; k < kJoints; ++k) {
        for (int p = 0; p < 2; ++p) {
            const int parent = kJointParents[k];
            if (k == ROOT)
                boneLengths[p][k] = length(joint(p, L_HIP) - joint(p, R_HIP));
            else
                boneLengths[p][k] = length(joint(p, k) - joint(p, parent));

            const vec3* rest = restPose[p];
            mat3 F;
            if (k == ROOT) {
                // F1 aligns the rest hip line with the current one, then F2 aligns the
                // root-to-hip-midpoint direction. Both are measured against the rest pose.
                mat3 F1 = rotationBetween(unit(rest[L_HIP] - rest[R_HIP]), unit(joint(p, L_HIP) - joint(p, R_HIP)));
                vec3 restDown = (rest[L_HIP] + rest[R_HIP]) * 0.5f - rest[ROOT];
                vec3 down = (joint(p, L_HIP) + joint(p, R_HIP)) * 0.5f - joint(p, ROOT);
                mat3 F2 = rotationBetween(unit(restDown), unit(down));
                F = F2 * F1;
            } else if (k == CHEST) {
                // Chest and feet frames are built from the current joints alone. Two cross
                // products make the axes orthonormal, with y kept exactly along the spine and x
                // re-derived from the shoulder line.
                vec3 y = unit(joint(p, CHEST) - joint(p, ROOT));
                vec3 x = unit(joint(p, L_SHOULDER) - joint(p, R_SHOULDER));
                vec3 z = unit(cross(x, y));
                vec3 x2 = unit(cross(y, z));
                F = transpose(mat3(x2, y, z));  // the axes as columns
            } else if (k == L_FOOT || k == R_FOOT) {
                const int knee = k == L_FOOT ? L_KNEE : R_KNEE;
                const int ankle = k == L_FOOT ? L_ANKLE : R_ANKLE;
                // For a foot, z runs exactly from the ankle to the foot joint, and y is re-derived
                // perpendicular to it from the knee direction.
                vec3 y = unit(joint(p, knee) - joint(p, ankle));
                vec3 f = unit(joint(p, k) - joint(p, ankle));
                vec3 x = unit(cross(y, f));
                vec3 y2 = unit(cross(f, x));
                F = transpose(mat3(x, y2, f));  // the axes as columns
            } else {
                // Other bones only turn their rest direction onto the current one, so twist about
                // the bone is not captured.
                F = rotationBetween(unit(rest[k] - rest[parent]), unit(joint(p, k) - joint(p, parent)));
            }
            boneFrames[p][k] = F;
        }
    }
}

std::vector<vec3> BodyModel::placePartMesh(int person, int k, std::vector<vec3>& normals) const
{
    std::vector<vec3> placed = partMeshes[k].vertices;
    const vec3* rest = restPose[person];

    vec3 anchor;
    // The head part sits a fifth of the way from the chest to the head joint. The root part sits
    // at the centroid of the root and both hips, hip parts on the hip joint, and every other part
    // on its parent joint.
    if (k == HEAD) {
        const vec3 chest = joint(person, CHEST);
        anchor = chest + (joint(person, HEAD) - chest) * 0.2f;
    } else if (k == ROOT) {
        anchor = (joint(person, ROOT) + joint(person, L_HIP) + joint(person, R_HIP)) * 0.33333334f;
    } else if (k == L_HIP || k == R_HIP) {
        anchor = joint(person, k);
    } else {
        anchor = joint(person, kJointParents[k]);
    }

    // For example, a bone posed at 0.3 with a rest length of 0.2 gives t = 1.5. For the hands,
    // half the hand's thickness (the ball's radius) is taken off first so the ball fits at the
    // end.
    float current = boneLengths[person][k];
    float restLength = k == ROOT ? length(rest[L_HIP] - rest[ROOT]) : length(rest[k] - rest[kJointParents[k]]);
    if (k == L_HAND || k == R_HAND)
        current -= 0.5f * partSizes[k].y;  // leave room for the hand ball
    const float t = current / restLength;

    // The major axis is the component of largest magnitude. An all-zero axis, as in rows 0 and 9,
    // leaves major at -1, and the part is then scaled uniformly by t.
    int major = -1;
    float largest = 0.0f;
    const vec3& axis = partTable[k].axis;
    for (int l = 0; l < 3; ++l) {
        if (std::fabs(axis[l]) > largest) {
            largest = std::fabs(axis[l]);
            major = l;
        }
    }

    const mat3& F = boneFrames[person][k];
    for (vec3& v : placed) {
        if (major < 0)
            v = v * t;
        else
            v[major] *= t;
        v = F * v + anchor;
    }
    // Normals get only the rotation, not the stretch.
    for (vec3& n : normals)
        n = F * n;
    return placed;
}

void BodyModel::rebuildBodyMeshes()
{
    for (int p = 0; p < 2; ++p) {
        // The loops stop at kJoints, so the merged mesh holds the 17 bone parts but not the hand
        // balls.
        std::vector<vec3> placed[kJoints], placedNormals[kJoints];
        for (int k = 0; k < kJoints; ++k) {
            if (!partEnabled[k])
                continue;
            placedNormals[k] = partMeshes[k].normals;
            placed[k] = placePartMesh(p, k, placedNormals[k]);
        }
        PartMesh& body = bodyMeshes[p];
        body.clear();
        int positionOffset = 0, cornerOffset = 0;
        for (int k = 0; k < kJoints; ++k) {
            if (!partEnabled[k])
                continue;
            const PartMesh& part = partMeshes[k];
            body.vertices.insert(body.vertices.end(), placed[k].begin(), placed[k].end());
            body.normals.insert(body.normals.end(), placedNormals[k].begin(), placedNormals[k].end());
            // Indices are shifted by running totals so each part points into its own slice of the
            // merged arrays. This holds only while each part has one vertexToCorner entry per
            // vertex.
            for (int index : part.faceVertexIndices)
                body.faceVertexIndices.push_back(index + positionOffset);
            for (int corner : part.vertexToCorner)
                body.vertexToCorner.push_back(corner + cornerOffset);
            positionOffset += static_cast<int>(part.vertexToCorner.size());
            cornerOffset += static_cast<int>(part.faceVertexIndices.size());
        }
    }
}

PartMesh BodyModel::getBodyMeshA() const
{
    // Returned by value, so the caller's copy is unaffected by later rebuilds.
    return bodyMeshes[0];
}

PartMesh BodyModel::getBodyMeshB() const
{
    return bodyMeshes[1];
}

bool BodyModel::updateBodyModel(std::vector<Point3> A, std::vector<Point3> B)
{
    // false means the pose was refused and the model left unchanged.
    return computePenetrations(flattenPoints(A), flattenPoints(B));
}

// ---------------------------------------------------------------------------
// The program-wide instance and the free functions that reach it.

BodyModel* currentBodyModel()
{
    return g_current;
}

void setCurrentBodyModel(BodyModel* model)
{
    g_current = model;
}

BodyModel& bodyModel()
{
    if (!g_current) {
        std::fprintf(stderr, "No body model has been set up.\n");
        std::abort();
    }
    return *g_current;
}

bool updateBodyModel(std::vector<Point3> A, std::vector<Point3> B)
{
    // Each forwarder goes through bodyModel(), so calling any of them with no instance registered
    // ends the process.
    return bodyModel().updateBodyModel(std::move(A), std::move(B));
}

bool computePenetrations(std::vector<double> jointsA, std::vector<double> jointsB)
{
    return bodyModel().computePenetrations(std::move(jointsA), std::move(jointsB));
}

void drawOdePrimitives(int person)
{
    bodyModel().drawOdePrimitives(person);
}

void drawBodyParts(int person)
{
    bodyModel().drawBodyParts(person);
}

void rebuildBodyMeshes()
{
    bodyModel().rebuildBodyMeshes();
}

PartMesh getBodyMeshA()
{
    return bodyModel().getBodyMeshA();
}

PartMesh getBodyMeshB()
{
    return bodyModel().getBodyMeshB();
}
