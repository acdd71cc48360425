#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <ode/ode.h>

#include "model/body_model.h"

namespace {

enum { ROOT, CHEST, LSH, LEL, LHA, RSH, REL, RHA, HEAD, LHIP, LKNEE, LANK, LFOOT, RHIP, RKNEE, RANK, RFOOT };
const int kParent[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};

using Pose = std::vector<Point3>;

Pose restPose(const BodyModel& m)
{
    Pose pose;
    for (int k = 0; k < 17; ++k)
        pose.push_back(Point3(m.restPose[0][k].x, m.restPose[0][k].y, m.restPose[0][k].z));
    return pose;
}

Pose shifted(Pose pose, double dx, double dz = 0.0)
{
    for (Point3& p : pose) {
        p.x += dx;
        p.z += dz;
    }
    return pose;
}

// Arms hanging at the sides, legs straight down: an ordinary standing pose.
Pose standing(const BodyModel& m)
{
    Pose pose = restPose(m);
    for (int side = 0; side < 2; ++side) {
        const int sh = side == 0 ? LSH : RSH, el = side == 0 ? LEL : REL, ha = side == 0 ? LHA : RHA;
        pose[el] = Point3(pose[sh].x, pose[sh].y - 0.225885, 0.0);
        pose[ha] = Point3(pose[sh].x, pose[el].y - 0.261302, 0.0);
    }
    return pose;
}

// Left forearm pushed through the own chest from the front.
Pose forearmThroughChest(const BodyModel& m)
{
    Pose pose = standing(m);
    pose[LEL] = Point3(0.12, 0.30, 0.20);
    pose[LHA] = Point3(-0.05, 0.30, -0.05);
    return pose;
}

class BodyModelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        model_ = new BodyModel(std::string(KALVORA_DATA_DIR) + "/parts");
        loadOutput_ = testing::internal::GetCapturedStdout();
        setCurrentBodyModel(model_);
    }
    static void TearDownTestSuite()
    {
        delete model_;
        model_ = nullptr;
    }
    BodyModel& m() { return *model_; }

    void pose(const Pose& a, const Pose& b) { m().updateBodyModel(a, b); }

    static BodyModel* model_;
    static std::string loadOutput_;
};

BodyModel* BodyModelTest::model_ = nullptr;
std::string BodyModelTest::loadOutput_;

const int kExistingProxies[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17};

}  // namespace

TEST_F(BodyModelTest, LoadsEveryPartAndUsesDoublePrecisionOde)
{
    EXPECT_EQ(loadOutput_, "");
    for (int k = 0; k < BodyModel::kPartMeshes; ++k)
        EXPECT_FALSE(m().partMeshes[k].vertices.empty()) << "part " << k;
    EXPECT_EQ(dCheckConfiguration("ODE_double_precision"), 1);
    EXPECT_EQ(currentBodyModel(), &m());
    // thickness of the forearm = diameter of its hand ball
    EXPECT_NEAR(m().partSizes[LHA].y, 0.9f * 0.261302f * 0.3f, 1e-5);
}

TEST_F(BodyModelTest, IdenticalPosesPenetrateEverywhere)
{
    const Pose a = standing(m());
    pose(a, a);
    EXPECT_GT(m().bodyPenetrationAB, 0.1f);
    for (int p = 0; p < 2; ++p) {
        for (int i : kExistingProxies)
            EXPECT_TRUE(m().contactFlags[p][i]) << "person " << p << " proxy " << i;
        EXPECT_FALSE(m().contactFlags[p][9]);
        EXPECT_FALSE(m().contactFlags[p][13]);
    }
    EXPECT_EQ(m().bodySelfPenetrationA, 0.0f);
    EXPECT_EQ(m().bodySelfPenetrationB, 0.0f);
}

