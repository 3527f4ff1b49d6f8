#!/usr/bin/env bash
# The measurements of bench/run, on the X display it has started; prints the Markdown tables.
set -euo pipefail
build=$BENCH_BUILD
runs=$BENCH_RUNS
# BENCH_ONLY names the sections to run, blank-separated (startup download long-texts), and
# BENCH_SIZES the download's sizes in MiB; all of them when they are empty.
only=${BENCH_ONLY:-}
sizes=${BENCH_SIZES:-8 512}
for section in $only; do
    case $section in
    startup | download | long-texts) ;;
    *) echo "measure: no section \"$section\" (startup, download, long-texts)" >&2; exit 2 ;;
    esac
done

# Whether the section is to run.
wanted() {
    [ -z "$only" ] || [[ " $only " == *" $1 "* ]]
}

# "median min max" of the numbers on standard input, one a line.
statistics() {
    sort -g | awk '{ v[NR] = $1 }
        END { printf "%.6g %.6g %.6g\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR] }'
}

# A table row from lines "ANCHOR PROGRAM" (one run each): the figures scaled by $scale into
# $unit, and the ratio per run against the target; a target of "-" shows the ratio only.
row() {
    local name=$1 unit=$2 scale=$3 target=$4 pairs=$5
    read -r a_med a_min a_max < <(cut -d' ' -f1 <<<"$pairs" | statistics)
    read -r p_med p_min p_max < <(cut -d' ' -f2 <<<"$pairs" | statistics)
    read -r r_med r_min r_max < <(awk '{ print $2 / $1 }' <<<"$pairs" | statistics)
    local met=no
    awk -v r="$r_med" -v t="$target" 'BEGIN { exit !(r <= t) }' && met=yes
    [ "$target" = - ] && met=—
    awk -v n="$name" -v u="$unit" -v s="$scale" -v t="$target" -v m="$met" \
        -v am="$a_med" -v an="$a_min" -v ax="$a_max" -v pm="$p_med" -v pn="$p_min" -v px="$p_max" \
        -v rm="$r_med" -v rn="$r_min" -v rx="$r_max" 'BEGIN {
        printf "| %s | %.1f (%.1f–%.1f) %s | %.1f (%.1f–%.1f) %s | %.2f (%.2f–%.2f) | %s | %s |\n",
            n, am * s, an * s, ax * s, u, pm * s, pn * s, px * s, u, rm, rn, rx,
            t == "-" ? "—" : sprintf("≤ %.2f", t), m }'
}

# The long-text driver's figure for one case, once per run, one a line.
long_text_runs() {
    for _ in $(seq "$runs"); do
        "$driver" "$@" || return
    done
}

# A table row of absolute figures, one a line on standard input, against an upper bound.
absolute_row() {
    local name=$1 unit=$2 scale=$3 target=$4
    read -r med min max < <(statistics)
    awk -v n="$name" -v u="$unit" -v s="$scale" -v t="$target" -v m="$med" -v lo="$min" -v hi="$max" 'BEGIN {
        printf "| %s | %.1f (%.1f–%.1f) %s | ≤ %g %s | %s |\n", n, m * s, lo * s, hi * s, u, t, u, (m * s <= t) ? "yes" : "no" }'
}

if wanted startup; then
    echo "## Start-up"
    echo
    echo "From launch to the window mapped (MapNotify on the root window), no window manager."
    echo
    echo "| figure | anchor | program | ratio | target | met |"
    echo "|---|---|---|---|---|---|"
    probe=$build/bench/map_probe
    # One launch of each first, so that all start from warm caches.
    for program in minimal_window minimal_text_window; do
        "$probe" "$build/bench/$program" >/dev/null
    done
    "$probe" "$build/vexmor-link-parser" >/dev/null
    empty='' text=''
    for run in $(seq "$runs"); do
        # The program and the comparable window back to back, in turns first.
        if ((run % 2)); then
            program=$("$probe" "$build/vexmor-link-parser")
            comparable=$("$probe" "$build/bench/minimal_text_window")
        else
            comparable=$("$probe" "$build/bench/minimal_text_window")
            program=$("$probe" "$build/vexmor-link-parser")
        fi
        text+="$comparable $program"$'\n'
        empty+="$("$probe" "$build/bench/minimal_window") $program"$'\n'
    done
    row "launch to window mapped, against a Qt window with a label, a line edit and a button" \
        ms 1000 1.10 "${text%$'\n'}"
    row "for comparison: against an empty Qt window" ms 1000 - "${empty%$'\n'}"
fi

