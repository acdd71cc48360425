/*
 * Implements the single-precision vector and matrix operations: bounds-checked element access,
 * row-wise arithmetic, dot and cross products, length, the angle between two vectors and a
 * Rodrigues rotation. Matrices are three row vectors, and each product writes out its
 * row-by-column sums term by term.
 */
#include "model/vec_math.h"

#include <cmath>
#include <cstdio>

namespace {
// The "VERROR" line on standard output is the model's fixed report of a
// bad index; the text stays as it is.
void reportIllegalAccess(const char* what)
{
    std::printf("VERROR %s\n", what);
}
}  // namespace

float& vec3::operator[](int i)
{
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default:
        reportIllegalAccess("vec3 [] operator: illegal access");
        return z;
    }
}

const float& vec3::operator[](int i) const
{
    // Shares the message and fallback of the non-const overload, and hands the element back only
    // as a const reference.
    return const_cast<vec3&>(*this)[i];
}

vec3& vec3::normalize()
{
    float len = length(*this);
    // The reciprocal is taken in double and rounded to float, and each component is multiplied by
    // it rather than divided by len.
    float f = static_cast<float>(1.0 / static_cast<double>(len));
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

mat3::mat3()
{
    row[0] = vec3(1.0f, 0.0f, 0.0f);
    row[1] = vec3(0.0f, 1.0f, 0.0f);
    row[2] = vec3(0.0f, 0.0f, 1.0f);
}

mat3::mat3(const vec3& r0, const vec3& r1, const vec3& r2)
{
    row[0] = r0;
    row[1] = r1;
    row[2] = r2;
}

vec3& mat3::operator[](int i)
{
    if (i < 0 || i > 2) {
        reportIllegalAccess("mat3 [] operator: illegal access");
        return row[2];
    }
    return row[i];
}

const vec3& mat3::operator[](int i) const
{
    return const_cast<mat3&>(*this)[i];
}

mat3 identity3D()
{
    return mat3();
}

mat3 operator+(const mat3& a, const mat3& b)
{
    mat3 r;
    for (int i = 0; i < 3; ++i)
        r.row[i] = a.row[i] + b.row[i];
    return r;
}

mat3 operator-(const mat3& a, const mat3& b)
{
    mat3 r;
    for (int i = 0; i < 3; ++i)
        r.row[i] = a.row[i] - b.row[i];
    return r;
}

mat3 operator*(const mat3& a, const mat3& b)
{
    // r starts as the identity, and every entry is then overwritten through vec3::operator[].
    mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.row[i][j] = a.row[i][0] * b.row[0][j] + a.row[i][1] * b.row[1][j] + a.row[i][2] * b.row[2][j];
    return r;
}

mat3 operator*(const mat3& a, float s)
{
    mat3 r;
    for (int i = 0; i < 3; ++i)
        r.row[i] = a.row[i] * s;
    return r;
}

mat3 transpose(const mat3& a)
{
    mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.row[i][j] = a.row[j][i];
    return r;
}

vec3 operator*(const mat3& m, const vec3& v)
{
    return vec3(dot(m.row[0], v), dot(m.row[1], v), dot(m.row[2], v));
}

vec3 operator+(const vec3& a, const vec3& b)
{
    return vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

vec3 operator-(const vec3& a, const vec3& b)
{
    return vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

vec3 operator*(const vec3& a, float s)
{
    return vec3(a.x * s, a.y * s, a.z * s);
}

float dot(const vec3& a, const vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vec3 cross(const vec3& a, const vec3& b)
{
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float length(const vec3& a)
{
    float sq = a.x * a.x + a.y * a.y + a.z * a.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sq)));
}

vec3 unit(vec3 a)
{
    return a.normalize();
}

double vec3Angle(const vec3& a, const vec3& b)
{
    float la = length(a);
    float lb = length(b);
    // Returning before the division keeps a zero vector from producing NaN.
    if (la == 0.0f || lb == 0.0f)
        return 0.0;
    double c = static_cast<double>(dot(a, b)) / (static_cast<double>(lb) * static_cast<double>(la));
    // Rounding can push nearly (anti)parallel vectors just outside [-1, 1];
    // clamping keeps such a pair at 0 or pi instead of flipping it to 0.
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    return std::acos(c);
}

void rodriguesRotation(vec3& axis, float angle, vec3& v, mat3& r)
{
    if (length(axis) < 0.00001 || std::fabs(angle) < 0.00001f)
        return;
    axis.normalize();
    const float x = axis.x, y = axis.y, z = axis.z;
    // K is the cross-product matrix of the axis: K * v equals cross(axis, v).
    mat3 K(vec3(0.0f, -z, y), vec3(z, 0.0f, -x), vec3(-y, x, 0.0f));
    // A is the outer product of the axis with itself, so A * v is the projection of v onto the
    // axis.
    mat3 A(vec3(x * x, x * y, x * z), vec3(x * y, y * y, y * z), vec3(x * z, y * z, z * z));
    mat3 I;
    // R = A + (I - A) cos + K sin, in this grouping. For axis (0, 0, 1) and angle pi/2, A keeps z,
    // the (I - A) cos term vanishes up to rounding, and K sin maps (1, 0, 0) to (0, 1, 0).
    r = (A + (I - A) * std::cos(angle)) + K * std::sin(angle);
    // v is overwritten by its rotated value, which the caller sees through the reference.
    v = r * v;
}
