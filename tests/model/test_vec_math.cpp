/*
 * Tests the float vec3 and mat3 helpers: length and normalize, matrix arithmetic, out-of-range
 * indexing, vec3Angle and rodriguesRotation. Two local helpers compare matrices, one within a
 * tolerance and one bit for bit. The Rodrigues tests check all three outputs of the call: the axis
 * normalised in place, the rotated vector and the matrix written to the last argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/vec_math.h"

namespace {

// Names the failing row and column, so a mismatch points at one entry.
void expectMatNear(const mat3& a, const mat3& b, float tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i << "," << j;
}

// Exact comparison, for results that must equal a matrix bit for bit, such as an output that was
// never written.
bool sameBits(const mat3& a, const mat3& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

}  // namespace

TEST(VecMath, NormalizeAndLength)
{
    vec3 v(3.0f, 4.0f, 0.0f);
    EXPECT_EQ(length(v), 5.0f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.z, 0.0f);

    // Normalising a default-constructed vec3 must give NaN in all three components, not leave them
    // zero.
    vec3 zero;
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(VecMath, MatrixOperators)
{
    EXPECT_TRUE(sameBits(mat3(), identity3D()));
    const mat3 a(vec3(1, 2, 3), vec3(4, 5, 6), vec3(7, 8, 10));
    const mat3 b(vec3(-1, 0, 2), vec3(3, 1, 0), vec3(0.5f, -2, 1));
    const mat3 ab = a * b;
    // row 1 of a times columns of b, worked by hand
    EXPECT_EQ(ab[1][0], 4 * -1 + 5 * 3 + 6 * 0.5f);
    EXPECT_EQ(ab[1][1], 4 * 0 + 5 * 1 + 6 * -2);
    EXPECT_EQ(ab[1][2], 4 * 2 + 5 * 0 + 6 * 1);
    EXPECT_TRUE(sameBits(a * identity3D(), a));
    // Elementwise: a[2][1] + b[2][1] = 8 + (-2) = 6, and a[0][2] - b[0][2] = 3 - 2 = 1.
    EXPECT_EQ((a + b)[2][1], 6.0f);
    EXPECT_EQ((a - b)[0][2], 1.0f);
    EXPECT_EQ((a * 2.0f)[2][2], 20.0f);
    // Each row of a is dotted with v: row 0 gives 1 - 3 = -2 and row 2 gives 7 - 10 = -3.
    const vec3 av = a * vec3(1, 0, -1);
    EXPECT_EQ(av.x, -2.0f);
    EXPECT_EQ(av.z, -3.0f);
}

TEST(VecMath, IllegalIndexReportsAndStaysInBounds)
{
    vec3 v(1, 2, 3);
    mat3 m;
    // Each bad index prints one error line and falls back to the last element or row. So v[3] and
    // v[-1] both give z = 3, and m[5] gives row 2 of the default identity matrix, whose z is 1.
    testing::internal::CaptureStdout();
    float high = v[3];
    float low = v[-1];
    const vec3& row = m[5];
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(high, 3.0f);
    EXPECT_EQ(low, 3.0f);
    EXPECT_EQ(row.z, 1.0f);
    EXPECT_EQ(out,
              "VERROR vec3 [] operator: illegal access\n"
              "VERROR vec3 [] operator: illegal access\n"
              "VERROR mat3 [] operator: illegal access\n");
}

TEST(VecMath, Angle)
{
    EXPECT_DOUBLE_EQ(vec3Angle(vec3(1, 0, 0), vec3(-1, 0, 0)), std::acos(-1.0));
    // A zero-length argument on either side gives an angle of 0, not NaN.
    EXPECT_EQ(vec3Angle(vec3(0, 0, 0), vec3(1, 2, 3)), 0.0);
    EXPECT_EQ(vec3Angle(vec3(1, 2, 3), vec3(0, 0, 0)), 0.0);
    EXPECT_NEAR(vec3Angle(vec3(1, 0, 0), vec3(0, 2, 0)), std::acos(-1.0) / 2, 1e-7);
    // The cosine of this opposite pair rounds below -1; it is still opposite.
    EXPECT_NEAR(vec3Angle(vec3(0.3f, 0.5f, 0.7f), vec3(-0.3f, -0.5f, -0.7f)), std::acos(-1.0), 1e-6);
    EXPECT_EQ(vec3Angle(vec3(0.3f, 0.5f, 0.7f), vec3(0.3f, 0.5f, 0.7f)), 0.0);
}

TEST(VecMath, RodriguesEarlyReturnLeavesEverythingUntouched)
{
    const mat3 marker(vec3(1, 2, 3), vec3(4, 5, 6), vec3(7, 8, 9));
    struct Case {
        vec3 axis;
        float angle;
    } cases[] = {{vec3(0, 0, 0), 1.0f}, {vec3(0, 0, 2), 0.000009f}, {vec3(0, 0.000005f, 0), 1.0f}};
    for (const Case& c : cases) {
        vec3 axis = c.axis, v(1, 2, 3);
        mat3 r = marker;
        rodriguesRotation(axis, c.angle, v, r);
        EXPECT_TRUE(sameBits(r, marker));
        EXPECT_EQ(v.x, 1.0f);
        EXPECT_EQ(v.y, 2.0f);
        EXPECT_EQ(v.z, 3.0f);
        EXPECT_EQ(axis.x, c.axis.x);
        EXPECT_EQ(axis.y, c.axis.y);
        EXPECT_EQ(axis.z, c.axis.z);
    }
}

TEST(VecMath, RodriguesQuarterTurnAboutZ)
{
    // The axis of length 2 is normalised in place to (0, 0, 1). A quarter turn then takes x to y,
    // and r has rows (0,-1,0), (1,0,0) and (0,0,1).
    vec3 axis(0, 0, 2), v(1, 0, 0);
    mat3 r;
    rodriguesRotation(axis, static_cast<float>(M_PI / 2), v, r);
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 1.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6);
    EXPECT_NEAR(v.y, 1.0f, 1e-6);
    EXPECT_NEAR(v.z, 0.0f, 1e-6);
    expectMatNear(r, mat3(vec3(0, -1, 0), vec3(1, 0, 0), vec3(0, 0, 1)), 1e-6f);
}

TEST(VecMath, RodriguesMatchesDoubleRotation)
{
    // Independent oracle: the rotation of v about a unit axis in double.
    const double ax = 1, ay = -2, az = 0.5, angle = 2.3;
    const double n = std::sqrt(ax * ax + ay * ay + az * az);
    const double k[3] = {ax / n, ay / n, az / n}, p[3] = {0.3, 0.9, -1.2};
    const double kp = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    const double kxp[3] = {k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2], k[0] * p[1] - k[1] * p[0]};
    vec3 axis(ax, ay, az), v(p[0], p[1], p[2]);
    mat3 r;
    rodriguesRotation(axis, static_cast<float>(angle), v, r);
    for (int l = 0; l < 3; ++l) {
        // Rodrigues' formula in double: v cos θ + (k × v) sin θ + k (k·v)(1 − cos θ). The 2e-6
        // tolerance allows for the float result.
        double expected = p[l] * std::cos(angle) + kxp[l] * std::sin(angle) + k[l] * kp * (1 - std::cos(angle));
        EXPECT_NEAR(v[l], expected, 2e-6);
    }
    // a rotation: r r^T = I
    expectMatNear(r * transpose(r), identity3D(), 2e-6f);
}
