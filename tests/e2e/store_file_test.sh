# The store removed, made again, or written over under the running program: the screen
# follows the file its path names, and reads as a fresh start on that path would, or says
# "● STALE" with a notice while no store is there. The program makes no file at the path and
# leaves no -wal or -shm behind.
COLS=80
ROWS=24
source "$(dirname "$0")/lib.sh"
e2e_setup

DB="$STORE/quillet.db"

# As `rm`: the database with its WAL files.
remove_db() { rm -f "$DB" "$DB-wal" "$DB-shm"; }

# The tracker's writes wait for a lock as the tracker does (the program takes one for a moment
# when it opens a store).
tracker() { sqlite3 -cmd ".timeout 5000" "$DB"; }

no_wal_files() { [[ ! -e $DB-wal && ! -e $DB-shm ]]; }

# A notification's toast is up (its title).
toast_shown() { on_screen " ok " || on_screen " warn " || on_screen " error "; }

# The screen as it stands, once no toast covers it, must be the screen of a fresh start on
# the same path (the session the quit saves brings back the same selection).
expect_fresh_start_screen() {
    wait_until "the notification stayed" not toast_shown
    local shown
    shown=$(screen)
    quit_ok
    no_wal_files || fail "a -wal or -shm file left beside the store"
    e2e_start
    same_screen() { [[ $(screen) == "$shown" ]]; }
    if ! (WAIT_SECONDS=8 wait_until "fresh start differs" same_screen); then
        echo "---- before the fresh start ----" >&2
        echo "$shown" >&2
        exit 1
    fi
}

# ---- The whole store removed, then made again by a tracker with vision renamed.
e2e_start
wait_for "2 Overview"
wait_for "vision"
rm -rf "$STORE"
wait_for "● STALE"
wait_for "Store removed: $DB"
screen | grep -qF "● LIVE" && fail "LIVE beside a removed store"
on_screen "vision" || fail "the screen did not keep what it showed"
[[ ! -e $DB ]] || fail "a file was made at the store's path"
mkdir -p "$STORE/artifacts"
tracker < "$QUILLET_SCHEMA"
sed "s/'vision', 'vision', NULL/'vision', 'REPLACED-vision', NULL/" "$E2E_DIR/fixture.sql" | tracker
wait_for "REPLACED-vision"
wait_gone "● STALE"
keys j k
wait_selected "REPLACED-vision"
expect_fresh_start_screen
quit_ok

# ---- Only quillet.db removed: stale, said once, the screen as it was.
e2e_start
wait_for "REPLACED-vision"
remove_db
wait_for "● STALE"
wait_for "Store removed: $DB"
keys j k
wait_selected "REPLACED-vision"
on_screen "● STALE" || fail "STALE went with a key"
[[ ! -e $DB ]] || fail "a file was made at the store's path"
quit_ok
[[ ! -e $DB ]] || fail "a file was made at the store's path"
no_wal_files || fail "a -wal or -shm file left beside the removed store"

# ---- Garbage written over the store in place, then its bytes put back.
tracker < "$QUILLET_SCHEMA"
tracker < "$E2E_DIR/fixture.sql"
e2e_start
wait_for "╭ 2 vision"
cp "$DB" "$WORK/backup.db"
garbage=$(printf 'not a store %.0s' $(seq 1 700))
printf '%s' "$garbage" > "$DB"
wait_for "● STALE"
wait_for "Store unreadable: file is not a database"
on_screen "vision" || fail "the screen did not keep what it showed"
[[ $(cat "$DB") == "$garbage" ]] || fail "the program wrote into the garbage"
cat "$WORK/backup.db" > "$DB"
wait_gone "● STALE"
keys j k
wait_selected "vision"
expect_fresh_start_screen
quit_ok
no_wal_files || fail "a -wal or -shm file left beside the store"
echo ok
