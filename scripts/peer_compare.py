#!/usr/bin/env python3
"""Orvessa and a peer desktop sky program side by side on the software drivers.

Each round starts each program on an X server of its own (Xvfb, the same
screen size), from a fresh home folder, and watches its window from outside
through the X DAMAGE extension: every frame a program puts on screen damages
its window, and the server dates each notice with the time it drew; updates
less than BURST_MS apart count as one frame. The order of the two programs
alternates from round to round. Measured, per run:

  first picture   seconds from launch to the first update of the main window
                  that is not all black (the peer's splash window is not its
                  main window)
  earth           Orvessa only: seconds until the middle of the window shows
                  Earth (a bright centre) -- the camera starts looking at it
  fps 10-40 s     frames a second from 10 s to 40 s after launch
  fps idle        frames a second over IDLE_S once settled (Orvessa: its log
                  says "sky complete", or SETTLE_LIMIT_S (--settle-limit)
                  have passed, which the run then notes as sky_incomplete;
                  the peer: SETTLE_S
                  after launch)
  fps turning     the same while a left drag turns the view (xdotool)
  cpu ms/frame    CPU time (all threads, user and system) per frame put on
                  screen, over the idle and the turning windows
  longest gap     the longest time between two frames put on screen after
                  the first picture, to the end of the turning window
  rss 30 s        resident memory (MB) 30 s after launch, with the largest
                  mappings of the split (heap, GPU library, drivers)
  trip            --trip NAME, Orvessa alone: after turning, the search finds
                  NAME and G flies there; frames a second and the gaps over
                  250 ms during the TRIP_S seconds that follow

The load average of the machine is printed with every run, and the medians of
all rounds at the end. Orvessa runs on the driver VK_ICD_FILENAMES names, by
default the project's software Vulkan driver; the peer on Mesa's software
OpenGL. A cold run starts from an empty home folder; --warm first runs each
program once untimed into a home that the timed runs then reuse. --cpus
starts both programs pinned to those CPUs (taskset); --burner keeps a CPU
burner (stress-ng) running on every CPU of the machine during each timed
run. The summary gives Orvessa's medians over the peer's (Earth over the
peer's first picture).

  scripts/peer_compare.py [--rounds 3] [--size 1600x900] [--warm]
                          [--cpus 0-5] [--burner] [--settle-limit 1200]
                          [--peer stellarium] [--program build/src/orvessa]
                          [--out runs.json] [--only orvessa|peer] [--logs DIR]
                          [--trip NAME]

The side-by-side measurement, from the project's root after
`scripts/build.sh program` (a cold and a warm series; each round of a cold
series takes a few minutes, Orvessa's until its sky is complete):

  cat /proc/loadavg; scripts/peer_compare.py --rounds 3 --out /tmp/peer-cold.json
  cat /proc/loadavg; scripts/peer_compare.py --rounds 3 --warm --out /tmp/peer-warm.json

Needs Xvfb, xdotool, the X11 and Xdamage client libraries (and Xext for MIT-SHM,
where the server has it) and the peer;
stress-ng for --burner. Each Xvfb takes the first free display number
(-displayfd), so runs on a shared machine do not collide.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BURST_MS = 4.0
WINDOW_S = (10.0, 40.0)
RSS_AT_S = 30.0
SETTLE_S = 45.0          # the peer, which has no sky to build
SETTLE_LIMIT_S = 1200.0  # Orvessa's sky must be complete by then
IDLE_S = 10.0
TURN_S = 10.0
TRIP_S = 90.0            # --trip: how long the trip and the arrival are watched

# ---- X11 through ctypes ------------------------------------------------------------

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
try:
    xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
except OSError:
    xext = None
libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)

Window = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, Window, ctypes.c_int]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]


class XShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


libc.shmget.restype = ctypes.c_int
libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
libc.shmat.restype = ctypes.c_void_p
libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
libc.shmdt.argtypes = [ctypes.c_void_p]
libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
if xext is not None:
    xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
    xext.XShmCreateImage.restype = ctypes.c_void_p
    xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                     ctypes.c_char_p, ctypes.POINTER(XShmSegmentInfo), ctypes.c_uint,
                                     ctypes.c_uint]
    xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(XShmSegmentInfo)]
    xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(XShmSegmentInfo)]
    xext.XShmGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_ulong]
IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0
IS_VIEWABLE = 2
Z_PIXMAP = 2
DAMAGE_REPORT_RAW_RECTANGLES = 0
DAMAGE_NOTIFY_TIMESTAMP = 56  # offset of XDamageNotifyEvent.timestamp (LP64)


def server_time(stamp_ms, now):
    """A server timestamp (32-bit milliseconds) as time.monotonic(), read at `now`.

    Xvfb stamps with CLOCK_MONOTONIC, as time.monotonic() reads; a stamp from
    any other clock lands far from `now` and is dated `now` instead."""
    now_ms = int(now * 1000.0)
    at = (now_ms - ((now_ms - stamp_ms) & 0xFFFFFFFF)) / 1000.0
    return at if now - at < 10.0 else now

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))  # windows come and go: ignore


class Screen:
    """A display connection to one Xvfb."""

    def __init__(self, name):
        self.display = x11.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + name)
        base, err = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(err)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = base.value  # XDamageNotify is event 0 of the extension
        self.root = x11.XDefaultRootWindow(self.display)
        # Looks at the window go through shared memory where the server has it:
        # a whole window through the socket takes the single-threaded server and
        # this process hundreds of ms on a loaded machine, which delays both the
        # program's own requests and the reading of its damage notices.
        self.shm = xext is not None and bool(xext.XShmQueryExtension(self.display))
        self.shared = {}  # (window, w, h) -> (image pointer, segment info)

    def close(self):
        for p, info in self.shared.values():
            xext.XShmDetach(self.display, ctypes.byref(info))
            x11.XSync(self.display, 0)
            libc.shmdt(ctypes.c_void_p(info.shmaddr))
            x11.XFree(ctypes.c_void_p(p))
        self.shared = {}
        x11.XCloseDisplay(self.display)

    def top_windows(self):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not x11.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return []
        out = [children[i] for i in range(count.value)]
        if children:
            x11.XFree(children)
        return out

    def name(self, window):
        text = ctypes.c_char_p()
        if not x11.XFetchName(self.display, window, ctypes.byref(text)) or not text.value:
            return ""
        value = text.value.decode(errors="replace")
        x11.XFree(text)
        return value

    def attributes(self, window):
        a = XWindowAttributes()
        if not x11.XGetWindowAttributes(self.display, window, ctypes.byref(a)):
            return None
        return a

    def find(self, prefix, min_width):
        """A viewable top-level window whose name starts with `prefix`."""
        for w in self.top_windows():
            if not self.name(w).startswith(prefix):
                continue
            a = self.attributes(w)
            if a and a.map_state == IS_VIEWABLE and a.width >= min_width:
                return w, a.width, a.height
        return None

    def shared_image(self, window, w, h):
        """An image of w x h in a shared segment the server writes window pixels into."""
        key = (window, w, h)
        if key in self.shared:
            return self.shared[key][0]
        a = self.attributes(window)
        if not a:
            return None
        info = XShmSegmentInfo()
        p = xext.XShmCreateImage(self.display, a.visual, a.depth, Z_PIXMAP, None, ctypes.byref(info), w, h)
        if not p:
            return None
        img = ctypes.cast(p, ctypes.POINTER(XImage)).contents
        info.shmid = libc.shmget(IPC_PRIVATE, img.bytes_per_line * img.height, IPC_CREAT | 0o600)
        if info.shmid < 0:
            x11.XFree(ctypes.c_void_p(p))
            return None
        info.shmaddr = libc.shmat(info.shmid, None, 0)
        libc.shmctl(info.shmid, IPC_RMID, None)  # gone once both sides let go
        if info.shmaddr in (None, ctypes.c_void_p(-1).value):
            x11.XFree(ctypes.c_void_p(p))
            return None
        img.data = ctypes.cast(info.shmaddr, ctypes.POINTER(ctypes.c_ubyte))
        info.readOnly = 0
        if not xext.XShmAttach(self.display, ctypes.byref(info)):
            libc.shmdt(ctypes.c_void_p(info.shmaddr))
            x11.XFree(ctypes.c_void_p(p))
            return None
        x11.XSync(self.display, 0)
        self.shared[key] = (p, info)
        return p

    def image_bytes(self, window, x, y, w, h):
        """The region's pixels as (bytes, bytes per line, bytes per pixel), or None."""
        p = self.shared_image(window, w, h) if self.shm else None
        if p:
            if not xext.XShmGetImage(self.display, window, p, x, y, 0xFFFFFFFF):
                return None
            img = ctypes.cast(p, ctypes.POINTER(XImage)).contents
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            return data, img.bytes_per_line, img.bits_per_pixel // 8
        p = x11.XGetImage(self.display, window, x, y, w, h, 0xFFFFFFFF, Z_PIXMAP)
        if not p:
            return None
        img = ctypes.cast(p, ctypes.POINTER(XImage)).contents
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        line, bpp = img.bytes_per_line, img.bits_per_pixel // 8
        x11.XFree(img.data)
        x11.XFree(ctypes.c_void_p(p))
        return data, line, bpp

    def mean_level(self, window, x, y, w, h, step=4):
        """Mean of the colour bytes over a region, every `step`-th pixel."""
        got = self.image_bytes(window, x, y, w, h)
        if got is None:
            return None
        data, line, bpp = got
        total, n = 0, 0
        for row in range(0, h, step):
            base = row * line
            end = base + w * bpp
            for channel in range(3):
                picked = data[base + channel:end:step * bpp]
                total += sum(picked)
                n += len(picked)
        return total / max(n, 1)

    def watch(self, window):
        # A notice for every drawing into the window. A notice only when the
        # damage turns non-empty would hide the frames that a loaded server
        # draws before it has done this process's subtract of the last one.
        return xdamage.XDamageCreate(self.display, window, DAMAGE_REPORT_RAW_RECTANGLES)

    def damage_events(self):
        """The times (time.monotonic()) of the drawings whose damage notices wait.

        A notice carries the server's time of the drawing, in milliseconds of
        its monotonic clock, which is this process's. Dated when it is read
        instead, every frame put while this process was held up (a look at
        the window, starting xdotool, a busy machine) would fall together with
        the next, and the wait would count as a gap between the program's
        frames."""
        event = ctypes.create_string_buffer(192)
        times = []
        while x11.XPending(self.display):
            x11.XNextEvent(self.display, event)
            if ctypes.c_int.from_buffer(event).value == self.damage_notify:
                now = time.monotonic()
                times.append(server_time(ctypes.c_ulong.from_buffer(event, DAMAGE_NOTIFY_TIMESTAMP).value, now))
        return times


