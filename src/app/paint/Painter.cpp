/*
 * Draws shapes with smooth edges into a float canvas and converts the result to 8-bit RGBA. A
 * shape pairs a signed distance function (negative inside, positive outside) with a bounding box;
 * combining shapes wraps their functions in a new one, so one distance query runs down the whole
 * tree. Fills, shadows and erasures meet in Canvas2D::apply, which turns distances into coverage
 * and blends premultiplied colours over what earlier calls left, so call order matters. Boxes and
 * distances are both used to skip work: a box must contain its whole shape, and a distance must
 * not be overstated. image() undoes the premultiplication.
 */
#include "app/paint/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace app::paint {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.f * kPi;
// Serves as "farther than anything" for distances and as the starting corners of an inside-out
// box, so coordinates have to stay well below it.
constexpr float kHuge = 1.0e6f;

float dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
// The sign tells on which side of a the vector b lies; star() compares two such signs to decide
// inside from outside.
float cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
float length(Point a) { return std::sqrt(dot(a, a)); }

Box unionBox(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
Box intersectBox(const Box& a, const Box& b) {
  // Boxes that don't overlap collapse to zero size instead of turning inside out: x ranges 0..10
  // and 20..30 give x0 = 20 and x1 = 10, which is raised to 20.
  Box r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

// How far p lies outside the box (0 inside): never more than its distance to anything in the box.
float boxDistance(const Box& b, Point p) {
  // Each axis gives the gap to the nearer side, or 0 between the sides. For a box 0..10 both ways
  // and p = (13, 14) the gaps are 3 and 4, so the distance is 5.
  const float dx = std::max({b.x0 - p.x, 0.f, p.x - b.x1});
  const float dy = std::max({b.y0 - p.y, 0.f, p.y - b.y1});
  return std::sqrt(dx * dx + dy * dy);
}

// The nearest of the shapes. A shape whose box is farther than the nearest so far is skipped: its
// distance cannot be smaller, and the point lies outside it, so the sign cannot change either.
float nearest(const std::vector<Shape>& shapes, Point p) {
  float best = kHuge;
  for (const Shape& s : shapes) {
    const float outside = boxDistance(s.bounds(), p);
    // The test for outside > 0 is needed once best is negative: a point inside this box has
    // outside = 0, which would count as farther than a best of -2, though the shape may reach
    // deeper still.
    if (outside > 0.f && outside >= best) continue;
    best = std::min(best, s.distance(p));
  }
  return best;
}

Box pointsBox(const std::vector<Point>& pts) {
  // Starts inside out, so the first union with a point replaces all four sides.
  Box b{kHuge, kHuge, -kHuge, -kHuge};
  for (const Point& p : pts) b = unionBox(b, {p.x, p.y, p.x, p.y});
  return b;
}

// Distance from p to the segment ab.
float segmentDistance(Point p, Point a, Point b) {
  const Point pa = p - a;
  const Point ba = b - a;
  const float len2 = dot(ba, ba);
  // h is the position along ab of the point nearest to p, clamped to the ends. When a and b
  // coincide there is no direction to divide by, and the distance is taken to a.
  const float h = len2 > 0.f ? std::clamp(dot(pa, ba) / len2, 0.f, 1.f) : 0.f;
  return length(pa - ba * h);
}

// The angle of `angle` past `start`, in [0, 2π).
float angleAfter(float angle, float start) {
  // fmod keeps the sign of its first operand, so a negative remainder is moved up one turn: an
  // angle a quarter turn before start comes out as three quarters past it.
  float t = std::fmod(angle - start, kTwoPi);
  if (t < 0.f) t += kTwoPi;
  return t;
}

Point onCircle(Point centre, float radius, float angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// Expects t in 0..1. The slope is zero at both ends, so a soft edge starts and stops without a
// visible line; 0.25 maps to about 0.156 and 0.5 stays 0.5.
float smoothstep01(float t) { return t * t * (3.f - 2.f * t); }

}  // namespace

// Pixels are stored row by row, four bytes each. x and y must lie within the image, since they are
// not checked here.
std::array<std::uint8_t, 4> Rgba8Image::at(int x, int y) const {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

Rgba8Image premultiplied(const Rgba8Image& image) {
  Rgba8Image out = image;
  for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
    const unsigned a = out.pixels[i + 3];
    // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
    // 100. Alpha itself stays as it is.
    for (std::size_t c = 0; c < 3; ++c)
      out.pixels[i + c] = static_cast<std::uint8_t>((out.pixels[i + c] * a + 127u) / 255u);
  }
  return out;
}

// ---- Shapes ----

Shape circle(Point centre, float radius) {
  return {[=](Point p) { return length(p - centre) - radius; },
          {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}};
}

Shape ellipse(Point centre, float radiusX, float radiusY) {
  // A zero radius would divide by zero below, so both are held slightly above it.
  const float rx = std::max(radiusX, 1e-4f);
  const float ry = std::max(radiusY, 1e-4f);
  // A first-order distance (value over gradient length): exact on the edge and close near it.
  return {[=](Point p) {
            const Point q = p - centre;
            const float k0 = std::sqrt((q.x / rx) * (q.x / rx) + (q.y / ry) * (q.y / ry));
            const float k1 = std::sqrt((q.x / (rx * rx)) * (q.x / (rx * rx)) + (q.y / (ry * ry)) * (q.y / (ry * ry)));
            // At the centre the gradient vanishes and the quotient has no value, so the depth to
            // the nearest edge is returned directly.
            if (k1 <= 0.f) return -std::min(rx, ry);
            // With equal radii r this reduces to the circle's exact distance: k0 = d / r and k1 =
            // d / r², which gives d - r.
            return k0 * (k0 - 1.f) / k1;
          },
          {centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry}};
}

Shape rect(Box box) { return roundedRect(box, 0.f); }

Shape roundedRect(Box box, float cornerRadius) {
  const Point centre{(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f};
  const float hx = box.width() * 0.5f;
  const float hy = box.height() * 0.5f;
  // A corner radius cannot exceed half the shorter side, so asking for a larger one gives fully
  // rounded ends.
  const float r = std::clamp(cornerRadius, 0.f, std::min(hx, hy));
  return {[=](Point p) {
            const float qx = std::abs(p.x - centre.x) - (hx - r);
            const float qy = std::abs(p.y - centre.y) - (hy - r);
            const Point outside{std::max(qx, 0.f), std::max(qy, 0.f)};
            // The first term measures outside the inner box formed by the corner centres, the
            // second inside it, and r moves the edge out to the rounded outline. For a box 100 by
            // 40 with r = 10, a point 3 to the right of the middle of the right side has qx = 13
            // and qy = -10, giving 13 + 0 - 10 = 3.
            return length(outside) + std::min(std::max(qx, qy), 0.f) - r;
          },
          box};
}

Shape polygon(std::vector<Point> points) {
  // Must be computed before the points are moved into the function below.
  const Box bounds = pointsBox(points);
  return {[pts = std::move(points)](Point p) {
            const std::size_t n = pts.size();
            // Fewer than three points enclose no area, so every query answers "far outside".
            if (n < 3) return kHuge;
            float d2 = dot(p - pts[0], p - pts[0]);
            float sign = 1.f;
            // j trails i by one and starts at the last point, so the closing edge is included
            // without repeating the first point.
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
              const Point e = pts[j] - pts[i];
              const Point w = p - pts[i];
              const float ee = dot(e, e);
              const float h = ee > 0.f ? std::clamp(dot(w, e) / ee, 0.f, 1.f) : 0.f;  // repeated points
              const Point b = w - e * h;
              d2 = std::min(d2, dot(b, b));
              // Crossing count along a horizontal ray decides inside or outside (either winding).
              const bool c1 = p.y >= pts[i].y;
              // One comparison includes equality and the other does not, so a ray passing exactly
              // through a corner shared by two edges is not counted twice.
              const bool c2 = p.y < pts[j].y;
              const bool c3 = e.x * w.y > e.y * w.x;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
            }
            return sign * std::sqrt(d2);
          },
          bounds};
}

// rotation is the angle of one tip, measured from the x axis towards growing y. The bounds come
// from outerRadius alone, so innerRadius must not exceed it.
Shape star(Point centre, float outerRadius, float innerRadius, int points, float rotation) {
  const int n = std::max(points, 2);
  const float half = kPi / static_cast<float>(n);  // from a tip to the next notch
  const Point tip{outerRadius, 0.f};
  const Point notch{innerRadius * std::cos(half), innerRadius * std::sin(half)};
  // The centre is inside the star, so the side of the tip-to-notch edge on which it lies marks the
  // inside for every folded point.
  const float originSide = cross(notch - tip, Point{} - tip);
  return {[=](Point p) {
            // Fold the point into the half sector between a tip (angle 0) and its notch.
            const Point q = p - centre;
            const float rho = length(q);
            // The star repeats every 2 * half and is symmetric about each tip, so one edge stands
            // for all of them. With five points half is 36 degrees: a point 50 degrees past a tip
            // lies in the 72 degree sector beyond the middle and folds to 72 - 50 = 22.
            float b = std::fmod(std::atan2(q.y, q.x) - rotation, 2.f * half);
            if (b < 0.f) b += 2.f * half;
            if (b > half) b = 2.f * half - b;
            const Point f{rho * std::cos(b), rho * std::sin(b)};
            const float d = segmentDistance(f, tip, notch);
            const bool inside = (cross(notch - tip, f - tip) > 0.f) == (originSide > 0.f);
            return inside ? -d : d;
          },
          {centre.x - outerRadius, centre.y - outerRadius, centre.x + outerRadius, centre.y + outerRadius}};
}

// Subtracting half the width from the distance to the line rounds both ends, which reach r beyond
// a and b; hence the expanded box.
Shape segment(Point a, Point b, float width) {
  const float r = width * 0.5f;
  return {[=](Point p) { return segmentDistance(p, a, b) - r; }, pointsBox({a, b}).expanded(r)};
}

Shape polyline(std::vector<Point> points, float width) {
  const float r = width * 0.5f;
  // Taken before the move, as in polygon(). Joints come out round, because each piece has round
  // ends, and a single point gives a dot as wide as the line.
  const Box bounds = pointsBox(points).expanded(r);
  return {[pts = std::move(points), r](Point p) {
            if (pts.empty()) return kHuge;
            float d = length(p - pts[0]);
            for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, segmentDistance(p, pts[i - 1], pts[i]));
            return d - r;
          },
          bounds};
}

// A quadratic Bézier curve from a to c, drawn as straight pieces. It is pulled towards b without
// passing through it in general: halfway along, the point is a/4 + b/2 + c/4. More pieces make it
// smoother, but each one adds work to every distance query.
Shape curve(Point a, Point b, Point c, float width, int pieces) {
  const int n = std::max(pieces, 1);
  std::vector<Point> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float u = 1.f - t;
    pts.push_back(a * (u * u) + b * (2.f * u * t) + c * (t * t));
  }
  return polyline(std::move(pts), width);
}

