// Serves the site on 127.0.0.1 and drives it in Debian's headless Chromium: a fresh profile per
// browser, the page's clock and frame loop under the test's hand, replay scripts played as real
// pointer presses and typing, and screenshots compared with the window's.
const { createRequire } = require('node:module');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const source = path.resolve(__dirname, '..', '..');
const nativeBuild = path.resolve(process.env.CORELYN_BUILD ?? path.join(source, 'build'));
const webBuild = path.resolve(process.env.CORELYN_WEB_BUILD ?? path.join(source, 'build-web'));
const puppeteer = createRequire(path.join(webBuild, 'npm', 'package.json'))('puppeteer-core');

const paths = {
  source,
  site: path.join(webBuild, 'site'),
  nativeApp: path.join(nativeBuild, 'corelyn'),
  nodeReplay: path.join(webBuild, 'replay', 'corelyn-replay.js'),
  monkeyScript: path.join(nativeBuild, 'tests', 'monkey_script'),
};

const saveFileKey = 'corelyn/dud-azevazo/savedata.ini';
const reminderKey = 'corelyn/dud-azevazo/reminders';
const framePeriodMs = 1000 / 30;
// The strip of backup links below the canvas, in CSS pixels: a viewport this much taller than the
// canvas holds the canvas at its full size.
const stripHeight = 40;
const viewport = { width: 640, height: 960 + stripHeight, deviceScaleFactor: 1 };

// Serves directories by URL prefix ({ '/': site }) from a server process of its own, on a free port.
function serve(roots) {
  const server = childProcess.spawn(process.execPath,
    [path.join(__dirname, 'static_server.cjs'), ...Object.entries(roots).map(([prefix, dir]) => `${prefix}=${dir}`)],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) {
        // Closing resolves once the server is gone, so nothing answers on its port any more.
        const ended = new Promise((done) => server.once('exit', done));
        resolve({ url: said.trim(), close: () => { server.kill(); return ended; } });
      }
    });
    server.once('exit', (code) => reject(new Error(`the site's server ended with ${code}`)));
  });
}

// Chromium with the flags that work headless here, a fresh profile, and no sandbox only for root.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Runs before the page's own scripts: time stands still unless the test moves it, a frame at a
// time; the wall clock reads what the test set; the save file is laid in storage once per tab;
// storage may refuse writes, or refuse to be touched at all. With the page's animation frames the
// test's, every wait on the page polls on a timer.
function pageShim(options) {
  const frameMs = 1000 / 30;
  let frames = 0;
  let wallBase = options.clockMs ?? null;
  const callbacks = [];
  const fakeNow = () => (frames * frameMs);
  performance.now = fakeNow;
  window.requestAnimationFrame = (callback) => callbacks.push(callback);
  window.cancelAnimationFrame = () => {};
  if (wallBase !== null) {
    const RealDate = Date;
    window.Date = class extends RealDate {
      constructor(...args) {
        if (args.length === 0) {
          super(wallBase + fakeNow());
        } else {
          super(...args);
        }
      }
      static now() {
        return wallBase + fakeNow();
      }
    };
  }
  window.__test = {
    frames(count) {
      frames += count;
      const due = callbacks.splice(0);
      for (const callback of due) {
        callback(fakeNow());
      }
    },
    setClock(ms) {
      wallBase = ms - fakeNow();
    },
  };
  if (options.saveFile !== undefined && !sessionStorage.getItem('corelyn-test-seeded')) {
    sessionStorage.setItem('corelyn-test-seeded', '1');
    localStorage.setItem(options.saveFileKey, options.saveFile);
  }
  if (options.storage === 'refuse-writes') {
    Storage.prototype.setItem = () => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  } else if (options.storage === 'refuse') {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('Access is denied for this document.', 'SecurityError');
      },
    });
  }
}

// A replay clock line's time, read in the page's time zone, which the tests set to UTC.
function clockMs(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})(?::(\d{2}))?$/.exec(text);
  if (!match) {
    throw new Error(`not a clock: ${text}`);
  }
  const [, y, mo, d, h, mi, s] = match.map(Number);
  return Date.UTC(y, mo - 1, d, h, mi, s || 0);
}

