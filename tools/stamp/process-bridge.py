#!/usr/bin/python3
"""Runs kronex-stamp.exe under Wine and starts the Linux programs it asks for.

Wine starts a Linux program detached: neither its standard streams nor its exit
status reach the Windows side. So the Windows tool asks this bridge instead,
over two named pipes in a private folder (protocol in BridgeLauncher.h): each
child's standard output or input becomes a named pipe of its own, which the tool
opens through Wine's Z: drive, and its exit status comes back as a reply.
Files the tool registers as temporary are removed when it ends, however it ends.

An interrupt (SIGINT, SIGTERM, SIGHUP), whatever disposition the bridge
inherited, ends the children and reaches the tool as Ctrl-C, which Wine gives
it even when the signal came to the bridge alone; the tool then winds up (its
temporaries, a batch's summary) with the bridge still serving it, and the run
exits with 128 + the signal's number. A tool that does not end in time, or a
second interrupt, is ended at once.

The bridge does only what the tool needs: it starts ffmpeg and ffprobe from the
PATH, with the arguments as a list (no shell), it tells what is at an exact
name inside the folders the command line names, it removes only temporaries it
was told about before they existed, inside its own folder or a folder that the
command line names (where the outputs go), and it gives such a temporary file
its final name in such a folder, exactly as spelt (Wine's own renames match
names in any letter case) and, unless told to replace, only while the name is
free. Any other request is refused.

usage: process-bridge.py RUNNER TOOL.exe [tool arguments...]
       (RUNNER runs a Windows program, e.g. scripts/wine-run.sh)
"""
import ctypes
import errno
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

F_SETPIPE_SZ = 1031
# Wine reads a named pipe in the pieces it finds in it: a one-megabyte pipe
# instead of Linux's 64 KB moves a frame in a few calls instead of dozens.
PIPE_BYTES = 1 << 20


# The programs the tool runs, by the names it asks for.
PROGRAMS = ("ffmpeg", "ffprobe")

INTERRUPTS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
# How long an interrupted tool may take to wind up before it is ended.
WIND_UP_SECONDS = 15
# The tool's own exit status when it was interrupted.
TOOL_INTERRUPTED = 130

AT_FDCWD = -100
RENAME_NOREPLACE = 1
LIBC = ctypes.CDLL(None, use_errno=True)


def rename_without_replacing(source, target):
    """Renames source to target unless target exists, in one step, however
    late target appeared; FileExistsError when it did. File systems without
    renameat2's RENAME_NOREPLACE get the name claimed by an exclusive create,
    which the rename then takes over."""
    renameat2 = getattr(LIBC, "renameat2", None)
    if renameat2 is not None:
        if renameat2(AT_FDCWD, os.fsencode(source), AT_FDCWD, os.fsencode(target), RENAME_NOREPLACE) == 0:
            return
        code = ctypes.get_errno()
        if code not in (errno.EINVAL, errno.ENOSYS, errno.ENOTSUP):
            raise OSError(code, os.strerror(code), target)
    os.close(os.open(target, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644))
    try:
        os.rename(source, target)
    except OSError:
        os.remove(target)
        raise

# ffmpeg allocates every raw frame that crosses a pipe afresh (the encoder's
# readers on threads of their own, with arenas of their own), and glibc's
# defaults give such blocks back to the kernel when they are freed, so that each
# frame's pages are faulted in and zeroed again. The children keep freed memory
# for the next frame instead (measured: the encoder's peak memory 137 -> 142 MB,
# its system time for a minute of PAL 1.10 -> 0.57 s).
CHILD_ENVIRONMENT = dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(64 << 20), MALLOC_TRIM_THRESHOLD_=str(256 << 20),
                         MALLOC_TOP_PAD_=str(16 << 20))


def named_folders(arguments):
    """The folders a command line names: each argument (or the value of an
    --option=value) as a path, and the folder that holds it."""
    folders = set()
    for argument in arguments:
        values = [argument]
        if argument.startswith("--") and "=" in argument:
            values.append(argument.split("=", 1)[1])
        for value in values:
            if value and "\0" not in value:
                path = os.path.realpath(value)
                folders.update((path, os.path.dirname(path)))
    return folders


