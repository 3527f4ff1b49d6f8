#!/usr/bin/env bash
# Prints a deb-src list (deb822) with the URIs, suites and components of this machine's own
# Debian sources, so that source packages can be fetched without touching the machine's apt
# configuration. Only entries for this release's suites are taken (bookworm, bookworm-updates,
# bookworm-security): third-party repositories rarely publish sources.
set -euo pipefail

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")

{
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        # one-line form: deb [options] URI suite components...
        sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?//p' "$file" |
            awk '{ uri = $1; suite = $2; $1 = ""; $2 = ""; sub(/^ +/, "");
                   print uri "\t" suite "\t" $0 "\t" }'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function flush() {
                 if (types ~ /(^| )deb( |$)/ && enabled != "no")
                     for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
                         print u[i] "\t" s[j] "\t" comps "\t" key
                 types = ""; enabled = ""; comps = ""; key = ""; nu = 0; ns = 0 }
             /^[[:space:]]*$/ { flush(); next }
             /^#/ { next }
             { field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "") }
             field == "types" { types = $0 }
             field == "enabled" { enabled = tolower($0) }
             field == "uris" { nu = split($0, u, / +/) }
             field == "suites" { ns = split($0, s, / +/) }
             field == "components" { comps = $0 }
             field == "signed-by" { key = $0 }
             END { flush() }' "$file"
    done
} | awk -F'\t' -v codename="$codename" '
    $2 == codename || index($2, codename "-") == 1 {
        if (seen[$1 FS $2]++) next
        print "Types: deb-src"; print "URIs: " $1; print "Suites: " $2
        print "Components: " ($3 == "" ? "main" : $3)
        if ($4 != "") print "Signed-By: " $4
        print "" }'
