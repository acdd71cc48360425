// Decomposition of a set of linked triangles into pieces whose border is
// one closed ring without a repeated vertex: the import turns each piece's
// ring into one closed constraint polygon. Nothing in the mesh changes.
#pragma once

#include <cstddef>
#include <vector>

#include "Dt2.h"

namespace ORVEL_TRIVANE2D {

class TrianglePatch
{
public:
	// Copies the triangles, sorted by address, without duplicates.
	explicit TrianglePatch(const std::vector<Triangle2*>& vTriangles);
	~TrianglePatch();

	// Every edge whose neighbour is NULL or not in the patch, as a heap
	// record owned by the patch.
	void collectBorderEdges();
	// Vertices where the patch must be split: where more than one border
	// edge starts, or the first vertex of a second border ring. When there
	// are none the ring is filled.
	void getPinchVertices(std::vector<Point2*>& vOut);

	const std::vector<Triangle2*>& getTriangles() const { return vTriangles; }
	void getTriangles(std::vector<Triangle2*>& vOut) const { vOut = vTriangles; }
	const std::vector<TriangleEdge*>& getBorderEdges() const { return vBorderEdges; }
	// The border in walking order (valid once the patch is known to be a
	// single ring).
	const std::vector<TriangleEdge*>& getRing() const { return vRing; }

private:
	TrianglePatch(const TrianglePatch&) = delete;
	TrianglePatch& operator=(const TrianglePatch&) = delete;

	std::vector<Triangle2*> vTriangles;
	std::vector<TriangleEdge*> vBorderEdges;
	std::vector<TriangleEdge*> vRing;
};

// False when the patch is a single-ring piece (its ring is then filled);
// otherwise true with the groups to make new patches from.
bool splitAtPinchVertices(TrianglePatch* pPatch, std::vector<std::vector<Triangle2*> >& vGroups);

class PatchSplitter
{
public:
	explicit PatchSplitter(const std::vector<Triangle2*>& vTriangles);
	~PatchSplitter();

	size_t getNumPatches() const { return vPatches.size(); }
	// Owned by the splitter.
	TrianglePatch* getPatch(size_t i) const { return vPatches[i]; }

private:
	PatchSplitter(const PatchSplitter&) = delete;
	PatchSplitter& operator=(const PatchSplitter&) = delete;

	void makeComponentPatches();
	void growDiskPatches(const std::vector<Triangle2*>& vComponent);
	void splitAll();

	std::vector<Triangle2*> vInput;
	std::vector<TrianglePatch*> vPatches;
};

} // namespace ORVEL_TRIVANE2D