TEST_F(BodyModelTest, PersonsApartDoNotTouchAndFlagsAreCleared)
{
    const Pose a = standing(m());
    pose(a, a);  // sets every flag, the lower chest capsule's too
    pose(a, shifted(a, 10.0));
    EXPECT_EQ(m().bodyPenetrationAB, 0.0f);
    EXPECT_EQ(m().bodySelfPenetrationA, 0.0f);
    EXPECT_EQ(m().bodySelfPenetrationB, 0.0f);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < BodyModel::kProxies; ++i)
            EXPECT_FALSE(m().contactFlags[p][i]) << "person " << p << " proxy " << i;
}

TEST_F(BodyModelTest, ForearmThroughOwnChestIsSelfPenetration)
{
    const Pose bent = forearmThroughChest(m());
    pose(bent, shifted(standing(m()), 10.0));
    const float selfA = m().bodySelfPenetrationA;
    EXPECT_GT(selfA, 0.02f);
    EXPECT_EQ(m().bodySelfPenetrationB, 0.0f);
    EXPECT_EQ(m().bodyPenetrationAB, 0.0f);
    EXPECT_TRUE(m().contactFlags[0][LHA]);
    EXPECT_TRUE(m().contactFlags[0][1] || m().contactFlags[0][17]);
    EXPECT_FALSE(m().contactFlags[1][LHA]);

    // The same measurement with the persons exchanged, and with the other
    // person posed alike far away: each self total depends on its own pose.
    pose(shifted(standing(m()), 0.0, -10.0), bent);
    EXPECT_FLOAT_EQ(m().bodySelfPenetrationB, selfA);
    EXPECT_EQ(m().bodySelfPenetrationA, 0.0f);
    pose(bent, shifted(bent, -10.0));
    EXPECT_FLOAT_EQ(m().bodySelfPenetrationA, selfA);
    EXPECT_FLOAT_EQ(m().bodySelfPenetrationB, selfA);
    EXPECT_EQ(m().bodyPenetrationAB, 0.0f);
}

TEST_F(BodyModelTest, PenetrationIsSymmetricInThePersons)
{
    const Pose a = forearmThroughChest(m());
    const Pose b = shifted(standing(m()), 0.15, 0.1);
    pose(a, b);
    const float ab = m().bodyPenetrationAB, selfA = m().bodySelfPenetrationA, selfB = m().bodySelfPenetrationB;
    EXPECT_GT(ab, 0.0f);
    pose(b, a);
    EXPECT_FLOAT_EQ(m().bodyPenetrationAB, ab);
    EXPECT_FLOAT_EQ(m().bodySelfPenetrationA, selfB);
    EXPECT_FLOAT_EQ(m().bodySelfPenetrationB, selfA);
}

TEST_F(BodyModelTest, TouchingNeighboursAreNotCounted)
{
    // Standing and the arms-out rest pose: joints touch their neighbours
    // (parent/child, same group) but no self penetration is counted.
    for (const Pose& a : {standing(m()), restPose(m())}) {
        pose(a, shifted(a, 10.0));
        EXPECT_EQ(m().bodySelfPenetrationA, 0.0f);
    }

    // Without the parent link the upper arm's contact with its clavicle
    // would count; without parent and group the neck's with the chest.
    const Pose a = restPose(m());
    m().bodyParents[LEL] = -1;
    pose(a, shifted(a, 10.0));
    EXPECT_GT(m().bodySelfPenetrationA, 0.0f);
    EXPECT_TRUE(m().contactFlags[0][LEL] && m().contactFlags[0][LSH]);
    m().bodyParents[LEL] = LSH;

    m().bodyParents[HEAD] = -1;
    m().collisionGroups[HEAD] = 0;
    pose(a, shifted(a, 10.0));
    EXPECT_GT(m().bodySelfPenetrationA, 0.0f);
    EXPECT_TRUE(m().contactFlags[0][HEAD] && m().contactFlags[0][CHEST]);
    m().bodyParents[HEAD] = CHEST;
    m().collisionGroups[HEAD] = 2;

    pose(a, shifted(a, 10.0));
    EXPECT_EQ(m().bodySelfPenetrationA, 0.0f);
}

