#!/usr/bin/env bash
# The real app in its VR demo scene on a virtual display: the first run has no viewer and
# shows the viewer scan (screenshot); the second, with a viewer picked, looks at a gaze
# button, expects the gaze there, triggers it and checks that the monitor changed, and leaves
# screenshots of the stereo view in the work folder. The pixels of both eyes are checked for
# the panorama (not the black of an empty view). A third run looks at the video surface, which
# plays the clip shipped with the app.
# usage: app_vr_demo.sh APP WORK-FOLDER
set -euo pipefail
app=$1 work=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/end_to_end_lib.sh"
prepare_work

cat >"$work/scan.script" <<SCRIPT
wait 1
screenshot $work/vr_scan.png
quit
SCRIPT
run_script scan --scene VRDemoScene
[ ! -e "$work/app/viewer.json" ] || fail "a viewer was saved without being picked"
echo '{ "name": "Standard viewer", "fieldOfView": 90, "eyeSeparation": 0.064 }' >"$work/app/viewer.json"

cat >"$work/gaze.script" <<SCRIPT
wait 1
screenshot $work/vr_stereo_ahead.png
expect-picture Environment/monitor slides/demo1
look 11.3 13.2
wait 0.2
expect-gaze Environment/buttonSecond
screenshot $work/vr_stereo_gaze.png
trigger
wait 0.2
expect-picture Environment/monitor slides/demo2
screenshot $work/vr_stereo_after.png
look 0 -60
wait 0.2
expect-gaze Environment/buttonSecond
SCRIPT
status=0
run_app "$app" "$work/app" "$work/gaze.script" "$work/gaze.out" --scene VRDemoScene || status=$?
cat "$work/gaze.out"
# The last step looks away on purpose: the gaze must leave the button.
[ $status -eq 1 ] || fail "the gaze run ended with $status"
grep -q "^FAIL .*expect-gaze Environment/buttonSecond: the gaze rests on nothing" "$work/gaze.out" ||
  fail "looking up did not take the gaze off the button"
[ "$(grep -c '^ok ' "$work/gaze.out")" -eq 13 ] || fail "not every step before the last passed"
grep -q "XR started." "$work/gaze.out.err" || fail "XR did not start"

# Both halves of the stereo view show the panorama: neither is mostly black.
python3 - "$work/vr_stereo_after.png" <<'PY'
import struct, sys, zlib
def pixels(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w = 8, b'', 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    channels = {2: 3, 6: 4}[colour]
    raw, rows, prev = zlib.decompress(idat), [], bytearray(w * channels)
    stride = w * channels
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            p = a + b - c
            pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
            line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return w, h, channels, rows
w, h, ch, rows = pixels(sys.argv[1])
assert w > h, f'the stereo view is not in landscape: {w}x{h}'
for name, x0, x1 in (('left', 0, w // 2), ('right', w // 2, w)):
    dark = sum(1 for y in range(0, h, 4) for x in range(x0, x1, 4) if sum(rows[y][x * ch:x * ch + 3]) < 30)
    total = len(range(0, h, 4)) * len(range(x0, x1, 4))
    assert dark < total * 0.2, f'the {name} eye is mostly black ({dark} of {total})'
print('both eyes show the panorama')
PY
cat >"$work/video.script" <<SCRIPT
wait 1
look 35 0
wait 1.5
screenshot $work/vr_stereo_video.png
quit
SCRIPT
run_script video --scene VRDemoScene
! grep -E "missing video|video: " "$work/video.out.err" || fail "the demo's video did not play"

echo "screenshots in $work"
