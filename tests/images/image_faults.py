#!/usr/bin/env python3
"""image_faults.py: the host edition on disk images where something around the image
is hostile or goes wrong.

- Image names that mtools or a shell would expand (a command, a glob, a backslash):
  the named file is installed into, a file the expansion would name is not touched,
  no command runs.
- The image is held for the whole run: a lock taken by another program (flock) waits
  while the run is at its prompt, a second run is refused, and a writer that asks for
  the lock in a loop never leaves the volume unclean.
- A ~/.mtoolsrc and MTOOLS variables that change mtools' names, dates and columns
  change nothing.
- A directory with a Hebrew name (code page 862 bytes) is found on an image as on a
  drive folder, with the same console bytes.
- A copies' folder in $TMPDIR that a killed run left is removed by the next run; one
  whose run is alive, or held by a lock, stays.
- The image's own fsync failing ends the run with runtime error 101, WIN.INI old.
- mtools that copies a file out short (with mcopy's "Short write" and exit 0, or
  without a word): the read of that copy is runtime error 100 at its place, and
  nothing is changed after it (a short WIN.INI leaves the image as it was, a short
  font is never copied into WEBFONTS).
- The replace of WIN.INI keeps its hidden and system bits; when mtools fails to set
  them again, the run ends with runtime error 101 at ReplaceFile after the line that
  names where the old and the new text are, and both are there.
- A full root directory: QORVAL.EXE in DOSBox and qorval on the image end alike
  (runtime error 002 at the create, as DOSBox gives it).

  image_faults.py --host build/qorval --dos build/QORVAL.EXE
"""

import argparse
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import dosbox  # noqa: E402
import image  # noqa: E402
import image_kinds  # noqa: E402
from disk import Disk, Setup  # noqa: E402
from image_kinds import FIXTURE, OPTIONS, fill, mbr_fat16, run, until_prompt  # noqa: E402
from tally import Tally  # noqa: E402

# mtools as the tests use it to look at an image, with names in code page 862.
MTOOLS_ENV = dict(image_kinds.MTOOLS_ENV, LC_ALL='C.UTF-8', DEFAULT_CODEPAGE='862')


def digest(path):
    with open(path, 'rb') as f:
        return hash(f.read())


def fresh_image(work, name='c.img'):
    """The fixture on a FAT16 hard-disk image named `name` in `work`; its offset."""
    path, _, offset = mbr_fat16(work)
    fill(path, offset)
    target = os.path.join(work, name)
    os.rename(path, target)
    return target, offset


def installed(done, reference):
    """The problems of a run that should have installed as the folder run did."""
    problems = []
    if (done.returncode, done.stdout) != (reference.returncode, reference.stdout):
        problems.append('exit %d, console %s the folder run\'s; stderr %r'
                        % (done.returncode, 'differs from' if done.stdout != reference.stdout
                           else 'as', done.stderr[:300]))
    return problems


# ---- Hostile names --------------------------------------------------------------------

# (what, the image's name, a file the name would expand to, or None)
NAMES = [
    ('a command in the name', 'w$(touch RAN).img', None),
    ('a command in backquotes', 'w`touch RAN`.img', None),
    ('a glob that matches another file', 'disk[1].img', 'disk1.img'),
    ('a ? that matches another file', 'd?sk.img', 'disk.img'),
    ('a backslash', 'x\\y.img', 'xy.img'),
]


def check_name(qorval, folder_run, name, decoy, work):
    reference, folder = folder_run
    path, offset = fresh_image(work, name)
    if decoy:
        shutil.copyfile(path, os.path.join(work, decoy))
        kept = digest(os.path.join(work, decoy))
    done = subprocess.run([qorval, '--drive', 'C=' + name] + OPTIONS, input=b'Y', cwd=work,
                          capture_output=True, timeout=60)
    problems = installed(done, reference)
    if decoy and digest(os.path.join(work, decoy)) != kept:
        problems.append('%s, which the name would expand to, changed' % decoy)
    if os.path.exists(os.path.join(work, 'RAN')):
        problems.append('a command in the name ran')
    plain = os.path.join(work, 'plain.img')  # a name mtools reads back as it stands
    shutil.copyfile(path, plain)
    problems += image_kinds.same_folders(folder, image_kinds.read_back(plain, offset, work))
    return problems


