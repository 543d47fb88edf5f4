// The replay built to WebAssembly for Node.js gives the native replay's trace, exit status, errors
// and save file, byte for byte: every script of tests/replay/ and seeded monkey scripts.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const childProcess = require('node:child_process');
const { test } = require('node:test');

const { paths, nativeReplay } = require('./harness.cjs');

const nodeReplay = [process.execPath, paths.nodeReplay];

function bothReplays(script, saveFile) {
  const native = nativeReplay(script, saveFile);
  const web = nativeReplay(script, saveFile, nodeReplay);
  return { native, web };
}

function assertSame({ native, web }) {
  assert.equal(web.status, native.status, web.errors);
  assert.equal(web.errors, native.errors);
  assert.ok(web.trace.equals(native.trace), 'the traces differ');
  assert.deepEqual(web.saveFile, native.saveFile);
}

const replayDir = path.join(paths.source, 'tests', 'replay');
for (const file of fs.readdirSync(replayDir).filter((name) => name.endsWith('.script')).sort()) {
  test(`tests/replay/${file} replays the same in WebAssembly`, () => {
    const before = path.join(replayDir, file.replace(/\.script$/, '.before.ini'));
    const runs = bothReplays(fs.readFileSync(path.join(replayDir, file)), fs.existsSync(before) ? fs.readFileSync(before) : null);
    assert.equal(runs.native.status, 0, runs.native.errors);
    assertSame(runs);
  });
}

// The soak's own event choice: presses on and beside every screen's bands, dialog answers and
// cancels, advert statuses, platform and clock changes and seeds, on a fresh store.
for (const seed of [1, 2, 3, 4, 5, 6]) {
  test(`the monkey's script of seed ${seed} replays the same in WebAssembly`, () => {
    const script = childProcess.execFileSync(paths.monkeyScript, [String(seed), '3000'], { maxBuffer: 1 << 26 });
    const runs = bothReplays(Buffer.concat([script, Buffer.from(`seed ${seed * 7919}\nwait 3\ndump\n`)]), null);
    assert.equal(runs.native.status, 0, runs.native.errors);
    assertSame(runs);
  });
}

// Where a script goes wrong, both say so alike.
test('a bad script fails the same in WebAssembly', () => {
  for (const script of ['wait 1\nanswer 3\n', 'press 1\n', 'clock 2026-02-30 10:00\n', 'wait 99999999999\n']) {
    assertSame(bothReplays(script, null));
  }
});
