// The social network's client over a transport the test answers: what goes out on the wire (paths,
// methods, fields, the bearer token) and what the game gets back, for a session handed in as a
// token, a login through the dialog, and calls made with no session.

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "engine/MainThreadQueue.h"
#include "services/GraphSocialClient.h"
#include "support/TestFolder.h"

#include <sys/stat.h>

namespace {

using engine::FormField;
using engine::HttpRequest;
using engine::HttpResponse;

// Answers each attempt, when polled, with the reply kept for its URL (a 404 when none is).
class AnsweringTransport final : public engine::HttpClient {
 public:
  using HttpClient::HttpClient;
  // Keyed by the full URL as it goes out, query included. The lookup happens in poll, so a test
  // may add or change a reply until the next poll, even for a request already sent.
  std::map<std::string, HttpResponse> replies;
  // Requests stay here after they are answered, in the order sent, so tests can count them and
  // pick one by index.
  std::vector<HttpRequest> sent;

  void poll() override {
    while (!open_.empty()) {
      // The entry is moved out and popped before its ending runs. An ending may lead to a new
      // transmit, which appends to the same deque, and the loop then answers that request in this
      // same poll.
      auto [url, ending] = std::move(open_.front());
      open_.pop_front();
      const auto it = replies.find(url);
      ending(it != replies.end() ? it->second : HttpResponse::finished(404, R"({"error":{"message":"no such thing"}})"));
    }
  }

 protected:
  // Records the request and keeps its ending for poll, so no answer arrives inside the call that
  // sent it.
  void transmit(const HttpRequest& request, engine::HttpEnding ending) override {
    sent.push_back(request);
    open_.emplace_back(request.url, std::move(ending));
  }

 private:
  std::deque<std::pair<std::string, engine::HttpEnding>> open_;
};

constexpr const char* kGraph = "https://graph.test/v1/";

// Holds a client with its queue, dialogs and answering transport. With no arguments there is no
// token and no session file, so the client starts logged out.
struct Rig {
  explicit Rig(std::string token = {}, std::filesystem::path session = {}, std::string graph = kGraph) {
    auto t = std::make_unique<AnsweringTransport>(queue);
    // The plain pointer has to be taken before the move below, which leaves t empty. It lets tests
    // set replies and read what was sent after the client has been given the transport.
    transport = t.get();
    services::GraphSocialClient::Options o;
    o.graphUrl = std::move(graph);
    o.accessToken = std::move(token);
    o.sessionFile = std::move(session);
    client = std::make_unique<services::GraphSocialClient>(queue, std::move(t), dialogs, o);
    // Records the flag of each call: a dialog that opens and closes leaves false, then true.
    client->initialise([] {}, [this](bool shown) { hides.push_back(shown); });
  }
  // Polls and drains until nothing is left to do.
  void settle() {
    // One answer can lead to the next request, as when a login asks for the user and then for the
    // permissions, so a single round is not enough. The fixed count keeps a client that goes on
    // sending from hanging the test, but a chain that needs more than ten rounds would not finish
    // here.
    for (int i = 0; i < 10; ++i) {
      client->poll();
      queue.drain();
    }
  }
  // Gives the first header with exactly this name, case included. An absent header reads as an
  // empty text, the same as a header with an empty value.
  static std::string header(const HttpRequest& r, const std::string& name) {
    for (const FormField& h : r.headers)
      if (h.name == name) return h.value;
    return {};
  }

  // Declared before the client so that it is destroyed after it: the client and its transport are
  // both built on this queue.
  engine::MainThreadQueue queue;
  std::shared_ptr<services::ScriptedSocialDialogs> dialogs = std::make_shared<services::ScriptedSocialDialogs>();
  AnsweringTransport* transport = nullptr;
  std::unique_ptr<services::GraphSocialClient> client;
  std::vector<bool> hides;
};

TEST(GraphSocialClient, ASessionHandedInIsAskedWhoseItIsAndSignsEveryCall) {
  Rig rig("tok-123");
  // The comma of the field list is escaped in the query, so the key needs "%2C". With a plain
  // comma the lookup would miss and the login would get the 404 reply.
  rig.transport->replies[std::string(kGraph) + "me?fields=id%2Cname"] = HttpResponse::finished(200, R"({"id":"42","name":"Anna"})");
  // One permission is granted and one declined, so the test can tell a client that reads the
  // status from one that copies the names.
  rig.transport->replies[std::string(kGraph) + "me/permissions"] = HttpResponse::finished(
      200, R"({"data":[{"permission":"public_profile","status":"granted"},{"permission":"user_friends","status":"declined"}]})");
  std::optional<engine::SocialLoginResult> login;
  rig.client->logIn({"public_profile", "user_friends"}, [&](const engine::SocialLoginResult& r) { login = r; });
  rig.settle();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->outcome, engine::SocialLoginResult::Outcome::Granted);
  EXPECT_EQ(login->token.userId, "42");
  EXPECT_EQ(login->token.permissions, std::vector<std::string>{"public_profile"}) << "a declined permission is not granted";
  EXPECT_TRUE(rig.client->isLoggedIn());
  EXPECT_EQ(rig.dialogs->loginsShown, 0) << "no dialog for a session handed in";

