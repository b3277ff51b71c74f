#!/usr/bin/env python3
"""readme_recipes.py: README.md's recipes, run as they stand, with HOME a fresh
folder that holds the sample disk as ~/dos (QORVAL.EXE in ~/dos/FONTS):

- the DOSBox recipes on a folder (typed at the prompt, and the [autoexec] form) and
  on a disk image, answered Y: each must install the six fonts and keep DOSBox's Z:\\
  on the PATH; the folder recipe without its SET PATH line must stop with "Cannot
  find  WIN.INI, aborting", as the README says it does;
- the image recipe's own commands (bash), which must make an image DOSBox mounts as
  the README mounts it, of whole cylinders of 16 heads and 63 sectors, its partition
  table and boot sector saying so, raw for QEMU (qemu-img), clean (fsck.fat -n) and
  taken by the host edition; and the README's word on other sizes: a 64 MB image of
  qemu-img that DOSBox cannot mount without the -size the README computes, and
  mounts with it;
- the host edition's folder recipe run while a DOSBox has the folder mounted: DOSBox
  shows the new fonts only after the README's RESCAN;
- the release recipe's configure line, after which `ctest -R release` finds the
  release test; and `cmake --install` as README.md gives it, which must install the
  program and its man page.

  readme_recipes.py --exe build/QORVAL.EXE --host build/qorval --build build
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, HERE)
import dosbox  # noqa: E402

README = os.path.join(TOP, 'README.md')
FOLDER = '## QORVAL.EXE in DOSBox, on a folder'
IMAGE = '## QORVAL.EXE in DOSBox, on a disk image'
HOST_FOLDER = "## qorval on an emulator's drive folder"
RELEASE = '## The DOS release'
INSTALL = '## Installing qorval'
NO_WIN_INI = b'Cannot find  WIN.INI, aborting'
INSTALLED = b'Rewriting C:\\WINDOWS\\WIN.INI .. Installing fonts .. Done'
CYLINDER = 16 * 63 * 512
# A DOS program that waits until the file D:\GO.TXT can be opened (the host side has
# done its part): open (3Dh) until it succeeds, a HLT between tries, then close.
WAIT_FOR_GO = bytes([0xB8, 0x00, 0x3D, 0xBA, 0x14, 0x01, 0xCD, 0x21, 0x73, 0x03, 0xF4, 0xEB,
                     0xF3, 0x89, 0xC3, 0xB4, 0x3E, 0xCD, 0x21, 0xC3]) + b'D:\\GO.TXT\0'


class Failure(Exception):
    pass


def section(heading):
    with open(README, encoding='utf-8') as f:
        text = f.read()
    start = text.index(heading + '\n')
    end = text.find('\n## ', start + len(heading))
    return text[start:end if end >= 0 else len(text)]


def blocks(heading):
    """The indented blocks under a heading of README.md, each as its lines."""
    found, block = [], []
    for line in section(heading).split('\n')[1:] + ['']:
        if line.startswith('    '):
            block.append(line[4:])
        elif block and line.strip() == '':
            found.append(block)
            block = []
        elif block:
            found.append(block)
            block = []
    return found


def dosbox_recipe(block):
    """A block of DOSBox lines (an [autoexec] block: its lines), ending with QORVAL."""
    lines = [l for l in block if l != '[autoexec]']
    if lines[-1].upper() != 'QORVAL':
        lines.append('QORVAL')  # the [autoexec] form leaves the program to be typed
    return lines


def run_dosbox(lines, home, timeout=60, wait=False):
    """Runs DOSBox lines with HOME at `home`; the program's keys and output go through
    the folder ~/ctl (as D:, or E: if D: is taken), and the PATH is noted after it.
    With `wait`, returns the DOSBox process at once."""
    control = os.path.join(home, 'ctl')
    os.makedirs(control, exist_ok=True)
    with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
        f.write(b'Y')
    letter = 'E' if any(l.lower().startswith(('mount d', 'imgmount d')) for l in lines) else 'D'
    if lines and lines[-1].upper() == 'QORVAL':
        lines = lines[:-1] + ['%s < %s:\\KEYS.TXT > %s:\\OUT.TXT' % (lines[-1], letter, letter),
                              'SET > %s:\\SET.TXT' % letter]
    conf = os.path.join(home, 'recipe.conf')
    with open(conf, 'w') as f:
        f.write('[cpu]\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\n'
                'mount %s ~/ctl\n' % letter.lower() + '\n'.join(lines + ['exit']) + '\n')
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    command = ['dosbox', '-conf', conf, '-noconsole', '-exit']
    if wait:
        return subprocess.Popen(command, cwd=home, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    done = subprocess.run(command, cwd=home, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)
    return done.stdout


def control_file(home, name):
    path = os.path.join(home, 'ctl', name)
    if not os.path.exists(path):
        return b''
    with open(path, 'rb') as f:
        return f.read()


def fresh_home(work, name, exe):
    """HOME with the sample disk as ~/dos, QORVAL.EXE in ~/dos/FONTS."""
    home = os.path.join(work, name)
    os.makedirs(home)
    subprocess.run([os.path.join(TOP, 'scripts', 'sample_disk.sh'), os.path.join(home, 'dos')],
                   check=True)
    shutil.copyfile(exe, os.path.join(home, 'dos', 'FONTS', 'QORVAL.EXE'))
    return home


def bash(lines, home, cwd=None):
    done = subprocess.run(['bash', '-e', '-c', '\n'.join(lines)], cwd=cwd or home,
                          env=dict(os.environ, HOME=home), capture_output=True, input=b'Y')
    if done.returncode != 0:
        raise Failure('%r ended with %d: %s' % (lines, done.returncode,
                                               (done.stdout + done.stderr).decode(errors='replace')))
    return done.stdout


def webfonts(home, image=None):
    if image:
        tree = dosbox.read_tree(image)
        return sorted(p for p in tree if p.startswith('WINDOWS\\WEBFONTS\\'))
    folder = os.path.join(home, 'dos', 'WINDOWS', 'WEBFONTS')
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def installed_problems(what, home, image=None):
    console = control_file(home, 'OUT.TXT')
    if INSTALLED not in console:
        return ['%s did not install:\n%s' % (what, console.decode('cp862'))]
    problems = []
    if len(webfonts(home, image)) != 13:  # six fonts, their .FOT files, the record
        problems.append('%s left %s in WEBFONTS' % (what, webfonts(home, image)))
    path = re.search(rb'^PATH=(.*?)\r?$', control_file(home, 'SET.TXT'), re.M)
    if not path or b'Z:\\' not in path.group(1).split(b';'):
        problems.append('%s took Z:\\ off the PATH: %r' % (what, path.group(0) if path else None))
    return problems


def check_folder(exe, work):
    first, autoexec = blocks(FOLDER)[:2]
    problems = []
    for what, block in (('the folder recipe', first), ('the [autoexec] recipe', autoexec)):
        home = fresh_home(work, what.split()[1].strip('[]'), exe)
        run_dosbox(dosbox_recipe(block), home)
        problems += installed_problems(what, home)
    bare = [l for l in dosbox_recipe(first) if not l.upper().startswith('SET PATH')]
    home = fresh_home(work, 'no-path', exe)
    run_dosbox(bare, home)
    if NO_WIN_INI not in control_file(home, 'OUT.TXT'):
        problems.append('without SET PATH the folder recipe did not stop for WIN.INI:\n%s'
                        % control_file(home, 'OUT.TXT').decode('cp862'))
    return problems


def image_form_problems(image, qorval, work):
    """What DOSBox, 86Box and QEMU need of a raw hard-disk image, and the host edition."""
    problems = []
    size = os.path.getsize(image)
    if size % CYLINDER:
        problems.append('the image is %d bytes, not whole cylinders of 16 heads and 63 sectors'
                        % size)
    with open(image, 'rb') as f:
        mbr = f.read(512)
        f.seek(63 * 512)
        boot = f.read(512)
    active, _, _, _, kind, end_head, end_sector, _, start, count = struct.unpack_from(
        '<BBBBBBBBII', mbr, 446)
    if (mbr[510:512], kind, start, end_head, end_sector & 0x3F) != (b'\x55\xaa', 6, 63, 15, 63):
        problems.append('the partition table is not one FAT16 partition from sector 63 in '
                        'cylinders of 16 heads and 63 sectors: %s' % mbr[446:462].hex())
    per_track, heads, hidden = struct.unpack_from('<HHI', boot, 24)
    if (heads, per_track, hidden) != (16, 63, 63) or start + count > size // 512:
        problems.append('the boot sector gives %d heads, %d sectors, %d hidden' % (heads, per_track,
                                                                                hidden))
    info = json.loads(subprocess.run(['qemu-img', 'info', '--output=json', image],
                                     capture_output=True, check=True).stdout)
    if info.get('format') != 'raw' or info.get('virtual-size') != size:
        problems.append('qemu-img takes it as %s of %s bytes' % (info.get('format'),
                                                                 info.get('virtual-size')))
    volume = os.path.join(work, 'volume.img')
    with open(image, 'rb') as f, open(volume, 'wb') as g:
        f.seek(63 * 512)
        g.write(f.read(count * 512))
    done = subprocess.run(['fsck.fat', '-n', volume], capture_output=True)
    os.remove(volume)
    if done.returncode != 0:
        problems.append('fsck.fat -n: ' + done.stdout.decode(errors='replace'))
    copy = os.path.join(work, 'host-copy.img')
    shutil.copyfile(image, copy)
    done = subprocess.run([qorval, '--drive', 'C=' + copy, '--cd', 'C:\\FONTS', '--console', 'raw'],
                          input=b'N', capture_output=True)
    os.remove(copy)
    if done.returncode != 0 or b'Please confirm (Y/N) ?  N' not in done.stdout:
        problems.append('the host edition does not take the image: exit %d, %r'
                        % (done.returncode, done.stderr))
    return problems


def check_image(exe, qorval, work):
    text = section(IMAGE)
    make, mount = [b for b in blocks(IMAGE) if b[0] == 'cd ~' or b[0].startswith('imgmount')]
    problems = []
    home = fresh_home(work, 'image', exe)
    bash(make, home)
    image = os.path.join(home, 'dos.img')
    problems += image_form_problems(image, qorval, work)
    run_dosbox(dosbox_recipe(mount), home)
    problems += installed_problems('the image recipe', home, image)

    # Another size: the same image made by qemu-img at 64 MB.
    sized = re.search(r'`(imgmount c ~/dos\.img -size 512,63,16,(\d+) -t hdd -fs fat)`', text)
    count = re.search(r'`(echo \$\(\( \$\(stat -c %s ~/dos\.img\) / 516096 \)\))`', text)
    if not sized or not count:
        return problems + ['README.md gives no -size form of imgmount, or no way to count']
    home = fresh_home(work, 'qemu-img', exe)
    bash(['qemu-img create -q -f raw ~/dos.img 64M'] + make[:1] + make[2:], home)
    if bash([count.group(1)], home).strip() != sized.group(2).encode():
        problems.append('%s does not print %s' % (count.group(1), sized.group(2)))
    for line, mounts in ((mount[0], False), (sized.group(1), True)):
        run_dosbox([line, 'DIR C:\\ > D:\\DIR.TXT'], home)
        if (b'AUTOEXEC BAT' in control_file(home, 'DIR.TXT')) != mounts:
            problems.append('on a 64 MB image of qemu-img, %r %s' % (
                line, 'does not mount it' if mounts else 'mounts it: no -size needed'))
        os.remove(os.path.join(home, 'ctl', 'DIR.TXT')) if control_file(home, 'DIR.TXT') else None
    return problems


def check_rescan(exe, qorval, work):
    """The host edition's folder recipe beside a DOSBox that has the folder mounted."""
    command = [l for l in blocks(HOST_FOLDER)[0] if l.startswith('build/qorval')]
    if not command:
        return ['the host folder recipe names no build/qorval command']
    home = fresh_home(work, 'rescan', exe)
    os.makedirs(os.path.join(home, 'ctl'))
    with open(os.path.join(home, 'ctl', 'WAITGO.COM'), 'wb') as f:
        f.write(WAIT_FOR_GO)
    rescan = re.search(r'`(C:\\> RESCAN)`', section(HOST_FOLDER))
    if not rescan:
        return ['the host folder recipe does not say C:\\> RESCAN']
    mount = blocks(FOLDER)[0][:2]  # mount c ~/dos, c:
    lines = mount + ['DIR C:\\WINDOWS > D:\\LISTED.TXT', 'D:\\WAITGO.COM',
                     'DIR C:\\WINDOWS\\WEBFONTS > D:\\STALE.TXT', rescan.group(1)[4:],
                     'DIR C:\\WINDOWS\\WEBFONTS > D:\\FRESH.TXT']
    session = run_dosbox(lines, home, wait=True)
    try:
        deadline = time.time() + 30
        while not control_file(home, 'LISTED.TXT') and time.time() < deadline:
            time.sleep(0.1)
        bash([command[0].replace('build/qorval', qorval, 1)], home, cwd=TOP)
        open(os.path.join(home, 'ctl', 'GO.TXT'), 'w').close()
        session.wait(30)
    finally:
        if session.poll() is None:
            session.kill()
    stale, fresh = control_file(home, 'STALE.TXT'), control_file(home, 'FRESH.TXT')
    problems = []
    if len(webfonts(home)) != 13:
        problems.append('the host edition did not install: %s' % webfonts(home))
    if b'NTEXTMON TTF' in stale:
        problems.append('DOSBox saw the new fonts without RESCAN: the README need not say it')
    if fresh.count(b' TTF ') != 6 or fresh.count(b' FOT ') != 6:
        problems.append('after RESCAN DOSBox does not list the 12 files:\n%s' % fresh.decode('cp437'))
    return problems