class Bridge:
    def __init__(self, folder, tool_arguments=()):
        self.folder = folder
        self.children = {}
        self.holds = {}
        self.temporaries = []  # (kind, path), in the order registered
        self.spawned = 0
        self.programs = {name: shutil.which(name) for name in PROGRAMS}
        self.places = named_folders(tool_arguments) | {os.path.realpath(folder)}
        self.interrupted = 0  # the first interrupting signal's number
        self.wind_up_ends = None  # time.monotonic() by which the tool must have ended

    def interrupt(self, signum, tool_process=None):
        """Ends the children and passes the interrupt on to the tool; a second
        interrupt leaves the tool no more time."""
        if self.interrupted:
            self.wind_up_ends = 0
            return
        self.interrupted = signum
        self.wind_up_ends = time.monotonic() + WIND_UP_SECONDS
        for child in self.children.values():
            if child.poll() is None:
                child.kill()
        if tool_process is not None and tool_process.poll() is None:
            tool_process.send_signal(signal.SIGINT)

    def wind_up_over(self):
        return self.wind_up_ends is not None and time.monotonic() >= self.wind_up_ends

    def check_temporary(self, path):
        """Why a temporary may not be registered, or None."""
        if not os.path.isabs(path) or os.path.normpath(path) != path:
            return "not a plain full path"
        if os.path.lexists(path):
            return "it exists already"
        parent = os.path.realpath(os.path.dirname(path))
        own_folders = {os.path.realpath(p) for k, p in self.temporaries if k == "folder"}
        if parent not in self.places and parent not in own_folders:
            return "outside the output's folder"
        return None

    def place(self, source, target, replace):
        """Gives a registered temporary file its final name, exactly as spelt."""
        if ("file", source) not in self.temporaries or any(path == target for _, path in self.temporaries):
            return "error %s: not a temporary file of this run" % source
        if not os.path.isabs(target) or os.path.normpath(target) != target:
            return "error %s: not a plain full path" % target
        if os.path.realpath(os.path.dirname(target)) not in self.places:
            return "error %s: outside the output's folder" % target
        if os.path.isdir(target):
            return "error %s: it is a folder" % target
        try:
            if replace:
                os.rename(source, target)
            else:
                rename_without_replacing(source, target)
        except FileExistsError:
            return "exists"
        except OSError as error:
            return "error %s" % error.strerror
        return "ok"

    def stat(self, path):
        """What is at a path by its exact name ("file", "folder" or "missing"),
        which the Windows side, finding names in any letter case, cannot tell.
        A link counts as what it leads to; one that leads nowhere is a file, a
        name that is taken. Only what the command line names is looked at."""
        if not os.path.isabs(path) or os.path.normpath(path) != path:
            return "error %s: not a plain full path" % path
        real = os.path.realpath(path)
        own_folders = {os.path.realpath(p) for k, p in self.temporaries if k == "folder"}
        if real not in self.places and os.path.dirname(real) not in self.places | own_folders:
            return "error %s: outside the folders of the command line" % path
        if os.path.isdir(path):
            return "folder"
        return "file" if os.path.lexists(path) else "missing"

    def spawn(self, direction, argv):
        program = self.programs.get(argv[0])
        if argv[0] not in PROGRAMS:
            return "error %s: not a program the tool runs" % argv[0]
        if self.interrupted:
            return "error %s: the run is interrupted" % argv[0]
        if program is None:
            return "error %s: not found on the PATH" % argv[0]
        self.spawned += 1
        child_id = str(self.spawned)
        fifo = os.path.join(self.folder, "p" + child_id)
        os.mkfifo(fifo)
        # Wine opens a named pipe without waiting for the other end, and an
        # open with no other end reads as an empty stream. So the bridge
        # holds both ends until the tool reports that its end is open.
        hold = os.open(fifo, os.O_RDWR)
        try:
            fcntl.fcntl(hold, F_SETPIPE_SZ, PIPE_BYTES)
        except OSError:
            pass  # a smaller pipe is only slower
        self.holds[child_id] = hold
        # The child's end, opened here: with the held ends neither open waits.
        child_end = os.open(fifo, os.O_WRONLY if direction == "read" else os.O_RDONLY)
        try:
            self.children[child_id] = subprocess.Popen(
                argv, executable=program, env=CHILD_ENVIRONMENT,
                stdin=child_end if direction == "write" else subprocess.DEVNULL,
                stdout=child_end if direction == "read" else subprocess.DEVNULL)
        except OSError as error:
            os.close(self.holds.pop(child_id))
            return "error %s: %s" % (argv[0], error.strerror)
        finally:
            os.close(child_end)
        return "ok " + child_id

    def serve(self, request):
        if not isinstance(request, list) or not all(isinstance(item, str) and "\0" not in item for item in request):
            return "error a request is a list of strings"
        op = request[0] if request else ""
        if op == "spawn" and len(request) >= 3 and request[1] in ("read", "write"):
            return self.spawn(request[1], request[2:])
        if op in ("poll", "kill") and len(request) == 2 and request[1] in self.children:
            child = self.children[request[1]]
            code = child.poll()
            if op == "kill":
                if code is None:
                    child.kill()
                return "ok"
            # The bridge serves every thread of the tool in turn: a child that
            # is still running is told as such, never waited for here, so that
            # the other threads' requests go on meanwhile.
            if code is None:
                return "running"
            return "exit %d" % (code if code >= 0 else 128 - code)
        if op == "opened" and len(request) == 2 and request[1] in self.holds:
            os.close(self.holds.pop(request[1]))
            return "ok"
        if op == "stat" and len(request) == 2:
            return self.stat(request[1])
        if op == "temporary" and len(request) == 3 and request[1] in ("file", "folder"):
            refusal = self.check_temporary(request[2])
            if refusal:
                return "error %s: %s" % (request[2], refusal)
            self.temporaries.append((request[1], request[2]))
            return "ok"
        if op == "place" and len(request) == 4 and request[3] in ("replace", "keep"):
            return self.place(request[1], request[2], request[3] == "replace")
        return "error unknown request"

    def clean_up(self):
        for hold in self.holds.values():
            os.close(hold)
        for child in self.children.values():
            if child.poll() is None:
                child.kill()
                child.wait()
        # Newest first: files before the folders that hold them. A folder goes
        # only when empty; what is already gone needs nothing.
        for kind, path in reversed(self.temporaries):
            try:
                if kind == "folder":
                    os.rmdir(path)
                elif os.path.lexists(path) and not os.path.isdir(path):
                    os.remove(path)
            except OSError:
                pass


