# shellcheck shell=bash
# installation.conf as velt-db reads and writes it; sourced by tools/velt-db.
#
# The file reads as data/installation_config.h and docs/installation.md tell, the same way
# here and in the client; tests/data/installation_conf_cases.txt holds what both must read.
# A file others may write (the group or other write bit) is not used.

# Splits one line of the file into conf_key and conf_value (the caller's variables);
# status 1 for a line that holds no setting.
installation_conf_split() {
    # bytes, not characters: the client reads bytes, whatever the locale
    local LC_ALL=C
    local line=$1 blanks=$' \t' key value
    line=${line%$'\r'}
    line=${line#"${line%%[!$blanks]*}"}
    [[ -n $line && $line != '#'* && $line == *=* ]] || return 1
    key=${line%%=*}
    value=${line#*=}
    key=${key%"${key##*[!$blanks]}"}
    [[ -n $key ]] || return 1
    value=${value#"${value%%[!$blanks]*}"}
    value=${value%"${value##*[!$blanks]}"}
    if (( ${#value} >= 2 )) && [[ $value == \"*\" ]]; then
        value=${value:1:${#value}-2}
    fi
    conf_key=$key
    conf_value=$value
}

# Prints the value of KEY in FILE; status 1 when the file does not set it.
installation_conf_value() {
    local file=$1 want=$2 line conf_key conf_value value found=1
    while IFS= read -r line || [[ -n $line ]]; do
        installation_conf_split "$line" || continue
        if [[ $conf_key == "$want" ]]; then
            value=$conf_value
            found=0
        fi
    done <"$file"
    (( found == 0 )) || return 1
    printf '%s\n' "$value"
}

# Status 1, with the reason and the fix on stderr, when others may write FILE.
installation_conf_check() {
    local file=$1 mode
    mode=$(stat -L -c %a -- "$file") || return 1
    if (( (8#$mode & 8#022) != 0 )); then
        printf '%s: other users may change %s, so it is not used; fix it with: chmod 600 %q\n' \
            "${prog:-installation-conf}" "$file" "$file" >&2
        return 1
    fi
}

# Removes the settings of the KEYs from FILE, every other line kept as it is, and leaves the
# file readable by its owner only (mode 0600).
installation_conf_remove() {
    local file=$1 line conf_key conf_value key drop tmp
    shift
    tmp=$(mktemp "$file.XXXXXX") || return 1
    chmod 600 "$tmp"
    while IFS= read -r line || [[ -n $line ]]; do
        drop=0
        if installation_conf_split "$line"; then
            for key in "$@"; do
                if [[ $conf_key == "$key" ]]; then drop=1; fi
            done
        fi
        (( drop )) || printf '%s\n' "$line"
    done <"$file" >"$tmp"
    if cmp -s "$tmp" "$file"; then
        rm -f "$tmp"
        chmod 600 "$file"
    else
        mv "$tmp" "$file"
    fi
}
