// The body model: both persons' collision proxies in a rigid-body collision
// world, which measure how far the two bodies (and each body with itself)
// interpenetrate, and the body-part meshes placed on the bones for drawing
// and export. Single precision throughout (vec3/mat3).
//
// The program holds one instance for its whole run; the free functions at
// the end reach whichever instance is registered as current.
#pragma once

#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/part_mesh.h"
#include "model/vec_math.h"

struct dxWorld;
struct dxSpace;
struct dxBody;
struct dxGeom;
struct dxJointGroup;

// One row of the part table: the mesh file, its scale in default bone
// lengths and the axis telling which end of the part sits at the joint.
struct BodyPartEntry {
    std::string file;
    vec3 scale;
    vec3 axis;
};

// Largest joint coordinate (in magnitude) the collision proxies are posed on:
// bone lengths, centres and sizes computed from such joints in single
// precision stay finite (the squared length of a bone between two joints
// this far out is about 1.2e37, a float holds 3.4e38).
constexpr double kMaxProxyCoordinate = 1e18;

// Every value finite and within kMaxProxyCoordinate.
bool jointsFitProxies(const std::vector<double>& joints);

class BodyModel {
public:
    static constexpr int kJoints = 17;
    static constexpr int kProxies = 18;   // 17 bones plus the lower chest capsule
    static constexpr int kPartMeshes = 19;  // 17 bones plus the two hand balls

    // Builds the rest pose, loads the part meshes from `partsFolder`
    // ("parts/sphere.obj" and so on) and creates the collision world.
    explicit BodyModel(const std::string& partsFolder = "parts");
    ~BodyModel();
    BodyModel(const BodyModel&) = delete;
    BodyModel& operator=(const BodyModel&) = delete;

    // Poses the proxies on two lists of 51 values (x, y, z of 17 joints) and
    // measures the penetration totals and contact flags. Lists that are too
    // short, not finite or beyond kMaxProxyCoordinate are refused with a
    // message (false) and leave the model as it was.
    bool computePenetrations(std::vector<double> jointsA, std::vector<double> jointsB);
    bool updateBodyModel(std::vector<Point3> A, std::vector<Point3> B);

    // Drawing: need a current OpenGL context.
    void drawOdePrimitives(int person);
    void drawBodyParts(int person);
    static void drawTriangles(std::vector<vec3> vertices, std::vector<vec3> normals);

    void initBodyRestPose();
    void loadPartMeshes();
    // The mesh file of each part (most files serve several parts).
    std::vector<std::string> partMeshFiles() const;
    void computeBoneFrames();
    // Part k placed on person's current pose; `normals` (a copy of the part's
    // normals) is rotated in place.
    std::vector<vec3> placePartMesh(int person, int k, std::vector<vec3>& normals) const;
    void rebuildBodyMeshes();
    PartMesh getBodyMeshA() const;
    PartMesh getBodyMeshB() const;

    // Last posed joints, person 0 (A) and 1 (B).
    float bodyJoints[2][kJoints][3];
    vec3 restPose[2][kJoints];
    float boneLengths[2][kJoints];
    BodyPartEntry partTable[kPartMeshes];
    bool partEnabled[kJoints];
    PartMesh partMeshes[kPartMeshes];
    vec3 partSizes[kJoints];
    mat3 boneFrames[2][kJoints];
    PartMesh bodyMeshes[2];

    // Results of the last computePenetrations.
    bool contactFlags[2][kProxies];
    float bodyPenetrationAB;
    float bodySelfPenetrationA;
    float bodySelfPenetrationB;

    int collisionGroups[kProxies];
    int bodyParents[kProxies];

    // Collision world. Body 18 p + i carries proxy i of person p.
    dxWorld* world;
    dxSpace* space;
    dxJointGroup* jointGroup;
    dxBody* bodies[2 * kProxies];
    dxGeom* geoms[2 * kProxies];
    int bodyIndices[2 * kProxies];

private:
    std::string partsFolder_;

    void setBodyParents();
    void createCollisionWorld();
    void rebuildCollisionShapes();
    static void nearCallback(void* data, dxGeom* g1, dxGeom* g2);
    void drawOdeGeom(dxGeom* geom) const;
    vec3 joint(int person, int j) const;
};

// The body model the free functions below act on. The program registers its
// instance before main; tests register their own.
BodyModel* currentBodyModel();
void setCurrentBodyModel(BodyModel* model);
// The current body model; ends the process with a message when none is set.
BodyModel& bodyModel();

bool updateBodyModel(std::vector<Point3> A, std::vector<Point3> B);
bool computePenetrations(std::vector<double> jointsA, std::vector<double> jointsB);
void drawOdePrimitives(int person);
void drawBodyParts(int person);
void rebuildBodyMeshes();
PartMesh getBodyMeshA();
PartMesh getBodyMeshB();
