/*
 * Builds reusable shapes, such as arrows, hearts, stars and bolts, and paints finished sprites
 * from them: stars, tiles, dots and round badges. Shapes are pure values made of distance
 * functions; the paint functions combine them and write the result into the caller's canvas. The
 * canvas is the only state they share, and a fill covers what was painted before, so the order of
 * calls decides the look: shadow first, then a grown dark silhouette, then the coloured body, then
 * highlights. The badge painter draws the disc and hands a slightly smaller radius to one of the
 * symbol painters. Most measures there are fractions of that radius, so the symbols keep their
 * proportions at different sizes.
 */
#include "app/paint/SpriteKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app::paint::kit {

// Blends all four channels, alpha included: t = 0 gives a and t = 1 gives b. t is not clamped, so
// values outside 0 to 1 extrapolate past the two colours.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Both ends share the same x, so the colour changes with y alone. The box need not be that of the
// shape being filled: paintTile passes just a strip of it, and paintStar passes the bounds of the
// larger body.
Paint vertical(const Box& box, Color top, Color bottom) {
  return Paint::linear({box.x0, box.y0}, {box.x0, box.y1}, top, bottom);
}

Paint diagonal(const Box& box, Color from, Color to) {
  return Paint::linear({box.x0, box.y0}, {box.x1, box.y1}, from, to);
}

Box boxAround(Point centre, float halfWidth, float halfHeight) {
  return {centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight};
}

// Call this before filling the shape itself, because the shadow is painted over whatever the
// canvas already holds.
void dropShadow(Canvas2D& c, const Shape& s, float strength, float blur, Point offset) {
  c.shadow(s, grey(0.f, strength), blur, offset);
}

// For example, from (24, 48) to (78, 48) with shaft 12, head 30 and head length 20: the neck lies
// at (58, 48), the shaft runs from y = 42 to 54, and the head spans y = 33 to 63 at the neck
// before narrowing to the tip at x = 78.
Shape arrowShape(Point from, Point to, float shaftWidth, float headWidth, float headLength) {
  const Point d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Coinciding end points have no direction, so +x is used instead of dividing by zero.
  const Point u = len > 0.f ? d * (1.f / len) : Point{1.f, 0.f};
  const Point n{-u.y, u.x};
  // An arrow shorter than its head gets a head of its own length. The neck then falls on `from`
  // rather than behind it.
  const Point neck = to - u * std::min(headLength, len);
  const float s = shaftWidth * 0.5f;
  const float h = headWidth * 0.5f;
  return polygon({from + n * s, neck + n * s, neck + n * h, to, neck - n * h, neck - n * s, from - n * s});
}

Shape heartShape(Point tip, float size) {
  // The classic heart of two round lobes, as an exact distance in a frame whose tip is at the
  // origin and whose lobes reach y = 1.1 (scaled so the heart is `size` wide).
  constexpr float kWidth = 1.2071068f;
  constexpr float kHeight = 1.1035534f;
  // Units of the heart's own frame per drawing unit are divided out by s. The lobes are circles of
  // radius 0.3536 centred at x = ±0.25, y = 0.75, so the half width is 0.6036 and the top lies at
  // 1.1036, which is where kWidth and kHeight come from.
  const float s = size / kWidth;
  // The lambda captures by value because the Shape outlives this call. Taking |x| folds the left
  // half onto the right, so one lobe is enough, and y is flipped to point up from the tip.
  return {[=](Point p) {
            const float x = std::abs(p.x - tip.x) / s;
            const float y = (tip.y - p.y) / s;
            float d = 0.f;
            // Above the line x + y = 1 the nearest edge is the lobe's arc.
            if (y + x > 1.f) {
              d = std::sqrt((x - 0.25f) * (x - 0.25f) + (y - 0.75f) * (y - 0.75f)) - 0.35355339f;
            } else {
              // Below that line the edge is the straight side x = y, and (t, t) is the nearest
              // point on it. The max keeps t from passing the tip for points under the heart.
              const float t = 0.5f * std::max(x + y, 0.f);
              const float a = x * x + (y - 1.f) * (y - 1.f);
              // The nearer of the notch at (0, 1), measured by a, and the straight side, measured
              // by b, gives the distance. Points with x > y lie beyond the side and count as
              // outside.
              const float b = (x - t) * (x - t) + (y - t) * (y - t);
              d = std::sqrt(std::min(a, b)) * (x - y > 0.f ? 1.f : -1.f);
            }
            // Scales back to drawing units, so that the result is a true distance there and not
            // one in the heart's frame.
            return d * s;
          },
          {tip.x - size * 0.5f, tip.y - kHeight * s, tip.x + size * 0.5f, tip.y}};
}

