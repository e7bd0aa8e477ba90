# Sourced by the checks that build the files whose sizes the texts state (tools/check-package,
# tools/test-dos): each size that README.md, CONTRIBUTING.md, doc/dovrin.1,
# doc/dovrin-windows.txt.in or doc/DOVRIN.TXT.in states must be within 10% of what it describes. A size is stated in one of
# two phrases, and only these are read:
#   "NAME is about N KB" (or N KiB, or N bytes): the size of the file NAME, such as
#     `build/default/dovrin`, `DOVRIN.EXE` or "the installed `dovrin`";
#   "about N KB of memory" (or N KiB, or N bytes): what DOVRIN.EXE needs DOS to give it.
# "about" may be left out; N may have a decimal point, or blanks or commas between thousands;
# KB is 1000 bytes, KiB 1024. Line breaks, Markdown's backquotes and the manual's font requests
# do not count, so a phrase may be wrapped and its name marked up.
figures_texts=(README.md CONTRIBUTING.md doc/dovrin.1 doc/dovrin-windows.txt.in doc/DOVRIN.TXT.in)

# stated LEAD TRAIL: each size in the texts stated as LEAD (an extended regular expression), the
# figure and its unit, then TRAIL; one a line, "TEXT: PHRASE: BYTES".
stated() {
    local text
    for text in "${figures_texts[@]}"; do
        sed -E -e '/^\.\\"/d' -e 's/^\.[A-Za-z]+ ?//' -e 's/\\f[BIRP]|\\&|`|\*\*//g' -e 's/\\-/-/g' \
            "$text" | tr -s ' \n' '  ' |
            grep -o -E "$1(about )?[0-9]+([ ,][0-9]{3})*(\.[0-9]+)? (KB|KiB|bytes)$2" |
            awk -v text="$text" '{
                phrase = $0
                match($0, /[0-9]+([ ,][0-9][0-9][0-9])*(\.[0-9]+)? (KB|KiB|bytes)/)
                figure = substr($0, RSTART, RLENGTH)
                unit = figure; sub(/.* /, "", unit)
                sub(/ [A-Za-z]+$/, "", figure); gsub(/[ ,]/, "", figure)
                factor = unit == "KB" ? 1000 : unit == "KiB" ? 1024 : 1
                printf "%s: %s: %d\n", text, phrase, figure * factor + 0.5
            }' || true
    done
}

# check_figure WHAT BYTES LEAD TRAIL FORM: that the texts state WHAT, of BYTES bytes, at least
# once as LEAD, a figure and TRAIL, and each time within 10%; says so, or what is wrong and the
# FORM it must be stated in.
check_figure() {
    local what=$1 bytes=$2 line figure ok=1 found=0
    while IFS= read -r line; do
        found=1
        figure=${line##*: }
        if [ $(((figure - bytes) * 10)) -gt "$bytes" ] || [ $(((bytes - figure) * 10)) -gt "$bytes" ]; then
            echo "figures: ${line%: *} ($figure bytes), but $what is $bytes bytes: off by more than 10%" >&2
            ok=0
        fi
    done < <(stated "$3" "$4")
    if [ "$found" -eq 0 ]; then
        echo "figures: no text states $what, as \"$5\"" >&2
        return 1
    fi
    [ "$ok" -eq 1 ] || return 1
    echo "$what is $bytes bytes, within 10% of what the texts state"
}

# check_size NAME FILE: the size of FILE, stated as "NAME is about N KB".
check_size() {
    check_figure "$1" "$(stat -c %s "$2")" "$(sed 's/[.]/\\./g' <<<"$1") is " "" "$1 is about N KB"
}

# check_memory BYTES: what DOVRIN.EXE needs, stated as "about N KB of memory".
check_memory() {
    check_figure "the memory DOVRIN.EXE needs" "$1" "" " of memory" "about N KB of memory"
}
