/*
 * Maps the /v1 paths to calls on the BoardStore and writes the results as JSON. Handlers run
 * inside guarded(): helpers such as parseBody, textField and authenticated throw a Refusal at the
 * first thing wrong, and guarded() turns it, or a failure of the store, into the error answer,
 * then counts and times the request. Routes that act for a player take the id from the bearer
 * token, not from the body. A submitted game is queued, and the handler polls the store for its
 * verdict if the client asked to wait.
 */
#include "server/api_routes.hpp"

#include <chrono>
#include <regex>
#include <thread>

#include "platform/headless/scenario_numbers.hpp"
#include "server/display_name.hpp"

namespace gfs {
namespace {

using nlohmann::json;

// A refusal: the status and its one reason.
struct Refusal {
    int status;
    std::string reason;
};

// Bytes that are not valid UTF-8 become replacement characters, because dump() would otherwise
// throw while the answer is being written.
void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, const Refusal& r) {
    answer(res, r.status, json{{"error", r.reason}});
}

// Size and nesting are checked on the raw text, so a body that nests too deeply is refused before
// a tree is built for it.
json parseBody(const httplib::Request& req, const ApiSettings& s) {
    if (req.body.size() > s.maxBodyBytes) throw Refusal{413, "the request body is over the limit"};
    if (gf::jsonDepth(req.body) > s.maxJsonDepth)
        throw Refusal{400,
                      "the JSON nests deeper than " + std::to_string(s.maxJsonDepth) + " levels"};
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "the request body is not valid JSON"};
    if (!j.is_object()) throw Refusal{400, "the request body must be a JSON object"};
    return j;
}

// The returned reference points into `j`, so the parsed body must outlive its use; the handlers
// keep it in a local.
const std::string& textField(const json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string())
        throw Refusal{400, std::string("\"") + name + "\" must be a text"};
    const std::string& s = it->get_ref<const std::string&>();
    if (s.find('\0') != std::string::npos)
        throw Refusal{400, std::string("\"") + name + "\" holds a NUL character"};
    return s;
}

// Both ends are allowed. A number above INT64_MAX is held unsigned and would wrap when read as
// int64_t (18446744073709551615 reads as -1), so it is also compared with `hi` as unsigned, which
// needs `hi` not to be negative.
int64_t wholeField(const json& j, const char* name, int64_t lo, int64_t hi) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer() || it->get<int64_t>() < lo ||
        (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(hi)) || it->get<int64_t>() > hi)
        throw Refusal{400, std::string("\"") + name + "\" must be a whole number from " +
                               std::to_string(lo) + " to " + std::to_string(hi)};
    return it->get<int64_t>();
}

// A seed is 64 bits: a JSON number, or its decimal text for clients whose numbers are doubles.
uint64_t seedField(const json& j) {
    auto it = j.find("seed");
    if (it != j.end() && it->is_number_unsigned()) return it->get<uint64_t>();
    if (it != j.end() && it->is_number_integer() && it->get<int64_t>() >= 0)
        return uint64_t(it->get<int64_t>());
    // The text form keeps every digit: 9007199254740993 arrives unchanged, while a client holding
    // it as a double would send 9007199254740992. A text that yields no number falls through to
    // the refusal.
    if (it != j.end() && it->is_string())
        if (auto v = gf::naturalNumber(it->get_ref<const std::string&>())) return *v;
    throw Refusal{400, "\"seed\" must be a whole number from 0 to 18446744073709551615"};
}

// `most` counts bytes. The cast is needed because isalnum() is undefined for a negative char,
// which a byte of UTF-8 text can be.
bool wordOf(const std::string& s, size_t most) {
    if (s.empty() || s.size() > most) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::string cleanName(const std::string& raw) {
    std::string why;
    auto name = cleanDisplayName(raw, why);
    if (!name) throw Refusal{400, why};
    return *name;
}

// A header without the "Bearer " prefix leaves the token empty, which fails the length check.
// Malformed tokens are refused without a database query, in the same words as unknown ones.
Player authenticated(const httplib::Request& req, BoardStore& store) {
    const std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (h.empty()) throw Refusal{401, "the request needs \"Authorization: Bearer TOKEN\""};
    const std::string token = h.rfind(prefix, 0) == 0 ? h.substr(prefix.size()) : "";
    bool hex = token.size() == 64;
    for (char c : token) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex) throw Refusal{401, "the token is not a player's token"};
    auto p = store.playerByToken(token);
    if (!p) throw Refusal{401, "the token is not a player's token"};
    return *p;
}

json rowJson(const BoardRow& r) {
    // Only verified scores reach the board.
    return {{"rank", r.rank},
            {"player_id", r.playerId},
            {"name", r.name},
            {"score", r.score},
            {"verified", true}};
}