Shape roundStar(Point centre, float radius, float innerRatio) {
  // The star is built smaller by the amount it is grown afterwards, so the rounded tips still end
  // at `radius`. With radius 20, round is 2: tips at 18, grown by 2, reach 20.
  const float round = radius * 0.1f;
  return grow(star(centre, radius - round, radius * innerRatio - round * 0.6f, 5), round);
}

Shape boltShape(Point centre, float height) {
  const std::vector<Point> unit{{0.06f, -0.5f}, {0.36f, -0.5f},  {0.12f, -0.1f}, {0.34f, -0.1f},
                                {-0.2f, 0.5f},  {-0.04f, 0.04f}, {-0.28f, 0.04f}};
  std::vector<Point> pts;
  // The points are fractions of the height, and the 0.03 shift brings the outline's horizontal
  // middle close to `centre`. The growth below rounds the corners and adds to the size: height 20
  // gives a bolt 21 units tall.
  for (const Point& u : unit) pts.push_back(centre + Point{u.x - 0.03f, u.y} * height);
  return grow(polygon(pts), height * 0.025f);
}

void paintStar(Canvas2D& c, Point centre, float radius, bool lit) {
  const Color edge = lit ? hex(0xC76A00) : hex(0x68708C);
  const Color top = lit ? hex(0xFFEF7A) : hex(0xE4E8F2);
  const Color bottom = lit ? hex(0xFFB21E) : hex(0xA6AEC4);
  const Color facet = lit ? hex(0xE07B00, 0.32f) : hex(0x4A5270, 0.2f);

  const Shape body = roundStar(centre, radius);
  dropShadow(c, body, 0.28f, radius * 0.16f, {0.f, radius * 0.07f});
  c.fill(body, edge);
  // Shrinking the body leaves a border of the edge colour a tenth of the radius wide. The
  // gradient, facets and shine all stay within this inner shape.
  const Shape inner = grow(body, -radius * 0.1f);
  c.fill(inner, vertical(body.bounds(), top, bottom));
  // Each arm's right half a little darker: the star looks bevelled.
  for (int i = 0; i < 5; ++i) {
    // Starts at the top tip and advances 72 degrees per arm, in step with the five tips of the
    // star.
    const float a = -kPi / 2.f + static_cast<float>(i) * 2.f * kPi / 5.f;
    const Point tip = centre + Point{std::cos(a), std::sin(a)} * (radius * 1.2f);
    const Point notch = centre + Point{std::cos(a + kPi / 5.f), std::sin(a + kPi / 5.f)} * (radius * 0.7f);
    // The triangle covers the clockwise half of one arm. Its tip at 1.2 radii overshoots the star
    // on purpose, and the intersection trims it to the inner outline.
    c.fill(intersect(inner, polygon({centre, tip, notch})), facet);
  }
  // The ellipse turns about its own centre, so it tilts without moving.
  const Shape shine = rotated(ellipse(centre + Point{-0.2f, -0.32f} * radius, radius * 0.2f, radius * 0.11f),
                              centre + Point{-0.2f, -0.32f} * radius, -0.9f);
  c.fill(intersect(inner, shine), grey(1.f, lit ? 0.85f : 0.7f));
}