// The width is centred on the radius: radius 40 and width 16 cover distances 32 to 48 from the
// centre.
Shape ring(Point centre, float radius, float width) {
  const float half = width * 0.5f;
  const float outer = radius + half;
  return {[=](Point p) { return std::abs(length(p - centre) - radius) - half; },
          {centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer}};
}

Shape arc(Point centre, float radius, float width, float startAngle, float sweep) {
  // A full turn has no ends, so it becomes a plain ring without caps.
  if (std::abs(sweep) >= kTwoPi) return ring(centre, radius, width);
  // A negative sweep is turned into a positive one from the other end: start 0 with sweep -π/2
  // covers the same band as start -π/2 with sweep π/2.
  const float start = sweep >= 0.f ? startAngle : startAngle + sweep;
  const float span = std::abs(sweep);
  const float half = width * 0.5f;
  const Point capA = onCircle(centre, radius, start);
  const Point capB = onCircle(centre, radius, start + span);
  const float outer = radius + half;
  return {[=](Point p) {
            const Point q = p - centre;
            // Within the sweep the band is a ring; beyond it the nearest part is one of the two
            // round caps. The box stays that of the full ring, larger than needed but still
            // containing the arc.
            if (angleAfter(std::atan2(q.y, q.x), start) <= span) return std::abs(length(q) - radius) - half;
            return std::min(length(p - capA), length(p - capB)) - half;
          },
          {centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer}};
}

