# A write by another process shows without a key: the LIVE mark follows running runs, and
# a record the program cannot read turns it into STALE until it reads again.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
wait_for "Total runs:  5"
# A write that starts no run: once a tick has shown it, LIVE is still off.
sql "INSERT INTO runs (id, experiment_id, name, started_at, status) VALUES ('run-nlp-0002', 'e-nlp', 'late', '2024-02-06T10:00:00Z', 'completed')"
wait_for "Total runs:  6"
screen | grep -qF "● LIVE" && fail "LIVE shown with nothing running"
sql "UPDATE runs SET status = 'running' WHERE id = 'run-nlp-0001'"
wait_for "● LIVE"
sql "UPDATE runs SET status = 'completed' WHERE id = 'run-nlp-0001'"
wait_gone "● LIVE"
# A name another tool stores that is not UTF-8: the tree cannot be read, and the bar says
# STALE in place of LIVE, running run or not, until the name is mended; the tree then shows
# what came meanwhile, and LIVE is back.
sql "UPDATE runs SET status = 'running' WHERE id = 'run-nlp-0001'"
wait_for "● LIVE"
sql "UPDATE experiments SET name = CAST(X'ff' AS TEXT) WHERE id = 'e-nlp'"
wait_for "● STALE"
wait_for "Refresh failed:"
screen | grep -qF "● LIVE" && fail "LIVE shown beside a stale screen"
sql "INSERT INTO experiments (id, path, name, created_at) VALUES ('e-late', 'late', 'latecomer', '2024-03-01T00:00:00Z')"
# The overview still follows the store: the new root is counted while the tree is stale.
wait_for "Experiments: 4"
screen | grep -qF "latecomer" && fail "the tree listed what it could not read"
sql "UPDATE experiments SET name = 'nlp' WHERE id = 'e-nlp'"
wait_gone "● STALE"
wait_for "latecomer"
wait_for "● LIVE"
quit_ok
echo ok
