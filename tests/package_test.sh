#!/usr/bin/env bash
# Packs the build as a Debian package with CPack and checks it as a distribution would: lintian
# finds no error and no warning, the name, the dependencies and the contents are right, and the
# app unpacked into a scratch root runs with the system's DejaVu fonts instead of its own copy.
set -uo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$source/tests/installed_checks.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack -G DEB"
fi
version=$("$build/corelyn" --version)
deb=$scratch/out/corelyn_${version#corelyn }_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $(basename "$deb") among: $(ls "$scratch/out")"; exit 1; }

if command -v lintian > /dev/null; then
  # Lintian warns on stderr when it runs as root; that is no finding on the package.
  lintian --info --pedantic "$deb" > "$scratch/lintian" 2> "$scratch/lintian.err"
  grep -q . "$scratch/lintian" && cat "$scratch/lintian"
  grep -v '^running with root privileges' "$scratch/lintian.err"
  ! grep -Eq '^[EW]: ' "$scratch/lintian" || fail "lintian has errors or warnings"
else
  echo "note: no lintian, so the package is not checked by it"
fi

depends=$(dpkg-deb -f "$deb" Depends)
# fonts-dejavu-core is named by hand; the libraries come from the executable's own links.
for package in fonts-dejavu-core libsdl2-2.0-0 libsdl2-ttf-2.0-0 libglib2.0-0 libc6; do
  grep -Eq "(^|, )$package( |,|$)" <<< "$depends" || fail "Depends lacks $package: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in \
  ./usr/bin/corelyn \
  ./usr/share/corelyn/images/spr_icon_0@1x.png \
  ./usr/share/man/man1/corelyn.1.gz \
  ./usr/share/doc/corelyn/copyright \
  ./usr/share/metainfo/app.corelyn.dudazevazo.metainfo.xml \
  ./usr/lib/systemd/user/corelyn-reminders.service \
  ./usr/lib/systemd/user/corelyn-reminders.timer; do
  grep -qx -- "$file" <<< "$contents" || fail "the package lacks $file"
done
! grep -q 'fonts' <<< "$contents" || fail "the package bundles fonts: $(grep fonts <<< "$contents")"
! grep -q 'wants' <<< "$contents" || fail "the package enables the timer by a link"

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
grep -qx "ExecStart=/usr/bin/corelyn --deliver-reminders" "$root/usr/lib/systemd/user/corelyn-reminders.service" \
  || fail "the service does not run /usr/bin/corelyn"
# The software centre entry with what it names: the launcher entry it starts and its icon.
if command -v appstreamcli > /dev/null; then
  verdict=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || fail "the software centre entry: $verdict"
fi
check_installed_app "$root/usr" "$build" "$source" "$scratch/run"

[ "$failures" -eq 0 ] && echo "packed, unpacked and ran"
[ "$failures" -eq 0 ]
