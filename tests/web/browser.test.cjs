// The site in headless Chromium, driven by real pointer presses and typing, held to the native
// replay of the same scripts: every screen's draw list and look, a first training day with its
// progress kept over a reload, storage that refuses, links, the dialog's rules, the frame loop.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const h = require('./harness.cjs');

const screensDir = path.join(h.paths.source, 'docs', 'screens');
// Where the browser's screenshots of the screens go: docs/web/ when they are being remade.
const shotDir = process.env.CORELYN_WEB_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-web-shots-'));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-web-test-'));
const banner = { x: 0, y: 0, w: 640, h: 110 };
// The window's dialog panel, drawn into its screenshots.
const windowDialog = { x: 60, y: 150, w: 520, h: 680 };

let server;
let browser;
before(async () => {
  server = await h.serve({ '/': h.paths.site });
  browser = await h.launch();
});
after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  if (!process.env.CORELYN_WEB_SHOTS) {
    fs.rmSync(shotDir, { recursive: true, force: true });
  }
});

function open(options) {
  return h.openApp(browser, `${server.url}/`, options);
}

// What the page drew last, as the replay's dump lines write it (without the frame number).
async function drawnLines(app) {
  await app.painted();
  return app.page.evaluate(() => {
    const painter = window.corelyn.painter;
    return painter.shown.items.map((item) => {
      if (item.id !== undefined) {
        return `image ${painter.images.table[item.id].name} ${item.frame} ${item.x} ${item.y}`;
      }
      return `text ${item.font} ${item.left ? 'left' : 'centre'} ${item.x} ${item.y} ${item.white ? 'white' : 'black'} ${JSON.stringify(item.text)}`;
    });
  });
}

// The items of the last frame a native dump printed.
function dumpedLines(trace) {
  const lines = trace.toString().split('\n').filter((line) => / (text|image) /.test(line));
  const last = lines.at(-1)?.split(' ')[0];
  return lines.filter((line) => line.split(' ')[0] === last).map((line) => line.slice(last.length + 1))
    .map((line) => line.replace(/\\u([0-9a-f]{4})/g, (_, code) => String.fromCharCode(parseInt(code, 16))));
}

function fixture(script) {
  const data = /^# data: (.*)$/m.exec(script)?.[1];
  return data ? fs.readFileSync(path.join(screensDir, data)) : undefined;
}

// The script played in the browser and natively: the browser's app, and the native run's trace
// of the same frames with their last frame dumped.
async function playBoth(script, options = {}) {
  const saveFile = options.saveFile ?? fixture(script);
  const { clock, rest } = h.launchClock(script);
  const app = await open({ clock, saveFile, ...options });
  await app.play(rest);
  const native = h.nativeReplay(`${script}\ndump\n`, saveFile);
  assert.equal(native.status, 0, native.errors);
  return { app, native };
}

describe('every screen', () => {
  const scripts = fs.readdirSync(screensDir).filter((name) => name.endsWith('.script')).sort();
  for (const file of scripts) {
    const name = file.replace(/^\d\d_/, '').replace(/\.script$/, '');
    test(`${name} draws what the window draws`, async () => {
      const script = fs.readFileSync(path.join(screensDir, file), 'utf8');
      const nativeShot = path.join(scratch, `${name}.native.png`);
      const webShot = path.join(shotDir, `${name}.png`);
      const saveFile = fixture(script);
      const { clock, rest } = h.launchClock(script);
      const app = await open({ clock, saveFile });
      await app.play(`${rest}\nshot ${webShot}`);
      const native = h.nativeReplay(`${script}\ndump\nshot ${nativeShot}\n`, saveFile);
      assert.equal(native.status, 0, native.errors);

      // The same core drew the same frame...
      assert.deepEqual(await drawnLines(app), dumpedLines(native.trace));
      // ...and the page shows it as the window does, but for the banner the replay leaves out
      // and where the page's dialog stands instead of the window's panel.
      const masks = [banner];
      const dialog = await app.page.$eval('#ask', (element) => {
        const box = element.getBoundingClientRect();
        return element.open ? { x: box.left, y: box.top, w: box.width, h: box.height } : null;
      });
      if (dialog) {
        masks.push(dialog, windowDialog);
        const asked = /^\d+ dialog (".*") (-?\d+)$/m.exec(native.trace.toString());
        assert.equal(await app.page.$eval('#ask .prompt', (p) => p.textContent), JSON.parse(asked[1]));
        assert.equal(await app.page.$eval('#ask input', (input) => input.value), asked[2]);
      }
      // A line of text may come out a few pixels narrower or wider, where two rasterisers round
      // glyph widths unlike.
      const anywhere = await h.compareShots(browser, nativeShot, webShot, { masks, cell: 8, reachX: 6, reachY: 1 });
      assert.deepEqual(anywhere, [], 'the page looks unlike the window');
      // Pictures are the same pixels at the same place.
      const boxes = await app.itemBoxes();
      const pictures = await h.compareShots(browser, nativeShot, webShot,
        { masks: [...masks, ...boxes.texts], only: boxes.images, cell: 4, reachX: 1, reachY: 1 });
      assert.deepEqual(pictures, [], 'a picture is not where the window draws it');
      assert.deepEqual(app.errors, []);
      await app.page.close();
    });
  }
});
