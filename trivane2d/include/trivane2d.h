// Umbrella header of the trivane2d library.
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
#include "TriangleAroundVertexIterator.h"
#include "MsgBase.h"
#include "TrivaneException.h"
#include "TrivaneInfo.h"
#include "Trivane_2D.h"
#include "TrivaneGeomUtils.h"
