#!/usr/bin/env bash
# Runs the fuzz targets.
#   run-fuzz.sh fuzz <seconds> [target...]  each target for that long, one process,
#                                           keeping its corpus in build/fuzz/corpus/<target>
#   run-fuzz.sh check [target...]           each target over its seeds and regression
#                                           inputs plus a fixed number of mutations
# Findings go to build/fuzz/findings/<target>/. Native targets are libFuzzer
# programs in build/fuzz; xfilter_fuzzer (the plug-in DLL) and the stamping tool's
# targets (stamp_*) run under Wine from build/win64.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/fuzz
mode="${1:?usage: run-fuzz.sh fuzz <seconds> [target...] | check [target...]}"
shift
seconds=0
if [ "$mode" = fuzz ]; then
    seconds="${1:?usage: run-fuzz.sh fuzz <seconds> [target...]}"
    shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dv_reader_fuzzer caption_fuzzer xfilter_fuzzer stamp_reader_fuzzer stamp_cut_fuzzer
                                             stamp_subtitle_fuzzer)

# Mutations per target in a check run: a few seconds each.
declare -A check_runs=([dv_reader_fuzzer]=4000 [caption_fuzzer]=20000 [xfilter_fuzzer]=300
                       [stamp_reader_fuzzer]=2000 [stamp_cut_fuzzer]=1000 [stamp_subtitle_fuzzer]=2000)
declare -A dictionary=([dv_reader_fuzzer]=$root/fuzz/avi.dict)

native() {
    local target="$1" findings="$build/findings/$1"
    local options=(-malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
                   -artifact_prefix="$findings/")
    [ -n "${dictionary[$target]:-}" ] && options+=(-dict="${dictionary[$target]}")
    mkdir -p "$findings"
    local corpora=("$build/seeds/$target")
    [ -d "$root/fuzz/regress/$target" ] && corpora+=("$root/fuzz/regress/$target")
    if [ "$mode" = fuzz ]; then
        mkdir -p "$build/corpus/$target"
        "$build/$target" "${options[@]}" -max_total_time="$seconds" \
            "$build/corpus/$target" "${corpora[@]}"
    else
        local scratch="$build/check/$target"
        rm -rf "$scratch" && mkdir -p "$scratch"
        "$build/$target" "${options[@]}" -seed=1 -runs="${check_runs[$target]}" "$scratch" "${corpora[@]}"
    fi
}

wine_target() {
    local target="$1" findings="$build/findings/$1"
    mkdir -p "$findings"
    local regress=()
    [ -d "$root/fuzz/regress/$target" ] && regress=(--replay "$root/fuzz/regress/$target")
    if [ "$mode" = fuzz ]; then
        bash scripts/wine-run.sh "build/win64/$target.exe" --seconds "$seconds" --findings "$findings" "${regress[@]}"
    else
        bash scripts/wine-run.sh "build/win64/$target.exe" --cases "${check_runs[$target]}" --findings "$findings" \
            "${regress[@]}"
    fi
}

# Every target runs, also after one has findings; the status says whether any had.
failed=()
for target in "${targets[@]}"; do
    echo "== $target ($mode)"
    case "$target" in
        xfilter_fuzzer | stamp_*) wine_target "$target" || failed+=("$target") ;;
        *) native "$target" || failed+=("$target") ;;
    esac
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]} (kept in $build/findings)" >&2
    exit 1
fi
