#!/usr/bin/env python3
"""Times opening a long note to its first pixels and to its whole text in place, as the user sees
them on an X display: a click on the note's row (through XTEST, as xdotool sends it); its first
pixels, the region read back from the X server until any pixel differs from before the click
(as scripts/lib/key-to-pixels.py reads it); then at once a click into the page and Ctrl+End; and
the note's last line on screen with the caret after it, the region read back until it shows what
it shows at rest once the whole note is there (END_IMAGE, taken by `calibrate`). The last lines
can only be there once the whole note is in the page, whatever the page shows meanwhile.

  click-to-end.py calibrate ROW_X,ROW_Y PAGE_X,PAGE_Y X Y WIDTH HEIGHT END_IMAGE [SECONDS]
  click-to-end.py time      ROW_X,ROW_Y PAGE_X,PAGE_Y X Y WIDTH HEIGHT END_IMAGE [SECONDS]

`calibrate` clicks the row, waits for the page to settle, clicks into the page, presses Ctrl+End,
waits again and keeps the region in END_IMAGE. `time` prints the click's milliseconds to the first
pixels and to the last line ("none" for what did not show within SECONDS, 30 by default). A caret
blinking is no change: two pictures are the same when fewer than TOLERANCE bits differ (the
environment's, 4000 by default: a caret is some 1,200)."""

import importlib.util
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("key_to_pixels", os.path.join(here, "key-to-pixels.py"))
pixels = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pixels)
x11, xtst = pixels.x11, pixels.xtst
TOLERANCE = int(os.environ.get("TOLERANCE", "4000"))


def distance(a, b):
    """How many bits differ between two pictures of the region."""
    return (int.from_bytes(a, "little") ^ int.from_bytes(b, "little")).bit_count()


def click(display, place):
    xtst.XTestFakeMotionEvent(display, -1, place[0], place[1], 0)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)


def to_end(display):
    codes = pixels.keycodes(display, "ctrl+End")
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


def settled(snapshot, limit, quiet=1.5):
    """Waits until the region stays the same for `quiet` seconds; gives its last picture."""
    deadline = time.monotonic() + limit
    last, since = snapshot(), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = snapshot()
        if distance(now, last) > TOLERANCE:
            since = time.monotonic()
        last = now
        if time.monotonic() - since >= quiet:
            break
    return last


def main(args):
    if len(args) < 8 or args[0] not in ("calibrate", "time"):
        print(__doc__)
        return 2
    mode = args[0]
    row = tuple(int(a) for a in args[1].split(","))
    page = tuple(int(a) for a in args[2].split(","))
    x, y, width, height = (int(a) for a in args[3:7])
    end_image = args[7]
    limit = float(args[8]) if len(args) > 8 else 30.0
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display")
        return 2
    root = x11.XDefaultRootWindow(display)
    snapshot = pixels.shared_reader(display, root, x, y, width, height)
    if snapshot is None:
        print("the X server reads no region through shared memory")
        return 2
    # The pointer on the row first, and what hovering it changes drawn before the first picture.
    xtst.XTestFakeMotionEvent(display, -1, row[0], row[1], 0)
    x11.XFlush(display)
    time.sleep(0.3)
    if mode == "calibrate":
        click(display, row)
        settled(snapshot, limit)
        click(display, page)
        to_end(display)
        picture = settled(snapshot, limit)
        with open(end_image, "wb") as out:
            out.write(picture)
        return 0

    with open(end_image, "rb") as source:
        end = source.read()
    before = snapshot()
    start = time.monotonic()
    click(display, row)
    first = whole = None
    while time.monotonic() - start < limit:
        now = snapshot()
        if first is None and now != before:
            first = (time.monotonic() - start) * 1000
            click(display, page)
            to_end(display)
        if first is not None and distance(now, end) <= TOLERANCE:
            whole = (time.monotonic() - start) * 1000
            break
        time.sleep(0.0005)
    print("none" if first is None else f"{first:.1f}", "none" if whole is None else f"{whole:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