// The default body, summed bone by bone from the root at (0, 0.16, 0): the
// default lengths along the rest directions (arms along x, hips along the
// unit vectors of (+-0.5, -1, 0), legs down, feet forward).
TEST_F(BodyModelTest, RestPoseIsTheDefaultBody)
{
    const float expected[17][3] = {
        {0, 0.16f, 0},                              // root
        {0, 0.371712f, 0},                          // chest: + 0.211712 up
        {0.173511f, 0.371712f, 0},                  // left shoulder
        {0.399396f, 0.371712f, 0},                  // left elbow: + 0.225885
        {0.660698f, 0.371712f, 0},                  // left hand: + 0.261302
        {-0.1678f, 0.371712f, 0},                   // right shoulder
        {-0.393685f, 0.371712f, 0},                 // right elbow: + 0.225885
        {-0.654986f, 0.371712f, 0},                 // right hand: + 0.261301
        {0, 0.553792f, 0},                          // head: + 0.18208 up
        {0.05763912f, 0.04472175f, 0},              // left hip: 0.128885 along (0.447, -0.894)
        {0.05763912f, -0.2733822f, 0},              // left knee: 0.318104 down
        {0.05763912f, -0.6136572f, 0},              // left ankle: 0.340275 down
        {0.05763912f, -0.6136572f, 0.110319f},      // left foot: 0.110319 forward
        {-0.05636099f, 0.04727802f, 0},             // right hip: 0.126027 along (-0.447, -0.894)
        {-0.05636099f, -0.272753f, 0},              // right knee: 0.320031 down
        {-0.05636099f, -0.607886f, 0},              // right ankle: 0.335133 down
        {-0.05636099f, -0.607886f, 0.111747f}};     // right foot: 0.111747 forward
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 17; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m().restPose[p][k][c], expected[k][c], 2e-7) << "person " << p << " joint " << k;
}

// A model just built stands both persons in the rest pose, with the default
// lengths (the root taking the left hip's, 0.128885).
TEST(BodyModelStart, BothPersonsStandInTheRestPoseWithTheDefaultLengths)
{
    testing::internal::CaptureStdout();
    const BodyModel fresh(std::string(KALVORA_DATA_DIR) + "/parts");
    testing::internal::GetCapturedStdout();
    const float lengths[17] = {0.128885f, 0.211712f, 0.173511f, 0.225885f, 0.261302f, 0.1678f,
                               0.225885f, 0.261301f, 0.18208f,  0.128885f, 0.318104f, 0.340275f,
                               0.110319f, 0.126027f, 0.320031f, 0.335133f, 0.111747f};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 17; ++k) {
            EXPECT_EQ(fresh.boneLengths[p][k], lengths[k]) << "person " << p << " bone " << k;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(fresh.bodyJoints[p][k][c], fresh.restPose[p][k][c]) << "person " << p << " joint " << k;
        }
}

