// Writes the body-part meshes the program reads from its "parts" folder:
// a unit sphere, two stacked spheres for the chest, a capsule along x and
// one along y (thickness 0.3 of the length) and a cube with rounded edges.
// Only their shape and aspect ratios matter: the reader rescales each part
// to its bone. The output is deterministic (fixed tessellation, numbers
// rounded to six decimals).
//
// Usage: make_part_meshes <output folder>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct Mesh {
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<double, 2>> texCoords;
    std::vector<std::array<double, 3>> normals;
    // Per triangle, per corner: position, texture and normal number (0-based).
    std::vector<std::array<int, 9>> faces;

    int addPosition(double x, double y, double z)
    {
        positions.push_back({x, y, z});
        return static_cast<int>(positions.size()) - 1;
    }
    int addTexCoord(double u, double v)
    {
        texCoords.push_back({u, v});
        return static_cast<int>(texCoords.size()) - 1;
    }
    int addNormal(double x, double y, double z)
    {
        double len = std::sqrt(x * x + y * y + z * z);
        normals.push_back({x / len, y / len, z / len});
        return static_cast<int>(normals.size()) - 1;
    }
};

struct Corner {
    int p, t, n;
};

void addTriangle(Mesh& m, Corner a, Corner b, Corner c)
{
    m.faces.push_back({a.p, a.t, a.n, b.p, b.t, b.n, c.p, c.t, c.n});
}

// One ring of a surface of revolution about y: height, radius and the unit
// normal split into its axial and radial parts. A ring of radius 0 is a pole.
// `crease` repeats the previous ring's positions with new normals.
struct Ring {
    double y, r, ny, nr;
    bool crease;
};

// Point (r sin(phi), y, r cos(phi)); rings run from bottom to top, so the
// triangles below are counter-clockwise seen from outside.
Mesh revolve(const std::vector<Ring>& rings, int slices)
{
    Mesh m;
    const int nRings = static_cast<int>(rings.size());
    std::vector<std::vector<Corner>> grid(nRings, std::vector<Corner>(slices + 1));
    for (int i = 0; i < nRings; ++i) {
        const Ring& ring = rings[i];
        const double v = static_cast<double>(i) / (nRings - 1);
        int pole = -1, poleNormal = -1;
        if (ring.r == 0.0) {
            pole = m.addPosition(0.0, ring.y, 0.0);
            poleNormal = m.addNormal(0.0, ring.ny, 0.0);
        }
        for (int j = 0; j <= slices; ++j) {
            Corner& c = grid[i][j];
            c.t = m.addTexCoord(static_cast<double>(j) / slices, v);
            if (j == slices) {
                c.p = grid[i][0].p;
                c.n = grid[i][0].n;
                continue;
            }
            if (pole >= 0) {
                c.p = pole;
                c.n = poleNormal;
                continue;
            }
            const double phi = 2.0 * kPi * j / slices;
            const double s = std::sin(phi), co = std::cos(phi);
            c.p = ring.crease ? grid[i - 1][j].p : m.addPosition(ring.r * s, ring.y, ring.r * co);
            c.n = m.addNormal(ring.nr * s, ring.ny, ring.nr * co);
        }
    }
    for (int i = 0; i + 1 < nRings; ++i) {
        if (rings[i + 1].crease)
            continue;
        const bool bottomPole = rings[i].r == 0.0;
        const bool topPole = rings[i + 1].r == 0.0;
        for (int j = 0; j < slices; ++j) {
            Corner a = grid[i][j], b = grid[i][j + 1];
            Corner c = grid[i + 1][j + 1], d = grid[i + 1][j];
            if (!bottomPole)
                addTriangle(m, a, b, c);
            if (!topPole)
                addTriangle(m, a, c, d);
        }
    }
    return m;
}

// Rings of a sphere patch of the given radius centred at height `centre`,
// for polar angles theta measured from the bottom pole.
void sphereRings(std::vector<Ring>& rings, double centre, double radius, double theta0, double theta1,
                 int steps, bool skipFirst)
{
    for (int k = skipFirst ? 1 : 0; k <= steps; ++k) {
        double theta = (k == steps) ? theta1 : theta0 + (theta1 - theta0) * k / steps;
        double s = std::sin(theta), c = std::cos(theta);
        double r = radius * s;
        if (k == 0 && theta0 == 0.0)
            r = 0.0;
        if (k == steps && theta1 == kPi)
            r = 0.0;
        rings.push_back({centre - radius * c, r, -c, s, false});
    }
}

Mesh makeSphere()
{
    std::vector<Ring> rings;
    sphereRings(rings, 0.0, 1.0, 0.0, kPi / 2.0, 8, false);
    sphereRings(rings, 0.0, 1.0, kPi / 2.0, kPi, 8, true);
    return revolve(rings, 32);
}

// Two unit spheres with centres 1.1 apart along y, merged along the circle
// where they meet (extents 2 x 3.1 x 2).
Mesh makeTwoSpheres()
{
    const double c = 0.55;
    const double meet = std::acos(-c);  // polar angle of the seam on the lower sphere
    std::vector<Ring> rings;
    sphereRings(rings, -c, 1.0, 0.0, kPi / 2.0, 8, false);
    sphereRings(rings, -c, 1.0, kPi / 2.0, meet, 5, true);
    std::vector<Ring> upper;
    sphereRings(upper, c, 1.0, kPi - meet, kPi / 2.0, 5, false);
    upper.front().crease = true;
    rings.insert(rings.end(), upper.begin(), upper.end());
    sphereRings(rings, c, 1.0, kPi / 2.0, kPi, 8, true);
    return revolve(rings, 32);
}

