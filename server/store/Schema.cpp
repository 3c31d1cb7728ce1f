// The tables of the store, created on start when they are missing, and the changes made to them since, by
// version.
#include "server/store/Schema.h"

#include "server/common/Timestamps.h"
#include "server/store/Database.h"

#include <iterator>
#include <span>

namespace vk::server {

namespace {

// Version 1, the base tables: every statement creates only what is missing and runs on every start, so a new
// table may simply be added here. A change to a table that exists already is a new version at the end.
constexpr const char *version1[] = {
    R"(CREATE TABLE IF NOT EXISTS settings (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS members (
        id INTEGER PRIMARY KEY,
        email TEXT NOT NULL UNIQUE COLLATE NOCASE,
        password_hash TEXT NOT NULL,
        username TEXT NOT NULL,
        rand_id TEXT NOT NULL,
        display_name TEXT NOT NULL DEFAULT '',
        age INTEGER NOT NULL DEFAULT 0,
        sex TEXT NOT NULL DEFAULT '',
        info_text TEXT NOT NULL DEFAULT '',
        profile_picture TEXT,
        lat REAL,
        lon REAL,
        school TEXT,
        vako_kull TEXT,
        phone TEXT NOT NULL DEFAULT '',
        has_profile INTEGER NOT NULL DEFAULT 0,
        installation_id TEXT,
        answers_chat INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS members_phone ON members(phone)",
    "CREATE INDEX IF NOT EXISTS members_installation ON members(installation_id)",

    R"(CREATE TABLE IF NOT EXISTS schools (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE))",

    R"(CREATE TABLE IF NOT EXISTS verdicts (
        from_id INTEGER NOT NULL REFERENCES members(id),
        to_id INTEGER NOT NULL REFERENCES members(id),
        verdict TEXT NOT NULL CHECK (verdict IN ('like', 'dislike')),
        created_at INTEGER NOT NULL,
        PRIMARY KEY (from_id, to_id)) WITHOUT ROWID)",

    R"(CREATE TABLE IF NOT EXISTS matches (
        id INTEGER PRIMARY KEY,
        user1 INTEGER NOT NULL REFERENCES members(id),
        user2 INTEGER NOT NULL REFERENCES members(id),
        message_count INTEGER NOT NULL DEFAULT 0,
        read1 INTEGER NOT NULL DEFAULT 0,
        read2 INTEGER NOT NULL DEFAULT 0,
        deleted INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS matches_user1 ON matches(user1)",
    "CREATE INDEX IF NOT EXISTS matches_user2 ON matches(user2)",
    "CREATE UNIQUE INDEX IF NOT EXISTS matches_pair ON matches(min(user1, user2), max(user1, user2)) WHERE "
    "deleted = 0",