# ---- Programs ----------------------------------------------------------------------

def start_xvfb(size):
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


class Program:
    def __init__(self, label, argv, window_prefix, min_width, env):
        self.label, self.argv, self.window_prefix, self.min_width, self.env = \
            label, argv, window_prefix, min_width, env


def home_env(home):
    """The environment of a program living in `home` alone."""
    runtime = os.path.join(home, ".run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_RUNTIME_DIR": runtime}


def orvessa(path, home):
    env = home_env(home)
    env["ORVESSA_LOG"] = os.environ.get("ORVESSA_LOG", "warn,orvessa=info")
    if not os.environ.get("VK_ICD_FILENAMES"):
        env["VK_ICD_FILENAMES"] = os.path.join(ROOT, ".cache", "lavapipe", "lvp_icd.json")
    folder = os.path.join(home, ".config", "Orvessa")
    os.makedirs(folder, exist_ok=True)
    settings = os.path.join(folder, "settings.cfg")
    if not os.path.exists(settings):
        with open(settings, "w") as f:
            f.write("check_updates = false\n")
    return Program("orvessa", [path], "Orvessa", 400, env)


def peer(path, home):
    env = home_env(home)
    return Program("peer", [path], "Stellarium", 400, env)


def rss_split(pid):
    """Resident MB in all, and the largest resident mappings by file (or kind)."""
    by = {}
    name = "?"
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                parts = line.split()
                if not parts:
                    continue
                if "-" in parts[0] and not parts[0].endswith(":"):
                    name = parts[5] if len(parts) > 5 else "[anonymous]"
                    name = os.path.basename(name) if name.startswith("/") else name
                elif parts[0] == "Rss:":
                    by[name] = by.get(name, 0) + int(parts[1])
    except OSError:
        return None, []
    total = sum(by.values()) / 1024.0
    top = sorted(by.items(), key=lambda kv: -kv[1])[:8]
    return total, [(k, round(v / 1024.0, 1)) for k, v in top]


