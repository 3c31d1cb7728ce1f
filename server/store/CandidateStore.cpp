// The candidate search: members near a position, nearest first, page by page, through a grid of the
// positions the user list hands out.
#include "server/store/CandidateStore.h"

#include "platform/devices/Geodesic.h"
#include "server/store/Database.h"
#include "server/store/MemberStore.h"
#include "server/store/PictureStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace vk::server {

namespace {

// A cell is a position rounded to hundredths of a degree: row (latitude) × column (longitude).
constexpr std::int64_t kColumns = 36001; // -180.00 … 180.00
constexpr std::int64_t kLatOffset = 9000;
constexpr std::int64_t kLonOffset = 18000;
// Farther than any two places on the earth are apart.
constexpr double kEverywhereKm = 20100;
// A radius a little smaller than the earth's anywhere, so that a box drawn with it holds every place
// within the distance on the ellipsoid.
constexpr double kInnerRadiusKm = 6300;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Up to this many cells a circle is read cell by cell, nearest first; a larger one by whole rows of cells.
constexpr std::int64_t kWalkedCells = 256;

struct Row
{
    std::int64_t id;
    float km;
};

// The inclusive ranges of cells that hold every listed position within km of (lat, lon).
std::vector<std::pair<std::int64_t, std::int64_t>> cellRanges(double lat, double lon, double km)
{
    const double angle = km / kInnerRadiusKm; // radians along a great circle
    const double latSpan = angle * kDegrees;
    const double south = std::max(-90.0, lat - latSpan);
    const double north = std::min(90.0, lat + latSpan);
    // The widest longitude a place within the angle can differ by; the whole circle near a pole.
    const double cosLat = std::cos(lat / kDegrees);
    const bool allAround = angle >= std::numbers::pi / 2 || std::sin(angle) >= cosLat;
    const double lonSpan = allAround ? 360 : std::asin(std::sin(angle) / cosLat) * kDegrees;

    std::vector<std::pair<std::int64_t, std::int64_t>> columns;
    const auto addColumns = [&](double west, double east) {
        columns.emplace_back(static_cast<std::int64_t>(std::ceil(west * 100)) + kLonOffset,
            static_cast<std::int64_t>(std::floor(east * 100)) + kLonOffset);
    };
    if (lonSpan >= 180) {
        addColumns(-180, 180);
    } else {
        const double west = lon - lonSpan;
        const double east = lon + lonSpan;
        addColumns(std::max(west, -180.0), std::min(east, 180.0));
        if (west < -180)
            addColumns(west + 360, 180);
        if (east > 180)
            addColumns(-180, east - 360);
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    const auto firstRow = static_cast<std::int64_t>(std::ceil(south * 100)) + kLatOffset;
    const auto lastRow = static_cast<std::int64_t>(std::floor(north * 100)) + kLatOffset;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        for (const auto &[first, last] : columns) {
            if (first > last)
                continue;
            const std::int64_t from = row * kColumns + first;
            const std::int64_t to = row * kColumns + last;
            // Whole rows follow one another: one range reads them all.
            if (!ranges.empty() && ranges.back().second + 1 == from)
                ranges.back().second = to;
            else
                ranges.emplace_back(from, to);
        }
    }
    return ranges;
}

// What a search compares in the store: the sex, and the cohort and the school by their folded keys. The SQL
// is one of a few fixed texts, numbered from the first parameter after the statement's own; the values are
// bound there.
struct Filter
{
    std::string sql;
    std::vector<std::string> values;

    void bind(Statement &statement, int first) const
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            statement.bindAt(first + static_cast<int>(i), values[i]);
    }
};

// Members the search may show at all: with a profile and not suspended (the indexes hold only them).
constexpr const char *kListed = "has_profile = 1 AND suspended_at IS NULL";

