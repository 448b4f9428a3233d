#include "actors/LookAtText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtx/quaternion.hpp>

#include "engine/Color.h"
#include "engine/Smoothing.h"
#include "engine/World.h"

namespace actors {

namespace {

constexpr float kRateSvanisce = 1.f;  // colour toward transparent
constexpr float kRateSale = 1.f;      // local height toward kAltezzaFinale
constexpr float kAltezzaFinale = 2.f;

}  // namespace

// The plain labels that follow one camera: its turn, which the leader writes once a frame, and
// the labels themselves, linked through their prev_ and next_.
struct LookAtText::Sharing {
  explicit Sharing(engine::World& world, engine::GameObject& cam) : camera(&cam), turn(world) {}
  engine::Ref<engine::GameObject> camera;
  engine::SharedTurn turn;
  LookAtText* first = nullptr;
  LookAtText* leader = nullptr;
};

namespace {

// Every camera's sharing in this world; a camera's entry goes once the camera is gone and no label
// follows it any more. Kept with the world, so it outlives the labels.
struct LabelSharings {
  std::vector<std::unique_ptr<LookAtText::Sharing>> all;
};

}  // namespace

LookAtText::~LookAtText() {
  if (hasLoss_) delete loss_;
}

engine::ui::Label* LookAtText::lblEnergPersa() const { return hasLoss_ ? loss_->text.get() : nullptr; }
engine::GameObject* LookAtText::lblRectPos() const { return hasLoss_ ? loss_->place.get() : nullptr; }
engine::Vec3 LookAtText::posIniz() const { return hasLoss_ ? loss_->posIniz : engine::Vec3(0.f); }

void LookAtText::start() {
  transCamera = world().findWithTag("MainCamera");
  if (gameObject().compareTag("lblEnergiaPersa")) {
    isLblEnergiaPersa = true;
    leave();  // it turns itself, whatever it followed
    auto loss = std::make_unique<Loss>();
    loss->text = getComponent<engine::ui::Label>();
    loss->place = &gameObject();
    loss->posIniz = gameObject().localPosition();
    loss_ = loss.release();
    hasLoss_ = true;
    return;
  }
  join();
}

void LookAtText::onEnable() {
  if (started() && !hasLoss_) join();
}

void LookAtText::onDisable() { leave(); }

void LookAtText::join() {
  engine::GameObject* cam = transCamera.get();
  if (sharing_ != nullptr || hasLoss_ || cam == nullptr) return;
  auto& all = world().globals<LabelSharings>().all;
  std::erase_if(all, [](const auto& s) { return s->first == nullptr && !s->camera; });
  auto it = std::find_if(all.begin(), all.end(), [cam](const auto& s) { return s->camera.get() == cam; });
  if (it == all.end()) it = all.insert(all.end(), std::make_unique<Sharing>(world(), *cam));
  sharing_ = it->get();
  next_ = sharing_->first;
  if (next_ != nullptr) next_->prev_ = this;
  sharing_->first = this;
  gameObject().followTurn(&sharing_->turn);
  if (sharing_->leader == nullptr) {
    sharing_->leader = this;
    resumeUpdates();
  }
}

void LookAtText::leave() {
  if (sharing_ == nullptr) return;
  gameObject().followTurn(nullptr);
  if (prev_ != nullptr) prev_->next_ = next_;
  else sharing_->first = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  if (sharing_->leader == this) {
    sharing_->leader = sharing_->first;
    if (sharing_->leader != nullptr) sharing_->leader->resumeUpdates();
  }
  prev_ = next_ = nullptr;
  sharing_ = nullptr;
}

void LookAtText::update() {
  if (!hasLoss_) {
    // The leader hands the camera's turn to every label that follows it; the others, and a label
    // without a camera, have nothing to do each frame.
    if (sharing_ != nullptr && sharing_->leader == this) {
      if (const engine::GameObject* cam = sharing_->camera.get()) sharing_->turn.set(cam->rotation());
    } else {
      pauseUpdates();
    }
    return;
  }

  engine::GameObject& self = gameObject();
  // The camera's own turn puts the label's front away from the camera, the side a text reads
  // correctly from, with the text's up along the screen's up: looking at a point with the world's
  // up instead would spin the labels around the board's centre when the camera looks down on it.
  // Without a camera it keeps its turn, and the energy-loss label still rises and fades.
  Loss& loss = *loss_;
  if (const engine::GameObject* cam = transCamera.get()) {
    const engine::Quat turn = cam->rotation();
    if (!loss.turning || turn != loss.cameraTurn || self.transformStamp() != loss.placedAt) {
      // A turn is a unit quaternion: its conjugate undoes it, with no division.
      const engine::GameObject* parent = self.parent();
      self.setLocalRotation(parent ? glm::conjugate(parent->rotation()) * turn : turn);
      loss.turning = true;
      loss.cameraTurn = turn;
      loss.placedAt = self.transformStamp();
    }
  }

  const float dt = deltaTime();
  if (engine::ui::Label* label = loss.text.get())
    label->color = engine::smooth::lerp(label->color, engine::Color::transparent(), kRateSvanisce * dt);
  if (engine::GameObject* place = loss.place.get()) {
    engine::Vec3 p = place->localPosition();
    p.y = engine::smooth::lerp(p.y, kAltezzaFinale, kRateSale * dt);
    place->setLocalPosition(p);
  }
}

void LookAtText::isPersa(int quantita) {
  if (!isLblEnergiaPersa || !hasLoss_) return;
  if (engine::ui::Label* label = loss_->text.get()) {
    label->text = "-" + std::to_string(quantita);
    label->color = engine::Color::red();
  }
  if (engine::GameObject* place = loss_->place.get()) place->setLocalPosition(loss_->posIniz);
}

void PernoVersoCamera::start() { transCamera = world().findWithTag("MainCamera"); }

void PernoVersoCamera::lateUpdate() {
  const engine::GameObject* cam = transCamera.get();
  if (!cam) return;
  engine::GameObject& self = gameObject();
  if (const engine::GameObject* parent = self.parent()) {
    const float right = glm::dot(parent->position() - cam->position(), cam->right());
    engine::Vec3 local = self.localPosition();
    const float x = right > sogliaLato ? -std::abs(local.x) : std::abs(local.x);
    if (x != local.x) {
      local.x = x;
      self.setLocalPosition(local);
    }
  }
  const engine::Vec3 toward = cam->position() - self.position();
  if (glm::dot(toward, toward) < 1e-8f) return;
  self.setRotation(glm::rotation(engine::kUp, glm::normalize(toward)));
}

}  // namespace actors
