-- A store as the server wrote it at schema version 3 (made by that version, rows added by hand): three
-- members, a match with its conversation, a deleted match, two reports that name no reporter, a session and an
-- SMS.
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE schema_versions (
        version INTEGER PRIMARY KEY,
        applied_at INTEGER NOT NULL);
INSERT INTO schema_versions VALUES(1,1797262546);
INSERT INTO schema_versions VALUES(2,1797262546);
INSERT INTO schema_versions VALUES(3,1797262546);
CREATE TABLE settings (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL);
CREATE TABLE members (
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
        created_at INTEGER NOT NULL);
INSERT INTO members VALUES(1,'kari@eksempel.vakonett','$argon2id$v=19$m=65536,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA','kari','r1','Kari',19,'jente','Liker fjellturer',NULL,59.909999999999996589,10.75,'Ås videregående skole','Vako 2027','91234567',1,NULL,0,1780000000);
INSERT INTO members VALUES(2,'per@eksempel.vakonett','$argon2id$v=19$m=65536,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA','per','r2','Per',18,'gutt','',NULL,59.920000000000001707,10.759999999999999787,'Ås videregående skole','Vako 2027','92345678',1,NULL,0,1780000100);
INSERT INTO members VALUES(3,'ola@eksempel.vakonett','$argon2id$v=19$m=65536,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA','ola','r3','Ola',18,'gutt','',NULL,59.929999999999999716,10.769999999999999573,NULL,NULL,'93456789',1,NULL,0,1780000200);
CREATE TABLE schools (
        id INTEGER PRIMARY KEY,
        name TEXT NOT NULL UNIQUE);
INSERT INTO schools VALUES(1,'Ås videregående skole');
CREATE TABLE verdicts (
        from_id INTEGER NOT NULL REFERENCES members(id),
        to_id INTEGER NOT NULL REFERENCES members(id),
        verdict TEXT NOT NULL CHECK (verdict IN ('like', 'dislike')),
        created_at INTEGER NOT NULL,
        PRIMARY KEY (from_id, to_id)) WITHOUT ROWID;
INSERT INTO verdicts VALUES(1,2,'like',1780001000);
INSERT INTO verdicts VALUES(2,1,'like',1780001100);
INSERT INTO verdicts VALUES(3,1,'dislike',1780001200);
INSERT INTO verdicts VALUES(2,3,'like',1780001300);
INSERT INTO verdicts VALUES(3,2,'like',1780001400);
CREATE TABLE matches (
        id INTEGER PRIMARY KEY,
        user1 INTEGER NOT NULL REFERENCES members(id),
        user2 INTEGER NOT NULL REFERENCES members(id),
        message_count INTEGER NOT NULL DEFAULT 0,
        read1 INTEGER NOT NULL DEFAULT 0,
        read2 INTEGER NOT NULL DEFAULT 0,
        deleted INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL);
INSERT INTO matches VALUES(1,1,2,3,3,2,0,1780001100);
INSERT INTO matches VALUES(2,2,3,0,0,0,1,1780001400);
CREATE TABLE messages (
        match_id INTEGER NOT NULL REFERENCES matches(id),
        seq INTEGER NOT NULL,
        from_id INTEGER NOT NULL,
        to_id INTEGER NOT NULL,
        body TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        PRIMARY KEY (match_id, seq)) WITHOUT ROWID;
INSERT INTO messages VALUES(1,1,1,2,'Hei Per!',1780002000);
INSERT INTO messages VALUES(1,2,2,1,'Hei Kari, så hyggelig',1780002100);
INSERT INTO messages VALUES(1,3,1,2,'Ses på Vakotreff?',1780002200);
CREATE TABLE pictures (
        id TEXT PRIMARY KEY,
        member_id INTEGER REFERENCES members(id),
        kind TEXT NOT NULL CHECK (kind IN ('profile', 'gallery', 'campaign')),
        tag INTEGER NOT NULL DEFAULT 0,
        caption TEXT NOT NULL DEFAULT '',
        etag TEXT NOT NULL,
        size INTEGER NOT NULL,
        modified_at INTEGER NOT NULL);