// `top` is the face alone. The side reaches `depth` below it, with the outline and shadow beyond
// that: a face ending at y = 64 with depth 7 has its side end at y = 71.
void paintTile(Canvas2D& c, const Box& top, float depth, Color face, Color side) {
  const float r = std::min(top.width(), top.height()) * 0.2f;
  const Shape faceShape = roundedRect(top, r);
  const Shape sideShape = roundedRect({top.x0, top.y0 + depth, top.x1, top.y1 + depth}, r);
  const Shape whole = unite(faceShape, sideShape);
  dropShadow(c, whole, 0.25f, 4.f, {0.f, 2.f});
  c.fill(grow(whole, 1.2f), mix(side, grey(0.f), 0.5f));
  // The face, painted next, hides the rest of the side, so the gradient spans just the strip that
  // stays visible below the face.
  c.fill(sideShape, vertical({top.x0, top.y1, top.x1, top.y1 + depth}, side, mix(side, grey(0.f), 0.2f)));
  c.fill(faceShape, vertical(top, mix(face, grey(1.f), 0.35f), face));
  // A thin light line along the upper edge of the face.
  const Shape rim = outline(grow(faceShape, -1.6f), 1.2f);
  c.fill(intersect(rim, rect({top.x0, top.y0, top.x1, top.y0 + top.height() * 0.45f})), grey(1.f, 0.55f));
}

void paintPips(Canvas2D& c, const Box& face, int count, Color colour) {
  const float cx = (face.x0 + face.x1) * 0.5f;
  const float cy = (face.y0 + face.y1) * 0.5f;
  const float dx = face.width() * 0.27f;
  const float dy = face.height() * 0.27f;
  const float r = std::min(face.width(), face.height()) * 0.1f;
  std::vector<Point> at;
  switch (count) {
    case 1:
      at = {{cx, cy}};
      break;
    case 2:
      at = {{cx - dx, cy - dy}, {cx + dx, cy + dy}};
      break;
    case 3:
      at = {{cx - dx, cy - dy}, {cx, cy}, {cx + dx, cy + dy}};
      break;
    case 4:
      at = {{cx - dx, cy - dy}, {cx + dx, cy - dy}, {cx - dx, cy + dy}, {cx + dx, cy + dy}};
      break;
    default:
      at = {{cx - dx, cy - dy}, {cx + dx, cy - dy}, {cx, cy}, {cx - dx, cy + dy}, {cx + dx, cy + dy}};
      break;
  }
  for (const Point& p : at) {
    // Painted before the dot and a quarter radius lower, so that just a crescent remains visible
    // beneath it.
    c.fill(circle(p + Point{0.f, r * 0.25f}, r), grey(1.f, 0.5f));  // the lit lower lip of a sunken dot
    c.fill(circle(p, r), colour);
  }
}