def wait_for(tool_process, bridge):
    """The tool's exit status; an interrupted tool that takes too long is ended."""
    while True:
        try:
            return tool_process.wait(timeout=0.2)
        except subprocess.TimeoutExpired:
            if bridge.wind_up_over():
                tool_process.kill()


def run(runner, tool, arguments):
    folder = tempfile.mkdtemp(prefix="kronex-stamp-")
    bridge = Bridge(folder, arguments)
    tool_process = None
    code = 1
    for signum in INTERRUPTS:
        signal.signal(signum, lambda number, frame: bridge.interrupt(number, tool_process))
    try:
        requests = os.path.join(folder, "requests")
        replies = os.path.join(folder, "replies")
        os.mkfifo(requests)
        os.mkfifo(replies)
        # Neither open waits: no writer is needed to open for reading without
        # blocking, and the bridge holds both ends of the replies pipe.
        request_fd = os.open(requests, os.O_RDONLY | os.O_NONBLOCK)
        reply_fd = os.open(replies, os.O_RDWR)
        windows_folder = "Z:" + folder.replace("/", "\\")
        tool_process = subprocess.Popen([runner, tool, "--process-bridge", windows_folder] + arguments)
        pending = b""
        while True:
            # Until the tool first opens the requests pipe, it is never ready.
            ready, _, _ = select.select([request_fd], [], [], 0.2)
            if not ready:
                if tool_process.poll() is not None or bridge.wind_up_over():
                    break
                continue
            data = os.read(request_fd, 65536)
            if not data:
                break  # the tool closed its end: it is ending
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                try:
                    reply = bridge.serve(json.loads(line.decode("utf-8", "surrogateescape")))
                except (ValueError, OSError) as error:
                    reply = "error %s" % error
                os.write(reply_fd, (reply.replace("\n", " ") + "\n").encode("utf-8", "surrogateescape"))
        code = wait_for(tool_process, bridge)
    finally:
        if tool_process is not None and tool_process.poll() is None:
            tool_process.kill()
            tool_process.wait()
        bridge.clean_up()
        shutil.rmtree(folder, ignore_errors=True)
    if bridge.interrupted:
        if code != TOOL_INTERRUPTED:
            sys.stderr.write("kronex-stamp: interrupted\n")  # the tool had no time to say so
        code = 128 + bridge.interrupted
    return code


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    return run(sys.argv[1], sys.argv[2], sys.argv[3:])


if __name__ == "__main__":
    sys.exit(main())
