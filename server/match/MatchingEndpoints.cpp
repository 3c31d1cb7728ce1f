// Match-service endpoints of matching: the user list, positions, likes and dislikes, matches, profiles.
#include "server/match/MatchingEndpoints.h"

#include "server/ServerConfig.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRouter.h"
#include "server/http/InputRules.h"
#include "server/http/ParamReader.h"
#include "server/http/Routes.h"
#include "server/match/MemberAccess.h"
#include "server/match/ServiceContext.h"
#include "server/store/CandidateStore.h"
#include "server/store/MatchStore.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"
#include "server/store/UserListCache.h"

namespace vk::server {

namespace {

// Maps the store's verdict to the app's answer: "ismatch" when the like is now mutual, "SUCCESS"
// when it is only recorded, 404 for an unknown member, and a plain refusal when a member judges
// themselves.
void answerVerdict(MatchStore::VerdictResult result, HttpResponse &response)
{
    switch (result) {
    case MatchStore::VerdictResult::Mutual:
        return HttpReply::text(response, "ismatch");
    case MatchStore::VerdictResult::Recorded:
        return HttpReply::text(response, "SUCCESS");
    case MatchStore::VerdictResult::NoSuchMember:
        return HttpReply::refuse(response, "ukjent bruker", 404);
    case MatchStore::VerdictResult::Self:
        return HttpReply::refuse(response, "fromid og toid er samme bruker");
    }
}

// The add-match answer separates its fields with commas, so a comma in a nickname would split it; a
// low quotation mark looks the same on screen.
std::string withoutCommas(std::string text)
{
    // Each comma byte becomes the three UTF-8 bytes of U+201A, so "Ola, K" becomes "Ola‚ K". Other
    // multi-byte characters pass through intact, because no UTF-8 continuation byte equals a
    // comma.
    std::string out;
    for (const char c : text) {
        if (c == ',')
            out += "\u201A";
        else
            out.push_back(c);
    }
    return out;
}

// The cohort as the app's filter compares it: "2016" is "Vako 2016"; none for "Alle", every cohort.
std::optional<std::string> cohortAskedFor(const std::string &kull)
{
    if (kull == "Alle")
        return std::nullopt;
    // Text holding "Vako" at an index below 101 is kept as it is, and any other text gets the
    // prefix: "2016" becomes "Vako 2016", while "Vako 2016" stays unchanged.
    const auto at = kull.find("Vako");
    const std::string cohort = at != std::string::npos && at < 101 ? kull : "Vako " + kull;
    if (CandidateStore::sameText(cohort, "alle"))
        return std::nullopt;
    return cohort;
}

// The page size used when no limit is given, and the largest limit accepted.
constexpr int defaultPageSize = 20;
constexpr int largestPageSize = 100;
// The app's distances from 200 km on mean no bound.
constexpr double unboundedKm = 200;

} // namespace

MatchingEndpoints::MatchingEndpoints(ServiceContext &context)
    : m_context(context)
    , m_json(context.config)
{
    // The cache is handed a builder that captures this, so this object must outlive every use the
    // cache makes of it.
    m_context.userList.setBuilder([this] { return buildUserList(); });
}

std::string MatchingEndpoints::buildUserList()
{
    // Both stores are read once for the whole list, and each member's gallery is then looked up by
    // id. If no member qualifies, the answer is {"users":[]}.
    const auto members = m_context.members.allWithProfile();
    const auto galleries = m_context.pictures.allGalleries();
    // A named empty vector lets the ternary below yield a reference for members who have no
    // gallery.
    const std::vector<std::string> noPictures;
    std::string out = "{\"users\":[";
    bool first = true;
    for (const auto &member : members) {
        // A member with no position cannot be found by distance.
        if (!member.lat || !member.lon)
            continue;
        const auto gallery = galleries.find(member.id);
        if (!first)
            out += ',';
        first = false;
        out += m_json.listedUser(member, gallery == galleries.end() ? noPictures : gallery->second);
    }
    out += "]}";
    return out;
}

void MatchingEndpoints::registerOn(HttpRouter &router)
{
    // Each row pairs a path with the member function that answers it. Routes::get registers them
    // all behind the access gate, which checks the rule in MemberAccess's table before the
    // function runs.
    static constexpr Routes::Get<MatchingEndpoints> endpoints[] = {
        { "/php/updateLocation.php", &MatchingEndpoints::updateLocation },
        { "/php/addLike.php", &MatchingEndpoints::addLike },
        { "/php/addDislike.php", &MatchingEndpoints::addDislike },
        { "/php/addMatch.php", &MatchingEndpoints::addMatch },
        { "/php/getMyMatches.php", &MatchingEndpoints::myMatches },
        { "/php/deleteMatch.php", &MatchingEndpoints::deleteMatch },
        { "/php/getMatchProfile.php", &MatchingEndpoints::matchProfile },
    };
    Routes::get(router, *this, endpoints, m_context.access);
    // The candidate search is routed only when the context enables it. Otherwise this path gets no
    // route at all.
    if (m_context.candidateSearch) {
        Routes::get(router, "/php/getCandidates.php", m_context.access,
            [this](const RequestParams &query, HttpResponse &response) { candidates(query, response); });
    }
    // This endpoint needs the request itself to read If-None-Match, so it is registered with
    // getWithRequest rather than through the table.
    Routes::getWithRequest(router, "/php/getAllUsers.php", m_context.access,
        [this](const RequestParams &, const HttpRequest &request, HttpResponse &response) {
            allUsers(request, response);
        });
}

void MatchingEndpoints::allUsers(const HttpRequest &request, HttpResponse &response)
{
    // Holding the shared pointer keeps this version of the list alive for the whole answer, even
    // if the cache replaces it meanwhile.
    auto list = m_context.userList.current();
    response.setHeader("ETag", list->etag);
    response.setHeader("Cache-Control", "no-cache");
    // A phone that has this very list gets no second copy of it.
    if (request.hasHeader("If-None-Match")
        && HttpReply::etagMatches(request.header("If-None-Match"), list->etag)) {
        // The 304 has no body. The ETag and Cache-Control headers set above still go out with it.
        response.status = 304;
        return;
    }
    response.status = 200;
    // Streams the shared list without copying it for every request.
    response.setSharedContent(
        std::shared_ptr<const std::string>(list, &list->body), "application/json; charset=utf-8");
}

void MatchingEndpoints::updateLocation(const RequestParams &query, HttpResponse &response)
{
    // Each read runs only if the one before it succeeded, so only the first missing or invalid
    // parameter is refused. The ParamReader holds the response, and this endpoint writes nothing
    // more once a read yields none.
    ParamReader params(query, response);
    const auto memberId = params.id("userid");
    const auto lat = memberId ? params.number("lat", -90, 90) : std::nullopt;
    const auto lon = lat ? params.number("lon", -180, 180) : std::nullopt;
    if (!lon)
        return;
    // The store answers false for an unknown member, which becomes a 404.
    if (!m_context.members.updateLocation(*memberId, *lat, *lon))
        return HttpReply::refuse(response, "ukjent bruker", 404);
    HttpReply::text(response, "SUCCESS");
}

void MatchingEndpoints::addLike(const RequestParams &query, HttpResponse &response)
{
    judge(query, response, MatchStore::Verdict::Like);
}

void MatchingEndpoints::addDislike(const RequestParams &query, HttpResponse &response)
{
    judge(query, response, MatchStore::Verdict::Dislike);
}

void MatchingEndpoints::judge(const RequestParams &query, HttpResponse &response, MatchStore::Verdict verdict)
{
    ParamReader params(query, response);
    const auto fromId = params.id("fromid");
    // Reading toid only after fromid means one refusal at most. Self-judging and unknown members
    // come back as verdicts, not as read failures.
    const auto toId = fromId ? params.id("toid") : std::nullopt;
    if (toId)
        answerVerdict(m_context.matches.judge(*fromId, *toId, verdict), response);
}

void MatchingEndpoints::addMatch(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto userId1 = params.id("userid1");
    const auto userId2 = userId1 ? params.id("userid2") : std::nullopt;
    if (!userId2)
        return;
    // An existing match answers its id alone. Only a newly created match gets the longer answer
    // below.
    const auto result = m_context.matches.addMatch(*userId1, *userId2);
    switch (result.kind) {
    case MatchStore::AddResult::Existing:
        return HttpReply::text(response, std::to_string(result.matchId));
    case MatchStore::AddResult::NotMutual:
        return HttpReply::refuse(response, "dere liker ikke hverandre", 409);
    case MatchStore::AddResult::NoSuchMember:
        return HttpReply::refuse(response, "ukjent bruker", 404);
    case MatchStore::AddResult::Created:
        break;
    }
    const auto other = m_context.members.find(*userId2);
    // The five fields are match id, userid1, userid2, the profile picture address of userid2, and
    // userid2's display name, for example "12,3,7,<address>,Kari‚ N".
    HttpReply::text(response,
        std::to_string(result.matchId) + "," + std::to_string(*userId1) + "," + std::to_string(*userId2) + ","
            + m_context.config.profilePictureAddress(other->profilePicture) + ","
            + withoutCommas(other->displayName));
}

void MatchingEndpoints::myMatches(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto memberId = params.id("userid");
    if (!memberId)
        return;
    HttpReply::jsonText(response, m_json.matches(m_context.matches.matchesOf(*memberId)));
}

void MatchingEndpoints::deleteMatch(const RequestParams &query, HttpResponse &response)
{
    ParamReader params(query, response);
    const auto fromId = params.id("fromid");
    const auto toId = fromId ? params.id("toid") : std::nullopt;
    if (!toId)
        return;
    // False means the two members had no match to delete.
    if (!m_context.matches.deleteMatch(*fromId, *toId))
        return HttpReply::refuse(response, "ingen match mellom disse brukerne", 404);
    HttpReply::text(response, "SUCCESS");
}

void MatchingEndpoints::matchProfile(const RequestParams &query, HttpResponse &response)
{
    // The id is read without a ParamReader. A missing, malformed or unknown id therefore all get
    // the same short "ukjent" 404.
    const auto memberId = InputRules::id(query.value("userid").value_or(""));
    const auto member = memberId ? m_context.members.find(*memberId) : std::nullopt;
    // The app ignores an answer of ten characters or fewer, so the refusal is kept that short. A member
    // without a profile (never made, or deactivated), or suspended, is shown to nobody.
    if (!member || !member->hasProfile || member->suspended)
        return HttpReply::text(response, "ukjent", 404);
    HttpReply::jsonText(response, m_json.matchProfile(*member, m_context.pictures.gallery(member->id)));
}

void MatchingEndpoints::candidates(const RequestParams &query, HttpResponse &response)
{
    // A page of none answers only that the service searches: what an app asks at start, before it knows, and
    // perhaps before it has restored which member it is.
    if (query.value("limit") == std::optional<std::string>("0"))
        return HttpReply::jsonText(response, R"({"candidates":[],"next":null})");
    ParamReader params(query, response);
    // The member must exist in the store; its id and school feed the query below.
    const auto member = params.member("userid", m_context.members);
    const auto lat = member ? params.number("lat", -90, 90) : std::nullopt;
    const auto lon = lat ? params.number("lon", -180, 180) : std::nullopt;
    const auto sex = lon ? params.text("sex") : std::nullopt;
    // The upper bound only sets a range; the 200 km cutoff is applied below.
    const auto distance = sex ? params.number("distance", 0, 1e9) : std::nullopt;
    const auto kull = distance ? params.text("kull") : std::nullopt;
    const auto school = kull ? params.text("school") : std::nullopt;
    if (!school)
        return;

    CandidateStore::Query search;
    search.memberId = member->id;
    search.from = { *lat, *lon };
    // With no cursor, or an empty one, the page starts at the given position. A cursor that does
    // not parse is refused, not ignored.
    if (const auto cursor = query.value("cursor"); cursor && !cursor->empty()) {
        const auto from = CandidateStore::parseCursor(*cursor);
        if (!from)
            return HttpReply::refuse(response, "cursor er ugyldig");
        search.from = *from;
    }
    if (const auto limit = query.value("limit")) {
        // Only 1 to 100 gets past this check; "0" was answered above, which is why the message
        // says 0 to 100.
        const auto size = InputRules::integer(*limit);
        if (!size || *size < 1 || *size > largestPageSize)
            return HttpReply::refuse(response, "limit må være mellom 0 og 100");
        search.pageSize = *size;
    } else {
        search.pageSize = defaultPageSize;
    }
    search.sex = *sex;
    // A distance of 150 sets a limit of 150 km. Any distance of 200 or more leaves the limit
    // unset, so the search has no bound.
    if (*distance < unboundedKm)
        search.limitKm = static_cast<float>(*distance);
    search.cohort = cohortAskedFor(*kull);
    // The two fixed phrases choose Any or AllButOwn. AllButOwn uses the member's own school, or ""
    // when the member has none. Any other text is taken as the one school to search.
    if (CandidateStore::sameText(*school, "alle skoler")) {
        search.schoolRule = CandidateStore::SchoolRule::Any;
    } else if (CandidateStore::sameText(*school, "alle utenom min skole")) {
        search.schoolRule = CandidateStore::SchoolRule::AllButOwn;
        search.school = member->school.value_or("");
    } else {
        search.schoolRule = CandidateStore::SchoolRule::Only;
        search.school = *school;
    }

    // "next" is null when the store returns no next position, and otherwise holds the cursor for
    // the following page.
    const auto page = m_context.candidates.search(search);
    std::string out = "{\"candidates\":[";
    bool first = true;
    for (const auto &candidate : page.candidates) {
        if (!first)
            out += ',';
        first = false;
        out += m_json.listedUser(candidate.member, candidate.galleryIds);
    }
    // The cursor holds only digits, signs, points and underscores: it needs no escaping.
    out += "],\"next\":";
    out += page.next ? "\"" + CandidateStore::cursorText(*page.next) + "\"" : std::string("null");
    out += '}';
    HttpReply::jsonText(response, std::move(out));
}

} // namespace vk::server