Filter filterOf(const CandidateStore::Query &query, int first)
{
    Filter filter;
    const auto add = [&](const char *condition, std::string value) {
        filter.sql += condition + std::to_string(first + static_cast<int>(filter.values.size()));
        filter.values.push_back(std::move(value));
    };
    // The sexes are ASCII words: lower() folds them alike on both databases.
    std::string sex = query.sex;
    for (char &c : sex)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    add(" AND lower(sex) = ?", std::move(sex));
    if (query.cohort)
        add(" AND kull_key = ?", CandidateStore::folded(*query.cohort));
    if (query.schoolRule == CandidateStore::SchoolRule::Only)
        add(" AND school_key = ?", CandidateStore::folded(query.school));
    else if (query.schoolRule == CandidateStore::SchoolRule::AllButOwn)
        add(" AND school_key <> ?", CandidateStore::folded(query.school));
    return filter;
}

// Leaves out of the ranges the cells before `first` and after `last`.
void keepWithin(
    std::vector<std::pair<std::int64_t, std::int64_t>> &ranges, std::int64_t first, std::int64_t last)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;
    for (const auto &[from, to] : ranges) {
        if (std::max(from, first) <= std::min(to, last))
            kept.emplace_back(std::max(from, first), std::min(to, last));
    }
    ranges = std::move(kept);
}

unsigned char foldedByte(unsigned char byte, unsigned char previous)
{
    if (byte >= 'A' && byte <= 'Z')
        return byte + ('a' - 'A');
    // UTF-8 of À … Þ (but ×): the lower-case letter is 0x20 further on.
    if (previous == 0xC3 && byte >= 0x80 && byte <= 0x9E && byte != 0x97)
        return byte + 0x20;
    return byte;
}

} // namespace

CandidateStore::CandidateStore(Database &database, MemberStore &members, PictureStore &pictures)
    : m_database(database)
    , m_members(members)
    , m_pictures(pictures)
{
    fillMissingSearchColumns();
}

void CandidateStore::fillMissingSearchColumns()
{
    // Positions stored before the grid existed get their cells once, schools and cohorts stored before their
    // keys existed their keys.
    m_database.write([&] {
        std::vector<std::tuple<std::int64_t, double, double>> positions;
        {
            auto row = m_database.prepare("SELECT id, lat, lon FROM members WHERE cell IS NULL AND lat IS "
                                          "NOT NULL AND lon IS NOT NULL");
            while (row.step())
                positions.emplace_back(row.integer(0), row.real(1), row.real(2));
        }
        for (const auto &[id, lat, lon] : positions)
            m_database.prepare("UPDATE members SET cell = ?2 WHERE id = ?1").bind(id, cellOf(lat, lon)).run();

        std::vector<std::tuple<std::int64_t, std::string, std::string>> texts;
        {
            auto row = m_database.prepare("SELECT id, coalesce(school, ''), coalesce(vako_kull, '') FROM "
                                          "members WHERE school_key IS NULL OR kull_key IS NULL");
            while (row.step())
                texts.emplace_back(row.integer(0), row.text(1), row.text(2));
        }
        for (const auto &[id, school, cohort] : texts)
            m_database.prepare("UPDATE members SET school_key = ?2, kull_key = ?3 WHERE id = ?1")
                .bind(id, folded(school), folded(cohort))
                .run();
    });
}

std::string CandidateStore::cursorText(const Cursor &cursor)
{
    std::array<char, 128> buffer {};
    char *end = buffer.data() + buffer.size();
    char *at = std::to_chars(buffer.data(), end, cursor.originLat).ptr;
    *at++ = '_';
    at = std::to_chars(at, end, cursor.originLon).ptr;
    *at++ = '_';
    at = std::to_chars(at, end, cursor.afterKm).ptr;
    *at++ = '_';
    at = std::to_chars(at, end, cursor.afterId).ptr;
    return { buffer.data(), at };
}

std::optional<CandidateStore::Cursor> CandidateStore::parseCursor(std::string_view text)
{
    Cursor cursor;
    const char *at = text.data();
    const char *end = text.data() + text.size();
    const auto field = [&](auto &value, bool last) {
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc {})
            return false;
        const bool wellEnded = last ? next == end : next != end && *next == '_';
        if (!wellEnded)
            return false;
        at = next == end ? end : next + 1;
        return true;
    };
    if (!field(cursor.originLat, false) || !field(cursor.originLon, false) || !field(cursor.afterKm, false)
        || !field(cursor.afterId, true))
        return std::nullopt;
    // Anything a cursor of ours cannot hold (infinite or NaN numbers fail these too).
    if (!(std::abs(cursor.originLat) <= 90) || !(std::abs(cursor.originLon) <= 180) || !(cursor.afterKm >= 0)
        || !(cursor.afterKm <= kEverywhereKm) || cursor.afterId < 0)
        return std::nullopt;
    return cursor;
}