TEST_F(BodyModelTest, ProxiesOnTheRestPose)
{
    const Pose a = restPose(m());
    pose(a, shifted(a, 10.0));
    const double tol = 1e-5;
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < BodyModel::kProxies; ++i) {
            SCOPED_TRACE("person " + std::to_string(p) + " proxy " + std::to_string(i));
            dGeomID g = m().geoms[18 * p + i];
            if (i == 9 || i == 13) {
                EXPECT_EQ(g, nullptr);
                continue;
            }
            ASSERT_NE(g, nullptr);
            const dReal* pos = dGeomGetPosition(g);
            const dReal* R = dGeomGetRotation(g);
            const Point3& j = a[i < 17 ? i : 0];
            const double dx = p * 10.0;
            if (i == 0) {
                ASSERT_EQ(dGeomGetClass(g), dSphereClass);
                const double hip = std::hypot(a[LHIP].x - a[RHIP].x, a[LHIP].y - a[RHIP].y);
                EXPECT_NEAR(dGeomSphereGetRadius(g), 0.5 * hip, tol);
                EXPECT_NEAR(pos[0], (a[ROOT].x + a[LHIP].x + a[RHIP].x) / 3 + dx, tol);
                EXPECT_NEAR(pos[2], (a[ROOT].y + a[LHIP].y + a[RHIP].y) / 3, tol);
                continue;
            }
            if (i == LFOOT || i == RFOOT) {
                ASSERT_EQ(dGeomGetClass(g), dBoxClass);
                dVector3 sides;
                dGeomBoxGetLengths(g, sides);
                const vec3& s = m().partSizes[i];
                EXPECT_NEAR(sides[0], s.x, tol);
                EXPECT_NEAR(sides[1], m().boneLengths[p][i], tol);  // the foot runs along body z = ODE y
                EXPECT_NEAR(sides[2], s.y, tol);
                EXPECT_NEAR(pos[1], (a[i].z + a[kParent[i]].z) / 2, tol);
                continue;
            }
            ASSERT_EQ(dGeomGetClass(g), dCapsuleClass);
            dReal radius, len;
            dGeomCapsuleGetParams(g, &radius, &len);
            // the capsule's own axis is ODE's local z: column 2 of R
            const double axis[3] = {R[2], R[6], R[10]};
            const bool horizontal = (i >= 1 && i <= 7) || i == 17;
            const int odeAxis = horizontal ? 0 : 2;
            EXPECT_NEAR(std::fabs(axis[odeAxis]), 1.0, tol);
            const vec3& s = m().partSizes[i == 17 ? 1 : i];
            if (i == 1 || i == 17) {
                const double d = std::max(s.x, s.z) * 0.5;
                EXPECT_NEAR(radius, d * 0.5, tol);
                const double l9 = 0.9 * m().boneLengths[p][1];
                EXPECT_NEAR(len, i == 1 ? l9 / 1.5 : l9 / 3.0, tol);
                const double f = i == 1 ? 0.75 : 0.25;
                EXPECT_NEAR(pos[2], a[ROOT].y + f * (a[CHEST].y - a[ROOT].y), tol);
                EXPECT_NEAR(pos[0], dx, tol);
                continue;
            }
            const double d = horizontal ? std::max(s.y, s.z) * 0.5 : std::max(s.x, s.z) * 0.5;
            EXPECT_NEAR(radius, i == HEAD ? 0.8 * d : d, tol);
            EXPECT_NEAR(len, m().boneLengths[p][i], tol);
            // positions reach ODE as (x, z, y)
            EXPECT_NEAR(pos[0], (j.x + a[kParent[i]].x) / 2 + dx, tol);
            EXPECT_NEAR(pos[1], (j.z + a[kParent[i]].z) / 2, tol);
            EXPECT_NEAR(pos[2], (j.y + a[kParent[i]].y) / 2, tol);
        }
    }
}

