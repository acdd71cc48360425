/// \file
/// Umbrella header of the trivane2d library: includes every public header.
/// Start with Trivane_2D (Trivane_2D.h), the facade through which a
/// triangulation is made, constrained, zoned, refined and written.
#pragma once

#include "trivane2d_export.h"
#include "TrivaneTypes.h"
#include "Vector2.h"
#include "Point2.h"
#include "Bbox2.h"
#include "Segment2.h"
#include "Circle2.h"
#include "Color.h"
#include "Label.h"
#include "Triangle2.h"
#include "GeomTest.h"
#include "TriangleAroundVertexIterator.h"
#include "MsgBase.h"
#include "TrivaneException.h"
#include "TrivaneInfo.h"
#include "Trivane_2D.h"
#include "ConstraintSegment2.h"
#include "ConstraintGraph2.h"
#include "Visualizer2.h"
#include "TrivaneGeomUtils.h"
#include "TrivaneSegmentChecker.h"
#include "TrivaneTestData.h"
#include "TrivaneFiles.h"
