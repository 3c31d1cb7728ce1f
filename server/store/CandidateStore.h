// The candidate search: members near a position, nearest first, page by page, through a grid of the
// positions the user list hands out.
#pragma once

#include "server/store/Member.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class Database;
class MemberStore;
class PictureStore;

class CandidateStore final
{
public:
    // Where a page starts: after the member at this distance and id, measured from this origin (kept from
    // the first page, so that the searching member's own moves do not reorder the pages).
    struct Cursor
    {
        double originLat = 0;
        double originLon = 0;
        float afterKm = -1;
        std::int64_t afterId = 0;
    };

    enum class SchoolRule { Any, Only, AllButOwn };

    // What a search looks for; texts compare ignoring letter case, as the app's filter does.
    struct Query
    {
        std::int64_t memberId = 0;
        Cursor from;
        std::string sex;
        std::optional<float> limitKm; // none: the whole earth
        std::optional<std::string> cohort; // none: every cohort
        SchoolRule schoolRule = SchoolRule::Any;
        std::string school; // the school asked for, or the member's own
        int pageSize = 20;
    };

    struct Candidate
    {
        Member member;
        std::vector<std::string> galleryIds; // in slot order
        float km = 0;
    };

    struct Page
    {
        std::vector<Candidate> candidates;
        std::optional<Cursor> next; // none after the last page
    };

    CandidateStore(Database &database, MemberStore &members, PictureStore &pictures);

    // A cursor as the answer hands it out ("lat_lon_km_id", each written exactly), and back; none for a text
    // that is no cursor.
    [[nodiscard]] static std::string cursorText(const Cursor &cursor);
    [[nodiscard]] static std::optional<Cursor> parseCursor(std::string_view text);

    [[nodiscard]] Page search(const Query &query);

    // The grid cell of a position: the position rounded as the user list rounds it, so every member of a
    // cell is the same distance away.
    [[nodiscard]] static std::optional<std::int64_t> cellOf(
        const std::optional<double> &lat, const std::optional<double> &lon);
    // Kilometres as the app measures them (32-bit, WGS-84) from a position to a listed one.
    [[nodiscard]] static float distanceKm(double lat, double lon, double listedLat, double listedLon);
    // Whether two texts are the same ignoring the case of ASCII and Latin-1 letters (æ, ø, å …), which the
    // schools' and cohorts' names use.
    [[nodiscard]] static bool sameText(std::string_view a, std::string_view b);
    // The text with those letters in lower case: two texts are the same text exactly when their folded forms
    // are equal. The store keeps it beside each member's school and cohort, for the search to compare.
    [[nodiscard]] static std::string folded(std::string_view text);

private:
    // How far from a search's origin the members it could show are listed, and the cells between which they
    // are; none of them: no km and no cells.
    struct Reach
    {
        double km = -1;
        std::int64_t firstCell = std::numeric_limits<std::int64_t>::max();
        std::int64_t lastCell = -1;
    };

    // The search's columns of members stored before the columns existed.
    void fillMissingSearchColumns();
    // Over every member the query's filters let through, wherever they are (inside the search's read).
    [[nodiscard]] Reach reachOf(const Query &query, const std::function<float(std::int64_t)> &kmOf);
    // Whether the member has liked or disliked the other (inside the search's read).
    [[nodiscard]] bool hasJudged(std::int64_t memberId, std::int64_t otherId);

    Database &m_database;
    MemberStore &m_members;
    PictureStore &m_pictures;
};

} // namespace vk::server