TEST_F(BodyModelTest, PartsOnTheRestPoseSitAtTheirAnchors)
{
    const Pose a = restPose(m());
    pose(a, a);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 17; ++k)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(m().boneFrames[p][k][r][c], r == c ? 1.0f : 0.0f, 1e-6) << "bone " << k;

    const float hipDistance = m().boneLengths[0][ROOT];
    const float restRoot = length(m().restPose[0][LHIP] - m().restPose[0][ROOT]);
    for (int k = 0; k < 17; ++k) {
        SCOPED_TRACE("part " + std::to_string(k));
        vec3 anchor = m().restPose[0][kParent[k]];
        if (k == HEAD)
            anchor = m().restPose[0][CHEST] + (m().restPose[0][HEAD] - m().restPose[0][CHEST]) * 0.2f;
        if (k == LHIP || k == RHIP)
            anchor = m().restPose[0][k];
        if (k == ROOT)
            anchor = (m().restPose[0][ROOT] + m().restPose[0][LHIP] + m().restPose[0][RHIP]) * (1.0f / 3.0f);
        // The pelvis scales with the hip distance; the forearms leave room
        // for the hand ball along their axis (x).
        float t[3] = {1, 1, 1};
        if (k == ROOT)
            t[0] = t[1] = t[2] = hipDistance / restRoot;
        if (k == LHA || k == RHA)
            t[0] = (m().boneLengths[0][k] - 0.5f * m().partSizes[k].y) / m().boneLengths[0][k];
        std::vector<vec3> normals = m().partMeshes[k].normals;
        const std::vector<vec3> placed = m().placePartMesh(0, k, normals);
        const std::vector<vec3>& loaded = m().partMeshes[k].vertices;
        ASSERT_EQ(placed.size(), loaded.size());
        for (size_t v = 0; v < placed.size(); v += 37)
            for (int l = 0; l < 3; ++l)
                EXPECT_NEAR(placed[v][l], loaded[v][l] * t[l] + anchor[l], 2e-6);
    }
    EXPECT_NEAR(hipDistance / restRoot, 0.8847, 1e-3);
}

TEST_F(BodyModelTest, FramesCarryRestDirectionsOntoTheBones)
{
    // The whole body turned a quarter about y and bent at one elbow.
    Pose a = restPose(m());
    for (Point3& q : a)
        q = Point3(q.z, q.y, -q.x);
    a[LHA] = Point3(a[LEL].x + 0.2, a[LEL].y + 0.1, a[LEL].z);
    pose(a, shifted(a, 10.0));
    for (int k = 1; k < 17; ++k) {
        SCOPED_TRACE("bone " + std::to_string(k));
        const vec3 restDir = unit(m().restPose[0][k] - m().restPose[0][kParent[k]]);
        const vec3 dir = unit(vec3(a[k].x - a[kParent[k]].x, a[k].y - a[kParent[k]].y, a[k].z - a[kParent[k]].z));
        const vec3 turned = m().boneFrames[0][k] * restDir;
        for (int l = 0; l < 3; ++l)
            EXPECT_NEAR(turned[l], dir[l], 1e-5);
        EXPECT_NEAR(std::fabs(m().boneLengths[0][k] - m().boneLengths[1][k]), 0.0f, 1e-6);
    }
    // Chest and feet frames are the full quarter turn (x -> -z, z -> x).
    const mat3 turn(vec3(0, 0, 1), vec3(0, 1, 0), vec3(-1, 0, 0));
    for (int k : {CHEST, LFOOT, RFOOT})
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m().boneFrames[0][k][r][c], turn[r][c], 1e-5) << "bone " << k;
    // Placed normals follow the frame.
    std::vector<vec3> normals = m().partMeshes[LHA].normals;
    m().placePartMesh(0, LHA, normals);
    for (size_t n = 0; n < normals.size(); n += 53) {
        const vec3 expected = m().boneFrames[0][LHA] * m().partMeshes[LHA].normals[n];
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(normals[n][l], expected[l]);
    }
}

TEST_F(BodyModelTest, FreeFunctionsReachTheCurrentModel)
{
    const Pose a = standing(m());
    updateBodyModel(a, a);
    EXPECT_GT(m().bodyPenetrationAB, 0.0f);
    computePenetrations(flattenPoints(a), flattenPoints(shifted(a, 10.0)));
    EXPECT_EQ(m().bodyPenetrationAB, 0.0f);
    rebuildBodyMeshes();
    const PartMesh bodyA = getBodyMeshA(), bodyB = getBodyMeshB();
    EXPECT_EQ(bodyA.vertices.size(), m().bodyMeshes[0].vertices.size());
    ASSERT_EQ(bodyB.vertices.size(), bodyA.vertices.size());
    EXPECT_NEAR(bodyB.vertices[0].x - bodyA.vertices[0].x, 10.0f, 1e-4);

}