Shape pie(Point centre, float radius, float startAngle, float sweep) {
  if (sweep >= kTwoPi) return circle(centre, radius);
  // Unlike arc(), a negative sweep is not turned round but treated as zero.
  const float span = std::max(sweep, 0.f);
  const Point edgeA = onCircle(centre, radius, startAngle);
  const Point edgeB = onCircle(centre, radius, startAngle + span);
  return {[=](Point p) {
            const Point q = p - centre;
            const float rho = length(q);
            // Three cases follow: outside the wedge the nearest part is taken from the straight
            // edges, beyond the radius it is the rim, and inside the nearer of rim and straight
            // edges sets the depth.
            const float toEdges = std::min(segmentDistance(p, centre, edgeA), segmentDistance(p, centre, edgeB));
            if (angleAfter(std::atan2(q.y, q.x), startAngle) > span) return toEdges;
            if (rho > radius) return rho - radius;
            return -std::min(radius - rho, toEdges);
          },
          {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}};
}

Shape halfPlane(Point a, Point b) {
  const Point dir = b - a;
  const float len = length(dir);
  // With y growing downwards, the inside lies to the right when going from a to b: for a = (0, 0)
  // and b = (10, 0) the point (3, 4) gets -4. Coinciding points are treated as a line running
  // towards growing x.
  const Point normal = len > 0.f ? Point{dir.y / len, -dir.x / len} : Point{0.f, -1.f};  // points outwards
  return {[=](Point p) { return dot(p - a, normal); }, {-kHuge, -kHuge, kHuge, kHuge}};
}