// The app in one tab, its time moved by the test.
class AppPage {
  constructor(page, options) {
    this.page = page;
    this.options = options;
    this.errors = [];
    this.opened = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error' && !/Failed to load resource/.test(message.text())) {
        this.errors.push(message.text());
      }
    });
  }

  // Waits until the app has run its launch frame and shown it.
  async booted() {
    await this.page.waitForFunction(() => window.corelyn?.loop && window.corelyn.painter.everShown,
      { polling: 10, timeout: 20000 });
    // The launch is the first frame of the script's first wait.
    this.launchUncounted = true;
  }

  async reload() {
    await this.page.reload();
    await this.booted();
  }

  async frames(count) {
    if (count > 0) {
      await this.page.evaluate((n) => window.__test.frames(n), count);
    }
  }

  async canvasBox() {
    return this.page.$eval('#screen', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return { x: box.left, y: box.top, width: box.width, height: box.height };
    });
  }

  // The page's point at the middle of a canvas unit.
  async pagePoint(x, y) {
    const box = await this.canvasBox();
    return { x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 960 };
  }

  // The texts of the frame on the canvas.
  async texts() {
    await this.painted();
    return this.page.$$eval('#screen-text p', (lines) => lines.map((line) => line.textContent));
  }

  async interstitialShows() {
    return (await this.texts()).includes('Get the Full Version');
  }

  // Closes the interstitial as a user would before going on: with Escape, which leaves the
  // keyboard's focus as it was, or where the dialog has the keyboard, with its close button.
  async closeInterstitial() {
    if (await this.interstitialShows()) {
      if (await this.dialogOpen()) {
        const at = await this.pagePoint(580, 60);
        await this.page.mouse.click(at.x, at.y);
      } else {
        await this.page.keyboard.press('Escape');
      }
    }
  }

  // A replay key line: the key goes down on the page, and what it presses lands in the next frame.
  async key(name) {
    await this.closeInterstitial();
    const keys = { Tab: 'Tab', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
      Return: 'Enter', Space: 'Space' };
    if (name === 'Shift+Tab') {
      await this.page.keyboard.down('Shift');
      await this.page.keyboard.press('Tab');
      await this.page.keyboard.up('Shift');
    } else {
      await this.page.keyboard.press(keys[name]);
    }
    await this.frames(1);
  }

  async pressAt(x, y) {
    const at = await this.pagePoint(x, y);
    await this.page.mouse.click(at.x, at.y);
  }

  // A replay press: a real click at the canvas point, in the next frame.
  async press(x, y) {
    await this.closeInterstitial();
    await this.pressAt(x, y);
    await this.frames(1);
  }

  async dialogOpen() {
    return this.page.$eval('#ask', (dialog) => dialog.open);
  }

  // Types the number into the open dialog and confirms it with Enter; it reaches the next frame.
  async answer(number) {
    await this.page.waitForFunction(() => document.getElementById('ask').open, { polling: 10 });
    await this.page.focus('#ask input');
    await this.page.keyboard.down('Control');
    await this.page.keyboard.press('KeyA');
    await this.page.keyboard.up('Control');
    await this.page.keyboard.type(String(number));
    await this.page.keyboard.press('Enter');
    await this.frames(1);
  }

  async cancel() {
    await this.page.click('#ask button[value="cancel"]');
    await this.frames(1);
  }

  // Waits until the last frame is on the canvas (its images decoded).
  async painted() {
    await this.page.waitForFunction(() => window.corelyn.painter.shown === window.corelyn.painter.wanted,
      { polling: 10 });
  }

  // The canvas as the user sees it, with the dialog over it if one is open; a button pressed a
  // moment ago shows as the window's replay shows it, not pressed.
  async shot(file) {
    await this.painted();
    await this.page.evaluate(() => window.corelyn.painter.expirePressed(Infinity));
    const box = await this.canvasBox();
    // The clip lies in the viewport. Capturing beyond it lays the page out anew for the shot, and on
    // a busy machine such a shot now and then caught the canvas black.
    await this.page.screenshot({ path: file, clip: box, captureBeyondViewport: false });
  }

  // Where the last frame's items lie on the canvas, in its pixels: the images' boxes and the texts'.
  async itemBoxes() {
    await this.painted();
    return this.page.evaluate(() => {
      const painter = window.corelyn.painter;
      const boxes = { images: [], texts: [] };
      for (const item of painter.shown.items) {
        (item.id === undefined ? boxes.texts : boxes.images).push(painter.bounds(item));
      }
      return boxes;
    });
  }

  async saveFile() {
    const bytes = await this.page.evaluate((key) => localStorage.getItem(key), saveFileKey);
    return bytes === null ? null : Buffer.from(bytes, 'latin1');
  }

  // Plays a replay script's frames, presses, answers and clock lines; a shot line takes a shot.
  async play(script) {
    for (const line of scriptLines(script)) {
      const [verb, ...args] = line.split(' ');
      if (verb === 'wait') {
        await this.frames(Number(args[0]) - (this.launchUncounted ? 1 : 0));
        this.launchUncounted = false;
      } else if (verb === 'press') {
        await this.press(Number(args[0]), Number(args[1]));
      } else if (verb === 'answer') {
        await this.answer(Number(args[0]));
      } else if (verb === 'key') {
        await this.key(args[0]);
      } else if (verb === 'cancel') {
        await this.cancel();
      } else if (verb === 'clock') {
        await this.page.evaluate((ms) => window.__test.setClock(ms), clockMs(args.join(' ')));
      } else if (verb === 'seed' || verb === 'dump') {
        // The page's random choices are its own, and what a dump prints a test reads off the page.
      } else if (verb === 'shot') {
        await this.closeInterstitial();
        await this.shot(args[0]);
      } else {
        throw new Error(`the browser does not play "${line}"`);
      }
    }
  }
}