CREATE TABLE reports (
        id INTEGER PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        created_at INTEGER NOT NULL);
INSERT INTO reports VALUES(1,3,1780003000);
INSERT INTO reports VALUES(2,3,1780003100);
CREATE TABLE site_tokens (
        fingerprint TEXT PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        expires_at INTEGER NOT NULL);
CREATE TABLE sessions (
        fingerprint TEXT PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        expires_at INTEGER NOT NULL,
        seen_at INTEGER NOT NULL);
CREATE TABLE sign_in_failures (
        subject TEXT PRIMARY KEY,
        failures INTEGER NOT NULL,
        window_start INTEGER NOT NULL);
CREATE TABLE match_sessions (
        fingerprint TEXT PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        expires_at INTEGER NOT NULL);
INSERT INTO match_sessions VALUES('0f0e0d0c0b0a09080706050403020100',1,1900000000);
CREATE TABLE campaign_texts (
        key TEXT PRIMARY KEY,
        value TEXT NOT NULL);
CREATE TABLE sms_outbox (
        id INTEGER PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        sender_phone TEXT NOT NULL,
        recipient TEXT NOT NULL,
        message TEXT NOT NULL,
        created_at INTEGER NOT NULL);
INSERT INTO sms_outbox VALUES(1,1,'91234567','98765432','Bli med i Vakonett!',1780004000);
CREATE TABLE recruits (
        id INTEGER PRIMARY KEY,
        recruiter_id INTEGER NOT NULL REFERENCES members(id),
        first_name TEXT NOT NULL,
        last_name TEXT NOT NULL,
        shown INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL);
CREATE TABLE recruitment_messages (
        id INTEGER PRIMARY KEY,
        member_id INTEGER NOT NULL REFERENCES members(id),
        message TEXT NOT NULL,
        shown_at TEXT NOT NULL,
        created_at INTEGER NOT NULL);
CREATE TABLE installations (
        id TEXT PRIMARY KEY,
        device_token TEXT NOT NULL,
        device_type TEXT NOT NULL,
        badge INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL);
CREATE TABLE notifications (
        id INTEGER PRIMARY KEY,
        installation_id TEXT NOT NULL REFERENCES installations(id),
        title TEXT NOT NULL,
        alert TEXT NOT NULL,
        badge INTEGER NOT NULL,
        payload TEXT NOT NULL,
        created_at INTEGER NOT NULL);
CREATE TABLE push_openings (
        id INTEGER PRIMARY KEY,
        installation_id TEXT NOT NULL,
        payload TEXT NOT NULL,
        created_at INTEGER NOT NULL);
CREATE TABLE analytics_events (
        id INTEGER PRIMARY KEY,
        time TEXT NOT NULL,
        event TEXT NOT NULL,
        received_at INTEGER NOT NULL);
CREATE TABLE change_counters (
        name TEXT PRIMARY KEY,
        value INTEGER NOT NULL);
INSERT INTO change_counters VALUES('member_list',1);
INSERT INTO change_counters VALUES('notification',0);
CREATE INDEX members_phone ON members(phone);
CREATE INDEX members_installation ON members(installation_id);
CREATE INDEX matches_user1 ON matches(user1);
CREATE INDEX matches_user2 ON matches(user2);
CREATE UNIQUE INDEX matches_pair ON matches(min(user1, user2), max(user1, user2)) WHERE deleted = 0;
CREATE INDEX pictures_member ON pictures(member_id, kind, tag);
CREATE INDEX sign_in_failures_window ON sign_in_failures(window_start);
CREATE INDEX match_sessions_expiry ON match_sessions(expires_at);
CREATE INDEX recruits_recruiter ON recruits(recruiter_id);
CREATE INDEX notifications_installation ON notifications(installation_id);
COMMIT;
