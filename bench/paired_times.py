#!/usr/bin/env python3
"""Benchmark helper - whole commands timed in alternating rounds, with medians of wall, user and system time and peak memory.

    bench/paired_times.py [--runs N] [--taskset CPUS] COMMAND -- COMMAND [-- COMMAND ...]

Each round runs every command once, in turn, so that drift in the machine's
speed touches them alike; one unmeasured round goes first. Standard output of
the commands is discarded.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null)
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"paired_times: {' '.join(command)} failed ({status})")
    return wall, usage.ru_utime, usage.ru_stime, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--taskset", help="run every command under taskset -c CPUS")
    parser.add_argument("commands", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    commands, current = [], []
    for word in options.commands:
        if word == "--":
            if current:
                commands.append(current)
            current = []
        else:
            current.append(word)
    if current:
        commands.append(current)
    if not commands:
        parser.error("no command given")
    if options.taskset:
        commands = [["taskset", "-c", options.taskset] + command for command in commands]

    results = [[] for _ in commands]
    for round_ in range(options.runs + 1):
        for i, command in enumerate(commands):
            measured = run(command)
            if round_ > 0:
                results[i].append(measured)
    first = None
    for command, runs in zip(commands, results):
        wall = statistics.median(r[0] for r in runs) * 1000
        user = statistics.median(r[1] for r in runs) * 1000
        system = statistics.median(r[2] for r in runs) * 1000
        peak = max(r[3] for r in runs) / 1024
        first = first or wall
        print(f"{wall:8.1f} ms  {wall / first:5.2f}x  user {user:6.1f}  sys {system:6.1f}  peak {peak:7.1f} MiB  "
              f"{' '.join(command)}")


if __name__ == "__main__":
    main()