    R"(CREATE TABLE IF NOT EXISTS messages (
        match_id INTEGER NOT NULL REFERENCES matches(id),
        seq INTEGER NOT NULL,
        from_id INTEGER NOT NULL,
        to_id INTEGER NOT NULL,
        body TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        PRIMARY KEY (match_id, seq)) WITHOUT ROWID)",

    R"(CREATE TABLE IF NOT EXISTS pictures (
        id TEXT PRIMARY KEY,
        member_id INTEGER REFERENCES members(id),
        kind TEXT NOT NULL CHECK (kind IN ('profile', 'gallery', 'campaign')),
        tag INTEGER NOT NULL DEFAULT 0,
        caption TEXT NOT NULL DEFAULT '',
        etag TEXT NOT NULL,
        size INTEGER NOT NULL,
        modified_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS pictures_member ON pictures(member_id, kind, tag)",

    R"(CREATE TABLE IF NOT EXISTS reports (
        id INTEGER PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        created_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS site_tokens (
        fingerprint TEXT PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        expires_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS sessions (
        fingerprint TEXT PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        expires_at INTEGER NOT NULL,
        seen_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS sign_in_failures (
        subject TEXT PRIMARY KEY,
        failures INTEGER NOT NULL,
        window_start INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS sign_in_failures_window ON sign_in_failures(window_start)",

    R"(CREATE TABLE IF NOT EXISTS match_sessions (
        fingerprint TEXT PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        expires_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS match_sessions_expiry ON match_sessions(expires_at)",

    R"(CREATE TABLE IF NOT EXISTS campaign_texts (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS sms_outbox (
        id INTEGER PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        sender_phone TEXT NOT NULL,
        recipient TEXT NOT NULL,
        message TEXT NOT NULL,
        created_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS recruits (
        id INTEGER PRIMARY KEY,
        recruiter_id INTEGER NOT NULL REFERENCES members(id),
        first_name TEXT NOT NULL,
        last_name TEXT NOT NULL,
        shown INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS recruits_recruiter ON recruits(recruiter_id)",

    R"(CREATE TABLE IF NOT EXISTS recruitment_messages (
        id INTEGER PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        message TEXT NOT NULL,
        shown_at TEXT NOT NULL,
        created_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS installations (
        id TEXT PRIMARY KEY,
        device_token TEXT NOT NULL,
        device_type TEXT NOT NULL,
        badge INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS notifications (
        id INTEGER PRIMARY KEY,
        installation_id TEXT NOT NULL REFERENCES installations(id),
        title TEXT NOT NULL,
        alert TEXT NOT NULL,
        badge INTEGER NOT NULL,
        payload TEXT NOT NULL,
        created_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS notifications_installation ON notifications(installation_id)",

    R"(CREATE TABLE IF NOT EXISTS push_openings (
        id INTEGER PRIMARY KEY,
        installation_id TEXT NOT NULL,
        payload TEXT NOT NULL,
        created_at INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS analytics_events (
        id INTEGER PRIMARY KEY,
        time TEXT NOT NULL,
        event TEXT NOT NULL,
        received_at INTEGER NOT NULL))",
};

// Version 2: change counters, for what a server keeps in memory while other servers share the store.
constexpr const char *version2[] = {
    R"(CREATE TABLE IF NOT EXISTS change_counters (
        name TEXT PRIMARY KEY,
        value INTEGER NOT NULL))",
    "INSERT INTO change_counters (name, value) VALUES ('member_list', 1) ON CONFLICT (name) DO NOTHING",
};

// Version 3: notification ids that never go back, also once the queue is empty (a client confirms the newest
// id it has, so an id given again would be taken as confirmed).
constexpr const char *version3[] = {
    "INSERT INTO change_counters (name, value) SELECT 'notification', coalesce(max(id), 0) FROM "
    "notifications "
    "WHERE true ON CONFLICT (name) DO NOTHING",
};

// Version 4: moderation. A report names who made it (reports made before name nobody), and a suspended
// member is hidden from the others and cannot sign in until the suspension is lifted.
constexpr const char *version4[] = {
    "ALTER TABLE reports ADD COLUMN reporter_id INTEGER REFERENCES members(id)",
    "CREATE INDEX IF NOT EXISTS reports_member ON reports(member_id, created_at)",
    "ALTER TABLE members ADD COLUMN suspended_at INTEGER",
    "INSERT INTO change_counters (name, value) VALUES ('moderation', 1) ON CONFLICT (name) DO NOTHING",
};

// Version 5: the grid cell of each member's listed position (rounded to hundredths of a degree), which the
// candidate search reads nearest first. The index holds what the search compares, so it reads no rows;
// suspended members are not in it.
constexpr const char *version5[] = {
    "ALTER TABLE members ADD COLUMN cell INTEGER",
    "CREATE INDEX IF NOT EXISTS members_near ON members(cell, id, sex, vako_kull, school) WHERE has_profile "
    "= 1 AND suspended_at IS NULL",
};

// Version 6: pushes between members. Each push is counted for its pair of members, so that one member cannot
// flood another. A deleted match no longer leaves the likes that made it: the one who deletes it takes back
// their like. Who deleted a match of the past is not known, so both likes of such a pair are taken back.
constexpr const char *version6[] = {
    R"(CREATE TABLE IF NOT EXISTS push_sends (
        sender_id INTEGER NOT NULL,
        recipient_id INTEGER NOT NULL,
        sent_at INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS push_sends_pair ON push_sends(sender_id, recipient_id, sent_at)",
    "CREATE INDEX IF NOT EXISTS push_sends_age ON push_sends(sent_at)",
    "UPDATE verdicts SET verdict = 'dislike' WHERE verdict = 'like' AND EXISTS (SELECT 1 FROM matches m "
    "WHERE "
    "m.deleted = 1 AND min(m.user1, m.user2) = min(verdicts.from_id, verdicts.to_id) AND max(m.user1, "
    "m.user2) = max(verdicts.from_id, verdicts.to_id)) AND NOT EXISTS (SELECT 1 FROM matches o WHERE "
    "o.deleted = 0 AND min(o.user1, o.user2) = min(verdicts.from_id, verdicts.to_id) AND max(o.user1, "
    "o.user2) = max(verdicts.from_id, verdicts.to_id))",
};

// Version 7: the school and the cohort as the candidate search compares them (letter case folded), so that
// it compares them in the store; led by them, an index finds at once that nobody near has a school or a
// cohort. The keys of members stored before are written once by the candidate search's store.
constexpr const char *version7[] = {
    "ALTER TABLE members ADD COLUMN school_key TEXT",
    "ALTER TABLE members ADD COLUMN kull_key TEXT",
    "DROP INDEX IF EXISTS members_near",
    "CREATE INDEX IF NOT EXISTS members_near_keys ON members(cell, id, sex, kull_key, school_key) WHERE "
    "has_profile = 1 AND suspended_at IS NULL",
    "CREATE INDEX IF NOT EXISTS members_school_near ON members(school_key, cell, id, sex, kull_key) WHERE "
    "has_profile = 1 AND suspended_at IS NULL",
    "CREATE INDEX IF NOT EXISTS members_kull_near ON members(kull_key, cell, id, sex, school_key) WHERE "
    "has_profile = 1 AND suspended_at IS NULL",
};

struct Version
{
    int number;
    std::span<const char *const> statements;
};

// Written in SQLite's dialect; the store translates them for PostgreSQL. A new version goes at the end.
constexpr Version versions[] = {
    { 1, version1 },
    { 2, version2 },
    { 3, version3 },
    { 4, version4 },
    { 5, version5 },
    { 6, version6 },
    { 7, version7 },
};

} // namespace

void Schema::create(Database &database)
{
    database.exec(R"(CREATE TABLE IF NOT EXISTS schema_versions (
        version INTEGER PRIMARY KEY,
        applied_at INTEGER NOT NULL))");
    int current = 0;
    {
        auto row = database.prepare("SELECT coalesce(max(version), 0) FROM schema_versions");
        if (row.step())
            current = static_cast<int>(row.integer(0));
    }
    for (const auto &version : versions) {
        if (version.number <= current && version.number != 1)
            continue;
        for (const char *sql : version.statements)
            database.exec(sql);
        if (version.number > current)
            database.prepare("INSERT INTO schema_versions (version, applied_at) VALUES (?1, ?2)")
                .bind(version.number, Timestamps::now())
                .run();
    }
}

int Schema::latestVersion()
{
    return std::end(versions)[-1].number;
}

} // namespace vk::server
