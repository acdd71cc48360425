// OpenGL drawing of the body model: the placed part meshes and the
// collision proxies. Every function here needs a current GL context.

#include <algorithm>
#include <cmath>

#include <FL/glut.H>
#include <GL/gl.h>
#include <ode/ode.h>

#include "model/body_model.h"

namespace {

// Box of extents (lx, ly, lz) centred at the origin: the four sides as one
// strip, the two ends as fans.
void drawBoxProxy(double lx, double ly, double lz)
{
    const double x = lx * 0.5, y = ly * 0.5, z = lz * 0.5;
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3d(-1.0, 0.0, 0.0);
    glVertex3d(-x, -y, -z);
    glVertex3d(-x, -y, z);
    glVertex3d(-x, y, -z);
    glVertex3d(-x, y, z);
    glNormal3d(0.0, 1.0, 0.0);
    glVertex3d(x, y, -z);
    glVertex3d(x, y, z);
    glNormal3d(1.0, 0.0, 0.0);
    glVertex3d(x, -y, -z);
    glVertex3d(x, -y, z);
    glNormal3d(0.0, -1.0, 0.0);
    glVertex3d(-x, -y, -z);
    glVertex3d(-x, -y, z);
    glEnd();

    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0.0, 0.0, 1.0);
    glVertex3d(-x, -y, z);
    glVertex3d(x, -y, z);
    glVertex3d(x, y, z);
    glVertex3d(-x, y, z);
    glEnd();

    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0.0, 0.0, -1.0);
    glVertex3d(-x, -y, -z);
    glVertex3d(-x, y, -z);
    glVertex3d(x, y, -z);
    glVertex3d(x, -y, -z);
    glEnd();
}

// Capsule of the given cylinder length and radius along y: drawn along z
// (a 30-degree cylinder strip and two hemispheres of three 30-degree
// bands), then turned onto y.
void drawCapsuleProxy(double length, double radius)
{
    const double step = M_PI / 6.0;
    const double h = length * 0.5;
    glPushMatrix();
    glRotated(90.0, 1.0, 0.0, 0.0);

    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k <= 12; ++k) {
        const double a = k * step, nx = std::cos(a), ny = std::sin(a);
        glNormal3d(nx, ny, 0.0);
        glVertex3d(radius * nx, radius * ny, h);
        glVertex3d(radius * nx, radius * ny, -h);
    }
    glEnd();

    for (int end = 0; end < 2; ++end) {
        const double sign = end == 0 ? 1.0 : -1.0;
        for (int band = 0; band < 3; ++band) {
            const double lat0 = band * step, lat1 = (band + 1) * step;
            glBegin(GL_TRIANGLE_STRIP);
            for (int k = 0; k <= 12; ++k) {
                // walk the other way on the lower cap so both face outwards
                const double a = (end == 0 ? k : 12 - k) * step;
                const double lats[2] = {lat1, lat0};
                for (double lat : lats) {
                    const double nx = std::cos(lat) * std::cos(a), ny = std::cos(lat) * std::sin(a);
                    const double nz = sign * std::sin(lat);
                    glNormal3d(nx, ny, nz);
                    glVertex3d(radius * nx, radius * ny, radius * nz + sign * h);
                }
            }
            glEnd();
        }
    }
    glPopMatrix();
}

// Pushes the model-view matrix and applies the geom's pose, turned back
// from the collision world's axes (y and z exchanged) into the body model's.
void pushOdeTransform(const dReal* position, const dQuaternion q)
{
    dQuaternion swapped = {q[0], q[1], q[3], q[2]};
    dMatrix3 R;
    dQtoR(swapped, R);
    // fromOdeRotation: G is the transpose of R.
    GLdouble m[16];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[c * 4 + r] = R[c * 4 + r];  // G[r][c] = R[c][r]
    m[3] = m[7] = m[11] = 0.0;
    m[12] = position[0];
    m[13] = position[2];
    m[14] = position[1];
    m[15] = 1.0;
    glPushMatrix();
    glMultMatrixd(m);
}

}  // namespace

void BodyModel::drawOdeGeom(dxGeom* geom) const
{
    dQuaternion q;
    dGeomGetQuaternion(geom, q);
    pushOdeTransform(dGeomGetPosition(geom), q);
    switch (dGeomGetClass(geom)) {
    case dSphereClass:
        glutSolidSphere(dGeomSphereGetRadius(geom), 20, 20);
        break;
    case dBoxClass: {
        dVector3 sides;
        dGeomBoxGetLengths(geom, sides);
        drawBoxProxy(sides[0], sides[2], sides[1]);
        break;
    }
    case dCapsuleClass: {
        dReal radius, length;
        dGeomCapsuleGetParams(geom, &radius, &length);
        drawCapsuleProxy(length, radius);
        break;
    }
    default:
        break;
    }
    glPopMatrix();
}

void BodyModel::drawOdePrimitives(int person)
{
    if (person != 0 && person != 1)
        return;
    for (int i = 0; i < kProxies; ++i)
        if (geoms[kProxies * person + i])
            drawOdeGeom(geoms[kProxies * person + i]);
}

void BodyModel::drawTriangles(std::vector<vec3> vertices, std::vector<vec3> normals)
{
    const size_t n = std::min(vertices.size(), normals.size());
    glPushMatrix();
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < n; ++i) {
        glNormal3f(normals[i].x, normals[i].y, normals[i].z);
        glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
    }
    glEnd();
    glPopMatrix();
}

void BodyModel::drawBodyParts(int person)
{
    if (person != 0 && person != 1)
        return;
    for (int k = 0; k < kJoints; ++k) {
        if (!partEnabled[k])
            continue;
        std::vector<vec3> normals = partMeshes[k].normals;
        std::vector<vec3> vertices = placePartMesh(person, k, normals);
        glPushMatrix();
        if (contactFlags[person][k])
            glColor3f(0.7f, 0.0f, 0.0f);
        else if (person == 0)
            glColor3f(0.7f, 0.7f, 0.0f);
        else
            glColor3f(0.0f, 0.5f, 0.6f);
        drawTriangles(vertices, normals);
        if (k == 4 || k == 7) {
            const PartMesh& ball = partMeshes[k == 4 ? 17 : 18];
            glPushMatrix();
            glTranslatef(bodyJoints[person][k][0], bodyJoints[person][k][1], bodyJoints[person][k][2]);
            drawTriangles(ball.vertices, ball.normals);
            glPopMatrix();
        }
        glPopMatrix();
    }
}