Shape unite(const Shape& a, const Shape& b) { return unite(std::vector<Shape>{a, b}); }

Shape unite(const std::vector<Shape>& shapes) {
  Box bounds{kHuge, kHuge, -kHuge, -kHuge};
  for (const Shape& s : shapes) bounds = unionBox(bounds, s.bounds());
  // The function holds its own copy of the list, so it does not depend on the caller's vector
  // staying alive.
  return {[shapes](Point p) { return nearest(shapes, p); }, bounds};
}

Shape smoothUnite(const Shape& a, const Shape& b, float radius) {
  const float k = std::max(radius, 1e-4f);
  return {[a, b, k](Point p) {
            const float da = a.distance(p);
            const float db = b.distance(p);
            // The blend is strongest where both shapes are equally far and ends where the
            // distances differ by k or more. With radius 5 the joint is filled by up to 5 / 4 =
            // 1.25 units; expanding the box by k leaves ample room for that.
            const float h = std::max(k - std::abs(da - db), 0.f) / k;
            return std::min(da, db) - h * h * k * 0.25f;
          },
          unionBox(a.bounds(), b.bounds()).expanded(k)};
}

Shape subtract(const Shape& from, const Shape& cut) {
  // Being inside the cut makes -cut positive, which wins the maximum and puts the point outside.
  // Cutting can only remove area, so the first shape's box still holds.
  return {[from, cut](Point p) { return std::max(from.distance(p), -cut.distance(p)); }, from.bounds()};
}

Shape intersect(const Shape& a, const Shape& b) {
  return {[a, b](Point p) { return std::max(a.distance(p), b.distance(p)); }, intersectBox(a.bounds(), b.bounds())};
}

Shape grow(const Shape& s, float by) {
  // A negative amount shrinks the shape. The box is then left as it was, which is larger than
  // needed but still contains the result.
  return {[s, by](Point p) { return s.distance(p) - by; }, s.bounds().expanded(std::max(by, 0.f))};
}

Shape outline(const Shape& s, float width) {
  const float half = width * 0.5f;
  // The band lies half inside and half outside the edge. To keep it wholly inside, shrink the
  // shape by half the width first, as paintEmptyStarMask does with -3 and 6.
  return {[s, half](Point p) { return std::abs(s.distance(p)) - half; }, s.bounds().expanded(half)};
}

Shape translated(const Shape& s, Point by) {
  const Box b = s.bounds();
  // The query point moves backwards while the box moves forwards.
  return {[s, by](Point p) { return s.distance(p - by); }, {b.x0 + by.x, b.y0 + by.y, b.x1 + by.x, b.y1 + by.y}};
}

Shape rotated(const Shape& s, Point pivot, float angle) {
  const float c = std::cos(angle);
  const float sn = std::sin(angle);
  const Box b = s.bounds();
  std::vector<Point> corners;
  // All four corners are turned, since any of them may become an extreme; the new box encloses the
  // turned one and so may be loose.
  for (const Point& k : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
    const Point q = k - pivot;
    corners.push_back(pivot + Point{q.x * c - q.y * sn, q.x * sn + q.y * c});
  }
  return {[s, pivot, c, sn](Point p) {
            const Point q = p - pivot;
            // Applies the opposite rotation to the query point, hence the changed signs of sn
            // compared with the corners.
            return s.distance(pivot + Point{q.x * c + q.y * sn, -q.x * sn + q.y * c});
          },
          pointsBox(corners)};
}

Shape scaled(const Shape& s, Point pivot, float factor) {
  const float f = std::max(factor, 1e-6f);
  const Box b = s.bounds();
  const Point lo = pivot + (Point{b.x0, b.y0} - pivot) * f;
  const Point hi = pivot + (Point{b.x1, b.y1} - pivot) * f;
  // The inner distance is in unscaled units and has to be multiplied back, or edges would get
  // softer or harder with the factor. A circle of radius 5 around the pivot, doubled, seen from 14
  // away: 14 / 2 - 5 = 2, times 2 is 4, which is 14 - 10.
  return {[s, pivot, f](Point p) { return s.distance(pivot + (p - pivot) * (1.f / f)) * f; }, pointsBox({lo, hi})};
}

Shape mirroredX(const Shape& s, float axisX) {
  const Box b = s.bounds();
  return {[s, axisX](Point p) {
            // Mirroring swaps left and right, so the new box takes x0 from the old x1: about axis
            // 50, the range 10..30 becomes 70..90.
            return s.distance({2.f * axisX - p.x, p.y});
          },
          {2.f * axisX - b.x1, b.y0, 2.f * axisX - b.x0, b.y1}};
}

// ---- Paint ----

Paint Paint::solid(Color c) {
  Paint p;
  p.stops_[0] = {0.f, c};
  p.stopCount_ = 1;
  return p;
}