# ---- The hold on the image ------------------------------------------------------------


def lock_free(path):
    """True when another program could take an exclusive flock on the file now."""
    with open(path, 'rb') as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False


def check_held(qorval, work):
    """At the prompt the image is held: no flock for another program, a second run
    refused; after the run it is free again."""
    path, _ = fresh_image(work)
    process = subprocess.Popen([qorval, '--drive', 'C=' + path] + OPTIONS, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    problems = [] if until_prompt(process) else ['no prompt came']
    if lock_free(path):
        problems.append('another program can lock the image while the run is at its prompt')
    second = run(qorval, path)
    if second.returncode != 75 or b'holds the image locked' not in second.stderr:
        problems.append('a second run meanwhile: exit %d, %r' % (second.returncode, second.stderr))
    process.communicate(b'Y', timeout=60)
    if process.returncode != 0:
        problems.append('the run ends with exit %d' % process.returncode)
    if not lock_free(path):
        problems.append('the image is still locked after the run')
    return problems


def check_two_writers(qorval, work, rounds=8):
    """A writer that takes the lock for each of its writes (flock(1) around mcopy),
    in a loop, beside each of `rounds` installs: each install ends in 0 (or is refused
    while the writer holds the image, exit 75), and the volume stays clean with WIN.INI old
    or new."""
    problems = []
    note = os.path.join(work, 'NOTE.TXT')
    with open(note, 'wb') as f:
        f.write(b'another writer\r\n' * 300)
    old = open(os.path.join(FIXTURE, 'WINDOWS', 'WIN.INI'), 'rb').read()
    for n in range(rounds):
        path, offset = fresh_image(tempfile.mkdtemp(dir=work))
        stop = threading.Event()

        def writer():
            target = '%s@@%d' % (path, offset)
            while not stop.is_set():
                subprocess.run(['flock', path, 'mcopy', '-o', '-i', target, note, '::/NOTE.TXT'],
                               env=MTOOLS_ENV, capture_output=True)

        thread = threading.Thread(target=writer)
        thread.start()
        time.sleep(0.05)
        done = run(qorval, path)
        stop.set()
        thread.join()
        if done.returncode not in (0, 75) or (done.returncode == 75 and
                                             b'holds the image locked' not in done.stderr):
            problems.append('round %d: exit %d, %r' % (n, done.returncode, done.stderr))
        try:
            image.check_volume(path, offset)
        except image.HarnessError as error:
            problems.append('round %d: %s' % (n, error.args[0].splitlines()[2:4]))
            continue
        back = image_kinds.read_back(path, offset, tempfile.mkdtemp(dir=work))
        win_ini = open(os.path.join(back, 'WINDOWS', 'WIN.INI'), 'rb').read()
        if done.returncode == 0 and win_ini == old:
            problems.append('round %d: WIN.INI is old after an install' % n)
    return problems


# ---- mtools' settings -----------------------------------------------------------------

HOSTILE_MTOOLSRC = '''MTOOLS_DOTTED_DIR=1
MTOOLS_TWENTY_FOUR_HOUR_CLOCK=0
MTOOLS_DATE_STRING="dd.mm.yyyy"
MTOOLS_NO_VFAT=0
MTOOLS_LOWER_CASE=1
DEFAULT_CODEPAGE=437
drive c: file="/dev/null"
'''


def check_mtoolsrc(qorval, folder_run, work):
    reference, folder = folder_run
    path, offset = fresh_image(work)
    home = os.path.join(work, 'home')
    os.makedirs(home)
    rc = os.path.join(home, '.mtoolsrc')
    with open(rc, 'w') as f:
        f.write(HOSTILE_MTOOLSRC)
    env = dict(os.environ, HOME=home, MTOOLSRC=rc, MTOOLS_DOTTED_DIR='1', MTOOLS_NO_VFAT='0',
               MCWD=os.path.join(home, 'mcwd'), LC_ALL='C')
    done = subprocess.run([qorval, '--drive', 'C=' + path] + OPTIONS, input=b'Y', env=env,
                          capture_output=True, timeout=60)
    problems = installed(done, reference)
    problems += image_kinds.same_folders(folder, image_kinds.read_back(path, offset, work))
    return problems


# ---- A Hebrew directory name ----------------------------------------------------------

HEBREW = bytes([0x94, 0x85, 0x8D, 0x9A, 0x89, 0x8C])  # six letters of code page 862


def check_hebrew(qorval, work):
    """The fonts in a directory with a Hebrew name: the image run prints what the
    folder run prints, and both leave the same WIN.INI and backup."""
    folder = os.path.join(work, 'folder')
    shutil.copytree(FIXTURE, folder)
    fonts = os.path.join(os.fsencode(folder), HEBREW)
    os.rename(os.path.join(folder, 'FONTS'), fonts)
    path, _, offset = image_kinds.mbr_fat16(work)
    hebrew = HEBREW.decode('cp862')
    where = '%s@@%d' % (path, offset)
    for directory in ('WINDOWS', 'DOS', hebrew):
        subprocess.run(['mmd', '-i', where, '::/' + directory], env=MTOOLS_ENV, check=True)
    for base, _, files in os.walk(os.fsencode(folder)):
        for name in files:
            source = os.path.join(base, name)
            target = os.path.relpath(source, os.fsencode(folder)).decode('cp862')
            subprocess.run(['mcopy', '-i', where, source, '::/' + target], env=MTOOLS_ENV, check=True)
    cd = b'C:\\' + HEBREW
    command = ['--cd', cd, '--path', 'C:\\DOS;C:\\WINDOWS', '--console', 'raw']
    on_folder = subprocess.run([qorval, '--drive', 'C=' + folder] + command, input=b'Y',
                               capture_output=True, timeout=60)
    on_image = subprocess.run([qorval, '--drive', 'C=' + path] + command, input=b'Y',
                              capture_output=True, timeout=60)
    problems = []
    if on_folder.returncode != 0 or b'Done' not in on_folder.stdout:
        problems.append('the folder run: exit %d' % on_folder.returncode)
    if (on_image.returncode, on_image.stdout) != (on_folder.returncode, on_folder.stdout):
        problems.append('the image run: exit %d, %r; the console differs from the folder run'
                        % (on_image.returncode, on_image.stderr))
    for dos, host in (('WINDOWS/WIN.INI', b'WINDOWS/WIN.INI'),
                      (hebrew + '/WIN.S00', HEBREW + b'/WIN.S00')):
        got = subprocess.run(['mtype', '-i', where, '::/' + dos], env=MTOOLS_ENV,
                             capture_output=True).stdout
        if got != open(os.path.join(os.fsencode(folder), host), 'rb').read():
            problems.append('%s differs from the folder run\'s' % dos)
    return problems


# ---- The copies' folder of a killed run -----------------------------------------------

def dead_pid():
    child = subprocess.Popen(['true'])
    child.wait()
    return child.pid


def check_left_copies(qorval, work):
    temporary = os.path.join(work, 'tmp')
    os.makedirs(temporary)
    sleeper = subprocess.Popen(['sleep', '60'], stdout=subprocess.DEVNULL)
    killed, living = 'qorval-image-%d-Killed' % dead_pid(), 'qorval-image-%d-Living' % sleeper.pid
    # A folder whose process this system does not know (a run in another PID
    # namespace) but whose lock is held is in use.
    locked = 'qorval-image-%d-Locked' % dead_pid()
    folders = {killed: False, living: True, locked: True}
    for name in folders:
        os.makedirs(os.path.join(temporary, name))
        with open(os.path.join(temporary, name, '7'), 'wb') as f:
            f.write(b'a copy')
    held = os.open(os.path.join(temporary, locked), os.O_RDONLY)
    fcntl.flock(held, fcntl.LOCK_EX)
    path, _ = fresh_image(work)
    done = subprocess.run([qorval, '--drive', 'C=' + path] + OPTIONS, input=b'N', capture_output=True,
                          env=dict(os.environ, TMPDIR=temporary), timeout=60)
    problems = [] if done.returncode == 0 else ['exit %d, %r' % (done.returncode, done.stderr)]
    left = set(os.listdir(temporary))
    for name, kept in folders.items():
        if (name in left) != kept:
            problems.append('%s is %s' % (name, 'gone' if kept else 'still there'))
    os.close(held)
    sleeper.kill()
    sleeper.wait()
    return problems


# ---- The image's own fsync -------------------------------------------------------------

def check_sync_error(qorval, work):
    """The second fsync of the image (after the backup's contents are stored) fails."""
    path, offset = fresh_image(work)
    done = subprocess.run(['strace', '-qq', '-o', '/dev/null', '-P', path, '-e', 'trace=fsync',
                           '-e', 'inject=fsync:error=EIO:when=2', qorval, '--drive', 'C=' + path]
                          + OPTIONS, input=b'Y', capture_output=True, timeout=60)
    problems = []
    if done.returncode != 101 or not done.stdout.rstrip().split(b'\n')[-1].startswith(
            b'Runtime error 101 at '):
        problems.append('exit %d, %r' % (done.returncode, done.stdout[-80:]))
    back = image_kinds.read_back(path, offset, work)
    if open(os.path.join(back, 'WINDOWS', 'WIN.INI'), 'rb').read() != \
            open(os.path.join(FIXTURE, 'WINDOWS', 'WIN.INI'), 'rb').read():
        problems.append('WIN.INI changed')
    return problems


# ---- mtools that fails -----------------------------------------------------------------

def failing_tool(work, command, when, script):
    """A folder to put first on the PATH, holding `command`: the real one, but for a
    call whose arguments match the shell pattern `when`, where `script` runs after it
    ($real the real command, $last its last argument)."""
    real = shutil.which(command)
    folder = os.path.join(work, 'tools')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, command), 'w') as f:
        f.write('#!/bin/sh\nreal=%s\nfor last; do :; done\ncase "$*" in\n  %s) %s ;;\n'
                '  *) exec "$real" "$@" ;;\nesac\n' % (real, when, script))
    os.chmod(os.path.join(folder, command), 0o755)
    return dict(os.environ, PATH=folder + os.pathsep + os.environ['PATH'])