std::optional<std::int64_t> CandidateStore::cellOf(
    const std::optional<double> &lat, const std::optional<double> &lon)
{
    if (!lat || !lon)
        return std::nullopt;
    const auto row = static_cast<std::int64_t>(std::round(*lat * 100)) + kLatOffset;
    const auto column = static_cast<std::int64_t>(std::round(*lon * 100)) + kLonOffset;
    return row * kColumns + column;
}

float CandidateStore::distanceKm(double lat, double lon, double listedLat, double listedLon)
{
    return static_cast<float>(Geodesic::distanceMeters(lat, lon, listedLat, listedLon) / 1000.0);
}

bool CandidateStore::sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char previousA = 0;
    unsigned char previousB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto byteA = static_cast<unsigned char>(a[i]);
        const auto byteB = static_cast<unsigned char>(b[i]);
        if (foldedByte(byteA, previousA) != foldedByte(byteB, previousB))
            return false;
        previousA = byteA;
        previousB = byteB;
    }
    return true;
}

std::string CandidateStore::folded(std::string_view text)
{
    std::string out(text);
    unsigned char previous = 0;
    for (char &c : out) {
        const auto byte = static_cast<unsigned char>(c);
        c = static_cast<char>(foldedByte(byte, previous));
        previous = byte;
    }
    return out;
}

bool CandidateStore::hasJudged(std::int64_t memberId, std::int64_t otherId)
{
    auto row = m_database.prepare("SELECT 1 FROM verdicts WHERE from_id = ?1 AND to_id = ?2");
    row.bind(memberId, otherId);
    return row.step();
}