TEST_F(BodyModelTest, DegenerateJointListsAreSurvived)
{
    // Every joint at one point: no bone has a direction.
    const Pose collapsed(17);
    pose(collapsed, collapsed);
    EXPECT_TRUE(std::isfinite(m().bodyPenetrationAB));
    EXPECT_GT(m().bodyPenetrationAB, 0.0f);

    // Lists that are too short, or not finite (first, middle or last
    // coordinate), are refused and leave the model as it was.
    const Pose a = standing(m());
    pose(a, shifted(a, 10.0));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(computePenetrations(std::vector<double>(10, 0.0), flattenPoints(a)));
    for (int coordinate : {0, 16, 50}) {
        std::vector<double> broken = flattenPoints(a);
        broken[coordinate] = std::nan("");
        EXPECT_FALSE(computePenetrations(flattenPoints(a), broken)) << coordinate;
        EXPECT_FALSE(computePenetrations(broken, flattenPoints(a))) << coordinate;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("expected 51 joint coordinates"), std::string::npos);
    EXPECT_NE(out.find("not finite"), std::string::npos);
    EXPECT_EQ(m().bodyPenetrationAB, 0.0f);
    EXPECT_FLOAT_EQ(m().bodyJoints[1][0][0], static_cast<float>(a[0].x + 10.0));
}

// Body meshes merged from small parts, with the index offsets worked out by
// hand.
TEST(BodyMeshes, MergeOffsetsPartsInOrder)
{
    const std::string folder = testing::TempDir() + "tiny_parts";
    std::filesystem::create_directories(folder);
    const char* tetra =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvn 0 0 1\n"
        "f 1/1/1 3/1/1 2/1/1\nf 1/1/1 2/1/1 4/1/1\nf 1/1/1 4/1/1 3/1/1\nf 2/1/1 3/1/1 4/1/1\n";
    // 5 positions, the last unused; two triangles.
    const char* pair = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 3 3 3\nvt 0 0\nvn 0 0 1\n"
                       "f 1/1/1 2/1/1 3/1/1\nf 2/1/1 4/1/1 3/1/1\n";
    for (const char* name : {"sphere.obj", "capsule_horizontal.obj", "capsule_vertical.obj", "roundedCuboid.obj"})
        std::ofstream(folder + "/" + name) << tetra;
    std::ofstream(folder + "/2sphere.obj") << pair;

    BodyModel model(folder);
    for (int k = 2; k < 17; ++k)
        model.partEnabled[k] = false;
    const Pose a = restPose(model);
    model.updateBodyModel(a, shifted(a, 1.0));
    model.rebuildBodyMeshes();

    for (int p = 0; p < 2; ++p) {
        const PartMesh& body = model.bodyMeshes[p];
        EXPECT_EQ(body.faceVertexIndices, (std::vector<int>{1, 3, 2, 1, 2, 4, 1, 4, 3, 2, 3, 4, 5, 6, 7, 6, 8, 7}));
        EXPECT_EQ(body.vertexToCorner, (std::vector<int>{6, 9, 10, 11, 12 + 0, 12 + 3, 12 + 5, 12 + 4, 12 + 0}));
        EXPECT_EQ(body.vertices.size(), 18u);
        EXPECT_EQ(body.normals.size(), 18u);
        EXPECT_TRUE(body.uvs.empty());
    }
    EXPECT_EQ(model.bodyMeshes[1].vertices[0].x - model.bodyMeshes[0].vertices[0].x, 1.0f);

    // With every part enabled the hand balls stay out of the merged mesh.
    for (int k = 0; k < 17; ++k)
        model.partEnabled[k] = true;
    model.rebuildBodyMeshes();
    size_t corners = 0;
    for (int k = 0; k < 17; ++k)
        corners += model.partMeshes[k].vertices.size();
    EXPECT_FALSE(model.partMeshes[17].vertices.empty());
    EXPECT_EQ(model.bodyMeshes[0].vertices.size(), corners);
}

