// A renderer's mesh name: kept once however many renderers share it, and read as its text.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "engine/Rendering.h"

namespace {

using engine::MeshName;

TEST(MeshName, EqualNamesShareOneTextAndCompareAsTheirText) {
  // Built at run time, so its characters live apart from the literal "slab"; the equal addresses
  // below can then only come from the names sharing one stored text.
  std::string built = "sl";
  built += "ab";
  const MeshName a("slab");
  const MeshName b(built);
  const MeshName c(std::string_view("column"));
  EXPECT_EQ(&a.str(), &b.str()) << "kept once";
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(a == "slab");
  EXPECT_TRUE(a == std::string("slab"));
  EXPECT_TRUE(a == std::string_view("slab"));
  EXPECT_TRUE(a != "sla") << "the whole text, not a prefix";
  EXPECT_STREQ(c.c_str(), "column");
  std::ostringstream out;
  out << c;
  EXPECT_EQ(out.str(), "column");

  const MeshName none;
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none == "");
  // A name made from empty text and a default one must be equal, so either can stand for no mesh.
  EXPECT_TRUE(MeshName("") == none);
}

TEST(MeshName, ARendererTakesANewNameByAssignment) {
  engine::Renderer r("tileFace");
  EXPECT_EQ(r.mesh, "tileFace");
  r.mesh = std::string_view("tileGoal");
  EXPECT_EQ(r.mesh, "tileGoal");
  // The cast binds to a std::string, so code that expects one can read the name directly.
  EXPECT_EQ(static_cast<const std::string&>(r.mesh), std::string("tileGoal"));
  EXPECT_TRUE(engine::Renderer().mesh.empty());
}

}  // namespace