if wanted download; then
    # The download: a loopback nginx serves the bodies; curl and the program fetch them in turn
    # into fresh files on the same disk.
    data=$build/bench-data
    mkdir -p "$data/www" "$data/tmp" "$data/out"
    chmod 755 "$data" "$data/www"
    for size in $sizes; do
        [ -s "$data/www/body-$size" ] || head -c "${size}M" /dev/urandom >"$data/www/body-$size"
        chmod 644 "$data/www/body-$size"
    done
    for _ in $(seq 20); do
        port=$((20000 + RANDOM % 40000))
        sed -e "s|@DIR@|$data|g" -e "s|@PORT@|$port|g" -e "s|@USER@|$(id -un) $(id -gn)|g" \
            "$(dirname "$0")/nginx.conf.in" >"$data/nginx.conf"
        nginx -q -p "$data" -c "$data/nginx.conf" -e "$data/error.log" 2>/dev/null && break
        port=
    done
    [ -n "$port" ] || { echo "bench: nginx did not start" >&2; exit 1; }
    trap 'kill "$(cat "$data/nginx.pid")" 2>/dev/null || true' EXIT

    # The seconds that a command takes.
    seconds_of() {
        local start=$EPOCHREALTIME
        "$@"
        awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }'
    }
    fetch_and_sync() {
        curl -s -o "$data/out/curl.bin" "$1" && sync "$data/out/curl.bin"
    }
    # Each into a fresh file: the one before is removed first, untimed. The file system is synced
    # after the removal: with online discard (the "discard" mount option) the blocks of a removed
    # file are trimmed at the next journal commit, so that otherwise whichever sync came next paid
    # for hundreds of MiB removed before it (some 0.6 s, on either side).
    fresh() {
        rm -f "$1"
        sync -f "$(dirname "$1")"
    }
    curl_run() {
        fresh "$data/out/curl.bin"
        seconds_of fetch_and_sync "$1"
    }
    # The same bytes as the program writes, read from the page cache, written and synced.
    dd_run() {
        fresh "$data/out/dd.bin"
        seconds_of dd if="$1" of="$data/out/dd.bin" bs=1M conv=fdatasync status=none
    }
    program_run() {
        fresh "$data/out/program.bin"
        "$build/bench/download_driver" "$1" "$data/out/program.bin"
    }

    download_pairs=()
    for size in $sizes; do
        url="http://127.0.0.1:$port/body-$size"
        # The body in the page cache for the server and for dd alike.
        curl -s -o /dev/null "$url"
        cat "$data/www/body-$size" >/dev/null
        times='' disk='' memory='' gaps=''
        for run in $(seq "$runs"); do
            # Each anchor and the program run back to back, in turns first, so that neither is
            # always the one that meets the disk still busy with the other's file.
            if ((run % 2)); then
                curl_seconds=$(curl_run "$url")
                dd_seconds=$(dd_run "$data/www/body-$size")
                read -r seconds rss gap < <(program_run "$url")
            else
                read -r seconds rss gap < <(program_run "$url")
                dd_seconds=$(dd_run "$data/www/body-$size")
                curl_seconds=$(curl_run "$url")
            fi
            if [ "$run" = 1 ] && ! cmp -s "$data/www/body-$size" "$data/out/program.bin"; then
                echo "bench: the program saved other bytes than the server sent" >&2
                exit 1
            fi
            rm -f "$data/out"/*
            times+="$curl_seconds $seconds"$'\n'
            disk+="$dd_seconds $seconds"$'\n'
            memory+="$rss"$'\n'
            gaps+="$gap"$'\n'
        done
        download_pairs+=("$size" "${times%$'\n'}" "${memory%$'\n'}" "${gaps%$'\n'}" "${disk%$'\n'}")
    done

    echo
    echo "## Download"
    echo
    echo "From the \"...\" click to the committed file (Save As and the question answered through the"
    echo "dialog seam, window on Xvfb), against \`curl -s -o FILE URL && sync FILE\`, from nginx on"
    echo "127.0.0.1 into a fresh file on the same disk."
    echo
    echo "| figure | anchor: curl | program | ratio | target | met |"
    echo "|---|---|---|---|---|---|"
    for ((i = 0; i < ${#download_pairs[@]}; i += 5)); do
        row "${download_pairs[i]} MiB" ms 1000 1.10 "${download_pairs[i + 1]}"
    done
    for ((i = 0; i < ${#download_pairs[@]}; i += 5)); do
        [ "${download_pairs[i]}" = 512 ] || continue
        echo
        echo "The same downloads against writing the same bytes, read from the page cache, to the same"
        echo "disk and syncing them, \`dd if=BODY of=FILE bs=1M conv=fdatasync\`, in the same runs; the"
        echo "ratio is the median of the runs' own ratios."
        echo
        echo "| figure | anchor: dd | program | ratio | target | met |"
        echo "|---|---|---|---|---|---|"
        row "${download_pairs[i]} MiB" ms 1000 1.00 "${download_pairs[i + 4]}"
    done
    echo
    echo "| figure | program | target | met |"
    echo "|---|---|---|---|"
    for ((i = 0; i < ${#download_pairs[@]}; i += 5)); do
        absolute_row "peak resident memory during the download minus idle, ${download_pairs[i]} MiB" \
            MiB "$(awk 'BEGIN { print 1 / 1048576 }')" 16 <<<"${download_pairs[i + 2]}"
    done
    for ((i = 0; i < ${#download_pairs[@]}; i += 5)); do
        absolute_row "longest gap between event dispatches, first progress caption to rest, ${download_pairs[i]} MiB" \
            ms 1 20 <<<"${download_pairs[i + 3]}"
    done
fi

if wanted long-texts; then
    # Very long texts: the name proposed for a long last path part, and keys in a full box.
    driver=$build/bench/long_text_driver
    echo
    echo "## Long texts"
    echo
    echo "One step of the program on a very long text, each run a process of its own; a key press"
    echo "counts from the key event to the end of the repaint it causes, the same key pressed once"
    echo "before, untimed."
    echo
    echo "| figure | program | target | met |"
    echo "|---|---|---|---|"
    for form in letters cyrillic; do
        times=$(long_text_runs name "$form")
        case $form in
        letters) what="letters" ;;
        cyrillic) what="Cyrillic letters, percent-encoded" ;;
        esac
        absolute_row "file name proposed for a last path part of 8 000 000 bytes: $what" \
            ms 1000 50 <<<"$times"
    done
    for key in letter backspace enter; do
        times=$(long_text_runs key "$key")
        case $key in
        letter) what="a letter typed at the end of 65 535 characters (65 536 after it)" ;;
        backspace) what="Backspace at the end of 65 536 characters" ;;
        enter) what="Enter on a newsletter link of 65 536 characters (the lower box filled)" ;;
        esac
        absolute_row "key press in the upper box: $what" ms 1000 50 <<<"$times"
    done
fi
