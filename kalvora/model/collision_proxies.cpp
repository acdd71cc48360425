// Collision proxies of the body model: spheres, capsules and boxes on the
// bones of both persons, posed in one collision world and queried for
// contacts. The collision world's y and z axes are the body model's z and y
// axes: positions, rotations and box sides are exchanged on the way in.

#include <cmath>
#include <cstdio>
#include <mutex>

#include <ode/ode.h>

#include "model/body_model.h"

namespace {

// ODE is initialised once for all body models alive in the process.
std::mutex g_odeMutex;
int g_odeUsers = 0;

void acquireOde()
{
    std::lock_guard<std::mutex> lock(g_odeMutex);
    if (g_odeUsers++ == 0)
        dInitODE2(0);
}

void releaseOde()
{
    std::lock_guard<std::mutex> lock(g_odeMutex);
    if (--g_odeUsers == 0)
        dCloseODE();
}

// G with rows and columns of y and z exchanged, built the way the collision
// world expects a rotation: through its quaternion with y and z swapped.
void toOdeRotation(const mat3& frame, dMatrix3 out)
{
    // Coincident joints leave a bone without direction and its frame NaN;
    // the collision world would abort on it, so such a proxy keeps the
    // identity.
    bool finite = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            finite = finite && std::isfinite(frame[r][c]);
    const mat3 G = finite ? frame : identity3D();
    dMatrix3 R;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            R[r * 4 + c] = G[c][r];
        R[r * 4 + 3] = 0.0;
    }
    dQuaternion q;
    dRtoQ(R, q);
    const dReal y = q[2];
    q[2] = q[3];
    q[3] = y;
    dQtoR(q, out);
}

}  // namespace

void BodyModel::createCollisionWorld()
{
    acquireOde();
    world = dWorldCreate();
    space = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
    jointGroup = dJointGroupCreate(0);
    dWorldSetGravity(world, 0.0, 0.0, 0.0);
    dWorldSetCFM(world, 0.00001);
    dWorldSetERP(world, 0.8);
    dWorldSetQuickStepNumIterations(world, 20);

    // The world steps on the calling thread. It holds no joints and its
    // bodies no velocity, so a step does no work worth sharing: a pool of
    // stepping threads made each query twelve times slower (hand-over to
    // the pool) and competed with the workers of the view scoring's loops
    // (sampler/parallel_loop.h).

    for (int k = 0; k < 2 * kProxies; ++k) {
        bodies[k] = dBodyCreate(world);
        dBodySetPosition(bodies[k], 0.0, 0.0, 0.0);
        dBodySetData(bodies[k], &bodyIndices[k]);
        geoms[k] = nullptr;
    }
}

BodyModel::~BodyModel()
{
    if (currentBodyModel() == this)
        setCurrentBodyModel(nullptr);
    dJointGroupDestroy(jointGroup);
    dSpaceDestroy(space);  // destroys the geoms in it
    dWorldDestroy(world);  // destroys the bodies
    releaseOde();
}

bool BodyModel::computePenetrations(std::vector<double> jointsA, std::vector<double> jointsB)
{
    const size_t n = 3 * kJoints;
    if (jointsA.size() < n || jointsB.size() < n) {
        std::printf("computePenetrations: expected %d joint coordinates per person\n", static_cast<int>(n));
        return false;
    }
    // The collision world ends the process on a size or position that is
    // not finite: refuse joints that are not, or whose bone lengths and
    // centres would overflow single precision.
    for (size_t v = 0; v < n; ++v) {
        if (!std::isfinite(jointsA[v]) || !std::isfinite(jointsB[v])) {
            std::printf("computePenetrations: joint coordinates are not finite\n");
            return false;
        }
    }
    if (!jointsFitProxies(jointsA) || !jointsFitProxies(jointsB)) {
        std::printf("computePenetrations: joint coordinates beyond %g cannot be posed in single precision\n",
                    kMaxProxyCoordinate);
        return false;
    }
    for (int k = 0; k < kJoints; ++k)
        for (int c = 0; c < 3; ++c) {
            bodyJoints[0][k][c] = static_cast<float>(jointsA[3 * k + c]);
            bodyJoints[1][k][c] = static_cast<float>(jointsB[3 * k + c]);
        }
    computeBoneFrames();
    rebuildCollisionShapes();
    dSpaceCollide2(reinterpret_cast<dGeomID>(space), reinterpret_cast<dGeomID>(space), this, &nearCallback);
    dWorldQuickStep(world, 0.05);
    return true;
}

bool jointsFitProxies(const std::vector<double>& joints)
{
    for (double v : joints)
        if (!(std::fabs(v) <= kMaxProxyCoordinate))
            return false;
    return true;
}