  rig.transport->replies[std::string(kGraph) + "me/apprequests"] = HttpResponse::finished(200, R"({"data":[]})");
  rig.transport->replies[std::string(kGraph) + "77_42"] = HttpResponse::finished(200, R"({"success":true})");
  std::vector<engine::GraphResult> results;
  // The graph's URL ends in a slash and this path begins with one, yet the reply is kept under a
  // URL with a single slash between them. The next request has no leading slash and must reach its
  // URL as well.
  rig.client->graphRequest({"/me/apprequests", engine::GraphMethod::Get, {{"", ""}}},
                           [&](const engine::GraphResult& r) { results.push_back(r); });
  // A delete goes out as a POST whose form holds method=delete, as the checks on sent[3] show.
  rig.client->graphRequest({"77_42", engine::GraphMethod::Delete, {{"", ""}}},
                           [&](const engine::GraphResult& r) { results.push_back(r); });
  // No reply is kept for this path, so the transport's 404 supplies the error message checked
  // below.
  rig.client->graphRequest({"/nothing/here", engine::GraphMethod::Get, {}},
                           [&](const engine::GraphResult& r) { results.push_back(r); });
  rig.settle();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0].ok());
  EXPECT_EQ(results[0].json, R"({"data":[]})");
  EXPECT_TRUE(results[1].ok());
  EXPECT_NE(results[1].json.find("true"), std::string::npos);
  EXPECT_EQ(results[2].error, "no such thing") << "the graph's own error message";

  const auto& sent = rig.transport->sent;
  // Two requests come from the login, for the user and for the permissions, and three from the
  // graph calls. That is why the graph calls start at index 2.
  ASSERT_EQ(sent.size(), 5u);
  for (const HttpRequest& r : sent) EXPECT_EQ(Rig::header(r, "Authorization"), "Bearer tok-123") << r.url;
  EXPECT_EQ(sent[2].method, engine::HttpMethod::Get) << "a field without a name is no field";
  EXPECT_EQ(sent[3].method, engine::HttpMethod::Post);
  EXPECT_EQ(sent[3].form, (std::vector<FormField>{{"method", "delete"}}));
}

TEST(GraphSocialClient, TheLoginDialogCoversTheGameAndACancelSendsNothing) {
  Rig rig;
  std::optional<engine::SocialLoginResult> login;
  // The scripted dialog has no user name yet, and that ends the login as a cancel.
  rig.client->logIn({"public_profile"}, [&](const engine::SocialLoginResult& r) { login = r; });
  rig.settle();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->outcome, engine::SocialLoginResult::Outcome::Cancelled);
  EXPECT_EQ(rig.hides, (std::vector<bool>{false, true}));
  EXPECT_TRUE(rig.transport->sent.empty());
  EXPECT_FALSE(rig.client->isLoggedIn());

  // A user name goes to the login, with the permissions asked; the session is what it answers.
  rig.dialogs->userName = "Anna";
  rig.transport->replies[std::string(kGraph) + "login"] =
      HttpResponse::finished(200, R"({"access_token":"t0k","user_id":"100001","permissions":["public_profile"]})");
  // Two permissions are asked for and the reply grants one. The form must carry both, joined by a
  // comma in the order given.
  rig.client->logIn({"public_profile", "email"}, [&](const engine::SocialLoginResult& r) { login = r; });
  rig.settle();
  EXPECT_EQ(login->outcome, engine::SocialLoginResult::Outcome::Granted);
  ASSERT_TRUE(rig.client->accessToken());
  EXPECT_EQ(rig.client->accessToken()->userId, "100001");
  EXPECT_EQ(rig.client->accessToken()->token, "t0k");
  // The login's own reply names the user and the permissions, so no further request follows it.
  // The cancelled attempt above sent nothing, which leaves this one at index 0.
  ASSERT_EQ(rig.transport->sent.size(), 1u);
  EXPECT_EQ(rig.transport->sent[0].form, (std::vector<FormField>{{"name", "Anna"}, {"scope", "public_profile,email"}}));
  EXPECT_TRUE(rig.transport->sent[0].headers.empty()) << "the login carries no token";

  // A login the service refuses is a failure, and the session is not replaced.
  rig.transport->replies[std::string(kGraph) + "login"] = HttpResponse::finished(400, R"({"error":{"message":"bad name"}})");
  // The client still holds the session "t0k" here. The refusal must reach the callback while that
  // token stays in use.
  rig.client->logIn({}, [&](const engine::SocialLoginResult& r) { login = r; });
  rig.settle();
  EXPECT_EQ(login->outcome, engine::SocialLoginResult::Outcome::Failed);
  EXPECT_EQ(login->error, "bad name");
  EXPECT_EQ(rig.client->accessToken()->token, "t0k");
}

