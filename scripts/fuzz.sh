#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for a fixed time, starting from the seed corpus in fuzz/corpus/.
# Fails when a target finds a fault; the input that found it is left in build-fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]      (default 10 seconds, every target)
#
# New inputs a run finds are kept in build-fuzz/corpus/ (the seeds in the repository are not
# changed), so later runs go on from there.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_request_parser fuzz_dispatcher fuzz_reply_reader fuzz_scramble fuzz_pieces_dates
             fuzz_lexicon_answer fuzz_hl7)
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTAVREL_FUZZ=ON -DTAVREL_BUILD_CLIENT=OFF -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${TAVREL_FUZZ_JOBS:-6}" --target "${targets[@]}"

mkdir -p build-fuzz/findings

# Runs one target for the given time; its output goes to build-fuzz/NAME.log.
fuzz_one() {
    local target=$1 name=${1#fuzz_}
    local corpus=build-fuzz/corpus/$name seeds=fuzz/corpus/$name
    mkdir -p "$corpus"
    [ -d "$seeds" ] || seeds=""
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$name-" "$corpus" $seeds \
        >"build-fuzz/$name.log" 2>&1
}

# A libFuzzer run uses one core: as many targets run side by side as there are cores, so each
# still has a core of its own for its whole time, and the report follows in the listed order.
parallel=${TAVREL_FUZZ_PARALLEL:-$(nproc)}
failed=()
for ((first = 0; first < ${#targets[@]}; first += parallel)); do
    group=("${targets[@]:first:parallel}")
    pids=()
    for target in "${group[@]}"; do
        fuzz_one "$target" &
        pids+=($!)
    done
    for i in "${!group[@]}"; do
        target=${group[$i]}
        echo "== $target for ${seconds} s"
        if ! wait "${pids[$i]}"; then
            failed+=("$target")
            tail -40 "build-fuzz/${target#fuzz_}.log"
        else
            grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/${target#fuzz_}.log" | tr '\n' ' '
            echo
        fi
    done
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
    exit 1
fi
echo "fuzzing: no finding in ${#targets[@]} targets"
