#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the rules' fuzzer for TILEROOTS_FUZZ_SECONDS (60 by default) from the seed corpus kept in the
# repository, in a scratch corpus so that the repository is left alone. A crash, a broken invariant
# or an input that runs past 10 s fails.
set -euo pipefail
fuzzer=$1
seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
"$fuzzer" -max_total_time="${TILEROOTS_FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