Paint Paint::linear(Point from, Point to, Color first, Color last) {
  return linear(from, to, {{0.f, first}, {1.f, last}});
}

// Stops must be given in ascending order of position, and those beyond the fixed capacity are
// dropped.
Paint Paint::linear(Point from, Point to, std::vector<Stop> stops) {
  Paint p;
  p.kind_ = Kind::Linear;
  p.origin_ = from;
  const Point d = to - from;
  const float len2 = std::max(dot(d, d), 1e-12f);
  // Dividing by the squared length makes a single dot product give the position: 0 at from, 1 at
  // to. For a gradient from y = 7 to y = 29, a point at y = 18 gives 11 / 22 = 0.5. Equal ends
  // give a zero axis, so every point gets position 0.
  p.axis_ = d * (1.f / len2);
  p.stopCount_ = static_cast<int>(std::clamp<std::size_t>(stops.size(), 1, p.stops_.size()));
  for (int i = 0; i < p.stopCount_; ++i) p.stops_[static_cast<std::size_t>(i)] = stops[static_cast<std::size_t>(i)];
  return p;
}

Paint Paint::radial(Point centre, float radius, Color inner, Color outer) {
  return radial(centre, radius, {{0.f, inner}, {1.f, outer}});
}

Paint Paint::radial(Point centre, float radius, std::vector<Stop> stops) {
  // Reuses linear() to copy the stops; its axis is not read for a radial paint.
  Paint p = linear(centre, centre + Point{1.f, 0.f}, std::move(stops));
  p.kind_ = Kind::Radial;
  // Kept above zero because both at() and the Sampler divide by it.
  p.radius_ = std::max(radius, 1e-6f);
  return p;
}

Color Paint::colorAlong(float t) const {
  const auto& s = stops_;
  const auto n = static_cast<std::size_t>(stopCount_);
  // Before the first stop and after the last the end colours continue unchanged.
  if (n == 1 || t <= s[0].at) return s[0].color;
  if (t >= s[n - 1].at) return s[n - 1].color;
  std::size_t i = 1;
  while (i < n - 1 && t > s[i].at) ++i;
  const Color& a = s[i - 1].color;
  const Color& b = s[i].color;
  const float span = s[i].at - s[i - 1].at;
  const float k = span > 0.f ? (t - s[i - 1].at) / span : 1.f;
  // Blend in premultiplied form, so a fade to transparent keeps its colour instead of greying.
  const float alpha = a.a + (b.a - a.a) * k;
  // Nothing is visible here, and the division below would be by zero.
  if (alpha <= 0.f) return {a.r, a.g, a.b, 0.f};
  // Halfway from opaque red to fully transparent black alpha is 0.5 and red is (1 + (0 - 1) * 0.5)
  // / 0.5 = 1: still pure red, only fainter.
  const auto mix = [&](float ca, float cb) { return (ca * a.a + (cb * b.a - ca * a.a) * k) / alpha; };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), alpha};
}

Color Paint::at(Point p) const {
  switch (kind_) {
    case Kind::Solid:
      return stops_[0].color;
    case Kind::Linear:
      return colorAlong(dot(p - origin_, axis_));
    case Kind::Radial:
      return colorAlong(length(p - origin_) / radius_);
  }
  return stops_[0].color;
}

// A gradient is looked up in a table of premultiplied colours instead of being mixed per pixel.
struct Paint::Sampler {
  static constexpr int kSteps = 256;
  Kind kind;
  Point origin;
  Point axis;
  float invRadius;
  std::array<float, 4> flat{};
  std::vector<std::array<float, 4>> table;

  explicit Sampler(const Paint& p) : kind(p.kind_), origin(p.origin_), axis(p.axis_), invRadius(1.f / p.radius_) {
    const auto premultiply = [](Color c) {
      const float a = std::clamp(c.a, 0.f, 1.f);
      return std::array<float, 4>{c.r * a, c.g * a, c.b * a, a};
    };
    if (kind == Kind::Solid) {
      flat = premultiply(p.stops_[0].color);
      return;
    }
    // One entry more than the steps, so that position 1 has its own entry at index 256.
    table.resize(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i)
      table[static_cast<std::size_t>(i)] = premultiply(p.colorAlong(static_cast<float>(i) / kSteps));
  }

  const std::array<float, 4>& at(Point p) const {
    if (kind == Kind::Solid) return flat;
    const float t = kind == Kind::Linear ? dot(p - origin, axis) : length(p - origin) * invRadius;
    // Adding 0.5 before truncating picks the nearest entry. Clamping keeps the index in the table
    // and continues the end colours outside the gradient.
    return table[static_cast<std::size_t>(std::clamp(t, 0.f, 1.f) * kSteps + 0.5f)];
  }
};

