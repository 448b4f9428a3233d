#pragma once

// A small anti-aliased 2D painter for the user interface pictures. Shapes are signed distance
// functions (negative inside, in drawing units); a pixel's coverage comes from the distance at its
// centre, which gives smooth edges at any size. Everything runs on the CPU into an RGBA8 image the
// renderer uploads as a texture.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Color.h"

namespace app::paint {

using engine::Color;

// An RGBA8 picture with STRAIGHT (not premultiplied) alpha: four bytes per pixel, red, green, blue,
// alpha, rows from top to bottom. Fully transparent pixels next to painted ones carry the colour of
// their painted neighbours, so bilinear sampling of straight alpha does not darken the edges.
// An image of width 0 is "no picture".
struct Rgba8Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4

  bool empty() const { return width <= 0 || height <= 0; }
  // The four channels of pixel (x, y); x and y must lie inside the image.
  std::array<std::uint8_t, 4> at(int x, int y) const;
  std::uint8_t alphaAt(int x, int y) const {
    return pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 +
                  3];
  }
};

// The same picture with its colour multiplied by alpha, for blending with (ONE, ONE_MINUS_SRC_ALPHA).
Rgba8Image premultiplied(const Rgba8Image& image);

struct Point {
  float x = 0.f;
  float y = 0.f;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, float s) { return {a.x * s, a.y * s}; }

// An axis-aligned box in drawing units: x grows to the right, y grows downwards.
struct Box {
  float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  Box expanded(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// A filled region: its signed distance (negative inside) and a box that holds all of it.
// The distance must never exceed the true distance to the edge (combinations by min and max keep
// that), because the painter skips whole blocks of pixels on its word.
class Shape {
 public:
  using Distance = std::function<float(Point)>;
  Shape(Distance distance, Box bounds) : distance_(std::move(distance)), bounds_(bounds) {}

  float distance(Point p) const { return distance_(p); }
  const Box& bounds() const { return bounds_; }

 private:
  Distance distance_;
  Box bounds_;
};

// Primitive shapes. Angles are in radians, clockwise on screen (y points down), 0 along +x.
Shape circle(Point centre, float radius);
Shape ellipse(Point centre, float radiusX, float radiusY);
Shape rect(Box box);
Shape roundedRect(Box box, float cornerRadius);
// Any simple polygon, either winding.
Shape polygon(std::vector<Point> points);
// A star of `points` tips at `outerRadius` with the notches at `innerRadius`; the first tip points
// at `rotation` (−π/2 is straight up).
Shape star(Point centre, float outerRadius, float innerRadius, int points, float rotation = -1.5707964f);
// A line of the given width with round caps.
Shape segment(Point a, Point b, float width);
// A line through the points, round joints and caps.
Shape polyline(std::vector<Point> points, float width);
// A quadratic Bézier curve from a to c pulled towards b, drawn as a line of the given width.
Shape curve(Point a, Point b, Point c, float width, int pieces = 16);
Shape ring(Point centre, float radius, float width);
// A piece of a ring from `startAngle` over `sweep` (either sign), with round caps.
Shape arc(Point centre, float radius, float width, float startAngle, float sweep);
// A pie slice of a disc, from `startAngle` over `sweep` (positive, at most 2π).
Shape pie(Point centre, float radius, float startAngle, float sweep);
// Everything on the right of the line through a and b, looking from a towards b on screen (y down):
// for an outline running clockwise on screen, its inside. Unbounded: use it to cut other shapes.
Shape halfPlane(Point a, Point b);

// Combinations.
Shape unite(const Shape& a, const Shape& b);
Shape unite(const std::vector<Shape>& shapes);
// Joins two shapes with a rounded fillet of about `radius` where they meet.
Shape smoothUnite(const Shape& a, const Shape& b, float radius);
Shape subtract(const Shape& from, const Shape& cut);
Shape intersect(const Shape& a, const Shape& b);
// Grows the shape by `by` units (shrinks it when negative), rounding its outer corners.
Shape grow(const Shape& s, float by);
// A band of the given width centred on the shape's edge.
Shape outline(const Shape& s, float width);
Shape translated(const Shape& s, Point by);
Shape rotated(const Shape& s, Point pivot, float angle);
Shape scaled(const Shape& s, Point pivot, float factor);
// The shape mirrored across the vertical line x = axisX.
Shape mirroredX(const Shape& s, float axisX);

// A colour stop of a gradient, at `at` from 0 to 1 along it.
struct Stop {
  float at = 0.f;
  Color color;
};

// What a shape is filled with: a flat colour or a gradient of up to four stops.
class Paint {
 public:
  static Paint solid(Color c);
  // From `from` (first stop) to `to` (last stop), constant across.
  static Paint linear(Point from, Point to, Color first, Color last);
  static Paint linear(Point from, Point to, std::vector<Stop> stops);
  // From `centre` (first stop) out to `radius` (last stop).
  static Paint radial(Point centre, float radius, Color inner, Color outer);
  static Paint radial(Point centre, float radius, std::vector<Stop> stops);

  Color at(Point p) const;

 private:
  friend class Canvas2D;
  struct Sampler;  // the paint prepared for one fill: premultiplied, gradients as a table
  enum class Kind { Solid, Linear, Radial };
  Kind kind_ = Kind::Solid;
  Point origin_;
  Point axis_;  // linear: direction divided by its squared length
  float radius_ = 1.f;
  std::array<Stop, 4> stops_{};
  int stopCount_ = 1;
  Color colorAlong(float t) const;
};

// A picture being painted. Drawing units are chosen at construction: `unitsAcross` units span the
// width, so a sprite drawn on a 100-unit canvas looks the same at every pixel size.
class Canvas2D {
 public:
  Canvas2D(int width, int height, float unitsAcross);

  int width() const { return width_; }
  int height() const { return height_; }
  float pixelsPerUnit() const { return scale_; }

  // Paints the shape over what is there (source over), its edge anti-aliased over one pixel.
  void fill(const Shape& s, const Paint& paint, float opacity = 1.f);
  void fill(const Shape& s, Color c, float opacity = 1.f) { fill(s, Paint::solid(c), opacity); }
  // Paints the shape with an edge that fades over `softness` units: soft shadows and glows.
  void fillSoft(const Shape& s, const Paint& paint, float softness, float opacity = 1.f);
  // A soft drop shadow of the shape: moved by `offset`, its edge blurred over `blur` units.
  void shadow(const Shape& s, Color c, float blur, Point offset = {});
  // The shape's edge as a line of the given width (half inside, half outside).
  void stroke(const Shape& s, float width, const Paint& paint) { fill(outline(s, width), paint); }
  // Clears what is under the shape (destination out), anti-aliased.
  void erase(const Shape& s, float opacity = 1.f);

  // The picture so far as straight-alpha RGBA8.
  Rgba8Image image() const;

 private:
  // Paints `paint` over the shape, or clears under it when there is no paint.
  void apply(const Shape& s, const Paint* paint, float softPixels, float opacity);

  int width_;
  int height_;
  float scale_;              // pixels per unit
  std::vector<float> rgba_;  // premultiplied, 4 floats per pixel
};

}  // namespace app::paint
