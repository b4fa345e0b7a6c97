/*
 * Samples a quadratic curve at even steps of t.
 */
#include "game/board/bezier_utils.h"

namespace fog::BezierUtils {

eng::Vec3 CalculateCubicBezierPoint(float t, eng::Vec3 p0, eng::Vec3 p1, eng::Vec3 p2) {
    float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

std::vector<eng::Vec3> GetBeizerList(eng::Vec3 startPoint, eng::Vec3 controlPoint, eng::Vec3 endPoint,
                                     int segmentNum) {
    std::vector<eng::Vec3> points;
    // Also keeps a negative count from becoming a huge reserve.
    if (segmentNum < 1) return points;
    points.reserve(static_cast<size_t>(segmentNum));
    for (int i = 1; i <= segmentNum; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(segmentNum);
        // Four segments give t = 0.25, 0.5 and 0.75, then endPoint exactly as passed, free of
        // rounding.
        points.push_back(i == segmentNum ? endPoint
                                         : CalculateCubicBezierPoint(t, startPoint, controlPoint, endPoint));
    }
    return points;
}

}  // namespace fog::BezierUtils