def cpu_seconds(pid):
    """User and system CPU time of a process, all its threads, in seconds."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_per_frame(cpu_start, cpu_end, frames):
    if cpu_start is None or cpu_end is None or not frames:
        return None
    return round(1000.0 * (cpu_end - cpu_start) / frames, 1)


def longest_gap(times, start):
    """The longest time (ms) between two frames from `start` on."""
    later = [t for t in times if t >= start]
    if len(later) < 2:
        return None
    return round(1000.0 * max(b - a for a, b in zip(later, later[1:])), 0)


def long_gaps(times, start, over_ms=250.0):
    """Every gap over `over_ms` from `start` on, as [seconds since launch at its start, ms]."""
    later = [t for t in times if t >= start]
    return [[round(a, 2), round(1000.0 * (b - a), 0)] for a, b in zip(later, later[1:])
            if 1000.0 * (b - a) > over_ms]


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def fps(times, start, end):
    frames = [t for t in times if start <= t < end]
    return len(frames) / (end - start) if end > start else 0.0


def measure(program, size, log_dir, cpus=None, settle_limit=SETTLE_LIMIT_S, trip=None):
    xvfb, display = start_xvfb(size)
    env = {k: v for k, v in os.environ.items()
           if k not in ("APPDATA", "LOCALAPPDATA", "USERPROFILE") and not k.startswith("XDG_")}
    env.update(program.env)
    env["DISPLAY"] = display
    log_path = os.path.join(log_dir, program.label + ".log")
    log = open(log_path, "w")
    result = {"program": program.label, "load_start": loadavg()}
    screen = None
    proc = None
    try:
        screen = Screen(display)
        t0 = time.monotonic()
        argv = (["taskset", "-c", cpus] if cpus else []) + program.argv
        proc = subprocess.Popen(argv, env=env, stdout=log, stderr=log, start_new_session=True)
        window, damage, width, height = None, None, 0, 0
        frames = []          # burst start times, seconds since launch
        last_event = -1.0
        first_picture = earth = None
        next_look = 0.0
        settled_at = None
        rss_done = False
        phase_end = None
        turning = None
        trip_start = None
        idle_cpu = turn_cpu = None

        def damaged(at):
            """Records a drawing the server did at `at`; drawings closer together are one frame."""
            nonlocal last_event
            if (at - last_event) * 1000.0 > BURST_MS:
                frames.append(at)
            last_event = at

        while True:
            now = time.monotonic() - t0
            if proc.poll() is not None:
                result["error"] = "ended early with %d" % proc.returncode
                break
            if window is None:
                found = screen.find(program.window_prefix, program.min_width)
                if found:
                    window, width, height = found
                    damage = screen.watch(window)
                    # The first look makes and fills its shared segment; made
                    # now, before any frame, it cannot hold the looks back later.
                    screen.image_bytes(window, 0, 0, width, height)
                    result["window_s"] = round(now, 2)
            else:
                for at in screen.damage_events():
                    damaged(at - t0)
                if (first_picture is None or (program.label == "orvessa" and earth is None)) and now >= next_look:
                    next_look = now + 0.1
                    if first_picture is None and frames:
                        level = screen.mean_level(window, 0, 0, width, height, 8)
                        if level is not None and level > 0.5:
                            # A frame put while the look was read may be the one
                            # it saw: its notice waits behind the look's reply.
                            for at in screen.damage_events():
                                damaged(at - t0)
                            first_picture = frames[-1]
                            result["first_picture_s"] = round(first_picture, 2)
                    if program.label == "orvessa" and earth is None:
                        level = screen.mean_level(window, width // 2 - 40, height // 2 - 40, 80, 80, 2)
                        if level is not None and level > 40.0:
                            earth = now
                            result["earth_s"] = round(earth, 2)
            if not rss_done and now >= RSS_AT_S:
                rss_done = True
                total, top = rss_split(proc.pid)
                result["rss_30s_mb"] = round(total, 1) if total else None
                result["rss_split"] = top
            if "fps_10_40" not in result and now >= WINDOW_S[1]:
                result["fps_10_40"] = round(fps(frames, *WINDOW_S), 2)
            if settled_at is None and now >= WINDOW_S[1]:
                if program.label == "orvessa":
                    with open(log_path) as f:
                        if "ms: sky complete" in f.read():
                            settled_at = max(now, SETTLE_S)
                elif now >= SETTLE_S:
                    settled_at = now
                if settled_at is None and now > settle_limit:
                    # Measured all the same, and marked: the figures are not those of a settled frame.
                    result["sky_incomplete"] = True
                    settled_at = now
                if settled_at is not None:
                    result["settled_s"] = round(settled_at, 1)
                    phase_end = settled_at + IDLE_S
            if settled_at is not None and idle_cpu is None and now >= settled_at:
                idle_cpu = cpu_seconds(proc.pid)
            if phase_end is not None and turning is None and now >= phase_end:
                result["fps_idle"] = round(fps(frames, settled_at, phase_end), 2)
                turn_cpu = cpu_seconds(proc.pid)
                result["cpu_ms_idle"] = cpu_per_frame(idle_cpu, turn_cpu,
                                                      len([t for t in frames if settled_at <= t < phase_end]))
                turning = subprocess.Popen(
                    ["xdotool", "mousemove", str(width // 2), str(height // 2), "mousedown", "1"] +
                    sum([["mousemove_relative", "--", "4", "0", "sleep", "0.02"] for _ in range(int(TURN_S / 0.02))],
                        []) + ["mouseup", "1"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                turn_start = now
            if turning is not None and now >= turn_start + TURN_S:
                result["fps_turning"] = round(fps(frames, turn_start + 0.5, turn_start + TURN_S), 2)
                result["cpu_ms_turning"] = cpu_per_frame(turn_cpu, cpu_seconds(proc.pid),
                                                         len([t for t in frames if turn_start <= t < now]))
                if first_picture is not None:
                    result["longest_gap_ms"] = longest_gap(frames, first_picture)
                    result["long_gaps"] = long_gaps(frames, first_picture)
                if not trip or program.label != "orvessa" or trip_start is not None:
                    if trip_start is None:
                        break
                else:
                    # Orvessa alone: search the target, select it and go there.
                    subprocess.run(["xdotool", "key", "ctrl+f", "sleep", "0.5", "type", "--delay", "60", trip],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    subprocess.run(["xdotool", "sleep", "0.5", "key", "Return", "sleep", "0.5", "key", "g"],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    trip_start = time.monotonic() - t0
                    turn_start = float("inf")
            if trip_start is not None and now >= trip_start + TRIP_S:
                result["trip"] = trip
                result["trip_start_s"] = round(trip_start, 2)
                result["trip_fps"] = round(fps(frames, trip_start, now), 2)
                result["trip_longest_gap_ms"] = longest_gap(frames, trip_start)
                result["trip_long_gaps"] = long_gaps(frames, trip_start)
                break
            time.sleep(0.002)
        if turning is not None:
            turning.wait(timeout=30)
        result["load_end"] = loadavg()
    finally:
        if proc is not None and proc.poll() is None:
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        if screen is not None:
            screen.close()
        xvfb.terminate()
        xvfb.wait()
        log.close()
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--size", default="1600x900")
    ap.add_argument("--warm", action="store_true", help="warm caches: one untimed run of each first")
    ap.add_argument("--peer", default=shutil.which("stellarium") or "stellarium")
    ap.add_argument("--program", default=os.path.join(ROOT, "build", "src", "orvessa"))
    ap.add_argument("--out", help="write every run as JSON here")
    ap.add_argument("--only", choices=("orvessa", "peer"), help="measure this program alone")
    ap.add_argument("--cpus", help="run both programs on these CPUs (a taskset list, e.g. 0-5)")
    ap.add_argument("--burner", action="store_true", help="a CPU burner on every CPU during each timed run")
    ap.add_argument("--logs", help="keep each run's log in this folder")
    ap.add_argument("--trip", help="Orvessa, after turning: search this name, go there and watch TRIP_S seconds")
    ap.add_argument("--settle-limit", type=float, default=SETTLE_LIMIT_S,
                    help="seconds after which Orvessa's settled figures are taken with its sky incomplete")
    args = ap.parse_args()
    for tool in ["Xvfb", "xdotool"] + (["taskset"] if args.cpus else []) + (["stress-ng"] if args.burner else []):
        if not shutil.which(tool):
            sys.exit(tool + " is needed")
    runs = []
    work = tempfile.mkdtemp(prefix="peer-compare-")
    try:
        homes = {}
        makers = {"orvessa": lambda h: orvessa(args.program, h), "peer": lambda h: peer(args.peer, h)}
        if args.only:
            makers = {args.only: makers[args.only]}
        if args.warm:
            for label, make in makers.items():
                homes[label] = os.path.join(work, "warm-" + label)
                os.makedirs(homes[label])
                print("filling the caches of", label, flush=True)
                measure(make(homes[label]), args.size, homes[label], args.cpus, args.settle_limit)
        for round_no in range(args.rounds):
            order = [label for label in ("orvessa", "peer") if label in makers]
            if round_no % 2:
                order.reverse()
            for label in order:
                home = homes.get(label)
                if home is None:
                    home = os.path.join(work, "r%d-%s" % (round_no, label))
                    os.makedirs(home)
                burner = None
                if args.burner:
                    burner = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count()), "--quiet"],
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                              start_new_session=True)
                    time.sleep(2.0)  # every burner running before the launch
                try:
                    r = measure(makers[label](home), args.size, home, args.cpus, args.settle_limit, args.trip)
                finally:
                    if burner is not None:
                        os.killpg(burner.pid, signal.SIGTERM)
                        burner.wait()
                r["round"] = round_no + 1
                if args.logs:
                    os.makedirs(args.logs, exist_ok=True)
                    shutil.copy(os.path.join(home, label + ".log"),
                                os.path.join(args.logs, "r%d-%s.log" % (round_no + 1, label)))
                if args.cpus:
                    r["cpus"] = args.cpus
                if args.burner:
                    r["burner"] = os.cpu_count()
                runs.append(r)
                print(json.dumps(r), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    keys = ["first_picture_s", "earth_s", "fps_10_40", "fps_idle", "fps_turning", "cpu_ms_idle", "cpu_ms_turning",
            "longest_gap_ms", "rss_30s_mb"]
    conditions = [args.size, "warm" if args.warm else "cold"]
    if args.cpus:
        conditions.append("cpus " + args.cpus)
    if args.burner:
        conditions.append("burner on %d CPUs" % os.cpu_count())
    print("\nmedians over %d rounds (%s):" % (args.rounds, ", ".join(conditions)))
    medians = {}
    for label in makers:
        mine = [r for r in runs if r["program"] == label]
        cells = []
        for k in keys:
            values = [r[k] for r in mine if r.get(k) is not None]
            medians[(label, k)] = statistics.median(values) if values else None
            cells.append("%s %s" % (k, round(medians[(label, k)], 2) if values else "-"))
        print("  %-8s %s" % (label, ", ".join(cells)))
    if len(makers) == 2:
        ratios = []
        for k, peer_k in [(k, k) for k in keys if k != "earth_s"] + [("earth_s", "first_picture_s")]:
            mine, theirs = medians.get(("orvessa", k)), medians.get(("peer", peer_k))
            if mine is not None and theirs:
                ratios.append("%s %.2f" % (k, mine / theirs))
        print("  ratios   %s" % ", ".join(ratios))
    print("  loads:", "; ".join("%s %s..%s" % (r["program"], r["load_start"], r.get("load_end", "?")) for r in runs))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(runs, f, indent=1)


if __name__ == "__main__":
    main()
