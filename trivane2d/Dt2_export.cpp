// Output of a whole triangulation: PostScript drawing of its edges,
// Wavefront OBJ of its triangles and the web scene around that OBJ file.
#include <iomanip>
#include <iostream>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "FileUtils.h"
#include "Visualizer2.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

// Draws the triangulation's edges into a visualizer, writes its triangles (or one zone's) as
// Wavefront OBJ text, and builds a directory holding that OBJ next to three copied viewer files.
// The file-name form of show fills a Visualizer2 through the pointer form and then writes it.
// writeWebScene creates the directory, replicates the page files and calls writeObj for "3d.obj".
// Edges are gathered once each as ordered point pairs, and constraint edges are drawn red only on
// request.
bool Dt2::show(const std::string& filename, bool bWithConstraints)
{
	Visualizer2 vis(filename);
	show(&vis, bWithConstraints);
	return vis.writeFile();
}

void Dt2::show(Visualizer2* pVisualizer, bool bWithConstraints)
{
	if(!is2D())
	{
		printError("Dt2::show()", "The triangulation is not 2D, no visualization");
		return;
	}
	if(pVisualizer == NULL) return;
	typedef std::pair<Point2*, Point2*> Edge;
	std::vector<Triangle2*> vT;
	getTrianglePointers(vT);
	std::set<Edge> sPlain, sConstraint;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			Point2* pA(pT->getCorner((i + 1) % 3));
			Point2* pB(pT->getCorner((i + 2) % 3));
			// Ordering the pair by pointer makes both triangles that share an edge yield the same
			// key, so each set holds that edge once.
			if(std::less<Point2*>()(pB, pA)) std::swap(pA, pB);
			if(pConstraintMgr->hasConstraintSegment(pA, pB)) sConstraint.insert(Edge(pA, pB));
			else sPlain.insert(Edge(pA, pB));
		}
	}
	const Color plain(0.0, 0.0, 0.0, 1e-5, false);
	const Color marked(1.0, 0.0, 0.0, 0.1, false);
	for(const Edge& e: sPlain) pVisualizer->addObject(Segment2(*e.first, *e.second), plain);
	for(const Edge& e: sConstraint) pVisualizer->addObject(Segment2(*e.first, *e.second), bWithConstraints ? marked : plain);
}

bool Dt2::writeObj(std::string filename, Zone2* pZone)
{
	if(!is2D())
	{
		printError("Dt2::show()", "The triangulation is not full dimensional yet, no visualization");
		return false;
	}
	// A zone of another triangulation is refused before any text is built.
	if(pZone != NULL && pZone->getDelaunayTriangulation() != this)
	{
		printError("Dt2::writeObj()", "The zone belongs to another triangulation, no file written");
		return false;
	}
	std::vector<Triangle2*> vT;
	if(pZone != NULL) pZone->getTriangles(vT);
	else getTrianglePointers(vT);

	// The whole text first: the file is replaced only by a complete one.
	std::ostringstream os;
	// The classic locale keeps a dot as the decimal mark whatever the global locale is.
	os.imbue(std::locale::classic());
	os << std::setprecision(20);
	std::map<Point2*, unsigned> mVtxNumber;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			Point2* pV(pT->getCorner(i));
			if(mVtxNumber.find(pV) != mVtxNumber.end()) continue;
			// OBJ indices start at 1: the first new corner gets size 0 + 1 = 1, the second 2, so
			// each vertex line is written once and faces refer to these numbers.
			const unsigned num(unsigned(mVtxNumber.size()) + 1);
			mVtxNumber[pV] = num;
			os << "v " << pV->x() << " " << pV->y() << " 0 \n";
		}
	}
	for(Triangle2* pT: vT)
	{
		os << "f " << mVtxNumber[pT->getCorner(0)] << " " << mVtxNumber[pT->getCorner(1)] << " " << mVtxNumber[pT->getCorner(2)] << "\n";
	}
	if(!writeFileAtomically(filename, os.str()))
	{
		printWarning("Dt2::writeObj()", "Can't write " + filename);
		return false;
	}
	return true;
}

bool Dt2::writeWebScene(const char* directory, Zone2* pZone)
{
	const std::string dir(directory != NULL ? directory : "");
	if(!createDirectoryRecursive(directory, NULL))
	{
		printWarning("Dt2::writeWebScene()", "Can't create directory " + dir);
		return false;
	}
	std::cout << "writeWebScene: Creating " << dir << std::endl;
	static const char* const aNames[] = {"index.html", "meshview.js", "meshview.touch.js"};
	bool bOk(true);
	// A failed copy does not stop the remaining files or the OBJ; it only makes the result false.
	for(const char* name: aNames)
	{
		if(!fileReplicate(name, dir.c_str())) bOk = false;
	}
	if(!writeObj(dir + "/3d.obj", pZone)) bOk = false;
	return bOk;
}

} // namespace ORVEL_TRIVANE2D