function scriptLines(script) {
  return script.split('\n').map((line) => line.trim()).filter((line) => line !== '' && !line.startsWith('#'));
}

// Opens the app in a new tab of browser, in a profile of its own unless options.context gives the
// one to share (its storage, its service worker). A script's clock lines before its first frame set
// the clock at launch; its first frame must be a wait, since the launch runs as the page starts.
async function openApp(browser, url, options = {}) {
  // A context of its own, so no other test's storage is in its way.
  const context = options.context ?? await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulateTimezone('UTC');
  await page.setViewport(options.viewport ?? viewport);
  if (options.userAgent) {
    await page.setUserAgent(options.userAgent);
  }
  const shim = {
    clockMs: options.clock ? clockMs(options.clock) : null,
    saveFile: options.saveFile?.toString('latin1'),
    saveFileKey,
    storage: options.storage,
  };
  if (options.realTime) {
    if (shim.saveFile !== undefined || shim.storage) {
      throw new Error('a real-time page takes no shim');
    }
  } else {
    await page.evaluateOnNewDocument(pageShim, shim);
  }
  if (options.beforeLoad) {
    await options.beforeLoad(page);
  }
  const app = new AppPage(page, options);
  app.context = context;
  app.close = () => (options.context ? page.close() : context.close());
  await page.goto(url);
  await app.booted();
  return app;
}

// The script's leading clock line, and the script without it.
function launchClock(script) {
  const lines = scriptLines(script);
  const clock = lines[0]?.startsWith('clock ') ? lines[0].slice(6) : undefined;
  const runsFrames = (line) => /^(wait|press|answer|cancel|key) /.test(line) || line === 'cancel';
  if (lines.find(runsFrames)?.startsWith('wait ') === false) {
    throw new Error('a script played in the browser starts with a wait');
  }
  return { clock, rest: clock ? lines.slice(1).join('\n') : lines.join('\n') };
}

