#!/usr/bin/env bash
# Checks that the unity build of the engine and of the desktop program's library is the same program
# as the one built file by file. Both are compiled without optimisation and with every function and
# variable in a section of its own, so that each function's relocations name exactly the functions
# it calls and the data it uses; a call that a neighbour's overload or using-directive turns to
# another function, or a template whose lookup changed, names a symbol in the unity build that it
# does not name in the other. Every warning of the file-by-file build must also be reported by the
# unity build. When the unity build does not compile, the compiler's errors name the file to compile
# on its own (listed in ORV_ENGINE_OWN_UNITS of engine/CMakeLists.txt for the engine).
# usage: scripts/check-unity.sh [BATCH_SIZE]   (default: the build's own, 16)
#   Builds into build-unity-check/{alone,unity}; exits 1 on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
root=build-unity-check
jobs="${ORV_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
batch=()
[ $# -ge 1 ] && batch=("-DORV_UNITY_BATCH_SIZE=$1")

build() {  # build NAME UNITY
  local dir="$root/$1"
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" \
    -DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" -DORV_UNITY_BUILD="$2" "${batch[@]}" \
    -DORV_BUILD_TESTS=OFF -DORV_BUILD_DESKTOP=ON -DORV_BUILD_BENCH=OFF >"$dir/configure.log" 2>&1 \
    || { cat "$dir/configure.log" >&2; exit 1; }
  # Rebuilt from nothing, so that every warning is seen.
  ninja -C "$dir" -t clean >/dev/null
  if ! ninja -C "$dir" -j "$jobs" orv_engine_objects orvdesk >"$dir/build.log" 2>&1; then
    grep -E 'error|note: (previous|candidate)' "$dir/build.log" >&2 || cat "$dir/build.log" >&2
    echo "check-unity.sh: the $1 build failed (above: the files whose names clash)" >&2
    exit 1
  fi
}

# One line per function (or variable) and symbol its relocations name: "section symbol". String
# literals and other unnamed constants are named by their kind alone; the functions that construct
# a file's globals are named after the file, or after the unit in a unity build, so they are all
# called "static-init"; constructor and destructor variants are one name. Whether a call needs
# cleanup should it throw depends on what the compiler has seen of the callee in the same unit, so
# the unwinding calls and the placement delete are left out.
references() {
  find "$root/$1" -name '*.o' -path '*orv*_objects.dir*' -o -name '*.o' -path '*orvdesk.dir*' | LC_ALL=C sort |
    xargs readelf -rW 2>/dev/null | awk '
    /^Relocation section/ { section = $3; gsub(/\x27/, "", section); sub(/^\.rela/, "", section); next }
    section ~ /^\.(eh_frame|debug)/ { next }
    section != "" && NF >= 5 && $1 ~ /^[0-9a-f]+$/ { print section, $5 }' |
    sed -E -e 's/ \.(rodata\.(str|cst)[^ ]*|LC[0-9]+)$/ .rodata-constant/' \
           -e 's/\.data\.rel\.ro\.local\./.data.rel.ro./g' \
           -e 's/(_GLOBAL__sub_I_[^ ]*|_Z41__static_initialization_and_destruction_0ii)/static-init/g' \
           -e 's/([CD])[0-5]([EI])/\1x\2/g' |
    grep -v -E ' (_Unwind_Resume|__cxa_[a-z_]+|_ZSt9terminatev|_Zd[la]Pv[^ ]*)$' | LC_ALL=C sort -u
}

warnings() {
  grep -E ': warning: ' "$root/$1/build.log" | sed -E 's#^.*/engine/#engine/#' | LC_ALL=C sort -u || true
}

build alone OFF
build unity ON
status=0
# A call that resolves to another function in the unity build names a symbol there that the
# function does not name when its file is compiled alone.
references alone >"$root/alone.refs"
references unity >"$root/unity.refs"
LC_ALL=C comm -13 "$root/alone.refs" "$root/unity.refs" >"$root/references.diff"
if [ -s "$root/references.diff" ]; then
  echo "check-unity.sh: calls that resolve otherwise in the unity build ($root/references.diff):" >&2
  head -40 "$root/references.diff" >&2
  status=1
fi
lost=$(LC_ALL=C comm -23 <(warnings alone) <(warnings unity))
if [ -n "$lost" ]; then
  echo "check-unity.sh: warnings the unity build does not report:" >&2
  printf '%s\n' "$lost" >&2
  status=1
fi
units=$(find "$root/unity" -name 'unity_*_cxx.cxx' | wc -l)
alone=$(find "$root/alone" -name '*.cpp.o' | wc -l)
echo "check-unity.sh: $alone files, $units unity units; $(wc -l <"$root/alone.refs") references compared," \
     "$(warnings alone | wc -l) warnings"
[ "$status" -eq 0 ] && echo "check-unity.sh: the unity build is the same program"
exit "$status"
