#!/usr/bin/env python3
"""call_sequence.py: the INT 21h calls QORVAL.EXE makes for the sample's first run
are, call for call, those that the host edition's platform calls for the same run
stand for, so that the host's fault sweep and fuzzer go the way the DOS program goes.

The DOS program runs in DOSBox under COUNT21.COM (bench/count21.S), which logs every
INT 21h call in order; the host edition runs under the fault layer (qorval_faults,
no fault), whose log holds every platform call the core makes with its result. Each
platform call is turned into the INT 21h calls the DOS port makes for it (EXPANSION
below: one call for most, and each further call with its reason, mirroring the
rules platform.h states for the DOS port), and the two sequences must be equal. The
first difference is shown with the platform calls around it; --list prints every
call with the platform call it stands for and the DOS port's reason for it.

  call_sequence.py --faults build/tests/faults/qorval_faults --dos build/QORVAL.EXE [--list]
"""
import argparse
import collections
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, 'bench'))
import bench_disk  # noqa: E402
from bench_disk import CONTROL as Y  # noqa: E402

PATH = 'C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE'
CONSOLE_ROOM = 2048  # platform/dos/console.cpp holds this much output beside the file blocks


def parse_log(path):
    """[(name, argument, result, handle)] of a fault layer's log; result None for
    the calls passed through uncounted, handle the one an open gave ('#5')."""
    calls = []
    with open(path) as f:
        lines = f.read().splitlines()[1:]
    for line in lines:
        if line.startswith('= '):
            name, argument, _, _ = calls[-1]
            words = line[2:].split()
            calls[-1] = (name, argument, int(words[0]), words[1] if len(words) > 1 else None)
            continue
        _, name, argument = (line.split(' ', 2) + ['', ''])[:3]
        calls.append((name, argument, None, None))
    return calls


