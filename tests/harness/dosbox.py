"""dosbox.py: the DOSBox backend. FAT16 hard-disk images built from disk
descriptions (disk.py) with mtools, a DOS program run in headless DOSBox on them,
and the images read back as trees afterwards (standard library only).

  run(binary, setup, workdir) -> Result    (the same call as host.py's)
"""

import os
import re
import struct
import subprocess

from disk import Entry, HarnessError, Result, folder_entries, check_dos_path, dos_version, \
    program_file, split_cd
from disk import read_folder  # noqa: F401  (scripts that build images read their folders too)

SECTOR = 512
HEADS = 16
SECTORS_PER_TRACK = 63
PARTITION_START = 63                       # sectors before the partition (one track)
PARTITION_OFFSET = PARTITION_START * SECTOR  # 32256, mtools' "@@" offset
NORMAL_CYLINDERS = 17                      # 17 * 16 * 63 sectors: about 8.4 MB, FAT16
SMALL_CYLINDERS = 6                        # about 3 MB, for disk-full tests: the smallest
                                           # image DOSBox takes as a hard disk (below
                                           # 2880 KB it mounts an image as a floppy)
CYLINDERS = {'normal': NORMAL_CYLINDERS, 'small': SMALL_CYLINDERS}
FAT16_LEAST_CLUSTERS = 4085                # fewer clusters make a FAT12 volume
FLOPPY_MOST = 2880 * 1024                  # the largest floppy image (2.88 MB)
CONTROL_DRIVE = 'Y'                        # holds RUN.BAT, KEYS.TXT, OUT.TXT, EXIT.TXT
TIMEOUT = 60
# A command tail goes into RUN.BAT as typed: no redirection, pipe or batch variable.
_TAIL = re.compile(r'^[ -~]{0,126}$')
_TAIL_REFUSED = re.compile(r'[<>|%]')


# ---- Building an image ------------------------------------------------------------

def _mtools(*args):
    env = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1')
    done = subprocess.run(args, env=env, capture_output=True)
    if done.returncode != 0:
        raise HarnessError('%s failed: %s' % (' '.join(args), done.stderr.decode(errors='replace')))
    return done.stdout.decode(errors='replace')


def _on_image(image, path=''):
    return ['-i', '%s@@%d' % (image, PARTITION_OFFSET)], '::/' + path.replace('\\', '/')


