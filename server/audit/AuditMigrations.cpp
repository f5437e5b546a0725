#include "server/store/Schema.h"

std::vector<TMigration> AuditMigrations() {
    return {
        // 1: the access audit (reads of patients' data and sign-on events), the count of the
        // server's starts (session numbers are the start's number and a sequence within it, so no
        // two sessions share one), and the rule that audit rows are never changed and are deleted
        // only by the retention command, which marks its own transaction in audit_purge.
        {R"SQL(
CREATE TABLE access_audit (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    at         TEXT NOT NULL,
    user_id    INTEGER,
    session_id INTEGER,
    peer       TEXT NOT NULL DEFAULT '',
    event      TEXT NOT NULL,
    patient_id INTEGER,
    detail     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX access_audit_at ON access_audit(at);
CREATE INDEX access_audit_patient ON access_audit(patient_id, at);
CREATE INDEX audit_at ON audit(at);
CREATE TABLE access_audit_state (last_sequence INTEGER NOT NULL);
INSERT INTO access_audit_state VALUES(0);
CREATE TABLE server_starts (starts INTEGER NOT NULL);
INSERT INTO server_starts VALUES(0);
CREATE TABLE audit_purge (active INTEGER NOT NULL);
CREATE TRIGGER audit_never_changed BEFORE UPDATE ON audit
BEGIN SELECT RAISE(ABORT, 'audit rows are never changed'); END;
CREATE TRIGGER access_audit_never_changed BEFORE UPDATE ON access_audit
BEGIN SELECT RAISE(ABORT, 'audit rows are never changed'); END;
CREATE TRIGGER audit_kept BEFORE DELETE ON audit WHEN NOT EXISTS (SELECT 1 FROM audit_purge)
BEGIN SELECT RAISE(ABORT, 'audit rows are deleted only by the retention command'); END;
CREATE TRIGGER access_audit_kept BEFORE DELETE ON access_audit WHEN NOT EXISTS (SELECT 1 FROM audit_purge)
BEGIN SELECT RAISE(ABORT, 'audit rows are deleted only by the retention command'); END;
)SQL"},
    };
}
