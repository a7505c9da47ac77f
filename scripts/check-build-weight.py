#!/usr/bin/env python3
"""Fails when a change makes the clean build markedly heavier than the figures recorded beside it.

A clean build's time is mostly the compiler reading headers, once per compiler run, so two figures
stand for it, both read without compiling anything (a few seconds):
  - compiler runs: how many compilations a clean build makes (the files of a target are compiled
    in batches; a target taken out of batching, or many files added, shows here);
  - headers: how many headers the composition root and the test rigs pull into every file that
    includes them (a header that starts including the world shows here).
The figures are in scripts/build-weight.json. A figure more than a tenth over its record fails;
one well under it is reported, so the record can be brought down with the change that earned it.

Usage: scripts/check-build-weight.py [build folder]   (default build/dev, configured)
"""
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARGIN = 0.10


def compile_entries(build):
    with open(os.path.join(build, 'compile_commands.json')) as f:
        return json.load(f)


def flags_of(entry):
    """The entry's command as a preprocessor run: no output, no precompiled header, no debug info."""
    args = shlex.split(entry['command'])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-o', '-c', '-include'):
            skip = True
            continue
        if a.startswith('-g') or a in ('-Winvalid-pch', '-Werror'):
            continue
        out.append(a)
    return out


def headers_of(header, entry):
    """Every header a file including `header` reads, counted from the compiler's own dependency list."""
    run = subprocess.run(flags_of(entry) + ['-x', 'c++', '-M', '-MG', os.path.join(ROOT, header)],
                         cwd=entry['directory'], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f'check-build-weight: could not read the headers of {header}:\n{run.stderr}')
    deps = run.stdout.replace('\\\n', ' ').split()[1:]
    return len(deps) - 1  # the header itself


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'dev')
    with open(os.path.join(ROOT, 'scripts', 'build-weight.json')) as f:
        record = json.load(f)
    entries = compile_entries(build)
    # A test program's flags see every layer, so every header below can be read with them.
    test_entry = next(e for e in entries if '/tst_App.dir/' in e['command'])
    figures = {'compiler runs': len(entries)}
    for header in record['headers']:
        figures[f'headers of {header}'] = headers_of(header, test_entry)
    recorded = {'compiler runs': record['compiler runs']}
    recorded.update({f'headers of {h}': n for h, n in record['headers'].items()})

    heavier = []
    for name, value in figures.items():
        limit = recorded[name]
        note = ''
        if value > limit * (1 + MARGIN):
            note = '  << more than a tenth over the record'
            heavier.append(name)
        elif value < limit * (1 - MARGIN):
            note = '  (well under the record: lower it in scripts/build-weight.json)'
        print(f'   {name}: {value} (record {limit}){note}')
    if heavier:
        print('The clean build became markedly heavier: ' + ', '.join(heavier) + '.\n'
              'Find what pulls the weight in (an include that a forward declaration would spare, a '
              'target taken out of batching) or, if it is worth it, raise the record in '
              'scripts/build-weight.json with the change and say why.', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