def make_image(image, cylinders=NORMAL_CYLINDERS):
    """An empty hard-disk image: an MBR with one FAT16 partition from sector 63."""
    if cylinders < SMALL_CYLINDERS:
        raise HarnessError('DOSBox mounts an image of fewer than %d cylinders as a floppy'
                           % SMALL_CYLINDERS)
    total = cylinders * HEADS * SECTORS_PER_TRACK
    size = total - PARTITION_START
    entry = struct.pack('<B3sB3sII', 0x80, b'\x01\x01\x00', 0x06, b'\xfe\xff\xff',
                        PARTITION_START, size)
    mbr = bytearray(SECTOR)
    mbr[446:462] = entry
    mbr[510:512] = b'\x55\xaa'
    with open(image, 'wb') as f:
        f.write(mbr)
        f.truncate(total * SECTOR)
    # One sector per cluster on a small disk keeps it above FAT16's 4085 clusters.
    per_cluster = ['-s', '1'] if cylinders < NORMAL_CYLINDERS else []
    done = subprocess.run(['mkfs.fat', '-F', '16', *per_cluster, '--offset', str(PARTITION_START),
                           '-h', str(PARTITION_START), '-S', str(SECTOR), image, str(size // 2)],
                          capture_output=True)
    if done.returncode != 0:
        raise HarnessError('mkfs.fat failed: ' + done.stderr.decode(errors='replace'))


def fill_image(image, folder, attributes=(), order=()):
    """Copies a host folder onto an image: the paths in `order` first, in that order
    (with their directories), then the rest in sorted order; then the attributes."""
    entries = dict(folder_entries(folder)) if folder else {}
    for path in order:
        if path not in entries:
            raise HarnessError('order names %s, which the folder does not hold' % path)
    made = set()

    def put(path):
        parts = path.split('\\')
        for i in range(1, len(parts)):
            put_dir('\\'.join(parts[:i]))
        if entries[path]:
            put_dir(path)
        elif path not in made:
            opts, target = _on_image(image, path)
            _mtools('mcopy', *opts, os.path.join(folder, *parts), target)
            made.add(path)

    def put_dir(path):
        if path not in made:
            opts, target = _on_image(image, path)
            _mtools('mmd', *opts, target)
            made.add(path)

    for path in list(order) + sorted(entries, key=lambda p: p.split('\\')):
        put(path)
    for flag, path in attributes:
        if path not in made:
            raise HarnessError('attribute %s for %s, which the disk does not hold' % (flag, path))
        opts, target = _on_image(image, path)
        _mtools('mattrib', *opts, flag, target)


def copy_onto_image(image, host_file, path):
    """Copies one host file onto the image under the DOS path `path`."""
    check_dos_path(path)
    opts, target = _on_image(image, path)
    _mtools('mcopy', '-o', *opts, host_file, target)


FILLER = 'FILLER.BIN'


def leave_free(image, free):
    """Fills the image's free space, but for about `free` bytes, with a file FILLER.BIN
    in the root (so a disk-full test needs no large fixture)."""
    opts, root = _on_image(image, '')
    listing = _mtools('mdir', *opts, root)
    found = re.search(r'([\d ]+) bytes free', listing)
    if not found:
        raise HarnessError('mdir shows no free space: %s' % listing)
    size = int(found.group(1).replace(' ', '')) - free
    if size <= 0:
        raise HarnessError('the disk has less than %d bytes free already' % free)
    filler = image + '.filler'
    with open(filler, 'wb') as f:
        f.truncate(size)
    copy_onto_image(image, filler, FILLER)
    os.remove(filler)


def build_image(image, folder, attributes=(), order=(), cylinders=NORMAL_CYLINDERS):
    make_image(image, cylinders)
    fill_image(image, folder, attributes, order)


# ---- Reading an image back ----------------------------------------------------------

def read_tree(image, leave_out=()):
    """Every entry of the image's FAT16 partition as a tree (see disk.py), except the
    DOS paths in `leave_out`. Long-name entries are an error: DOS makes none."""
    with open(image, 'rb') as f:
        f.seek(PARTITION_OFFSET)
        volume = f.read()
    # The boot sector's BIOS parameter block, by byte offset.
    bytes_per_sector, per_cluster, reserved = struct.unpack_from('<HBH', volume, 11)
    fats, root_entries, total16 = struct.unpack_from('<BHH', volume, 16)
    per_fat = struct.unpack_from('<H', volume, 22)[0]
    total = total16 or struct.unpack_from('<I', volume, 32)[0]
    root_start = (reserved + fats * per_fat) * bytes_per_sector
    data_start = root_start + root_entries * 32
    cluster_size = per_cluster * bytes_per_sector
    clusters = (total * bytes_per_sector - data_start) // cluster_size
    fat = volume[reserved * bytes_per_sector:(reserved + per_fat) * bytes_per_sector]
    if clusters < FAT16_LEAST_CLUSTERS:
        raise HarnessError('%s is not FAT16 (%d clusters): make_image makes only FAT16'
                           % (image, clusters))

    def next_cluster(n):
        value = struct.unpack_from('<H', fat, n * 2)[0]
        return value if value < 0xFFF8 else None

    def chain(first):
        data = b''
        n = first
        while n and n >= 2 and len(data) < len(volume):
            start = data_start + (n - 2) * cluster_size
            data += volume[start:start + cluster_size]
            n = next_cluster(n)
        return data

    tree = {}

    def walk(directory, prefix):
        for at in range(0, len(directory), 32):
            raw = directory[at:at + 32]
            if len(raw) < 32 or raw[0] == 0:
                return
            if raw[0] == 0xE5:
                continue
            attr = raw[11]
            if attr == 0x0F:
                raise HarnessError('long-name entry in %s on %s' % (prefix or '\\', image))
            if attr & 0x08:
                continue  # volume label
            name = raw[0:8].replace(b'\x05', b'\xe5', 1).rstrip(b' ').decode('cp437')
            ext = raw[8:11].rstrip(b' ').decode('cp437')
            if name in ('.', '..'):
                continue
            full = prefix + name + ('.' + ext if ext else '')
            first = struct.unpack_from('<H', raw, 26)[0]
            size = struct.unpack_from('<I', raw, 28)[0]
            letters = ''.join(l for bit, l in ((0x02, 'h'), (0x01, 'r'), (0x04, 's')) if attr & bit)
            letters = ''.join(sorted(letters))
            if attr & 0x10:
                tree[full] = Entry(None, letters)
                walk(chain(first), full + '\\')
            else:
                tree[full] = Entry(chain(first)[:size], letters)

    walk(volume[root_start:data_start], '')
    for path in leave_out:
        tree.pop(path, None)
    return tree


# ---- Running in DOSBox --------------------------------------------------------------

def _batch(lines):
    return ('\r\n'.join(lines) + '\r\n').encode('ascii')


def _exit_code_lines(exit_file):
    # IF ERRORLEVEL n holds for every exit code of n or more, so the ladder asks from
    # 255 down: the first that holds names the code itself.
    lines = ['IF ERRORLEVEL %d GOTO E%d' % (n, n) for n in range(255, -1, -1)]
    lines += ['GOTO END']
    for n in range(256):
        lines += [':E%d' % n, 'ECHO %d >%s' % (n, exit_file), 'GOTO END']
    return lines + [':END']


def _command(program, args, control, capture_errors=False):
    if not _TAIL.match(args) or _TAIL_REFUSED.search(args):
        raise HarnessError('a command tail of printable ASCII without < > | %%, at most 126 '
                           'characters, not %r' % args)
    typed = program + (' ' + args if args else '')
    if capture_errors:
        if '.' not in program.rsplit('\\', 1)[-1]:
            raise HarnessError('EXEC takes a program name with its extension, not %r' % program)
        typed = '%sERRFILE.COM %sERR.TXT %s' % (control, control, typed)
    return '%s < %sKEYS.TXT > %sOUT.TXT' % (typed, control, control)


# ERRFILE.COM: a program run with its handle 2 on a file.
ERRFILE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'errfile.S')


def assemble_com(source, target):
    """A .COM program at `target` from a GNU assembler source, with the host's as and ld."""
    obj = target + '.o'
    for command in (['as', '--32', '-o', obj, source],
                    ['ld', '-m', 'elf_i386', '--oformat', 'binary', '-Ttext', '0x100',
                     '-e', '_start', '-o', target, obj]):
        done = subprocess.run(command, capture_output=True)
        if done.returncode != 0:
            raise HarnessError('%s failed: %s' % (command[0], done.stderr.decode(errors='replace')))
    os.remove(obj)


# The DOS program's hint of a WIN.INI off the PATH (its words differ from the host's).
DOS_WIN_INI_HINT = re.compile(rb'WIN\.INI is not in this directory nor on the PATH: [^\r\n]*\r\n')


def _mount_line(letter, image, disk):
    if disk.image is not None:
        kind = 'floppy' if os.path.getsize(image) <= FLOPPY_MOST else 'hdd'
        return 'imgmount %s "%s" -t %s' % (letter, os.path.abspath(image), kind)
    return 'imgmount %s "%s" -size %d,%d,%d,%d -t hdd -fs fat' % (
        letter, os.path.abspath(image), SECTOR, SECTORS_PER_TRACK, HEADS,
        os.path.getsize(image) // (SECTOR * SECTORS_PER_TRACK * HEADS))


def _build_images(setup, workdir):
    images = {}
    for letter, disk in setup.drives.items():
        if disk.image is not None:
            images[letter] = disk.image
            continue
        if disk.size not in CYLINDERS:
            raise HarnessError('drive %s: a disk is normal or small, not %r' % (letter, disk.size))
        images[letter] = os.path.join(workdir, '%s.img' % letter)
        build_image(images[letter], disk.folder, disk.attributes, disk.order, CYLINDERS[disk.size])
    return images


def run_headless(autoexec, workdir, timeout, cycles='max'):
    """Runs one headless DOSBox session (no window, no sound) whose [autoexec] holds the
    lines `autoexec`; its configuration and HOME are in `workdir`. A session that does
    not end within `timeout` seconds raises HarnessError."""
    conf = os.path.join(workdir, 'dosbox.conf')
    with open(conf, 'w') as f:
        f.write('[sdl]\nusescancodes=false\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\n'
                'cycles=%s\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n'
                'tandy=off\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n'
                '[midi]\nmpu401=none\n[dos]\nems=false\nkeyboardlayout=none\n'
                '[autoexec]\n%s\n' % (cycles, '\n'.join(autoexec)))
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy', HOME=workdir)
    try:
        subprocess.run(['dosbox', '-conf', conf, '-noconsole', '-exit'], cwd=workdir, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError('DOSBox did not end within %g s (the program hangs?)' % timeout)


def run(binary, setup, workdir, capture_errors=False):
    """Runs `binary` in headless DOSBox on the drives of `setup` (see disk.py), built
    as images under `workdir`: it is copied into the current directory under the name
    `setup.program` first (none given: `setup.program` is typed as it stands). With
    `setup.free`, the current drive is then filled but for about that many bytes
    (FILLER.BIN in its root, left out when read back). With `capture_errors` the
    program runs under ERRFILE.COM, its handle 2 on a file, and the Result holds
    those bytes (without the hint of a WIN.INI off the PATH); otherwise handle 2 is
    the screen. Returns a Result; a run that does not end within the timeout raises
    HarnessError."""
    major, minor = dos_version(setup.dos)
    drive, directory = split_cd(setup.cd)
    if drive not in setup.drives:
        raise HarnessError('the current directory %s is on no drive of the run' % setup.cd)
    images = _build_images(setup, workdir)
    leave_out = {letter: [] for letter in setup.drives}
    if binary is not None:
        _, own = program_file(setup)
        copy_onto_image(images[drive], binary, own)
        leave_out[drive].append(own)
    if setup.free is not None:
        leave_free(images[drive], setup.free)
        leave_out[drive].append(FILLER)
    control = os.path.join(workdir, 'control')
    os.makedirs(control)
    with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
        f.write(setup.keys)
    if capture_errors:
        assemble_com(ERRFILE_SOURCE, os.path.join(control, 'ERRFILE.COM'))
    c = CONTROL_DRIVE + ':\\'
    lines = ['@echo off', 'ver set %d %d' % (major, minor),
             'SET PATH=' + (setup.path if setup.path is not None else ''),
             drive + ':', 'cd \\' + directory,
             _command(setup.program, setup.args, c, capture_errors)]
    lines += _exit_code_lines(c + 'EXIT.TXT') + ['exit']
    with open(os.path.join(control, 'RUN.BAT'), 'wb') as f:
        f.write(_batch(lines))
    autoexec = [_mount_line(letter, images[letter], disk)
                for letter, disk in sorted(setup.drives.items())]
    autoexec += ['mount %s "%s"' % (CONTROL_DRIVE, os.path.abspath(control)), c + 'RUN.BAT']
    run_headless(autoexec, workdir, setup.timeout or TIMEOUT)
    try:
        with open(os.path.join(control, 'OUT.TXT'), 'rb') as f:
            console = f.read()
        with open(os.path.join(control, 'EXIT.TXT'), 'rb') as f:
            exit_code = int(f.read().strip())
        errors = None
        if capture_errors:
            with open(os.path.join(control, 'ERR.TXT'), 'rb') as f:
                errors = DOS_WIN_INI_HINT.sub(b'', f.read(), 1)
    except (OSError, ValueError) as error:
        raise HarnessError('DOSBox left no console or exit code: %s' % error)
    trees = {letter: read_tree(images[letter], leave_out[letter])
             for letter, disk in setup.drives.items() if disk.image is None}
    return Result(console, exit_code, trees, errors)