// ---- Canvas ----

Canvas2D::Canvas2D(int width, int height, float unitsAcross)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      scale_(unitsAcross > 0.f ? static_cast<float>(std::max(width, 1)) / unitsAcross : 1.f),
      rgba_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0.f) {}

void Canvas2D::fill(const Shape& s, const Paint& paint, float opacity) { apply(s, &paint, 1.f, opacity); }

void Canvas2D::fillSoft(const Shape& s, const Paint& paint, float softness, float opacity) {
  // softness comes in shape units and becomes pixels here, never less than the one-pixel edge of a
  // plain fill. On a canvas 256 pixels wide and 100 units across, 5 units make 12.8 pixels.
  apply(s, &paint, std::max(softness * scale_, 1.f), opacity);
}

void Canvas2D::shadow(const Shape& s, Color c, float blur, Point offset) {
  // Half coverage stays on the shape's edge, as with a Gaussian blur of the shape.
  fillSoft(translated(s, offset), Paint::solid(c), blur);
}

// A null paint tells apply() to remove what is there instead of adding colour.
void Canvas2D::erase(const Shape& s, float opacity) { apply(s, nullptr, 1.f, opacity); }

void Canvas2D::apply(const Shape& s, const Paint* paint, float softPixels, float opacity) {
  if (width_ == 0 || height_ == 0 || opacity <= 0.f) return;
  const float inv = 1.f / scale_;
  // Half of the soft edge lies outside the shape, so the box grows by that plus one pixel,
  // converted to units; otherwise the fade would be cut off.
  const Box b = s.bounds().expanded((softPixels * 0.5f + 1.f) * inv);
  const int x0 = std::clamp(static_cast<int>(std::floor(b.x0 * scale_)), 0, width_);
  const int y0 = std::clamp(static_cast<int>(std::floor(b.y0 * scale_)), 0, height_);
  const int x1 = std::clamp(static_cast<int>(std::ceil(b.x1 * scale_)), 0, width_);
  const int y1 = std::clamp(static_cast<int>(std::ceil(b.y1 * scale_)), 0, height_);

  const auto coverage = [softPixels](float dPixels) {
    // Distance 0 gives half coverage in both forms. The plain edge runs from full at -0.5 pixels
    // to none at 0.5; a soft edge of width 12 still gives about 0.84 at -3.
    if (softPixels <= 1.f) return std::clamp(0.5f - dPixels, 0.f, 1.f);
    return smoothstep01(std::clamp(0.5f - dPixels / softPixels, 0.f, 1.f));
  };

  const std::optional<Paint::Sampler> sampler = paint != nullptr ? std::optional<Paint::Sampler>(*paint) : std::nullopt;
  // Paints one pixel with the given coverage (0..1).
  const auto blend = [&](float* px, Point p, float cov) {
    if (!sampler) {
      const float keep = 1.f - cov;
      // Colours are premultiplied, so scaling all four channels fades the pixel without changing
      // its hue.
      for (int c = 0; c < 4; ++c) px[c] *= keep;
      return;
    }
    const std::array<float, 4>& src = sampler->at(p);
    // Source-over blending: what was there keeps the share that the new colour's alpha leaves
    // free.
    const float keep = 1.f - src[3] * cov;
    for (std::size_t c = 0; c < 4; ++c) px[c] = src[c] * cov + px[c] * keep;
  };
  const auto pixelAt = [&](int x, int y) {
    return &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
  };
  const auto centreOf = [inv](int x, int y) {
    return Point{(static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv};
  };

  if (softPixels >= 6.f) {
    // A soft edge is smooth: distances on a coarse grid, interpolated in between, do as well as
    // one per pixel for a fraction of the work.
    const int step = std::clamp(static_cast<int>(softPixels / 3.f), 2, 8);
    // Rounded up, plus one: the samples sit at the cells' corners, so the last cell needs a
    // closing column and row, which may lie past the painted area.
    const int nx = (x1 - x0 + step - 1) / step + 1;
    const int ny = (y1 - y0 + step - 1) / step + 1;
    std::vector<float> grid(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i)
        grid[static_cast<std::size_t>(j * nx + i)] = s.distance(centreOf(x0 + i * step, y0 + j * step)) * scale_;
    }
    const float edge = softPixels * 0.5f + 0.5f;
    for (int j = 0; j + 1 < ny; ++j) {
      for (int i = 0; i + 1 < nx; ++i) {
        const float d00 = grid[static_cast<std::size_t>(j * nx + i)];
        const float d10 = grid[static_cast<std::size_t>(j * nx + i + 1)];
        const float d01 = grid[static_cast<std::size_t>((j + 1) * nx + i)];
        const float d11 = grid[static_cast<std::size_t>((j + 1) * nx + i + 1)];
        // Interpolated values stay between the four corner values, so a cell whose corners are all
        // beyond the fade has nothing to paint; likewise all corners deep inside make it whole.
        if (std::min({d00, d10, d01, d11}) >= edge) continue;
        const bool whole = std::max({d00, d10, d01, d11}) <= -edge;
        const int cx = x0 + i * step;
        const int cy = y0 + j * step;
        // The last cells may stick out of the area, so both loops stop at its end.
        for (int y = cy; y < std::min(cy + step, y1); ++y) {
          const float fy = static_cast<float>(y - cy) / static_cast<float>(step);
          const float left = d00 + (d01 - d00) * fy;
          const float right = d10 + (d11 - d10) * fy;
          float* px = pixelAt(cx, y);
          for (int x = cx; x < std::min(cx + step, x1); ++x, px += 4) {
            const float fx = static_cast<float>(x - cx) / static_cast<float>(step);
            const float cov = whole ? opacity : coverage(left + (right - left) * fx) * opacity;
            if (cov > 0.f) blend(px, centreOf(x, y), cov);
          }
        }
      }
    }
    return;
  }

  // Paints the pixels of a block, either wholly covered or with the coverage of each pixel.
  const auto span = [&](int bx, int by, int bw, int bh, bool whole) {
    if (whole && sampler && sampler->kind == Paint::Kind::Solid) {
      // The common case of a flat colour over whole pixels, kept simple enough to vectorise.
      const std::array<float, 4> src{sampler->flat[0] * opacity, sampler->flat[1] * opacity, sampler->flat[2] * opacity,
                                     sampler->flat[3] * opacity};
      const float keep = 1.f - src[3];
      for (int y = by; y < by + bh; ++y) {
        float* px = pixelAt(bx, y);
        for (int k = 0; k < bw * 4; k += 4) {
          for (int c = 0; c < 4; ++c) px[k + c] = src[static_cast<std::size_t>(c)] + px[k + c] * keep;
        }
      }
      return;
    }
    if (whole && sampler && sampler->kind == Paint::Kind::Linear) {
      // Along a row a linear gradient moves by a constant step.
      const float dt = sampler->axis.x * inv;
      for (int y = by; y < by + bh; ++y) {
        float* px = pixelAt(bx, y);
        // t is kept in table steps rather than 0..1, so each pixel needs one addition and a clamp.
        float t = dot(centreOf(bx, y) - sampler->origin, sampler->axis) * Paint::Sampler::kSteps;
        for (int x = 0; x < bw; ++x, px += 4, t += dt * Paint::Sampler::kSteps) {
          const auto& src =
              sampler->table[static_cast<std::size_t>(std::clamp(t, 0.f, float{Paint::Sampler::kSteps}) + 0.5f)];
          const float keep = 1.f - src[3] * opacity;
          for (std::size_t c = 0; c < 4; ++c) px[c] = src[c] * opacity + px[c] * keep;
        }
      }
      return;
    }
    for (int y = by; y < by + bh; ++y) {
      float* px = pixelAt(bx, y);
      for (int x = bx; x < bx + bw; ++x, px += 4) {
        const Point p = centreOf(x, y);
        const float cov = whole ? opacity : coverage(s.distance(p) * scale_) * opacity;
        if (cov > 0.f) blend(px, p, cov);
      }
    }
  };
  // A block far from the edge is wholly inside or outside: the distance at its centre decides it.
  // Blocks near the edge split in four until they are small, then go pixel by pixel.
  const auto visit = [&](auto& self, int bx, int by, int bw, int bh) -> void {
    const Point centre{(static_cast<float>(bx) + static_cast<float>(bw) * 0.5f) * inv,
                       (static_cast<float>(by) + static_cast<float>(bh) * 0.5f) * inv};
    // Moving one pixel changes a true distance by at most one, so the centre's value bounds the
    // whole block. A 32 by 32 tile with a plain edge has a reach of about 22.6 + 0.5 + 0.5 = 23.6.
    // A new shape whose function overstates its distances would lose whole blocks here.
    const float dc = s.distance(centre) * scale_;
    // Half the block's diagonal, half the edge's width, and a margin for distances that are only
    // close to exact (the ellipse).
    const float reach = 0.5f * std::sqrt(static_cast<float>(bw * bw + bh * bh)) + softPixels * 0.5f + 0.5f;
    if (dc >= reach) return;
    if (dc <= -reach) return span(bx, by, bw, bh, true);
    if (bw <= 4 && bh <= 4) return span(bx, by, bw, bh, false);
    // The first half takes the odd pixel (5 splits into 3 and 2), and an empty second half is
    // skipped. The parts never overlap, which matters because blending a pixel twice would make it
    // too strong.
    const int hw = (bw + 1) / 2;
    const int hh = (bh + 1) / 2;
    self(self, bx, by, hw, hh);
    if (bw > hw) self(self, bx + hw, by, bw - hw, hh);
    if (bh > hh) {
      self(self, bx, by + hh, hw, bh - hh);
      if (bw > hw) self(self, bx + hw, by + hh, bw - hw, bh - hh);
    }
  };
  constexpr int kTile = 32;
  // Tiles at the right and bottom are cut to the painted area.
  for (int by = y0; by < y1; by += kTile) {
    for (int bx = x0; bx < x1; bx += kTile) visit(visit, bx, by, std::min(kTile, x1 - bx), std::min(kTile, y1 - by));
  }
}