// Capsule along y: length 2, radius 0.3.
Mesh makeCapsule()
{
    const double radius = 0.3, half = 0.7;
    std::vector<Ring> rings;
    sphereRings(rings, -half, radius, 0.0, kPi / 2.0, 8, false);
    for (int k = 1; k < 6; ++k)
        rings.push_back({-half + 2.0 * half * k / 6, radius, 0.0, 1.0, false});
    sphereRings(rings, half, radius, kPi / 2.0, kPi, 8, false);
    return revolve(rings, 24);
}

// The same capsule turned onto the x axis by a proper rotation (y -> x,
// x -> -y), which keeps the winding.
Mesh turnOntoX(Mesh m)
{
    for (auto& p : m.positions)
        p = {p[1], -p[0], p[2]};
    for (auto& n : m.normals)
        n = {n[1], -n[0], n[2]};
    return m;
}

// Cube [-1, 1]^3 with edges and corners rounded with radius 0.25: each grid
// point q of the cube surface maps to clamp(q) + 0.25 unit(q - clamp(q)),
// clamp to [-0.75, 0.75]. Grid points on cube edges are shared by faces.
Mesh makeRoundedCuboid()
{
    const double inner = 0.75, round = 0.25;
    std::vector<double> half;  // non-negative grid coordinates, ascending
    const int flatSteps = 3, roundSteps = 4;
    for (int k = 0; k < flatSteps; ++k)
        half.push_back(inner * k / flatSteps);
    for (int k = 0; k <= roundSteps; ++k) {
        // evenly spaced angles across the rounded strip
        double alpha = (kPi / 4.0) * k / roundSteps;
        half.push_back(k == roundSteps ? 1.0 : inner + round * std::tan(alpha));
    }
    std::vector<double> coord;
    for (size_t k = half.size(); k-- > 1;)
        coord.push_back(-half[k]);
    coord.insert(coord.end(), half.begin(), half.end());
    const int n = static_cast<int>(coord.size());

    Mesh m;
    std::vector<int> index(static_cast<size_t>(n) * n * n, -1);
    auto point = [&](int i, int j, int k) {
        int& slot = index[(static_cast<size_t>(i) * n + j) * n + k];
        if (slot < 0) {
            double q[3] = {coord[i], coord[j], coord[k]}, c[3], d[3];
            for (int l = 0; l < 3; ++l) {
                c[l] = std::fmax(-inner, std::fmin(inner, q[l]));
                d[l] = q[l] - c[l];
            }
            double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            slot = m.addPosition(c[0] + round * d[0] / len, c[1] + round * d[1] / len,
                                 c[2] + round * d[2] / len);
            m.addNormal(d[0], d[1], d[2]);
        }
        return slot;
    };
    std::vector<int> tex(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            tex[i * n + j] = m.addTexCoord(static_cast<double>(i) / (n - 1), static_cast<double>(j) / (n - 1));

    for (int a = 0; a < 3; ++a) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // (u, v) axes with u x v along the outward normal
            int u = (a + 1) % 3, v = (a + 2) % 3;
            if (sign < 0)
                std::swap(u, v);
            auto corner = [&](int iu, int iv) {
                int idx[3];
                idx[a] = sign > 0 ? n - 1 : 0;
                idx[u] = iu;
                idx[v] = iv;
                int p = point(idx[0], idx[1], idx[2]);
                return Corner{p, tex[iu * n + iv], p};
            };
            for (int i = 0; i + 1 < n; ++i)
                for (int j = 0; j + 1 < n; ++j) {
                    Corner c00 = corner(i, j), c10 = corner(i + 1, j);
                    Corner c11 = corner(i + 1, j + 1), c01 = corner(i, j + 1);
                    addTriangle(m, c00, c10, c11);
                    addTriangle(m, c00, c11, c01);
                }
        }
    }
    return m;
}

std::string number(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", x);
    std::string s(buf);
    if (s == "-0.000000")
        s = "0.000000";
    return s;
}

bool writeObj(const std::filesystem::path& path, const std::string& name, const Mesh& m)
{
    std::FILE* f = std::fopen(path.string().c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "make_part_meshes: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::fprintf(f, "# body-part mesh: %s\no %s\n", name.c_str(), name.c_str());
    for (const auto& p : m.positions)
        std::fprintf(f, "v %s %s %s\n", number(p[0]).c_str(), number(p[1]).c_str(), number(p[2]).c_str());
    for (const auto& t : m.texCoords)
        std::fprintf(f, "vt %s %s\n", number(t[0]).c_str(), number(t[1]).c_str());
    for (const auto& n : m.normals)
        std::fprintf(f, "vn %s %s %s\n", number(n[0]).c_str(), number(n[1]).c_str(), number(n[2]).c_str());
    for (const auto& face : m.faces)
        std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", face[0] + 1, face[1] + 1, face[2] + 1, face[3] + 1,
                     face[4] + 1, face[5] + 1, face[6] + 1, face[7] + 1, face[8] + 1);
    bool ok = std::ferror(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "make_part_meshes: error writing %s\n", path.string().c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_part_meshes <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make_part_meshes: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    const Mesh capsule = makeCapsule();
    bool ok = writeObj(folder / "sphere.obj", "sphere", makeSphere());
    ok = writeObj(folder / "2sphere.obj", "2sphere", makeTwoSpheres()) && ok;
    ok = writeObj(folder / "capsule_horizontal.obj", "capsule_horizontal", turnOntoX(capsule)) && ok;
    ok = writeObj(folder / "capsule_vertical.obj", "capsule_vertical", capsule) && ok;
    ok = writeObj(folder / "roundedCuboid.obj", "roundedCuboid", makeRoundedCuboid()) && ok;
    return ok ? 0 : 1;
}