class DosPort:
    """The INT 21h calls of the DOS port for each platform call: its refusals of
    names through a file (a look at the directory part unless it is one of the two
    directories found last, or one on the way to them), of read-only files and
    directories (a look at the name, unless the caller gives its attributes), its guard of the free space (a new file's drive from its name when
    it gives one, else the device word of a handle written to for the first time;
    the free space once), the file blocks taken at their first
    use, the console held in a room of 2 KB beside the file blocks (so they are
    taken at the first output), and the DTA set at each search."""

    def __init__(self):
        self.known = []        # the directories found last, the latest first
        self.written = None    # the handle whose drive is known
        self.space_known = False
        self.blocks_taken = False
        self.input_asked = False
        self.drive_known = False  # the current drive, once DosCurrentDirectory asked it
        self.held = 0          # console bytes held
        self.calls = []        # (function, handle or None, the platform call it serves)

    def emit(self, function, why, handle=None):
        self.calls.append((function, handle, why))

    def directory_look(self, name, why):
        """The look at a name's directory part (refusals.cpp RunsThroughFile)."""
        cut = max(name.rfind('\\'), name.rfind('/'))
        if cut <= 0 or (cut == 2 and name[1] == ':'):
            return
        directory = name[:cut]
        if any(known == directory or known.startswith(directory + '\\') for known in self.known):
            return
        self.emit(0x43, why + ': a look at its directory part, which DOSBox takes for the file')
        self.note_directory(directory)

    def note_directory(self, directory):
        """The latest directory first, the one before kept when both fit in 128 bytes."""
        kept = self.known[:1]
        if kept and len(directory) + len(kept[0]) + 2 > 128:
            kept = []
        self.known = [directory] + kept

    def flush_console(self, why):
        if self.held:
            self.emit(0x40, why + ': the console output held', 1)
            self.held = 0

    def write_room(self, handle, why):
        if handle != self.written:
            self.emit(0x44, why + ': the drive of a handle written to first (the free space guard)')
            self.written = handle
        if not self.space_known:
            self.emit(0x36, why + ': the free space, asked once')
            self.space_known = True

    def forget_handle(self, handle):
        if handle == self.written:
            self.written = None

    def take_blocks(self, why):
        if not self.blocks_taken:
            self.emit(0x48, why + ': the file blocks taken from DOS at their first use')
            self.blocks_taken = True

    def call(self, name, argument, result, opened):
        why = '%s %s' % (name, argument)
        words = argument.split()
        handle = words[0] if words and words[0].startswith('#') else None
        if name == 'DosVersion':
            self.emit(0x30, why)
        elif name == 'DosCurrentDirectory':
            self.emit(0x19, why + ': the drive, known from then on')
            self.drive_known = True
            self.emit(0x47, why + ': its directory')
        elif name == 'DosFindFirst':
            self.emit(0x1A, why + ': the DTA, set at each search')
            self.emit(0x4E, why)
        elif name == 'DosFindNext':
            self.emit(0x4F, why)
        elif name == 'DosWriteConsole':
            count = int(argument)
            self.take_blocks(why + ', where the console is held')
            if count > CONSOLE_ROOM - self.held:
                self.flush_console(why + ', the room full')
            if count > CONSOLE_ROOM:
                self.emit(0x40, why + ': longer than the buffer', 1)
            else:
                self.held += count
        elif name == 'DosReadKey':
            self.flush_console(why)
            if not self.input_asked:
                self.emit(0x44, why + ': whether standard input is a device, asked once')
                self.input_asked = True
            self.emit(0x3F, why + ': a byte of the redirected input')
        elif name == 'DosExit':
            self.flush_console(why)
            self.emit(0x25, why + ': the INT 23h vector put back')
            self.emit(0x25, why + ': the INT 24h vector put back')
            self.emit(0x4C, why)
        elif name == 'DosGetAttributes':
            self.emit(0x43, why)
            if result == 0:
                self.directory_look(argument, why)
        elif name == 'DosOpenForReading':
            self.emit(0x3D, why)
            if result == 0:
                self.forget_handle(opened)
                self.directory_look(argument, why)
        elif name == 'DosCreateNew':
            self.directory_look(argument, why)
            self.emit(0x5B, why)
            if result == 0 and (argument[1:2] == ':' or self.drive_known):
                self.written = opened  # the guard knows its drive: its name's, or the current one
        elif name == 'DosMakeDirectory':
            self.directory_look(words[0], why)
            if len(words) == 1:  # not found absent by a look of the caller's: the port looks
                self.emit(0x43, why + ': a look for an entry of its name')
            self.emit(0x39, why)
            if result == 0:
                self.note_directory(words[0])
        elif name == 'DosDelete':
            self.directory_look(words[0], why)
            if len(words) == 1:  # no attributes given: the port looks itself
                self.emit(0x43, why + ': a look for a read-only file or a directory')
            self.emit(0x41, why)
        elif name == 'DosRename':
            source, target = words
            self.directory_look(source, why)
            self.directory_look(target, why)
            self.emit(0x56, why)
        elif name == 'DosExpandPath':
            self.emit(0x60, why)
        elif name == 'DosIsDevice':
            self.emit(0x44, why)
        elif name == 'DosBlockSize':
            self.take_blocks(why)
        elif name in ('DosReadIntoBlock', 'DosRead'):
            self.emit(0x3F, why)
        elif name in ('DosWriteFromBlock', 'DosWrite'):
            self.write_room(handle, why)
            self.emit(0x40, why)
        elif name == 'DosClose':
            self.forget_handle(handle)
            self.emit(0x3E, why)
        elif name == 'DosCommit':
            pass  # the core makes none on DOS, whose close commits (DosCloseCommits)
        elif name in ('DosBlocksMatch', 'DosFindInBlock'):
            pass  # a comparison or a search in memory
        elif name == 'DosKeepOwnership':
            pass  # DOS keeps nothing of a file but its attributes: no call
        elif name == 'DosConsoleIsInteractive':
            pass  # standard output is redirected here, as start-up learned: no call
        elif name == 'DosWriteError':
            self.emit(0x40, why, 2)
        else:
            raise SystemExit('error: no INT 21h calls are known for %s' % why)