Rgba8Image Canvas2D::image() const {
  Rgba8Image out;
  out.width = width_;
  out.height = height_;
  out.pixels.resize(rgba_.size());
  const auto w = static_cast<std::size_t>(width_);
  const auto h = static_cast<std::size_t>(height_);
  std::vector<std::uint8_t> alpha(w * h);
  // Local pointers: stores through bytes could otherwise alias the vectors' own fields.
  const float* src = rgba_.data();
  std::uint8_t* dst = out.pixels.data();
  std::uint8_t* alphaOut = alpha.data();
  const std::size_t count = w * h;
  for (std::size_t k = 0; k < count; ++k, src += 4, dst += 4) {
    const float a = std::min(src[3], 1.f);
    // Divides the alpha back out and scales to bytes in one factor: a stored 0.25 at alpha 0.5
    // becomes 0.25 * 510 = 127.5, rounded to 128. Empty pixels get 0 instead of a division by
    // zero.
    const float toStraight = a > 0.f ? 255.f / a : 0.f;
    for (std::size_t c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>(std::min(src[c] * toStraight, 255.f) + 0.5f);
    const auto a8 = static_cast<std::uint8_t>(a * 255.f + 0.5f);
    dst[3] = a8;
    alphaOut[k] = a8;
  }
  // Transparent pixels take the colour of their painted neighbours (their alpha stays 0), so a
  // filtered edge blends towards the shape's own colour rather than black. Only painted pixels are
  // read, and those are not changed, so one pass in place will do. The rows are first marked where
  // a transparent pixel has a painted neighbour, in a loop simple enough to vectorise.
  std::uint8_t* px = out.pixels.data();
  // Stands in for the missing row above the first and below the last.
  const std::vector<std::uint8_t> none(w, 0);
  // Entry x + 1 belongs to pixel x. A painted pixel 3 therefore marks entries 3 and 5, for pixels
  // 2 and 4.
  std::vector<std::uint8_t> wanted(w + 2, 0);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = &alpha[y * w];
    const std::uint8_t* up = y > 0 ? row - w : none.data();
    const std::uint8_t* down = y + 1 < h ? row + w : none.data();
    // Assigns rather than adds, which clears the marks of the previous row, so it has to run
    // before the two loops that follow.
    for (std::size_t x = 0; x < w; ++x) wanted[x + 1] = static_cast<std::uint8_t>(up[x] | down[x]);
    for (std::size_t x = 1; x < w; ++x)
      wanted[x] = static_cast<std::uint8_t>(wanted[x] | row[x]);  // right neighbour of x - 1
    for (std::size_t x = 0; x + 1 < w; ++x)
      wanted[x + 2] = static_cast<std::uint8_t>(wanted[x + 2] | row[x]);  // left of x + 1
    for (std::size_t x = 0; x < w; ++x) {
      if (wanted[x + 1] == 0 || row[x] != 0) continue;
      const std::size_t i = (y * w + x) * 4;
      const unsigned aLeft = x > 0 ? row[x - 1] : 0u;
      const unsigned aRight = x + 1 < w ? row[x + 1] : 0u;
      const unsigned aUp = up[x];
      const unsigned aDown = down[x];
      // Cannot be zero here, because the mark means at least one neighbour has alpha.
      const unsigned weight = aLeft + aRight + aUp + aDown;
      for (std::size_t c = 0; c < 3; ++c) {
        unsigned sum = 0;
        if (aLeft) sum += px[i - 4 + c] * aLeft;
        if (aRight) sum += px[i + 4 + c] * aRight;
        if (aUp) sum += px[i - w * 4 + c] * aUp;
        if (aDown) sum += px[i + w * 4 + c] * aDown;
        // An average weighted by alpha, so faint neighbours count less, rounded to nearest. Red
        // 200 at alpha 255 and red 100 at alpha 85 give 59500 / 340 = 175.
        px[i + c] = static_cast<std::uint8_t>((sum + weight / 2) / weight);
      }
    }
  }
  return out;
}

}  // namespace app::paint
