// A program of another project using the installed library: triangulates
// a square with a point inside and checks what it gets back, that the
// library reports the version its package files announce
// (TRIVANE2D_PACKAGE_VERSION, given by the build), and that a writer tells
// whether its file was written: false on a path that cannot be written,
// true in the folder given as the first argument. A progress subscriber of
// its own (a class derived from the library's) hears the insertion end.
//   consumer <writable folder>
#include <trivane2d/trivane2d.h>

#include <iostream>
#include <string>
#include <vector>

using namespace ORVEL_TRIVANE2D;

namespace {

// Derived from a library class: links only when the library exports its
// type information.
class Progress: public MsgBase
{
public:
	double last = -1.0;
	void update(MsgType, const std::string&, double fraction) override { last = fraction; }
};

} // namespace

int main(int argc, char** argv)
{
	if(argc != 2)
	{
		std::cerr << "usage: consumer <writable folder>" << std::endl;
		return 2;
	}
	std::vector<Point2> points = {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1), Point2(0.5, 0.4)};
	Trivane_2D dt;
	Progress progress;
	dt.subscribe(MSG_PROGRESS, &progress);
	dt.insert(points);
	dt.unsubscribe(MSG_PROGRESS, &progress);
	if(progress.last != 1.0)
	{
		std::cerr << "the progress subscriber did not hear the insertion end" << std::endl;
		return 1;
	}
	std::vector<Triangle2*> triangles;
	dt.getTrianglePointers(triangles);
	for(Triangle2* t: triangles)
	{
		for(int i = 0; i < 3; ++i) std::cout << " (" << t->getCorner(i)->x() << ", " << t->getCorner(i)->y() << ")";
		std::cout << "\n";
	}
	std::cout << triangles.size() << " triangles, " << getTrivane2DVersion() << std::endl;

	// Every triangle counter-clockwise, by the library's exact predicates.
	GeomTest predicates;
	for(Triangle2* t: triangles)
	{
		if(predicates.getOrientation2(*t->getCorner(0), *t->getCorner(1), *t->getCorner(2)) != ORIENTATION2_CCW)
		{
			std::cerr << "a triangle is not counter-clockwise" << std::endl;
			return 1;
		}
	}
	if(triangles.size() != 4)
	{
		std::cerr << "expected 4 triangles" << std::endl;
		return 1;
	}
	const std::string version(std::to_string(getMajorVersionNumber()) + "." + std::to_string(getMinorVersionNumber()) +
	                          "." + std::to_string(getRevisionNumber()));
	if(version != TRIVANE2D_PACKAGE_VERSION)
	{
		std::cerr << "the library reports version " << version << ", its package " << TRIVANE2D_PACKAGE_VERSION << std::endl;
		return 1;
	}
	if(dt.writeObj("/dev/null/mesh.obj"))
	{
		std::cerr << "writeObj reports a file written under /dev/null" << std::endl;
		return 1;
	}
	if(!dt.writeObj(std::string(argv[1]) + "/mesh.obj"))
	{
		std::cerr << "writeObj failed in " << argv[1] << std::endl;
		return 1;
	}
	return 0;
}