CandidateStore::Page CandidateStore::search(const Query &query)
{
    const Cursor &from = query.from;
    const double farthest = query.limitKm ? static_cast<double>(*query.limitKm) : kEverywhereKm;
    const auto pageSize = static_cast<std::size_t>(std::max(1, query.pageSize));
    const auto after
        = [&](const Row &row) { return std::tie(row.km, row.id) > std::tie(from.afterKm, from.afterId); };

    return m_database.read([&] {
        std::unordered_map<std::int64_t, float> cellKm;
        const auto kmOf = [&](std::int64_t cell) {
            auto known = cellKm.find(cell);
            if (known == cellKm.end()) {
                const double lat = static_cast<double>(cell / kColumns - kLatOffset) / 100;
                const double lon = static_cast<double>(cell % kColumns - kLonOffset) / 100;
                known = cellKm.emplace(cell, distanceKm(from.originLat, from.originLon, lat, lon)).first;
            }
            return known->second;
        };
        // The members of the cells from `first` to `last` that the search shows, within `radius`, after the
        // cursor.
        const Filter cellFilter = filterOf(query, 3);
        const std::string cellSql = std::string("SELECT id, cell FROM members WHERE ") + kListed
            + " AND cell BETWEEN ?1 AND ?2" + cellFilter.sql;
        const auto readCells
            = [&](std::int64_t first, std::int64_t last, double radius, std::vector<Row> &rows) {
                  auto row = m_database.prepare(cellSql);
                  row.bind(first, last);
                  cellFilter.bind(row, 3);
                  while (row.step()) {
                      const std::int64_t id = row.integer(0);
                      if (id == query.memberId)
                          continue;
                      const Row candidate { id, kmOf(row.integer(1)) };
                      // The app's own test: a member exactly at the limit is within it.
                      if (!(static_cast<double>(candidate.km) > radius) && after(candidate))
                          rows.push_back(candidate);
                  }
              };
        std::vector<Row> found;
        // Takes the unjudged members of rows (nearest first) until the page and one more are found.
        const auto take = [&](const std::vector<Row> &rows) {
            for (const Row &row : rows) {
                if (found.size() > pageSize)
                    return;
                if (!hasJudged(query.memberId, row.id))
                    found.push_back(row);
            }
        };
        const auto byDistance
            = [](const Row &a, const Row &b) { return std::tie(a.km, a.id) < std::tie(b.km, b.id); };
        // Where the members the search could show at all are listed, asked for once, when a circle first
        // comes up short.
        std::optional<Reach> reach;

        // The circle grows until it holds a page and one more, the whole search area, or every member the
        // search could show; everything inside it is known, so its nearest members are the page.
        for (double radius = std::min(farthest, std::max(1.0, static_cast<double>(from.afterKm) + 1.0));;) {
            auto ranges = cellRanges(from.originLat, from.originLon, radius);
            if (reach)
                keepWithin(ranges, reach->firstCell, reach->lastCell);
            std::int64_t cellCount = 0;
            for (const auto &[first, last] : ranges)
                cellCount += last - first + 1;
            found.clear();
            if (cellCount <= kWalkedCells) {
                // A small circle is walked cell by cell, nearest first (every member of a cell is equally
                // far): where members live close together the first cells hold the page.
                std::vector<std::pair<float, std::int64_t>> cells;
                for (const auto &[first, last] : ranges) {
                    for (std::int64_t cell = first; cell <= last; ++cell) {
                        const float km = kmOf(cell);
                        if (!(static_cast<double>(km) > radius) && km >= from.afterKm)
                            cells.emplace_back(km, cell);
                    }
                }
                std::sort(cells.begin(), cells.end());
                std::vector<Row> equallyFar;
                for (std::size_t i = 0; i < cells.size() && found.size() <= pageSize; ++i) {
                    readCells(cells[i].second, cells[i].second, radius, equallyFar);
                    if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first)
                        continue;
                    std::sort(equallyFar.begin(), equallyFar.end(), byDistance);
                    take(equallyFar);
                    equallyFar.clear();
                }
            } else {
                std::vector<Row> rows;
                for (const auto &[first, last] : ranges)
                    readCells(first, last, radius, rows);
                std::sort(rows.begin(), rows.end(), byDistance);
                take(rows);
            }
            if (found.size() > pageSize || radius >= farthest)
                break;
            if (!reach)
                reach = reachOf(query, kmOf);
            // A wider circle would find nobody more: the answer is the one the whole search area gives.
            if (!(reach->km > radius))
                break;
            radius = std::min({ farthest, radius * 4, reach->km });
        }

        Page page;
        const bool more = found.size() > pageSize;
        if (more)
            found.resize(pageSize);
        // The page's members and pictures are read in the same operation: one transaction for the request.
        for (const Row &row : found) {
            auto member = m_members.find(row.id);
            if (!member || !member->hasProfile || !member->lat || !member->lon)
                continue;
            std::vector<std::string> galleryIds;
            for (const auto &picture : m_pictures.gallery(row.id))
                galleryIds.push_back(picture.id);
            page.candidates.push_back({ std::move(*member), std::move(galleryIds), row.km });
        }
        if (more)
            page.next = Cursor { from.originLat, from.originLon, found.back().km, found.back().id };
        return page;
    });
}

CandidateStore::Reach CandidateStore::reachOf(
    const Query &query, const std::function<float(std::int64_t)> &kmOf)
{
    // Every cell once: members of a town share a few thousand cells however many they are.
    const Filter filter = filterOf(query, 1);
    auto row = m_database.prepare(std::string("SELECT DISTINCT cell FROM members WHERE ") + kListed
        + " AND cell IS NOT NULL" + filter.sql);
    filter.bind(row, 1);
    Reach reach;
    while (row.step()) {
        const std::int64_t cell = row.integer(0);
        reach.km = std::max(reach.km, static_cast<double>(kmOf(cell)));
        reach.firstCell = std::min(reach.firstCell, cell);
        reach.lastCell = std::max(reach.lastCell, cell);
    }
    return reach;
}

} // namespace vk::server
