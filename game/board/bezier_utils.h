#pragma once
#include <vector>

#include "engine/math.h"

namespace fog {

// Points along a curve for projectiles.
namespace BezierUtils {

// The quadratic curve through p0, bent toward p1, ending at p2, at t in [0, 1]. (The name is the one the
// projectile code calls; the curve is quadratic.)
eng::Vec3 CalculateCubicBezierPoint(float t, eng::Vec3 p0, eng::Vec3 p1, eng::Vec3 p2);

// segmentNum points at t = 1/segmentNum .. 1: the start point is left out, the last one is endPoint.
std::vector<eng::Vec3> GetBeizerList(eng::Vec3 startPoint, eng::Vec3 controlPoint, eng::Vec3 endPoint,
                                     int segmentNum);

}  // namespace BezierUtils
}  // namespace fog
