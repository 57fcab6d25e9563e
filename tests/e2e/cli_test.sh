# The command line: help, usage errors and a store that cannot be opened.
source "$(dirname "$0")/lib.sh"
e2e_setup

check() {  # check NAME EXPECTED_STATUS EXPECTED_TEXT STREAM ARGS...
    local name=$1 expected=$2 text=$3 stream=$4
    shift 4
    local status=0
    (cd "$WORK" && "$QUILLET_TUI" "$@" >"$WORK/out" 2>"$WORK/err") || status=$?
    [[ $status == "$expected" ]] || { cat "$WORK/out" "$WORK/err"; echo "FAIL $name: status $status, expected $expected"; exit 1; }
    grep -qF -- "$text" "$WORK/$stream" || { cat "$WORK/out" "$WORK/err"; echo "FAIL $name: no '$text' on $stream"; exit 1; }
}

check help 0 "Path to the .quillet directory" out --help
check help_short 0 "Quillet experiment tracker TUI" out -h
check help_value_name 0 "STORE" out --help
check unknown_option 2 "Usage: quillet-tui" err --bogus
check positional 2 "Usage: quillet-tui" err somewhere
check missing_value 2 "Usage: quillet-tui" err --store
check missing_store 1 "Error: " err --store "$WORK/nowhere"
# The default store is .quillet in the working directory.
check default_store 1 "Error: " err
[[ ! -e "$WORK/nowhere" ]] || { echo "FAIL: a missing store directory was created"; exit 1; }
# A failed start leaves the terminal alone: nothing but the report is written.
[[ ! -s "$WORK/out" ]] || { echo "FAIL: a failed start wrote to standard output"; cat "$WORK/out"; exit 1; }
echo ok