// The persons' total is, per pair of touching proxies, the deepest of the
// contacts the collision query reports for that pair, not their sum.
TEST_F(BodyModelTest, PenetrationBetweenPersonsAddsTheDeepestContactOfEachPair)
{
    const Pose a = standing(m());
    pose(a, shifted(a, 0.04, 0.03));
    double deepest = 0.0, summed = 0.0;
    for (int i = 0; i < BodyModel::kProxies; ++i)
        for (int j = 0; j < BodyModel::kProxies; ++j) {
            dxGeom* g1 = m().geoms[i];
            dxGeom* g2 = m().geoms[BodyModel::kProxies + j];
            if (!g1 || !g2)
                continue;
            dContactGeom contacts[4];
            const int n = dCollide(g1, g2, 4, contacts, sizeof(dContactGeom));
            double most = 0.0;
            for (int c = 0; c < n; ++c) {
                most = std::max(most, double(float(contacts[c].depth)));
                summed += contacts[c].depth;
            }
            deepest += most;
        }
    ASSERT_GT(summed, deepest + 0.01);  // some pairs meet in several contacts
    EXPECT_NEAR(m().bodyPenetrationAB, deepest, 1e-4);
}

// Forearms belong to no group: crossing them in front of the chest counts
// as self penetration of both, unlike the same arms held apart.
TEST_F(BodyModelTest, CrossedForearmsTouchEachOther)
{
    Pose apart = standing(m());
    apart[LEL] = Point3(0.25, 0.35, 0.40);
    apart[LHA] = Point3(0.30, 0.35, 0.65);
    apart[REL] = Point3(-0.25, 0.35, 0.40);
    apart[RHA] = Point3(-0.30, 0.35, 0.65);
    Pose crossed = apart;
    crossed[LHA] = Point3(-0.05, 0.35, 0.60);
    crossed[RHA] = Point3(0.05, 0.35, 0.60);
    const Pose far = shifted(standing(m()), 10.0);

    pose(apart, far);
    const float without = m().bodySelfPenetrationA;
    EXPECT_FALSE(m().contactFlags[0][LHA]);
    EXPECT_FALSE(m().contactFlags[0][RHA]);
    pose(crossed, far);
    EXPECT_GT(m().bodySelfPenetrationA, without + 0.02f);
    EXPECT_TRUE(m().contactFlags[0][LHA]);
    EXPECT_TRUE(m().contactFlags[0][RHA]);
    EXPECT_EQ(m().bodySelfPenetrationB, 0.0f);
}

