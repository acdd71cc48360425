// Interaction meshes: the 2D Delaunay triangulation of 12 projected joints of
// each person, the edge and bone vectors of a 34-point configuration, the
// mesh distance between two configurations and the part-wise differences
// the joint weights use.
//
// Everything here is stateless and reentrant: the view-scoring workers call
// it concurrently. Only `parameters::density::beta` is read, and nobody
// writes it while the workers run.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "model/geometry.h"

// Mesh indices of one triangle's corners.
using MeshTriangle = std::array<int, 3>;
using TriangleList = std::vector<MeshTriangle>;
// Undirected mesh edge, (smaller index, larger index).
using MeshEdge = std::pair<int, int>;
using EdgeList = std::vector<MeshEdge>;

// Number of points a configuration has (A's 17, then B's 17) and of the
// mesh points selected from it (12 per person).
constexpr int kConfigPoints = 34;
constexpr int kMeshPoints = 24;

// Configuration index of each mesh point: per person all joints but chest,
// both hips and both feet, in joint order.
extern const std::array<int, kMeshPoints> kMeshJointIndex;
// Reference joint of each joint for the part-wise differences.
extern const std::array<int, 17> kPartReference;

// Triangles of the Delaunay triangulation of `points`, as triples of input
// positions. The library object lives only for this call. Input with a
// non-finite coordinate gives no triangles (it must never reach the exact
// predicates). Library exceptions are passed on to the caller.
TriangleList delaunayTriangles(std::vector<Point2D> points);

// The 24 mesh points of a 34-point configuration.
std::vector<Point2D> selectMeshJoints(const std::vector<Point2D>& config);

// Edges of a triangle list, each once, in order of first appearance.
EdgeList uniqueEdges(TriangleList triangles);
EdgeList meshEdges(TriangleList triangles);

// points[second] - points[first] for every edge.
std::vector<Point2D> edgeVectors(const EdgeList& edges, const std::vector<Point2D>& points);

// The 32 bone vectors (child minus parent, joints 1..16 of A, then of B).
std::vector<Point2D> boneVectors2D(const std::vector<Point2D>& config);

// Interaction-mesh distance. edgesA/edgesP: the annotation's and the pose's
// mesh edges; AA, PA: edgesA's vectors on the annotation's and on the pose's
// mesh points; AP, PP: edgesP's vectors on the same two point lists;
// boneA, boneP: the two configurations' bone vectors. pointCount / 2
// separates the persons: edges between them weigh double.
double interactionMeshDistance(const std::vector<Point2D>& AA, const std::vector<Point2D>& PA,
                               const EdgeList& edgesA, const std::vector<Point2D>& AP,
                               const std::vector<Point2D>& PP, const EdgeList& edgesP,
                               const std::vector<Point2D>& boneA,
                               const std::vector<Point2D>& boneP, bool normalise,
                               int pointCount);

// Lengths of a configuration that stay fixed while it is compared: the
// distances between its 24 mesh points (pairs i < j in row order) and its 32
// bone lengths, by the length convention, so exact as floats.
constexpr int kMeshPairCount = kMeshPoints * (kMeshPoints - 1) / 2;
constexpr int kLengthTableSize = kMeshPairCount + 32;
void lengthTable(const std::vector<Point2D>& config, float* table);
constexpr int meshPairIndex(int i, int j) {  // i < j
  return i * kMeshPoints - i * (i + 1) / 2 + (j - i - 1);
}

// interactionMeshDistance(normalise true, pointCount 24) of two 34-point
// configurations on their mesh points, bit for bit, without building the
// edge and bone vector lists: the inner loop of the view scoring. The first
// form takes the annotation's length table.
double configMeshDistance(const std::vector<Point2D>& annotation, const float* annotationLengths,
                          const EdgeList& annotationEdges, const std::vector<Point2D>& pose,
                          const EdgeList& poseEdges);
double configMeshDistance(const std::vector<Point2D>& annotation, const EdgeList& annotationEdges,
                          const std::vector<Point2D>& pose, const EdgeList& poseEdges);

// Position of p relative to a, along the direction from b to a and across it.
Point2D edgeLocalOffset(Point2D p, Point2D a, Point2D b);

// Per joint, how Y differs from X in the joint's local frame (17 entries).
// A joint that coincides with its reference gives a non-finite entry.
std::vector<Point2D> partDifferences(std::vector<Point2D> X, std::vector<Point2D> Y);