def dos_start(port):
    """What start.S and DosStartUp ask before the program runs."""
    port.emit(0x4A, 'start-up: the memory block shrunk')
    port.emit(0x44, 'start-up: whether standard output is the screen')
    port.emit(0x25, 'start-up: the INT 23h vector')
    port.emit(0x25, 'start-up: the INT 24h vector')


def run_dos(exe, disk, workdir):
    counter = bench_disk.assemble_com(os.path.join(TOP, 'bench', 'count21.S'), workdir)
    lines = ['%sCOUNT21 QORVAL.EXE < %sKEYS.TXT > %sOUT.TXT' % (Y, Y, Y)]
    control = bench_disk.run_session(workdir, disk, exe, lines, 30000, [counter])
    with open(os.path.join(control, 'COUNTS.BIN'), 'rb') as f:
        data = f.read()
    count, = struct.unpack_from('<H', data, 1024)
    return [struct.unpack_from('<BBH', data, 1030 + 4 * k) for k in range(count)]


def run_host(faults, disk, workdir):
    log = os.path.join(workdir, 'calls.log')
    env = {k: v for k, v in os.environ.items() if not k.startswith('QORVAL_')}
    env['QORVAL_FAULT_LOG'] = log
    done = subprocess.run([faults, '--drive', 'C=' + disk, '--cd', 'C:\\FONTS', '--path', PATH,
                           '--console', 'raw'], input=b'Y', env=env, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit('error: the host run ended with %d:\n%s' % (done.returncode, done.stdout.decode('cp862')))
    return parse_log(log)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--faults', required=True, help='the fault-layer program (qorval_faults)')
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    parser.add_argument('--list', action='store_true', help='every call, with what it stands for')
    args = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix='qorval-sequence-')
    try:
        dos_disk, _ = bench_disk.make_disk(os.path.join(workdir, 'dos'))
        host_disk, _ = bench_disk.make_disk(os.path.join(workdir, 'host'))
        dos = run_dos(os.path.abspath(args.dos), dos_disk, os.path.join(workdir, 'dos'))
        host = run_host(os.path.abspath(args.faults), host_disk, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    port = DosPort()
    dos_start(port)
    for name, argument, result, opened in host:
        port.call(name, argument, result, opened)
    expected = port.calls
    # Every call is compared by its function, a write also by whether it is the
    # console's (handle 1) or a file's.
    seen = [(function, handle if function == 0x40 and handle == 1 else None) for function, handle, _ in dos]
    wanted = [(function, handle) for function, handle, _ in expected]
    for k, (a, b) in enumerate(zip(seen, wanted + [None] * len(seen))):
        if a != b:
            print('FAIL: INT 21h call %d is %02Xh, the platform calls stand for %s' %
                  (k + 1, a[0], '%02Xh' % b[0] if b else 'none'))
            for j in range(max(0, k - 6), min(len(expected), k + 4)):
                print('  %s %3d  %02Xh  %s' % ('>' if j == k else ' ', j + 1, expected[j][0], expected[j][2]))
            return 1
    if len(wanted) > len(seen):
        print('FAIL: the DOS program made %d INT 21h calls, the platform calls stand for %d' %
              (len(seen), len(wanted)))
        return 1
    if args.list:
        for k, (function, _, why) in enumerate(expected):
            print('%3d  %02Xh  %s' % (k + 1, function, why))
    reasons = collections.Counter(why.split(': ', 1)[1] for _, _, why in expected if ': ' in why)
    print('the sample\'s first run: %d INT 21h calls, each one that the host edition\'s %d platform '
          'calls stand for; besides one for a call, the DOS port\'s own:' % (len(seen), len(host)))
    for reason, n in reasons.most_common():
        print('  %3d  %s' % (n, reason))
    return 0


if __name__ == '__main__':
    sys.exit(main())