// `reached` and `reason` are left out rather than sent as null or empty, so clients must expect
// them to be missing.
json gameJson(const GameStatus& g) {
    json j{{"game_id", g.id}, {"state", g.state}, {"claimed", g.claimed}, {"board", g.board}};
    if (g.reached) j["reached"] = *g.reached;
    if (!g.reason.empty()) j["reason"] = g.reason;
    return j;
}

// The answer to a game: verified 200, rejected 422 with the reason and the score reached,
// still waiting 202.
void answerGame(httplib::Response& res, const GameStatus& g, int waitingStatus) {
    if (g.state == "rejected") {
        json j = gameJson(g);
        j["error"] = g.reason;
        answer(res, 422, j);
    } else {
        // A state other than verified or rejected gets `waitingStatus`: the submit route passes
        // 202 for a new game and 200 for one sent again.
        answer(res, g.state == "verified" ? 200 : waitingStatus, gameJson(g));
    }
}

// An absent parameter gives `fallback` without a range check; one that is malformed or out of
// range is refused, not clamped.
int64_t queryWhole(const httplib::Request& req, const char* name, int64_t fallback, int64_t lo,
                   int64_t hi) {
    if (!req.has_param(name)) return fallback;
    auto v = gf::wholeNumber(req.get_param_value(name), lo, hi);
    if (!v)
        throw Refusal{400, std::string("\"") + name + "\" must be a whole number from " +
                               std::to_string(lo) + " to " + std::to_string(hi)};
    return *v;
}

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Times the handler, and turns refusals and database failures into their answers.
httplib::Server::Handler guarded(Route route, Metrics& m, Handler h) {
    // `m` is held by reference and must outlive the handler. The clock covers the whole handler,
    // so a submission's wait for its verdict is part of its latency.
    return [route, &m, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
        const auto began = std::chrono::steady_clock::now();
        try {
            h(req, res);
        } catch (const Refusal& r) {
            refuse(res, r);
        } catch (const SqlError& e) {
            std::fprintf(stderr, "glassfall-server: %s\n", e.what());
            refuse(res, {503, "the board's database cannot be reached; try again shortly"});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "glassfall-server: %s\n", e.what());
            refuse(res, {500, "the server failed on this request; try again"});
        }
        // Counted from the final status, so answers written without a throw count too: the health
        // route's 503 as a failure, a rejected game's 422 as a refusal.
        if (res.status >= 500)
            ++m.failures;
        else if (res.status >= 400)
            ++m.refused;
        m.latency[size_t(route)].add(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
    };
}

}  // namespace

