// Single-precision vectors and matrices of the body model. The collision
// proxies and part meshes are computed in float with a fixed evaluation
// order, so every operation spells out its rounding.
#pragma once

struct vec2 {
    float x = 0.0f, y = 0.0f;
    constexpr vec2() = default;
    constexpr vec2(float x_, float y_) : x(x_), y(y_) {}
};

struct vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    vec3() = default;
    constexpr vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Element 0, 1, 2. Any other index prints a message and yields the last
    // element, so a bad index never reads outside the vector.
    float& operator[](int i);
    const float& operator[](int i) const;

    // Scales to unit length in place (a zero vector becomes NaN).
    vec3& normalize();
};

struct mat3 {
    vec3 row[3];

    mat3();  // identity
    mat3(const vec3& r0, const vec3& r1, const vec3& r2);

    // Row 0, 1, 2; any other index prints a message and yields the last row.
    vec3& operator[](int i);
    const vec3& operator[](int i) const;
};

mat3 identity3D();
mat3 operator+(const mat3& a, const mat3& b);
mat3 operator-(const mat3& a, const mat3& b);
mat3 operator*(const mat3& a, const mat3& b);
mat3 operator*(const mat3& a, float s);
mat3 transpose(const mat3& a);

// m . v, row i times v.
vec3 operator*(const mat3& m, const vec3& v);

vec3 operator+(const vec3& a, const vec3& b);
vec3 operator-(const vec3& a, const vec3& b);
vec3 operator*(const vec3& a, float s);
float dot(const vec3& a, const vec3& b);
vec3 cross(const vec3& a, const vec3& b);

// Length: float sum of squares, square root in double, rounded to float.
float length(const vec3& a);
// Copy of a scaled to unit length (factor 1/length rounded to float).
vec3 unit(vec3 a);

// Angle between a and b in radians; 0 when either is a zero vector.
double vec3Angle(const vec3& a, const vec3& b);

// Rotation by `angle` about `axis`: r becomes the rotation matrix and v is
// rotated in place. A near-zero axis or angle returns at once, leaving r, v
// and the axis untouched; otherwise the axis is normalised in place.
void rodriguesRotation(vec3& axis, float angle, vec3& v, mat3& r);
