#!/usr/bin/env bash
# Checks one relocatable object's ELF header and symbol table.
#
# usage: check-objects.sh FILE [--class C] [--machine M] [--osabi O]
#          [--defines SYM]... [--refers SYM]... [--only-defines] [--only-refers]
#
#   --class/--machine/--osabi  exact value of that readelf -h field,
#                              e.g. ELF32 / ARM / "UNIX - System V"
#   --defines SYM     SYM is a defined global symbol (strong or weak)
#   --refers SYM      SYM is an undefined symbol (U, or weak undefined w/v)
#   --only-defines    the strong defined globals are exactly the --defines set;
#                     weak definitions (W/V/u: inline and template COMDAT copies,
#                     which vary with compiler and optimisation) need not be listed
#   --only-refers     the undefined symbols are exactly the --refers set
#                     (_GLOBAL_OFFSET_TABLE_, which PIC code names, is not counted)
#
# SYM is the demangled name as printed by nm -C, e.g. 'BDD::Xor(BDD::T, BDD::T)'.
# The file must always be of type REL. Every failed check is reported; exit 1
# on any failure, 2 on bad usage.
set -uo pipefail

me=check-objects
usage() { sed -n '4,19p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

[[ $# -ge 1 && $1 != -* ]] || usage
file=$1; shift
want_class='' want_machine='' want_osabi='' only_defines=0 only_refers=0
defines=() refers=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --class|--machine|--osabi|--defines|--refers)
      [[ $# -ge 2 ]] || { echo "$me: $1 needs a value" >&2; exit 2; }
      case $1 in
        --class) want_class=$2 ;;
        --machine) want_machine=$2 ;;
        --osabi) want_osabi=$2 ;;
        --defines) defines+=("$2") ;;
        --refers) refers+=("$2") ;;
      esac
      shift 2 ;;
    --only-defines) only_defines=1; shift ;;
    --only-refers) only_refers=1; shift ;;
    *) echo "$me: unknown argument: $1" >&2; usage ;;
  esac
done

[[ -f $file ]] || { echo "$me: $file: no such file" >&2; exit 1; }
header=$(LC_ALL=C readelf -h "$file" 2>&1) || { echo "$me: $file: not an ELF file: $header" >&2; exit 1; }

failed=0
fail() { echo "$me: $file: $*" >&2; failed=1; }

field() {
  awk -v k="$1" '{ i = index($0, ":"); n = substr($0, 1, i - 1); sub(/^ +/, "", n)
    if (i && n == k) { v = substr($0, i + 1); gsub(/^ +| +$/, "", v); print v; exit } }' <<<"$header"
}
check_field() {
  local name=$1 want=$2 got
  got=$(field "$name")
  [[ -z $want || $got == "$want" ]] || fail "$name is '$got', expected '$want'"
}
check_field Class "$want_class"
check_field Machine "$want_machine"
check_field OS/ABI "$want_osabi"
type=$(field Type)
[[ $type == REL\ * ]] || fail "Type is '$type', expected REL (relocatable object)"

# nm -P prints "NAME TYPE ..." with mangled names free of spaces; demangle afterwards
# so names with spaces stay whole.
syms=$(LC_ALL=C nm -P "$file" 2>/dev/null) || { fail "nm cannot read the symbol table"; syms=; }
types=$(awk '{print $2}' <<<"$syms")
names=$(awk '{print $1}' <<<"$syms" | c++filt)
strong='' weak='' undef=''
while IFS=$'\t' read -r t n; do
  [[ -n $t ]] || continue
  case $t in
    U|w|v) [[ $n == _GLOBAL_OFFSET_TABLE_ ]] || undef+="$n"$'\n' ;;
    W|V|u) weak+="$n"$'\n' ;;
    [A-Z]|i) strong+="$n"$'\n' ;;
  esac
done < <(paste <(printf '%s\n' "$types") <(printf '%s\n' "$names"))

has() { grep -Fxq -- "$2" <<<"$1"; }

for s in "${defines[@]}"; do
  has "$strong$weak" "$s" || fail "does not define '$s'"
done
for s in "${refers[@]}"; do
  has "$undef" "$s" || fail "does not refer to '$s'"
done
listed() { local s=$1; shift; for x in "$@"; do [[ $x == "$s" ]] && return 0; done; return 1; }
if (( only_defines )); then
  while IFS= read -r s; do
    [[ -z $s ]] || listed "$s" "${defines[@]}" || fail "defines unlisted symbol '$s'"
  done <<<"$strong"
fi
if (( only_refers )); then
  while IFS= read -r s; do
    [[ -z $s ]] || listed "$s" "${refers[@]}" || fail "refers to unlisted symbol '$s'"
  done <<<"$undef"
fi

(( failed )) && exit 1
echo "$me: $file: ok"
