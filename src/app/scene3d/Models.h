#pragma once

// The models the 3D picture draws for the mesh names of engine::Renderer ("slab", "column",
// "character", "bunny", "zoe", "elephant", "star"). A model is a few rigid parts, each with the
// joint it turns about, so the poses (Pose.h) can swing legs, nod heads and flap ears without a
// skeleton. A model is built of convex pieces, and the drawn model leaves out the faces a piece
// buries inside another that moves with it or inside what covers the model (findWholeModel keeps
// them, for checking).
//
// Each model is in its object's own frame: +z is forward (the game turns objects to face where
// they walk), +y up, and the origin is the object's origin. Sizes follow the game's bodies:
//  - slab: the stone block of the tile's body (3.4 x 0.5 x 3.4 around the tile's centre), a little
//    narrower than the body and darkening toward its foot; it keeps its own colours, and the
//    face over it fills the rest of the body;
//  - tileFace, tileGoal, tileTrail: the face a tile draws over its slab, covering the block's top,
//    in the colour the tile chooses for it (from the colour the game paints the slab's renderer):
//    a plain bevelled plate; the same with a bright and a bronze ring (the goal); with footprints
//    (a tile walked on);
//  - column: a unit column (1 x 1 x 1 around the origin) that the tile scales into the pillar under
//    the slab; it takes the tile's colour too, and its top, against the slab's underside, is left
//    out (it counts on the slab's block, placed as the tile places the column, to cover it);
//  - character: the player's walker, whose body (about 1 x 1.2 x 1) rests 0.85 above the tile's
//    centre with its origin at its centre, so its feet stand 0.6 below the origin; the model is drawn
//    larger than that body (about 1.7 across and 2.4 tall), grown upward from its soles;
//  - bunny, zoe, elephant: the enemies, whose bodies (about 1 x 0.7 x 1) rest 0.6 above the tile's
//    centre, feet 0.35 below the origin; drawn about two and a half to three times that size, each
//    in a silhouette and colour of its own (a brown long-eared bunny, a round purple Zoe with
//    yellow spikes, a wide blue-grey elephant with big ears), from the same soles;
//    a creature's widest reach from its upright axis stays inside half a tile, so it keeps to its
//    own tile whichever way it faces;
//  - star: the destination's five-pointed star, about 1.2 across, in the xy plane so that it spins
//    about its forward axis; it takes its renderer's colour (yellow).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/scene3d/Mesh.h"

namespace app::scene3d {

// How a part moves in the poses.
enum class PartRole {
  Body,      // the torso; it carries whatever is attached to it and moves with the whole model
  Head,      // nods about its neck; eyes and face details share this role and the same joint
  LeftArm,   // swings opposite to the leg on its side
  RightArm,
  // Legs swing in opposite halves of a stride. A four-legged model puts its front-left and
  // back-right legs on LeftLeg and the other diagonal on RightLeg, so it trots.
  LeftLeg,
  RightLeg,
  Ear,    // flaps (or lies back during a hop); the side of its joint says which way it turns
  Tail,   // wags
  Trunk,  // swings
  Fixed,  // never moves by itself
};

enum class Gait {
  None,    // a prop: no breathing, no walk
  Walk,    // two legs and two arms in opposition, the body bobbing twice a stride
  Waddle,  // a short-legged walk that rolls from side to side
  Hop,     // the whole body jumps, the hind feet kicking together
  Trot,    // four legs in diagonal pairs
};

struct Motion {
  Gait gait = Gait::None;
  // Strides (or hops) per second at animation speed 1. Times ten must be a whole number, so the
  // walk cycle closes exactly on the animators' ten-second wrap.
  float cyclesPerSecond = 1.f;
  float strideDegrees = 0.f;  // legs swing this far each way
  float bob = 0.f;            // how high the body rises during a stride (a hop's height)
  float rollDegrees = 0.f;    // side-to-side sway at full stride
};

struct ModelPart {
  std::string name;
  Mesh mesh;               // in the model's frame, at rest
  glm::vec3 pivot{0.f};    // the joint the part turns about, in the model's frame
  PartRole role = PartRole::Fixed;
  bool tinted = false;     // the renderer multiplies this part's colours by engine::Renderer::color
};

struct Model {
  std::string name;
  std::vector<ModelPart> parts;
  Motion motion;
  float groundY = 0.f;  // the height of the soles in the model's frame (it stands on this)
  // Closed convex solids that the object always draws over this model, in its frame (a tile's
  // face over its slab): the drawn model leaves out the faces that lie inside them, as it does
  // those its own pieces bury.
  std::vector<Mesh> coveredBy;

  Bounds bounds() const;  // of every part at rest
  const ModelPart* part(std::string_view partName) const;
};

// The model for a renderer's mesh name; nullptr for a name without one. Models are built once, on
// the first call, and live until the program ends.
const Model* findModel(std::string_view meshName);

// The same model with every piece whole, the faces it buries inside itself included: the drawn
// model (findModel) is this without them. For checking what was left out.
const Model* findWholeModel(std::string_view meshName);

// Every mesh name that has a model.
std::span<const std::string_view> modelNames();

}  // namespace app::scene3d