namespace {

struct BadgeColours {
  Color light;
  Color dark;
};

BadgeColours badgeColours(PowerUpIcon kind) {
  switch (kind) {
    case PowerUpIcon::Kill:
      return {hex(0xFF7A6B), hex(0xD62839)};
    case PowerUpIcon::Light:
      return {hex(0xFFD966), hex(0xF08C00)};
    case PowerUpIcon::Weight:
      return {hex(0x7BE495), hex(0x1E9E5A)};
    case PowerUpIcon::Time:
      return {hex(0x7CB8FF), hex(0x3353E0)};
    case PowerUpIcon::Freeze:
      return {hex(0x8AF0FF), hex(0x0E93C4)};
  }
  // Reached only by a value that is none of the enumerators. Leaving out a default label lets
  // compilers warn when a new enumerator is not handled above.
  return {hex(0xFFFFFF), hex(0x888888)};
}

// Symbols pass their whole silhouette here before filling any part; shadowing the parts one by one
// would darken overlaps and fall on parts already painted.
void symbolShadow(Canvas2D& c, const Shape& s, float radius) {
  c.fillSoft(translated(s, {0.f, radius * 0.05f}), Paint::solid(grey(0.f, 0.3f)), radius * 0.06f);
}

void paintBolt(Canvas2D& c, Point o, float r) {
  const Shape bolt = boltShape(o, r * 1.15f);
  symbolShadow(c, bolt, r);
  c.fill(grow(bolt, r * 0.05f), hex(0x8E1020));
  c.fill(bolt, vertical(bolt.bounds(), hex(0xFFF7B0), hex(0xFFC21A)));
}

void paintBulb(Canvas2D& c, Point o, float r) {
  const Point glassCentre = o + Point{0.f, -0.14f} * r;
  // Rays around the glass.
  for (int i = 0; i < 5; ++i) {
    // Fans the rays symmetrically about straight up, 0.62 radians (about 36 degrees) apart. They
    // start at 0.5 r, clear of the glass, whose radius is 0.34 r.
    const float a = -kPi / 2.f + (static_cast<float>(i) - 2.f) * 0.62f;
    const Point dir{std::cos(a), std::sin(a)};
    c.fill(segment(glassCentre + dir * (r * 0.5f), glassCentre + dir * (r * 0.66f), r * 0.08f), grey(1.f, 0.95f));
  }
  const Shape glass = smoothUnite(circle(glassCentre, r * 0.34f),
                                  polygon({o + Point{-0.17f, 0.05f} * r, o + Point{0.17f, 0.05f} * r,
                                           o + Point{0.12f, 0.3f} * r, o + Point{-0.12f, 0.3f} * r}),
                                  r * 0.12f);
  // Spans 0.28 r to 0.5 r below o, overlapping the neck that ends at 0.3 r, so no gap shows
  // between glass and base.
  const Shape base = roundedRect(boxAround(o + Point{0.f, 0.39f} * r, r * 0.15f, r * 0.11f), r * 0.05f);
  const Shape whole = unite(glass, base);
  symbolShadow(c, whole, r);
  c.fill(grow(whole, r * 0.045f), hex(0x9A5200));
  c.fill(glass, Paint::radial(glassCentre + Point{-0.1f, -0.12f} * r, r * 0.5f, hex(0xFFFFF2), hex(0xFFE36B)));
  c.fill(base, vertical(base.bounds(), hex(0xE3E7EF), hex(0x9AA3B5)));
  c.fill(segment(o + Point{-0.15f, 0.38f} * r, o + Point{0.15f, 0.38f} * r, r * 0.035f), hex(0x7D8699));
  // The filament.
  c.fill(arc(glassCentre + Point{0.f, 0.06f} * r, r * 0.1f, r * 0.05f, kPi * 1.1f, kPi * 0.8f), hex(0xF08C00));
  c.fill(segment(glassCentre + Point{-0.09f, 0.08f} * r, o + Point{-0.06f, 0.26f} * r, r * 0.04f), hex(0xC07000, 0.8f));
  c.fill(segment(glassCentre + Point{0.09f, 0.08f} * r, o + Point{0.06f, 0.26f} * r, r * 0.04f), hex(0xC07000, 0.8f));
  c.fill(rotated(ellipse(glassCentre + Point{-0.15f, -0.14f} * r, r * 0.09f, r * 0.05f),
                 glassCentre + Point{-0.15f, -0.14f} * r, -0.8f),
         grey(1.f, 0.95f));
}

void paintFeather(Canvas2D& c, Point o, float r) {
  // A vane between two arcs along the local y axis, then tilted to lie from lower left to upper right.
  const float halfLength = 0.6f * r;
  const float halfWidth = 0.25f * r;
  // Radius of the circle that passes through both tips of the vane and bulges by halfWidth. In
  // units of r: (0.36 + 0.0625) / 0.5 = 0.845, and off = 0.595. Moving two such circles apart by
  // off each way leaves a lens 1.2 long and 0.5 wide.
  const float rho = (halfLength * halfLength + halfWidth * halfWidth) / (2.f * halfWidth);
  const float off = rho - halfWidth;
  Shape vane = intersect(circle(o + Point{off, 0.f}, rho), circle(o + Point{-off, 0.f}, rho));
  // Two nicks in the edges, like separated barbs.
  vane = subtract(vane, polygon({o + Point{0.3f, -0.02f} * r, o + Point{0.12f, 0.1f} * r, o + Point{0.3f, 0.06f} * r}));
  vane = subtract(vane,
                  polygon({o + Point{-0.3f, -0.24f} * r, o + Point{-0.12f, -0.14f} * r, o + Point{-0.3f, -0.16f} * r}));
  // The quill stops short of the vane's upper tip but runs 0.2 r past its lower one, which makes
  // the bare stem.
  const Shape quill = segment(o + Point{0.f, -0.5f} * r, o + Point{0.f, 0.8f} * r, r * 0.07f);
  const float tilt = kPi / 4.f;
  const Shape vaneT = rotated(vane, o, tilt);
  const Shape quillT = rotated(quill, o, tilt);
  const Shape whole = unite(vaneT, quillT);
  symbolShadow(c, whole, r);
  c.fill(grow(whole, r * 0.045f), hex(0x11683A));
  c.fill(vaneT, diagonal(vaneT.bounds(), hex(0xFFFFFF), hex(0xD6F5E1)));
  // Barbs: light strokes leaving the quill.
  for (int i = 0; i < 4; ++i) {
    const float y = -0.36f + 0.2f * static_cast<float>(i);
    for (float side : {-1.f, 1.f}) {
      // Barbs are laid out upright and turned with the same pivot and tilt as the vane, so they
      // stay aligned with it. The clipping matters: the topmost pair would otherwise stick out
      // past the narrowing tip.
      const Shape barb =
          rotated(segment(o + Point{0.f, y} * r, o + Point{side * 0.2f, y - 0.1f} * r, r * 0.025f), o, tilt);
      c.fill(intersect(barb, vaneT), hex(0x9BDDB4));
    }
  }
  // Painted last to cover the roots of the barbs.
  c.fill(quillT, hex(0x2FAE68));
}

void paintHourglass(Canvas2D& c, Point o, float r) {
  const auto at = [&](float x, float y) { return o + Point{x, y} * r; };
  // Growing the outline rounds its corners and widens the waist. It also pushes the ends to 0.53
  // r, under the bars that start at 0.5 r and are painted later.
  const Shape glass = grow(polygon({at(-0.3f, -0.48f), at(0.3f, -0.48f), at(0.05f, 0.f), at(0.3f, 0.48f),
                                    at(-0.3f, 0.48f), at(-0.05f, 0.f)}),
                           r * 0.05f);
  const Shape topBar = roundedRect({o.x - 0.42f * r, o.y - 0.64f * r, o.x + 0.42f * r, o.y - 0.5f * r}, r * 0.06f);
  const Shape bottomBar = roundedRect({o.x - 0.42f * r, o.y + 0.5f * r, o.x + 0.42f * r, o.y + 0.64f * r}, r * 0.06f);
  const Shape whole = unite({glass, topBar, bottomBar});
  symbolShadow(c, whole, r);
  c.fill(grow(whole, r * 0.045f), hex(0x1B2A8A));
  c.fill(glass, hex(0xEAF4FF));
  // Takes the growth off again, leaving a rim of glass around the sand.
  const Shape inside = grow(glass, -r * 0.05f);
  c.fill(intersect(inside, rect({o.x - r, o.y - 0.24f * r, o.x + r, o.y})), hex(0xFFC23D));
  // The pile is the top of a large circle, peaking at 0.98 - 0.56 = 0.42 r. The falling stream
  // ends at 0.4 r plus a round cap of 0.02 r, so it just meets the peak.
  c.fill(intersect(inside, circle(at(0.f, 0.98f), 0.56f * r)), hex(0xFFB01F));
  c.fill(segment(at(0.f, 0.f), at(0.f, 0.4f), r * 0.04f), hex(0xFFB01F));
  c.fill(topBar, vertical(topBar.bounds(), hex(0xFFFFFF), hex(0xD2DBF5)));
  c.fill(bottomBar, vertical(bottomBar.bounds(), hex(0xFFFFFF), hex(0xD2DBF5)));
  c.fill(intersect(inside, rotated(ellipse(at(-0.12f, -0.3f), r * 0.05f, r * 0.12f), at(-0.12f, -0.3f), -0.5f)),
         grey(1.f, 0.9f));
}

void paintSnowflake(Canvas2D& c, Point o, float r) {
  std::vector<Shape> parts;
  for (int i = 0; i < 6; ++i) {
    const float a = -kPi / 2.f + static_cast<float>(i) * kPi / 3.f;
    const Point dir{std::cos(a), std::sin(a)};
    // Perpendicular to the arm. Adding it to dir or subtracting it sends the twigs off at 45
    // degrees, and they reach 0.53 r along the arm, short of its end at 0.62 r.
    const Point n{-dir.y, dir.x};
    parts.push_back(segment(o, o + dir * (0.62f * r), r * 0.1f));
    const Point fork = o + dir * (0.38f * r);
    parts.push_back(segment(fork, fork + (dir + n) * (0.15f * r), r * 0.08f));
    parts.push_back(segment(fork, fork + (dir - n) * (0.15f * r), r * 0.08f));
  }
  // Uniting the parts first gives one outline and one gradient for the whole flake, without seams
  // where the arms cross.
  const Shape flake = unite(parts);
  symbolShadow(c, flake, r);
  c.fill(grow(flake, r * 0.04f), hex(0x075E80));
  c.fill(flake, vertical(flake.bounds(), hex(0xFFFFFF), hex(0xD8F6FF)));
}

}  // namespace

