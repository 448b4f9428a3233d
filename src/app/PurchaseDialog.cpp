/*
 * Builds the drawn dialog that asks whether to buy and returns at once; the answer arrives later
 * through the callback. Both buttons and the loss of the dialog lead to one reply component on the
 * root, which lets only the first of them through.
 */
#include "app/PurchaseDialog.h"

#include <memory>
#include <utility>

#include "app/DialogAnswer.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"

namespace app {

namespace {

constexpr int kSortOrder = 60;

}  // namespace

void askPurchase(engine::World& world, std::string question, std::function<void(bool buy)> answer) {
  namespace ui = engine::ui;
  ui::Canvas& canvas = ui::makeCanvas(world, "PurchaseDialog");
  canvas.sortOrder = kSortOrder;
  engine::GameObject& root = canvas.gameObject();
  // False is the fallback, so a dialog that a scene load takes away counts as not buying.
  auto& reply = root.addComponent<DialogAnswer<bool>>(std::move(answer), false);
  // The backdrop keeps the pointer off the scene while the player decides.
  ui::makePanel(root, "PurchaseBackdrop", engine::Color{0.f, 0.f, 0.f, 0.7f});
  engine::GameObject& box = ui::makeRect(root, "PurchaseBox", {0.5f, 0.5f}, {0.f, 0.f}, {600.f, 380.f}).gameObject();
  box.addComponent<ui::Image>(engine::Color{0.95f, 0.95f, 0.97f, 1.f});
  ui::Label& text = ui::makeLabel(box, "lblPurchaseQuestion", {0.5f, 1.f}, {0.f, -110.f}, {540.f, 160.f}, std::move(question));
  text.fontSize = 38.f;
  text.color = engine::Color::black();
  text.raycastTarget = false;
  ui::Button& buy = ui::makeButton(box, "btnPurchaseBuy", {0.5f, 0.f}, {135.f, 80.f}, {240.f, 100.f}, "Buy");
  buy.style = ui::ButtonStyle::Primary;
  // The reference stays good while the button exists, since the reply sits on the root above it.
  // `give` destroys the dialog before calling the answer.
  buy.addClickHandler([&reply] { reply.give(true); });
  ui::Button& cancel = ui::makeButton(box, "btnPurchaseCancel", {0.5f, 0.f}, {-135.f, 80.f}, {240.f, 100.f}, "Cancel");
  cancel.style = ui::ButtonStyle::Secondary;
  cancel.backAction = true;  // Escape cancels
  cancel.addClickHandler([&reply] { reply.give(false); });
}

}  // namespace app