TEST(GraphSocialClient, FriendsRequestsGoToThePickersChoiceOrToTheRecipientsGiven) {
  Rig rig("tok");
  rig.transport->replies[std::string(kGraph) + "me?fields=id%2Cname"] = HttpResponse::finished(200, R"({"id":"1"})");
  rig.transport->replies[std::string(kGraph) + "me/permissions"] = HttpResponse::finished(200, R"({"data":[]})");
  // A session handed in becomes usable after the login has asked the graph about it. The callback
  // is left empty, which the client has to accept.
  rig.client->logIn({}, {});
  rig.settle();
  rig.transport->replies[std::string(kGraph) + "me/friends"] =
      HttpResponse::finished(200, R"({"data":[{"id":"2","name":"Bruno"},{"id":"3","name":"Carla"}]})");
  rig.transport->replies[std::string(kGraph) + "me/apprequests"] =
      HttpResponse::finished(200, R"({"request":"900","to":["3"]})");
  engine::AppRequest ask;
  ask.message = "Ask for lives!";
  ask.action = engine::AppRequest::Action::AskFor;
  ask.objectId = "life";
  ask.data = "richiestaVita";
  ask.title = "Select friends";

  std::vector<engine::AppRequestResult> results;
  // The picker has no choice set, so it ends cancelled: the callback is told so, and no post is
  // made for this request.
  rig.client->appRequest(ask, [&](const engine::AppRequestResult& r) { results.push_back(r); });  // cancelled
  rig.settle();
  // The choice is made by name, while the post must carry the friend's id: "Carla" becomes "3".
  rig.dialogs->pick = std::vector<std::string>{"Carla"};
  rig.client->appRequest(ask, [&](const engine::AppRequestResult& r) { results.push_back(r); });
  rig.settle();
  engine::AppRequest send = ask;
  send.recipients = {"2"};
  rig.client->appRequest(send, [&](const engine::AppRequestResult& r) { results.push_back(r); });
  rig.settle();

  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0].cancelled);
  EXPECT_TRUE(results[0].requestId.empty());
  EXPECT_EQ(results[1].requestId, "900");
  EXPECT_EQ(results[1].recipients, std::vector<std::string>{"3"});
  // The cancelled request and the picked one show a picker each. The third request names its
  // recipient and goes straight to the post.
  ASSERT_EQ(rig.dialogs->pickersShown.size(), 2u) << "the fixed recipient needs no picker";
  EXPECT_EQ(rig.dialogs->pickersShown[1], (std::vector<services::SocialFriend>{{"2", "Bruno"}, {"3", "Carla"}}));

  std::vector<std::vector<FormField>> posted;
  for (const HttpRequest& r : rig.transport->sent)
    if (r.url == std::string(kGraph) + "me/apprequests") posted.push_back(r.form);
  // Three requests were made and two posted. The fields are compared in order, which is why the
  // recipient can be read at index 1 of the second post.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0], (std::vector<FormField>{{"message", "Ask for lives!"}, {"to", "3"}, {"data", "richiestaVita"},
                                               {"title", "Select friends"}, {"action_type", "askfor"}, {"object_id", "life"}}));
  EXPECT_EQ(posted[1][1], (FormField{"to", "2"}));
}