# mcopy's copy out of a file cut to half its bytes, with its words for a full host
# disk and exit 0, or without a word.
SHORT_WITH_WORDS = ('"$real" "$@"; truncate -s %50 "$last"; '
                    'echo "Short write 8704 instead of 18432" >&2; exit 0')
SHORT_SILENT = '"$real" "$@"; truncate -s %50 "$last"; exit 0'

# (what, the file on the image, the script, the place of the runtime error, whether
#  the image stays byte for byte as it was)
SHORT_FETCHES = [
    ('WIN.INI copied out short, with "Short write"', 'WINDOWS/WIN.INI', SHORT_WITH_WORDS,
     b'ReadTextLine', True),
    ('a font copied out short, with "Short write"', 'FONTS/NTXTPRO.TTF', SHORT_WITH_WORDS,
     b'CopyFile', False),
    ('a font copied out short without a word', 'FONTS/NTXTPRO.TTF', SHORT_SILENT, b'CopyFile', False),
]


def check_short_fetch(qorval, name, script, place, untouched, work):
    path, offset = fresh_image(work)
    before = digest(path)
    env = failing_tool(work, 'mcopy', '*"-n ::/%s "*' % name, script)
    done = subprocess.run([qorval, '--drive', 'C=' + path] + OPTIONS, input=b'Y', env=env,
                          capture_output=True, timeout=60)
    problems = []
    last = done.stdout.rstrip(b'\r\n').rpartition(b'\n')[2]
    if done.returncode != 100 or last != b'Runtime error 100 at ' + place + b'.':
        problems.append('exit %d, last line %r' % (done.returncode, last))
    if untouched and digest(path) != before:
        problems.append('the image changed')
    try:
        image.check_volume(path, offset)
    except image.HarnessError as error:
        problems.append(str(error))
    back = image_kinds.read_back(path, offset, work)
    copy = os.path.join(back, 'WINDOWS', 'WEBFONTS', os.path.basename(name))
    if os.path.exists(copy) and open(copy, 'rb').read() != open(os.path.join(FIXTURE, name), 'rb').read():
        problems.append('a short copy of %s is in WEBFONTS' % name)
    if open(os.path.join(back, 'WINDOWS', 'WIN.INI'), 'rb').read() != \
            open(os.path.join(FIXTURE, 'WINDOWS', 'WIN.INI'), 'rb').read():
        problems.append('WIN.INI changed')
    return problems