def check_release_configure(work):
    """The release recipe's configure line makes a build that holds the release test."""
    block = blocks(RELEASE)[0]
    configure = [l for l in block if l.startswith('cmake -S . -B build')]
    problems = []
    if not any('--target release' in l for l in block) or not any('ctest -R release' in l for l in block):
        problems.append('the release recipe lacks the release target or ctest -R release')
    if not configure:
        return problems + ['the release recipe configures no build']
    build = os.path.join(work, 'release-build')
    done = subprocess.run(configure[0].replace('-B build', '-B ' + build).split(), cwd=TOP,
                          capture_output=True)
    if done.returncode != 0:
        return problems + ['%s failed: %s' % (configure[0], done.stderr.decode(errors='replace'))]
    listed = subprocess.run(['ctest', '-N', '-R', '^release$'], cwd=build, capture_output=True)
    if b'Total Tests: 1' not in listed.stdout:
        problems.append('after %r, ctest -R release finds: %s' % (configure[0],
                                                                  listed.stdout.decode()))
    return problems


def check_install(build, work):
    lines = [l for l in blocks(INSTALL)[0] if l.startswith('cmake --install build')]
    if not lines:
        return ['README.md gives no cmake --install build line']
    home = os.path.join(work, 'install-home')
    os.makedirs(home)
    bash([lines[0].replace('--install build', '--install ' + build)], home)
    problems = []
    for path in ('.local/bin/qorval', '.local/share/man/man1/qorval.1'):
        if not os.path.isfile(os.path.join(home, path)):
            problems.append('%s installs no ~/%s' % (lines[0], path))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', required=True, help='QORVAL.EXE as built')
    parser.add_argument('--host', required=True, help='the host edition as built')
    parser.add_argument('--build', required=True, help='the build folder')
    args = parser.parse_args()
    exe, qorval = os.path.abspath(args.exe), os.path.abspath(args.host)
    work = tempfile.mkdtemp(prefix='qorval-recipes-')
    checks = [('the DOSBox recipes on a folder', lambda: check_folder(exe, work)),
              ('the image recipe', lambda: check_image(exe, qorval, work)),
              ('the host folder recipe beside DOSBox', lambda: check_rescan(exe, qorval, work)),
              ('the release recipe', lambda: check_release_configure(work)),
              ('cmake --install', lambda: check_install(os.path.abspath(args.build), work))]
    failed = 0
    try:
        for what, check in checks:
            try:
                problems = check()
            except (OSError, subprocess.SubprocessError, dosbox.HarnessError, Failure,
                    ValueError) as error:
                problems = ['%s' % error]
            print('%s %s' % ('FAIL' if problems else 'ok  ', what))
            for problem in problems:
                print('    ' + problem)
            failed += bool(problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d passed, %d failed' % (len(checks) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
