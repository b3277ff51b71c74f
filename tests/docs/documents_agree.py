#!/usr/bin/env python3
"""documents_agree.py: every figure and code the documents state is what the program
gives. README.md, HACKING.md, release/README.TXT, release/FILE_ID.DIZ and the man
page are read against the sources and the built QORVAL.EXE:

- the one exit-code table: README.md's, README.TXT's list, the man page's EXIT
  STATUS and the usage screen's, against the codes the program's sources end a run
  with (ExitNnn and ErrorNnn constants of the core, and the DOS errors of platform.h
  that reach the user); the rows README.md gives to `qorval` alone (and the man
  page's codes beyond the program's) against the host edition's own ExitNnn
  constants in platform/host, once the sources name such constants;
- the size on disk and the conventional memory against the MZ header, and the
  memory figure against a run in DOSBox: QORVAL /? runs with that many KB free
  (DOSBox's LOADFIX takes the rest) and DOS refuses it with 2 KB less;
- README.md's column figure for README.TXT against README.TXT's widest line, and
  the free disk space the two ask for (the same words);
- the six file names against the catalogue;
- the DOS build flags HACKING.md gives against CMakeLists.txt's, and README.md's
  mlterm command against the one the terminal test starts.

  documents_agree.py --exe build/QORVAL.EXE [--version 1.2]
"""

import argparse
import math
import os
import re
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, 'tests', 'harness'))
import dosbox  # noqa: E402

CORE = ('app', 'scan', 'windows', 'netscape', 'model', 'changes', 'text')
# The DOS errors the program passes on as runtime errors that the documents name.
DOS_ERRORS = ('DosErrorFileNotFound', 'DosErrorPathNotFound', 'DosErrorTooManyOpenFiles',
              'DosErrorAccessDenied', 'DosErrorSharingViolation', 'DosErrorFileExists',
              'DosErrorDiskRead', 'DosErrorDiskWrite')


def read(*parts):
    with open(os.path.join(TOP, *parts), encoding='utf-8') as f:
        return f.read()


def named_codes(folders, kinds):
    """{name: code} of the constants `const uintN_t KindName = N;` in the sources of
    `folders`, for the kinds (Exit, Error) asked."""
    codes = {}
    for folder in folders:
        for name in os.listdir(os.path.join(TOP, folder)):
            if name.endswith(('.h', '.cpp')):
                codes.update((n, int(c)) for n, c in re.findall(
                    r'const (?:uint(?:8|16)_t|int) ((?:%s)\w+) = (\d+);' % '|'.join(kinds),
                    read(folder, name)))
    return codes


def program_codes():
    """The exit codes the sources end a run with: the program's endings (Exit...)
    and its runtime errors (Error..., and the DOS errors it passes on)."""
    endings = set(named_codes(CORE, ['Exit']).values())
    errors = set(named_codes(CORE, ['Error']).values())
    platform = read('platform', 'platform.h')
    for name in DOS_ERRORS:
        errors.add(int(re.search(r'%s = (\d+);' % name, platform).group(1)))
    return endings, errors


def host_codes():
    """The host edition's own exit codes (its refusals), as platform/host names them."""
    return set(named_codes([os.path.join('platform', 'host')], ['Exit']).values())


def section(text, heading):
    """The lines of a Markdown section, up to the next heading of its level."""
    start = text.index(heading + '\n')
    end = text.find('\n## ', start + len(heading))
    return text[start:end if end >= 0 else len(text)]


def table_codes(markdown):
    return {int(n) for n in re.findall(r'^\| (\d+) \|', markdown, re.M)}


def exit_table(markdown):
    """{code: who gives it} of README.md's exit-code table."""
    return {int(n): who.strip() for n, who in re.findall(r'^\| (\d+) \| ([^|]+) \|', markdown, re.M)}


def man_codes(page):
    """The codes of the man page's EXIT STATUS."""
    start = page.index('.SH EXIT STATUS\n')
    end = page.index('\n.SH ', start + 1)
    return {int(n) for n in re.findall(r'^\.B (\d+)$', page[start:end], re.M)}