def attributes_of(path, offset, name):
    """The attribute letters of an entry on the image, as mattrib prints them."""
    listing = subprocess.run(['mattrib', '-i', '%s@@%d' % (path, offset), '::/' + name],
                             env=MTOOLS_ENV, capture_output=True, text=True).stdout
    return listing.split('::/')[0].replace(' ', '')


def check_kept_attributes(qorval, work, failing):
    """WIN.INI hidden and system: the replace gives the new file both bits; with
    `failing`, mtools' setting of them fails."""
    path, offset = fresh_image(work)
    subprocess.run(['mattrib', '-i', '%s@@%d' % (path, offset), '+h', '+s', '::/WINDOWS/WIN.INI'],
                   env=MTOOLS_ENV, check=True)
    env = dict(os.environ)
    if failing:
        env = failing_tool(work, 'mattrib', '*+h*::/WINDOWS/WIN.INI', 'echo "mattrib: write error" >&2; exit 1')
    done = subprocess.run([qorval, '--drive', 'C=' + path] + OPTIONS, input=b'Y', env=env,
                          capture_output=True, timeout=60)
    problems = []
    try:
        image.check_volume(path, offset)
    except image.HarnessError as error:
        problems.append(str(error))
    back = image_kinds.read_back(path, offset, work)
    old = open(os.path.join(FIXTURE, 'WINDOWS', 'WIN.INI'), 'rb').read()
    if not failing:
        if done.returncode != 0 or 'H' not in attributes_of(path, offset, 'WINDOWS/WIN.INI') or \
                'S' not in attributes_of(path, offset, 'WINDOWS/WIN.INI'):
            problems.append('exit %d, WIN.INI %r' % (done.returncode,
                                                      attributes_of(path, offset, 'WINDOWS/WIN.INI')))
        if open(os.path.join(back, 'WINDOWS', 'WIN.INI'), 'rb').read() == old:
            problems.append('WIN.INI is old')
        return problems
    lines = done.stdout.rstrip(b'\r\n').split(b'\r\n')
    said = re.match(rb'C:\\WINDOWS\\WIN\.INI: old text in C:\\(\S+), new text in C:\\(\S+)$',
                    lines[-2] if len(lines) > 1 else b'')
    if done.returncode != 101 or lines[-1] != b'Runtime error 101 at ReplaceFile.' or not said:
        return problems + ['exit %d, %r' % (done.returncode, lines[-2:])]
    old_place, new_place = (os.path.join(back, *p.decode().split('\\')) for p in said.groups())
    if not os.path.exists(old_place) or open(old_place, 'rb').read() != old:
        problems.append('the old text is not in %s' % said.group(1))
    if not os.path.exists(new_place) or open(new_place, 'rb').read() == old:
        problems.append('the new text is not in %s' % said.group(2))
    return problems


