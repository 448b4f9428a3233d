/*
 * Stands in for a social network by posting fixed answers through deliver(): initialisation
 * succeeds and the requests fail with kError. Callbacks therefore run at a later drain of the
 * queue, as with a real client.
 */
#include "engine/SocialClient.h"

namespace engine {

void OfflineSocialClient::initialise(std::function<void()> initialised, std::function<void(bool)> /*hidden*/,
                                     Owner owner) {
  // The client is ready whoever asked; only the callback depends on its owner.
  deliver({}, [flag = initialised_, done = std::move(initialised), owner = std::move(owner)] {
    *flag = true;
    // Checked by hand because the answer is posted with an empty owner, which lets the flag be set
    // even when the asker is gone.
    if (done && !owner.gone()) done();
  });
}

void OfflineSocialClient::logIn(std::vector<std::string> /*readPermissions*/,
                                std::function<void(const SocialLoginResult&)> done, Owner owner) {
  // With no callback there is nothing to report, so nothing is posted.
  if (!done) return;
  deliver(std::move(owner), [done = std::move(done)] {
    SocialLoginResult result;
    result.outcome = SocialLoginResult::Outcome::Failed;
    result.error = kError;
    done(result);
  });
}

void OfflineSocialClient::graphRequest(GraphRequest /*request*/, std::function<void(const GraphResult&)> done,
                                       Owner owner) {
  if (!done) return;
  deliver(std::move(owner), [done = std::move(done)] { done(GraphResult{kError, {}}); });
}

void OfflineSocialClient::appRequest(AppRequest /*request*/, std::function<void(const AppRequestResult&)> done,
                                     Owner owner) {
  if (!done) return;
  deliver(std::move(owner), [done = std::move(done)] {
    AppRequestResult result;
    // `cancelled` stays false, so the caller sees a failure and not a player who closed the
    // dialog.
    result.error = kError;
    done(result);
  });
}

}  // namespace engine