void paintPowerUp(Canvas2D& c, PowerUpIcon kind, Point centre, float radius) {
  const BadgeColours colours = badgeColours(kind);
  const Shape outer = circle(centre, radius);
  const Shape face = circle(centre, radius * 0.84f);
  dropShadow(c, outer, 0.32f, radius * 0.12f, {0.f, radius * 0.05f});
  c.fill(outer, vertical(outer.bounds(), hex(0xFFFFFF), hex(0xC9D2E6)));
  // The gradient's centre sits up and to the left, so the dark colour gathers at the lower right
  // as if lit from above.
  c.fill(face, Paint::radial(centre + Point{-0.25f, -0.35f} * radius, radius * 1.15f, colours.light, colours.dark));
  // Centred on the face's edge, this translucent band darkens the step between the face and the
  // pale rim.
  c.fill(ring(centre, radius * 0.84f, radius * 0.05f), withAlpha(mix(colours.dark, grey(0.f), 0.3f), 0.6f));
  const Shape gloss = intersect(face, ellipse(centre + Point{0.f, -0.46f} * radius, radius * 0.62f, radius * 0.34f));
  // The end points match the gloss ellipse, which spans -0.46 ± 0.34, that is -0.8 to -0.12 radii,
  // so the shine fades out just at its lower edge.
  c.fill(gloss, Paint::linear(centre + Point{0.f, -0.8f} * radius, centre + Point{0.f, -0.12f} * radius,
                              grey(1.f, 0.5f), grey(1.f, 0.05f)));
  const Point o = centre + Point{0.f, radius * 0.02f};
  // Symbols are sized to the coloured face, not to the whole badge: radius 22 gives r = 18.48.
  const float r = radius * 0.84f;
  switch (kind) {
    case PowerUpIcon::Kill:
      paintBolt(c, o, r);
      break;
    case PowerUpIcon::Light:
      paintBulb(c, o, r);
      break;
    case PowerUpIcon::Weight:
      paintFeather(c, o, r);
      break;
    case PowerUpIcon::Time:
      paintHourglass(c, o, r);
      break;
    case PowerUpIcon::Freeze:
      paintSnowflake(c, o, r);
      break;
  }
}

}  // namespace app::paint::kit