// The handlers outlive this call: they keep `store` and `m` by reference, so both must live as
// long as `svr` serves, while `s` is copied into the handlers that use it.
void installRoutes(httplib::Server& svr, BoardStore& store, Metrics& m, const ApiSettings& s) {
    svr.set_payload_max_length(s.maxBodyBytes);
    // What httplib answers on its own (an unknown path, a body over the limit) gets one reason too.
    svr.set_error_handler([&m](const httplib::Request&, httplib::Response& res) {
        // httplib also calls this for error statuses that a handler set; a body means guarded()
        // has already seen to the answer and the count.
        if (!res.body.empty()) return;
        ++m.refused;
        std::string why = res.status == 404   ? "there is no such API path"
                          : res.status == 413 ? "the request body is over the limit"
                          : res.status == 405 ? "the path does not take this method"
                                              : "the request is not understood";
        answer(res, res.status, json{{"error", why}});
    });

    svr.Get("/v1/health", guarded(Route::Health, m, [&store](const auto&, auto& res) {
                if (store.ping())
                    answer(res, 200, {{"status", "ok"}});
                else
                    answer(res, 503, {{"status", "the database cannot be reached"}});
            }));

    svr.Get("/v1/metrics", guarded(Route::Metrics, m, [&store, &m](const auto&, auto& res) {
                json j = m.toJson();
                j["games_by_state"] = store.gamesByState();
                j["events_in_store"] = store.eventCount();
                answer(res, 200, j);
            }));

    svr.Post("/v1/players", guarded(Route::Register, m, [&, s](const auto& req, auto& res) {
                 json body = parseBody(req, s);
                 NewPlayer p = store.registerPlayer(cleanName(textField(body, "name")));
                 answer(res, 201, {{"player_id", p.id}, {"token", p.token}, {"name", p.name}});
             }));

    svr.Put("/v1/players/me", guarded(Route::Rename, m, [&, s](const auto& req, auto& res) {
                // The token comes first: without a valid one the answer is 401, whatever the JSON
                // holds.
                Player p = authenticated(req, store);
                json body = parseBody(req, s);
                const std::string name = cleanName(textField(body, "name"));
                store.renamePlayer(p.id, name);
                answer(res, 200, {{"player_id", p.id}, {"name", name}});
            }));

    svr.Post(
        "/v1/games", guarded(Route::Submit, m, [&, s](const auto& req, auto& res) {
            Player p = authenticated(req, store);
            json body = parseBody(req, s);
            GameSubmission g;
            g.playerId = p.id;
            // The key lets a client send a game again after a lost answer: submit() finds the
            // player's earlier game under it instead of queueing a second.
            g.idempotencyKey = textField(body, "idempotency_key");
            if (!wordOf(g.idempotencyKey, 64))
                throw Refusal{400, "\"idempotency_key\" must be 1 to 64 letters, digits, - or _"};
            g.board = body.contains("board") ? textField(body, "board") : "main";
            if (!wordOf(g.board, 32))
                throw Refusal{400, "\"board\" must be 1 to 32 letters, digits, - or _"};
            g.claimed = wholeField(body, "score", 0, INT32_MAX);
            g.seed = seedField(body);
            g.log = textField(body, "log");
            std::string why;
            // Checked before submit(), so a log that fails leaves no row and its idempotency key
            // stays free for another try.
            if (!checkInputLog(g.log, g.seed, s.logLimits, why)) throw Refusal{422, why};
            double wait = 0;
            if (body.contains("wait_seconds"))
                wait = double(wholeField(body, "wait_seconds", 0, int64_t(s.maxWaitSeconds)));
            SubmitOutcome out = store.submit(g);
            if (out.conflict) throw Refusal{409, "this idempotency key was used for another game"};
            ++(out.repeated ? m.repeatedSubmissions : m.submissions);
            GameStatus st = out.game;
            // Without wait_seconds the deadline is now, so the loop is skipped and the state from
            // submit() is answered at once. Otherwise the request keeps its server thread busy,
            // looking every 50 ms until a verdict or the deadline.
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
            while ((st.state == "queued" || st.state == "working") &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // When the lookup finds nothing, the last known state stands.
                if (auto now = store.game(st.id, p.id)) st = *now;
            }
            answerGame(res, st, out.repeated ? 200 : 202);
        }));

    svr.Post("/v1/events", guarded(Route::Events, m, [&, s](const auto& req, auto& res) {
                 Player p = authenticated(req, store);
                 if (req.body.size() > s.events.maxBodyBytes)
                     throw Refusal{413, "a batch of events is at most " +
                                            std::to_string(s.events.maxBodyBytes) + " bytes"};
                 json body = parseBody(req, s);
                 std::string why;
                 auto events = readEventBatch(body, s.events, why);
                 if (!events) throw Refusal{400, why};
                 EventsOutcome out = store.storeEvents(p.id, *events, s.maxEventsPerMinute);
                 if (out.overTheRate) {
                     // storeEvents() has taken the whole batch back by now, so the client can send
                     // it again unchanged.
                     ++m.eventsLimited;
                     res.set_header("Retry-After", "60");
                     throw Refusal{429, "this player sent more than " +
                                            std::to_string(s.maxEventsPerMinute) +
                                            " events in the last minute; try again later"};
                 }
                 ++m.eventBatches;
                 m.eventsStored += uint64_t(out.stored);
                 m.eventsRepeated += uint64_t(out.repeated);
                 answer(res, 200, {{"stored", out.stored}, {"repeated", out.repeated}});
             }));

    // The pattern stops at 18 digits and the largest int64_t has 19, so stoll() below cannot
    // overflow.
    svr.Get(R"(/v1/games/(\d{1,18}))",
            guarded(Route::GameStatus, m, [&](const auto& req, auto& res) {
                Player p = authenticated(req, store);
                auto g = store.game(std::stoll(req.matches[1].str()), p.id);
                if (!g) throw Refusal{404, "this player has no such game"};
                // The query itself succeeded, so a rejected game is a 200 here, unlike the 422 at
                // submission.
                answer(res, 200, gameJson(*g));
            }));

    // The pattern allows the same characters and length as wordOf() does at submission, so a board
    // name accepted there can be asked for here. No token is needed.
    svr.Get(R"(/v1/boards/([A-Za-z0-9_-]{1,32})/top)",
            guarded(Route::Top, m, [&, s](const auto& req, auto& res) {
                const int64_t n = queryWhole(req, "n", 10, 1, s.maxTop);
                json rows = json::array();
                for (const auto& r : store.top(req.matches[1].str(), n)) rows.push_back(rowJson(r));
                answer(res, 200, {{"board", req.matches[1].str()}, {"rows", rows}});
            }));

    svr.Get(R"(/v1/boards/([A-Za-z0-9_-]{1,32})/players/([A-Za-z0-9]{1,64}))",
            guarded(Route::Around, m, [&, s](const auto& req, auto& res) {
                const int64_t around = queryWhole(req, "around", 2, 0, s.maxAround);
                auto st = store.standing(req.matches[1].str(), req.matches[2].str(), around);
                if (!st) throw Refusal{404, "this player has no verified score on this board"};
                json rows = json::array();
                for (const auto& r : st->rows) rows.push_back(rowJson(r));
                answer(res, 200,
                       {{"board", req.matches[1].str()},
                        {"player_id", req.matches[2].str()},
                        {"rank", st->rank},
                        {"score", st->score},
                        {"rows", rows}});
            }));
}

}  // namespace gfs