// The native app's replay of a script in a scratch data directory: trace, errors, exit code and
// the save file it leaves.
function nativeReplay(script, saveFile, replay = [paths.nativeApp]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-native-'));
  try {
    const scriptFile = path.join(dir, 'script');
    fs.writeFileSync(scriptFile, script);
    const data = path.join(dir, 'data');
    fs.mkdirSync(data);
    if (saveFile) {
      fs.writeFileSync(path.join(data, 'savedata.ini'), saveFile);
    }
    const run = childProcess.spawnSync(replay[0], [...replay.slice(1), '--replay', scriptFile, '--data-dir', data],
      { maxBuffer: 1 << 28 });
    const saved = path.join(data, 'savedata.ini');
    return {
      status: run.status,
      trace: run.stdout,
      errors: run.stderr.toString(),
      saveFile: fs.existsSync(saved) ? fs.readFileSync(saved) : null,
      files: fs.readdirSync(data).sort(),
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The texts of the last frame in a native dump ("F text FONT ALIGN X Y COLOUR \"TEXT\"").
function dumpedTexts(trace, frame) {
  const texts = [];
  for (const line of trace.toString().split('\n')) {
    const match = /^(\d+) text \d+ \w+ -?\d+ -?\d+ \w+ (".*")$/.exec(line);
    if (match && Number(match[1]) === frame) {
      texts.push(JSON.parse(match[2]));
    }
  }
  return texts;
}

// Where two screenshots of the same size differ. Both are averaged over square cells, and a cell
// counts as differing when the second picture, moved by up to reachX pixels across and reachY
// down or up, never comes within `within` of the first in every channel. Cells in a masked box, or
// outside every box of `only` where that is given, are left out.
async function compareShots(browser, first, second, { masks = [], only = null, cell = 8, reachX = 0, reachY = 0,
  within = 32 } = {}) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, settings) => {
      const load = async (data) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
      };
      const [one, two] = await Promise.all([load(a), load(b)]);
      if (one.width !== two.width || one.height !== two.height) {
        return [{ x: 0, y: 0, by: 255, sizes: [[one.width, one.height], [two.width, two.height]] }];
      }
      const { width, height } = one;
      const size = settings.cell;
      const columns = Math.floor(width / size);
      const rows = Math.floor(height / size);
      // The picture's cell averages with its pixels moved by (dx, dy), edges repeated.
      const average = (picture, dx, dy) => {
        const out = new Float32Array(columns * rows * 3);
        for (let y = 0; y < rows * size; ++y) {
          const sy = Math.min(height - 1, Math.max(0, y + dy));
          for (let x = 0; x < columns * size; ++x) {
            const sx = Math.min(width - 1, Math.max(0, x + dx));
            const from = (sy * width + sx) * 4;
            const to = (Math.floor(y / size) * columns + Math.floor(x / size)) * 3;
            for (let c = 0; c < 3; ++c) {
              out[to + c] += picture.data[from + c];
            }
          }
        }
        return out.map((v) => v / (size * size));
      };
      const p = average(one, 0, 0);
      const best = new Float32Array(columns * rows).fill(255);
      for (let dy = -settings.reachY; dy <= settings.reachY; ++dy) {
        for (let dx = -settings.reachX; dx <= settings.reachX; ++dx) {
          const q = average(two, dx, dy);
          for (let i = 0; i < best.length; ++i) {
            const k = i * 3;
            best[i] = Math.min(best[i], Math.max(Math.abs(p[k] - q[k]), Math.abs(p[k + 1] - q[k + 1]),
              Math.abs(p[k + 2] - q[k + 2])));
          }
        }
      }
      const touches = (cx, cy, m) => (cx + 1) * size > m.x && cx * size < m.x + m.w &&
        (cy + 1) * size > m.y && cy * size < m.y + m.h;
      const inside = (cx, cy, m) => cx * size >= m.x && (cx + 1) * size <= m.x + m.w &&
        cy * size >= m.y && (cy + 1) * size <= m.y + m.h;
      const differing = [];
      for (let cy = 0; cy < rows; ++cy) {
        for (let cx = 0; cx < columns; ++cx) {
          const by = best[cy * columns + cx];
          if (by > settings.within && !settings.masks.some((m) => touches(cx, cy, m)) &&
              (!settings.only || settings.only.some((m) => inside(cx, cy, m)))) {
            differing.push({ x: cx * size, y: cy * size, by: Math.round(by) });
          }
        }
      }
      return differing;
    }, fs.readFileSync(first).toString('base64'), fs.readFileSync(second).toString('base64'),
    { masks, only, cell, reachX, reachY, within });
  } finally {
    await page.close();
  }
}

module.exports = {
  paths, saveFileKey, reminderKey, framePeriodMs, stripHeight, viewport, serve, launch, openApp, launchClock,
  nativeReplay, dumpedTexts, compareShots, scriptLines, clockMs,
};