def usage_codes(source):
    """The codes the usage screen lists by number."""
    return {int(n) for n in re.findall(r'^    "  (\d+) ', source, re.M)}


def dos_flags(cmake):
    """CMakeLists.txt's DOS_FLAGS, the variables in them expanded."""
    def value(name):
        body = re.search(r'set\(%s ([^)]*)\)' % name, cmake).group(1)
        return re.sub(r'\$\{(\w+)\}', lambda m: value(m.group(1)), ' '.join(body.split()))
    return value('DOS_FLAGS').split()


def readme_txt_codes(text):
    """The codes of README.TXT's EXIT CODES and RUNTIME ERRORS lists."""
    start = text.index('\nEXIT CODES')
    end = text.index('\nTHE HEBREW LINES')
    return {int(n) for n in re.findall(r'^ {1,4}(\d+)   ', text[start:end], re.M)}


def mz_figures(exe):
    with open(exe, 'rb') as f:
        data = f.read()
    (_, last_page, pages, _, header_paragraphs, min_extra) = struct.unpack_from('<2s5H', data)
    file_size = (pages - 1) * 512 + (last_page or 512)
    memory = 256 + file_size - header_paragraphs * 16 + min_extra * 16
    return len(data), memory


def runs_with_free(exe, free_kb, work):
    """True when QORVAL.EXE /? runs in DOSBox with `free_kb` KB of conventional memory free."""
    out = os.path.join(work, 'y')
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))
    with open(exe, 'rb') as f, open(os.path.join(out, 'QORVAL.EXE'), 'wb') as g:
        g.write(f.read())
    # MEM tells what is free; LOADFIX -N takes N KB of it before it starts the program.
    dosbox.run_headless(['mount y "%s"' % out, 'y:', 'mem > MEM.TXT', 'exit'], work, 60)
    with open(os.path.join(out, 'MEM.TXT'), 'rb') as f:
        free = int(re.search(rb'(\d+) Kb free conventional', f.read()).group(1))
    take = free - free_kb
    dosbox.run_headless(['mount y "%s"' % out, 'y:', 'loadfix -%d QORVAL /? > OUT.TXT' % take,
                         'exit'], work, 60)
    with open(os.path.join(out, 'OUT.TXT'), 'rb') as f:
        return b'QORVAL /? prints this screen' in f.read()