TEST(GraphSocialClient, ALoginIsKeptForTheNextRunReadableByTheUserAloneUntilTheLogOut) {
  // One file is carried through the whole test: written by a login, read by the next client,
  // deleted on a refusal, written again, left alone by a client of another graph, and deleted by
  // the log out. The blocks depend on that order.
  const std::filesystem::path file = test_support::freshTestFolder("social-session") / "session.json";
  {
    // The block ends this client's life before the file is examined, so the checks below see what
    // a finished run leaves behind.
    Rig rig({}, file);
    EXPECT_FALSE(rig.client->isLoggedIn());
    rig.dialogs->userName = "Anna";
    rig.transport->replies[std::string(kGraph) + "login"] =
        HttpResponse::finished(200, R"({"access_token":"t0k","user_id":"100001","permissions":["user_friends"]})");
    rig.client->logIn({}, {});
    rig.settle();
    ASSERT_TRUE(rig.client->isLoggedIn());
  }
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits: 0600 is read and write for the
  // owner and nothing for the group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  {
    Rig next({}, file);
    // No login and no poll come before this check: the kept session must be in place as soon as
    // the client is set up.
    ASSERT_TRUE(next.client->accessToken());
    EXPECT_EQ(next.client->accessToken()->userId, "100001");
    EXPECT_EQ(next.client->accessToken()->permissions, std::vector<std::string>{"user_friends"});
    next.client->graphRequest({"/me/apprequests", engine::GraphMethod::Get, {}}, {});
    next.settle();
    // A kept session already holds its user and permissions, so the request made here is the first
    // one sent. A login with a token handed in sends two before it.
    ASSERT_EQ(next.transport->sent.size(), 1u);
    EXPECT_EQ(Rig::header(next.transport->sent[0], "Authorization"), "Bearer t0k");
  }
  // A session the network refuses is over: the client is logged out and forgets it.
  {
    Rig expired({}, file);
    ASSERT_TRUE(expired.client->isLoggedIn());
    // The 401 has two effects: the caller gets the graph's message, and the session is dropped
    // from the client and from the disk.
    expired.transport->replies[std::string(kGraph) + "me/apprequests"] =
        HttpResponse::finished(401, R"({"error":{"message":"Session has expired","code":190}})");
    std::optional<engine::GraphResult> r;
    expired.client->graphRequest({"/me/apprequests", engine::GraphMethod::Get, {}}, [&](const engine::GraphResult& g) { r = g; });
    expired.settle();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, "Session has expired");
    EXPECT_FALSE(expired.client->isLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  {
    // The refusal above deleted the file, so a new login is needed to give the remaining steps a
    // session to find.
    Rig again({}, file);
    again.dialogs->userName = "Anna";
    again.transport->replies[std::string(kGraph) + "login"] =
        HttpResponse::finished(200, R"({"access_token":"t1k","user_id":"100001","permissions":[]})");
    again.client->logIn({}, {});
    again.settle();
    ASSERT_TRUE(again.client->isLoggedIn());
  }
  // The session is this network's: a client of another graph does not take it, nor send its token.
  EXPECT_FALSE(Rig({}, file, "https://elsewhere.test/").client->isLoggedIn());
  {
    Rig next({}, file);
    // This also shows that the client of the other graph left the file in place when it did not
    // take the session.
    ASSERT_TRUE(next.client->isLoggedIn());
    // No poll or drain follows, so the file has to be gone without one.
    next.client->logOut();
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(Rig({}, file).client->isLoggedIn());
}

TEST(GraphSocialClient, WithoutASessionEveryCallFailsOnALaterDrainAndSendsNothing) {
  // Neither a token nor a session file is given, so both calls below must fail without reaching
  // the transport.
  Rig rig;
  std::vector<std::string> heard;
  rig.client->graphRequest({"/me/apprequests", engine::GraphMethod::Get, {}},
                           [&](const engine::GraphResult& r) { heard.push_back("graph: " + r.error); });
  rig.client->appRequest({}, [&](const engine::AppRequestResult& r) { heard.push_back("app: " + r.error); });
  EXPECT_TRUE(heard.empty()) << "never inside the call that asked";
  rig.settle();
  // The failures arrive in the order the calls were made.
  EXPECT_EQ(heard, (std::vector<std::string>{"graph: not logged in", "app: not logged in"}));
  EXPECT_TRUE(rig.transport->sent.empty());
}

}  // namespace
