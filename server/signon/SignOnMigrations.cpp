// The sign-on group's schema steps (see server/store/Schema.h): never edit a committed step,
// append a new one.
#include "server/store/Schema.h"

std::vector<TMigration> SignOnMigrations() {
    return {
        // 1: token identities bound to users ("JVS IAM BIND USER"), and the assertions already
        // presented, each kept until its validity window has closed.
        {R"SQL(
CREATE TABLE token_bindings (
    kind TEXT NOT NULL CHECK (kind IN ('secid', 'upn')),
    identity TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    bound_at INTEGER NOT NULL,
    PRIMARY KEY (kind, identity)
);
CREATE INDEX token_bindings_user ON token_bindings(user_id);
CREATE TABLE token_assertions (
    id TEXT PRIMARY KEY,
    forget_after INTEGER NOT NULL
);
CREATE INDEX token_assertions_forget ON token_assertions(forget_after);
)SQL"},
    };
}