# ---- A full root directory -------------------------------------------------------------

def check_full_root(qorval, exe, work):
    """The fonts in the root, which has no free entry: the backup cannot be made."""
    folder = os.path.join(work, 'C')
    shutil.copytree(FIXTURE, folder)
    for name in os.listdir(os.path.join(folder, 'FONTS')):
        os.rename(os.path.join(folder, 'FONTS', name), os.path.join(folder, name))
    path = os.path.join(work, 'c.img')
    dosbox.build_image(path, folder)
    dosbox.copy_onto_image(path, exe, 'QORVAL.EXE')
    where = '%s@@%d' % (path, dosbox.PARTITION_OFFSET)
    empty = os.path.join(work, 'empty')
    open(empty, 'wb').close()
    n = 0
    while subprocess.run(['mcopy', '-i', where, empty, '::/F%05d' % n], env=MTOOLS_ENV,
                         capture_output=True).returncode == 0:
        n += 1
    copy = path + '.host'
    shutil.copyfile(path, copy)
    setup = Setup(drives={'C': Disk(None, image=path)}, cd='C:\\', path='C:\\DOS;C:\\WINDOWS',
                  keys=b'Y', timeout=120)
    on_dos = dosbox.run(None, setup, os.path.join(work, 'dos'))
    on_host = subprocess.run([qorval, '--drive', 'C=' + copy, '--cd', 'C:\\', '--path',
                              'C:\\DOS;C:\\WINDOWS', '--console', 'raw'], input=b'Y',
                             capture_output=True, timeout=60)
    problems = []
    if on_dos.exit_code != 2 or not on_dos.console.endswith(b'Runtime error 002 at CreateTextFile.\r\n'):
        problems.append('DOSBox: exit %d, %r' % (on_dos.exit_code, on_dos.console[-60:]))
    if (on_host.returncode, on_host.stdout) != (on_dos.exit_code, on_dos.console):
        problems.append('the host: exit %d, %r' % (on_host.returncode, on_host.stdout[-60:]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (build/qorval)')
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    args = parser.parse_args()
    qorval, exe = os.path.abspath(args.host), os.path.abspath(args.dos)
    session = tempfile.mkdtemp(prefix='qorval-image-faults-')
    tally = Tally('image faults')
    report = tally.report

    def work():
        return tempfile.mkdtemp(dir=session)

    try:
        folder_run = image_kinds.folder_run(qorval, work())
        for what, name, decoy in NAMES:
            report('image name with ' + what, check_name(qorval, folder_run, name, decoy, work()))
        report('the image is held for the run', check_held(qorval, work()))
        report('a writer that takes the lock, beside the installs', check_two_writers(qorval, work()))
        report('a hostile ~/.mtoolsrc and MTOOLS variables', check_mtoolsrc(qorval, folder_run, work()))
        report('a Hebrew directory name', check_hebrew(qorval, work()))
        report('copies left by a killed run', check_left_copies(qorval, work()))
        report('the image\'s fsync fails', check_sync_error(qorval, work()))
        for what, name, script, place, untouched in SHORT_FETCHES:
            report(what, check_short_fetch(qorval, name, script, place, untouched, work()))
        report('the replace keeps WIN.INI hidden and system', check_kept_attributes(qorval, work(), False))
        report('the attributes of the new WIN.INI cannot be set', check_kept_attributes(qorval, work(), True))
        report('a full root directory, on DOSBox and on the host', check_full_root(qorval, exe, work()))
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return tally.close()


if __name__ == '__main__':
    sys.exit(main())