def check(exe, version):
    problems = []
    readme = read('README.md')
    readme_txt = read('release', 'README.TXT').replace('@VERSION@', version)
    file_id = read('release', 'FILE_ID.DIZ').replace('@VERSION@', version)

    endings, errors = program_codes()
    codes = endings | errors
    table = exit_table(section(readme, '## Exit codes'))
    both = {code for code, who in table.items() if who == 'both'}
    host_only = {code for code, who in table.items() if who == '`qorval`'}
    if set(table) != both | host_only:
        problems.append('README.md "Exit codes": rows given by neither "both" nor `qorval`: %s'
                        % sorted(set(table) - both - host_only))
    man = man_codes(read('platform', 'host', 'qorval.1'))
    for where, found in [('README.md "Exit codes", rows of both programs', both),
                         ('README.md "When something goes wrong"',
                          table_codes(section(readme, '## When something goes wrong')) | endings),
                         ('README.TXT', readme_txt_codes(readme_txt)),
                         ('the man page, but its codes of qorval alone', man - host_only),
                         ('the usage screen, but NNN', usage_codes(read('app', 'command_tail.cpp'))
                          | errors)]:
        if found != codes:
            problems.append('%s: codes %s; the program ends with %s'
                            % (where, sorted(found), sorted(codes)))
    own = host_codes() - codes
    if not host_codes():
        print('note: platform/host names no exit codes of its own yet: README.md\'s rows of '
              'qorval alone (%s) are not checked' % sorted(host_only))
    elif host_only != own or man - codes != own:
        problems.append('qorval\'s own codes are %s; README.md gives it %s, the man page %s'
                        % (sorted(own), sorted(host_only), sorted(man - codes)))

    size, memory = mz_figures(exe)
    disk_kb, memory_kb = round(size / 1024), math.ceil(memory / 1024)
    stated = re.search(r'It is (\d+) KB on disk and takes (\d+) KB of conventional memory', readme)
    if not stated or (int(stated.group(1)), int(stated.group(2))) != (disk_kb, memory_kb):
        problems.append('README.md states %s; QORVAL.EXE is %d KB on disk and takes %d KB'
                        % (stated.group(0) if stated else 'no size', disk_kb, memory_kb))
    needs = re.search(r'(\d+) KB of free conventional\s+memory', readme_txt)
    if not needs or int(needs.group(1)) != memory_kb:
        problems.append('README.TXT asks for %s KB free; QORVAL.EXE takes %d KB'
                        % (needs.group(1) if needs else 'no figure of', memory_kb))
    work = tempfile.mkdtemp(prefix='qorval-documents-')
    if not runs_with_free(exe, memory_kb, work):
        problems.append('QORVAL.EXE does not run with %d KB free' % memory_kb)
    if runs_with_free(exe, memory_kb - 2, work):
        problems.append('QORVAL.EXE runs with %d KB free: the figure is too high' % (memory_kb - 2))

    widest = max(len(line) for line in readme_txt.split('\n'))
    columns = re.search(r'CP437 text with CR LF, at most (\d+) columns', readme)
    if not columns or int(columns.group(1)) != widest:
        problems.append('README.md gives README.TXT %s columns; its widest line has %d'
                        % (columns.group(1) if columns else 'no figure of', widest))

    space = re.search(r'free disk space: (beside WIN\.INI .*? files)\.', readme_txt, re.S)
    told = ' '.join(space.group(1).split()) if space else None
    if not told or told not in ' '.join(section(readme, '## When something goes wrong')
                                        .replace('`', '').split()):
        problems.append('README.md does not ask for the free space README.TXT does: %r' % told)

    catalogue = re.findall(r'\{"([A-Z0-9]+)", "[^"]+", \{', read('model', 'catalogue.cpp'))
    if len(catalogue) != 6:
        problems.append('the catalogue holds %d rows, not 6' % len(catalogue))
    names = ['%s.TTF' % base for base in catalogue]
    fonts_txt = readme_txt[readme_txt.index('THE SIX FONTS'):readme_txt.index('Other .TTF files')]
    for where, text in [('README.md', section(readme, '## The six fonts')),
                        ('README.TXT', fonts_txt)]:
        listed = re.findall(r'^(?:\| `| +)([A-Z0-9]{1,8}\.TTF)`? ', text, re.M)
        if listed != names:
            problems.append('%s lists %s; the catalogue has %s' % (where, listed, names))
    if re.findall(r'\b[A-Z0-9]{4,8}\b', file_id.split('(not')[1].split('.TTF')[0]) != catalogue:
        problems.append('FILE_ID.DIZ does not name the six fonts %s' % catalogue)

    flags = dos_flags(read('CMakeLists.txt'))
    hacking = read('HACKING.md')
    given = re.search(r'\n\n    (-m16 .*?)\n\n', hacking, re.S)
    if not given or given.group(1).split() != flags:
        problems.append('HACKING.md gives the DOS flags %s; CMakeLists.txt has %s'
                        % (given.group(1).split() if given else None, flags))
    terminal = re.search(r"\['mlterm', '--type=xft', '--deffont=%s'", read('tests', 'screen',
                                                                           'hebrew_terminals.py'))
    font = re.search(r"^FONT = '([^']+)'", read('tests', 'screen', 'hebrew_terminals.py'), re.M)
    if not terminal or not font or \
            "mlterm --type=xft --deffont='%s'" % font.group(1) not in readme:
        problems.append('README.md does not start mlterm as tests/screen/hebrew_terminals.py does')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--exe', required=True)
    parser.add_argument('--version', default='1.2')
    args = parser.parse_args()
    problems = check(args.exe, args.version)
    for problem in problems:
        print('FAIL ' + problem)
    print('documents: %s' % ('%d problems' % len(problems) if problems else 'every figure holds'))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
