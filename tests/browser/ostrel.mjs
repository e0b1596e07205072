// Browser tests - the built ostrel (OSTREL_PATH, from CTest's runner) run as a user runs it; scratch folders.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const examplesDir = fileURLToPath(new URL('../../examples/', import.meta.url));

export function ostrelPath() {
  const program = process.env.OSTREL_PATH;
  if (!program) throw new Error('OSTREL_PATH is not set: run the tests through CTest, or set it to ostrel');
  return program;
}

// Runs ostrel with these arguments; throws with its standard error when it fails.
export function runOstrel(args) {
  try {
    return execFileSync(ostrelPath(), args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    throw new Error(`ostrel ${args.join(' ')} failed (${error.status ?? error.signal}):\n${error.stderr}`);
  }
}

// Writes the page of the PLY file into the folder; returns the page's path.
export function writePage(plyPath, folder, pageName = path.basename(plyPath, '.ply') + '.html') {
  const page = path.join(folder, pageName);
  runOstrel(['--quiet', '--html', page, plyPath]);
  return page;
}

// A folder of its own for one test file, removed when the process ends.
export function scratchFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ostrel-browser-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}