// Finite joints whose proxies cannot be built in single precision (the
// joints themselves overflow a float, or a bone length, a centre or a size
// does) are refused before the collision world sees them, which would end
// the process; the model stays as it was. Large but representable poses are
// posed.
TEST_F(BodyModelTest, PosesBeyondSinglePrecisionAreRefused)
{
    const Pose a = standing(m());
    auto scaled = [](Pose pose, double s) {
        for (Point3& p : pose)
            p = p * s;
        return pose;
    };
    const struct {
        double scaleA, scaleB;
    } refused[] = {{2e38, 2e38}, {1.0, 1e39}, {1e20, 1.0}, {1.0, -3e38}};
    for (const auto& c : refused) {
        pose(a, shifted(a, 10.0));
        testing::internal::CaptureStdout();
        const bool posed = m().computePenetrations(flattenPoints(scaled(a, c.scaleA)), flattenPoints(scaled(a, c.scaleB)));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(posed) << c.scaleA << " " << c.scaleB;
        EXPECT_NE(out.find("cannot be posed in single precision"), std::string::npos) << out;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(updateBodyModel(scaled(a, c.scaleA), scaled(a, c.scaleB)));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m().bodyPenetrationAB, 0.0f);
        EXPECT_FLOAT_EQ(m().bodyJoints[1][0][0], static_cast<float>(a[0].x + 10.0));
    }
    // A pair a million times the usual size still overlaps as it should.
    EXPECT_TRUE(updateBodyModel(scaled(a, 1e6), scaled(a, 1e6)));
    EXPECT_GT(m().bodyPenetrationAB, 0.0f);
    EXPECT_TRUE(std::isfinite(m().bodyPenetrationAB));
    // A hand as far out as the proxies are built for, and a little beyond.
    Pose reaching = a;
    reaching[LHA].x = kMaxProxyCoordinate;
    EXPECT_TRUE(updateBodyModel(reaching, shifted(a, 10.0)));
    EXPECT_TRUE(std::isfinite(m().bodySelfPenetrationA));
    reaching[LHA].x = -1.01 * kMaxProxyCoordinate;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(updateBodyModel(shifted(a, 10.0), reaching));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be posed"), std::string::npos);
}

namespace {

// The rotation about unit(a x b) that turns unit a onto unit b, in double.
using Rot = std::array<std::array<double, 3>, 3>;
Rot turnOnto(Point3 a, Point3 b)
{
    a.normalize();
    b.normalize();
    Point3 k(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const double s = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z), c = a.x * b.x + a.y * b.y + a.z * b.z;
    Rot r{};
    if (s == 0) {
        r = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        return r;
    }
    k = Point3(k.x / s, k.y / s, k.z / s);
    const double v[3] = {k.x, k.y, k.z};
    const Rot cross = {{{0, -k.z, k.y}, {k.z, 0, -k.x}, {-k.y, k.x, 0}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = (i == j ? c : 0.0) + s * cross[i][j] + (1 - c) * v[i] * v[j];
    return r;
}

Rot product(const Rot& a, const Rot& b)
{
    Rot r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3; ++l)
                r[i][j] += a[i][l] * b[l][j];
    return r;
}

}  // namespace

// The pelvis frame turns the hip line first and the pelvis' downward
// direction second, each from its rest direction. For a body tilted forward
// and then turned about the vertical the two turns do not commute, so only
// that order gives the frame.
TEST_F(BodyModelTest, RootFrameTurnsTheHipLineThenThePelvisDown)
{
    const double tilt = 0.5, turn = 0.9;
    Pose a = restPose(m());
    for (Point3& q : a) {
        const Point3 t(q.x, q.y * std::cos(tilt) - q.z * std::sin(tilt), q.y * std::sin(tilt) + q.z * std::cos(tilt));
        q = Point3(t.x * std::cos(turn) + t.z * std::sin(turn), t.y, -t.x * std::sin(turn) + t.z * std::cos(turn));
    }
    pose(a, shifted(a, 10.0));
    const Pose rest = restPose(m());
    auto hipLine = [](const Pose& p) { return p[LHIP] - p[RHIP]; };
    auto down = [](const Pose& p) {
        return Point3((p[LHIP].x + p[RHIP].x) / 2 - p[ROOT].x, (p[LHIP].y + p[RHIP].y) / 2 - p[ROOT].y,
                      (p[LHIP].z + p[RHIP].z) / 2 - p[ROOT].z);
    };
    const Rot F1 = turnOnto(hipLine(rest), hipLine(a)), F2 = turnOnto(down(rest), down(a));
    const Rot expected = product(F2, F1), otherOrder = product(F1, F2);
    double apart = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m().boneFrames[0][ROOT][r][c], expected[r][c], 1e-5) << r << " " << c;
            apart = std::max(apart, std::fabs(expected[r][c] - otherOrder[r][c]));
        }
    EXPECT_GT(apart, 0.05);
}