void BodyModel::rebuildCollisionShapes()
{
    bodyPenetrationAB = 0.0f;
    bodySelfPenetrationA = 0.0f;
    bodySelfPenetrationB = 0.0f;
    for (int p = 0; p < 2; ++p) {
        contactFlags[p][17] = false;
        for (int i = 0; i < kJoints; ++i) {
            contactFlags[p][i] = false;
            if (i == 9 || i == 13)
                continue;  // the hips carry no proxy
            const int b = kProxies * p + i;
            if (geoms[b]) {
                dGeomDestroy(geoms[b]);
                geoms[b] = nullptr;
            }
            if (i == 1 && geoms[kProxies * p + 17]) {
                dGeomDestroy(geoms[kProxies * p + 17]);
                geoms[kProxies * p + 17] = nullptr;
            }

            // Radius from the part's thickness across its major axis.
            const vec3& a = partTable[i].axis;
            const vec3& s = partSizes[i];
            int m = 0;
            for (int l = 0; l < 3; ++l)
                if (std::fabs(a[l]) == 1.0f)
                    m = l;
            float d = 0.0f;
            for (int l = 0; l < 3; ++l)
                if (l != m && s[l] * 0.5f > d)
                    d = s[l] * 0.5f;
            if (i == 8)
                d = d * 0.8f;  // the neck is thinner than the head
            const float L = boneLengths[p][i];
            vec3 e = s;
            e[m] = L;

            const vec3 j = joint(p, i);
            vec3 c;
            if (i == 0)
                c = (joint(p, 0) + joint(p, 9) + joint(p, 13)) * 0.33333334f;
            else
                c = (j + joint(p, kJointParents[i])) * 0.5f;

            mat3 G;
            if (i == 0) {
                geoms[b] = dCreateSphere(space, L * 0.5f);
                G = boneFrames[p][i];
            } else if (i == 12 || i == 16) {
                geoms[b] = dCreateBox(space, e.x, e.z, e.y);
                G = boneFrames[p][i];
            } else if (i == 1) {
                const float l9 = static_cast<float>(L * 0.9);
                geoms[b] = dCreateCapsule(space, d * 0.5f, l9 / 1.5);
                geoms[kProxies * p + 17] = dCreateCapsule(space, d * 0.5f, l9 / 3.0);
                mat3 Rz;
                vec3 zAxis(0.0f, 0.0f, 1.0f), unused;
                rodriguesRotation(zAxis, 1.5707964f, unused, Rz);
                G = boneFrames[p][1] * Rz;  // across the chest
            } else {
                geoms[b] = dCreateCapsule(space, d, L);
                // Ma turns the capsule's own axis (y) onto the part's axis.
                const vec3 absAxis(std::fabs(a.x), std::fabs(a.y), std::fabs(a.z));
                vec3 turnAxis = cross(vec3(0.0f, 1.0f, 0.0f), absAxis), unused;
                mat3 Ma;
                rodriguesRotation(turnAxis, static_cast<float>(std::acos(absAxis.y)), unused, Ma);
                G = boneFrames[p][i] * Ma;
            }

            dMatrix3 R;
            toOdeRotation(G, R);
            dGeomSetBody(geoms[b], bodies[b]);
            dBodySetRotation(bodies[b], R);
            if (i == 1) {
                const vec3 root = joint(p, 0), spine = joint(p, 1) - joint(p, 0);
                const vec3 upper = root + spine * 0.75f, lower = root + spine * 0.25f;
                const int b2 = kProxies * p + 17;
                dGeomSetBody(geoms[b2], bodies[b2]);
                dBodySetRotation(bodies[b2], R);
                dBodySetPosition(bodies[b], upper.x, upper.z, upper.y);
                dBodySetPosition(bodies[b2], lower.x, lower.z, lower.y);
            } else {
                dBodySetPosition(bodies[b], c.x, c.z, c.y);
            }
        }
    }
}

void BodyModel::nearCallback(void* data, dxGeom* g1, dxGeom* g2)
{
    BodyModel* model = static_cast<BodyModel*>(data);
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    if (!b1 || !b2)
        return;
    if (dAreConnected(b1, b2))
        return;
    dContact contact[4];
    const int n = dCollide(g1, g2, 4, &contact[0].geom, sizeof(dContact));
    if (n <= 0)
        return;

    const int k1 = *static_cast<int*>(dBodyGetData(b1));
    const int k2 = *static_cast<int*>(dBodyGetData(b2));
    const int p1 = k1 > 17 ? 1 : 0, p2 = k2 > 17 ? 1 : 0;
    const int i1 = k1 - kProxies * p1, i2 = k2 - kProxies * p2;

    float depth = 0.0f;
    for (int c = 0; c < n; ++c)
        if (contact[c].geom.depth > depth)
            depth = static_cast<float>(contact[c].geom.depth);

    if (p1 != p2) {
        model->bodyPenetrationAB += depth;
    } else {
        // Neighbouring bones and parts of one rigid group always touch.
        if (model->bodyParents[i1] == i2 || model->bodyParents[i2] == i1)
            return;
        if (model->collisionGroups[i1] != 0 && model->collisionGroups[i1] == model->collisionGroups[i2])
            return;
        if (p1 == 0)
            model->bodySelfPenetrationA += depth;
        else
            model->bodySelfPenetrationB += depth;
    }
    model->contactFlags[p1][i1] = true;
    model->contactFlags[p2][i2] = true;
}
