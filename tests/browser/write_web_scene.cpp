// Writes the web scene of a small triangulation (a square with a grid of
// points inside, 50 triangles) into the folder given, through the
// library's public interface.
#include <iostream>
#include <vector>

#include "trivane2d.h"

using namespace ORVEL_TRIVANE2D;

int main(int argc, char** argv)
{
	if(argc != 2)
	{
		std::cerr << "usage: write_web_scene <folder>" << std::endl;
		return 2;
	}
	std::vector<Point2> points;
	for(int i = 0; i <= 5; ++i)
	{
		for(int j = 0; j <= 5; ++j) points.push_back(Point2(0.2 * i, 0.2 * j + 0.01 * i * j));
	}
	Trivane_2D dt;
	dt.insert(points);
	if(!dt.is2D()) return 1;
	dt.writeWebScene(argv[1]);
	std::cout << dt.numberOfTriangles() << " triangles" << std::endl;
	return 0;
}
