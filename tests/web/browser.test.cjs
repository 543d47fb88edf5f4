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
      await app.close();
    });
  }
});

// A first training day by presses, the fitness test answered by typing: the menu, the training
// room and its dialog, three sets with two rests, the feedback, the day's result, the history.
const firstDay = `clock 2026-12-23 09:30
wait 16
press 320 570
wait 2
answer 25
wait 2
press 320 750
wait 16
press 320 850
wait 16
press 320 850
wait 16
press 320 850
wait 16
press 320 850
wait 16
press 320 850
wait 16
press 320 750
wait 16
press 320 850
wait 2
`;
// The history again from the main menu.
const historyAgain = `clock 2026-12-23 09:30
wait 16
press 320 780
wait 2
`;

// The save file's values by section and key.
function saveFileValues(bytes) {
  const values = new Map();
  let section = '';
  for (const line of bytes.toString('latin1').split('\n')) {
    const header = /^\[(.*)\]$/.exec(line);
    if (header) {
      section = header[1];
    } else if (line.includes('=')) {
      values.set(`${section}/${line.slice(0, line.indexOf('='))}`, line.slice(line.indexOf('=') + 1));
    }
  }
  return values;
}

// The browser's save file holds what the native run's does; the next training day may differ in
// the fraction of a second, since a page's clock counts whole milliseconds.
function assertSameProgress(webBytes, nativeBytes) {
  const web = saveFileValues(webBytes);
  const native = saveFileValues(nativeBytes);
  assert.deepEqual([...web.keys()], [...native.keys()]);
  for (const [key, value] of native) {
    if (key === 'save1/Nextworkout') {
      assert.ok(Math.abs(Number(web.get(key)) - Number(value)) < 1 / 86400, `${web.get(key)} is not ${value}`);
    } else {
      assert.equal(web.get(key), value, key);
    }
  }
}

describe('a first training day', () => {
  test('is trained by presses and typing, shows in the history, and is kept over a reload', async () => {
    const { app, native } = await playBoth(firstDay, { saveFile: undefined });
    assert.deepEqual(await drawnLines(app), dumpedLines(native.trace));
    assert.ok((await app.texts()).includes('Record'));
    const kept = await app.saveFile();
    assertSameProgress(kept, native.saveFile);

    await app.reload();
    assert.deepEqual(await app.saveFile(), kept, 'a reload changes nothing');
    await app.play(historyAgain.split('\n').slice(1).join('\n'));
    const again = h.nativeReplay(`${historyAgain}dump\n`, native.saveFile);
    assert.deepEqual(await drawnLines(app), dumpedLines(again.trace));
    assert.deepEqual(app.errors, []);
    await app.close();
  });

  test('is trained with keys alone, the focus ring moving as in the window', async () => {
    const script = fs.readFileSync(path.join(h.paths.source, 'tests', 'replay', 'keyboard_day.script'), 'utf8');
    const { app, native } = await playBoth(script, { saveFile: undefined });
    assert.deepEqual(await drawnLines(app), dumpedLines(native.trace));
    assert.deepEqual(app.errors, []);
    await app.close();
  });

  for (const storage of ['refuse-writes', 'refuse']) {
    test(`goes on as usual where storage ${storage === 'refuse' ? 'is refused' : 'refuses writes'}`, async () => {
      const { app, native } = await playBoth(firstDay, { saveFile: undefined, storage });
      // The store keeps the day in memory, so the history shows it all the same.
      assert.deepEqual(await drawnLines(app), dumpedLines(native.trace));
      if (storage === 'refuse-writes') {
        assert.equal(await app.saveFile(), null);
      }
      assert.deepEqual(app.errors, []);
      await app.close();
    });
  }
});

// Records what the page opens instead of opening it, so no test reaches out of this machine.
async function spyOnPages(page) {
  await page.evaluateOnNewDocument(() => {
    window.__opened = [];
    window.open = (...args) => {
      window.__opened.push(args);
      return null;
    };
  });
}

async function opened(app) {
  return app.page.evaluate(() => window.__opened);
}

function nativeUrls(trace) {
  return [...trace.toString().matchAll(/^\d+ url (".*")$/gm)].map((match) => JSON.parse(match[1]));
}

describe('links', () => {
  const phones = [
    { name: 'an iPhone', ios: true, userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1', platform: 'iPhone', touch: 5 },
    { name: 'an iPad of old', ios: true, userAgent: 'Mozilla/5.0 (iPad; CPU OS 12_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/12.1 Mobile/15E148 Safari/604.1', platform: 'iPad', touch: 5 },
    { name: 'an iPad that reports a Mac', ios: true, userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15', platform: 'MacIntel', touch: 5 },
    { name: 'a Mac', ios: false, userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15', platform: 'MacIntel', touch: 0 },
    { name: 'an Android phone', ios: false, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36', platform: 'Linux armv8l', touch: 5 },
  ];
  for (const phone of phones) {
    test(`the menu's pages open in a new tab with the addresses for ${phone.name}`, async () => {
      const script = 'clock 2026-12-23 09:30\nwait 16\npress 140 850\nwait 2\npress 320 640\nwait 2\npress 500 850\nwait 2\n';
      const app = await open({
        clock: '2026-12-23 09:30',
        beforeLoad: async (page) => {
          await spyOnPages(page);
          const session = await page.createCDPSession();
          await session.send('Emulation.setUserAgentOverride', { userAgent: phone.userAgent, platform: phone.platform });
          await session.send('Emulation.setTouchEmulationEnabled', { enabled: phone.touch > 0, maxTouchPoints: phone.touch || 1 });
        },
      });
      await app.play(h.launchClock(script).rest);
      const native = h.nativeReplay(`${phone.ios ? 'platform ios\n' : ''}${script}`);
      const pages = await opened(app);
      assert.deepEqual(pages.map((args) => args[0]), nativeUrls(native.trace));
      assert.ok(pages.every((args) => args[1] === '_blank' && args[2] === 'noopener'), JSON.stringify(pages));
      await app.close();
    });
  }

  test('the banner opens the full version without the press reaching the screen', async () => {
    const app = await open({ clock: '2026-12-23 09:30', beforeLoad: spyOnPages });
    await app.play('wait 16\npress 320 50\nwait 2');
    const native = h.nativeReplay('clock 2026-12-23 09:30\nwait 19\ndump\n');
    assert.deepEqual(await drawnLines(app), dumpedLines(native.trace), 'the menu did not take the press');
    assert.deepEqual((await opened(app)).map((args) => args[0]), [nativeUrls(h.nativeReplay('wait 16\npress 320 640\n').trace)[0]]);
    await app.close();
  });

  test('a level done is shared through the social network\'s page with the post\'s link and message', async () => {
    const script = `${fs.readFileSync(path.join(screensDir, '09_level_done_screen.script'), 'utf8')}\nwait 16\npress 320 750\nwait 2\n`;
    const saveFile = fixture(script);
    const app = await open({ clock: h.launchClock(script).clock, saveFile, beforeLoad: spyOnPages });
    await app.play(h.launchClock(script).rest);
    const native = h.nativeReplay(script, saveFile);
    const feed = /^\d+ facebook feed (.*)$/m.exec(native.trace.toString())[1];
    const fields = Object.fromEntries(JSON.parse(`[${feed.replace(/" "/g, '", "')}]`)
      .reduce((pairs, value, i, all) => (i % 2 === 0 ? [...pairs, [value, all[i + 1]]] : pairs), []));
    const pages = await opened(app);
    assert.equal(pages.length, 1);
    const shared = new URL(pages[0][0]);
    assert.equal(`${shared.origin}${shared.pathname}`, 'https://www.facebook.com/sharer/sharer.php');
    assert.equal(shared.searchParams.get('u'), fields.link);
    assert.equal(shared.searchParams.get('quote'), fields.message);
    await app.close();
  });
});

describe('the fitness test dialog', () => {
  test('keeps the entry to a sign and six digits, needs a digit for OK, and answers in the next frame', async () => {
    const app = await open({ clock: '2026-12-23 09:30' });
    await app.play('wait 16\npress 320 570\nwait 2');
    const page = app.page;
    const entry = () => page.$eval('#ask input', (input) => ({
      value: input.value,
      selected: input.selectionStart === 0 && input.selectionEnd === input.value.length,
      ok: !document.querySelector('#ask button[value="ok"]').disabled,
    }));
    assert.deepEqual(await entry(), { value: '10', selected: true, ok: true }, 'the preset stands selected');

    const typed = [
      { keys: '7', value: '7', ok: true },
      { keys: 'a1b2c3d4e5f6g7', value: '123456', ok: true },
      { keys: '-', value: '-', ok: false },
      { keys: '-42', value: '-42', ok: true },
      { keys: 'x', value: '', ok: false },
    ];
    for (const { keys, value, ok } of typed) {
      await page.focus('#ask input');
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyA');
      await page.keyboard.up('Control');
      await page.keyboard.type(keys);
      const now = await entry();
      assert.deepEqual({ value: now.value, ok: now.ok }, { value, ok }, `typing ${keys}`);
    }
    await page.keyboard.press('Enter');
    assert.equal(await app.dialogOpen(), true, 'OK needs a digit');

    // Escape cancels: the training overview stays without a starting level, and asks again.
    await page.keyboard.press('Escape');
    assert.equal(await app.dialogOpen(), false);
    await app.play('wait 1\npress 320 850\nwait 16\npress 320 570\nwait 2');
    assert.equal(await app.dialogOpen(), true);
    await page.focus('#ask input');
    await page.keyboard.type('25');
    await page.click('#ask button[value="ok"]');
    await app.play('wait 1\nwait 2');
    const native = h.nativeReplay('clock 2026-12-23 09:30\nwait 16\npress 320 570\nwait 2\ncancel\npress 320 850\nwait 16\npress 320 570\nwait 2\nanswer 25\nwait 2\ndump\n');
    assert.equal(native.status, 0, native.errors);
    assert.deepEqual(await drawnLines(app), dumpedLines(native.trace));
    await app.close();
  });
});

describe('the frame loop', () => {
  test('runs the frames a hidden tab missed at once and paints only the last', async () => {
    const script = fs.readFileSync(path.join(screensDir, '06_rest_screen.script'), 'utf8');
    const app = await open({ clock: h.launchClock(script).clock, saveFile: fixture(script) });
    await app.play(h.launchClock(script).rest);
    await app.closeInterstitial();
    await app.painted();
    await app.page.evaluate(() => {
      const painter = window.corelyn.painter;
      const paint = painter.paint.bind(painter);
      window.__paints = 0;
      painter.paint = (frame) => {
        window.__paints += 1;
        paint(frame);
      };
    });
    // Thirty seconds away: the rest went on counting.
    await app.frames(900);
    await app.painted();
    assert.equal(await app.page.evaluate(() => window.__paints), 1, 'painted');
    const native = h.nativeReplay(`${script}\nwait 900\ndump\n`, fixture(script));
    assert.deepEqual(await drawnLines(app), dumpedLines(native.trace));
    await app.close();
  });

  test('keeps real time, the menu\'s icon turning', async () => {
    const app = await open({ realTime: true });
    const frames = () => app.page.evaluate(() => window.corelyn.loop.run);
    const icon = () => app.page.evaluate(() => window.corelyn.painter.shown.items.find((item) => item.id === 0).frame);
    const seen = new Set([await icon()]);
    const start = Date.now();
    while (seen.size < 3 && Date.now() - start < 20000) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      seen.add(await icon());
    }
    assert.ok(seen.size >= 3, `the icon showed only frames ${[...seen]} in ${await frames()} frames`);
    // Thirty frames a second since the start, but for the frames of an animation frame not yet come
    // (half a second of them, for a machine under load).
    const { run, due } = await app.page.evaluate(() => ({
      run: window.corelyn.loop.run,
      due: Math.floor(((performance.now() - window.corelyn.loop.origin) * 30) / 1000) + 1,
    }));
    assert.ok(run <= due && run >= due - 15, `${run} frames run where ${due} fell due`);
    await app.close();
  });

  test('escape closes the interstitial', async () => {
    const app = await open({ clock: '2026-12-23 09:30' });
    await app.play('wait 100');
    assert.equal(await app.interstitialShows(), true);
    await app.page.keyboard.press('Escape');
    assert.equal(await app.interstitialShows(), false);
    await app.close();
  });
});

describe('the canvas', () => {
  test('is letterboxed at the device\'s pixel ratio and takes presses only on itself', async () => {
    const app = await open({ clock: '2026-12-23 09:30',
      viewport: { width: 1000, height: 960 + h.stripHeight, deviceScaleFactor: 2 } });
    const size = await app.page.$eval('#screen', (canvas) => [canvas.width, canvas.height]);
    assert.deepEqual(size, [1280, 1920]);
    assert.deepEqual(await app.canvasBox(), { x: 180, y: 0, width: 640, height: 960 });
    // The backup links stand in the strip below it.
    const strip = await app.page.$eval('#backups', (links) => {
      const box = links.getBoundingClientRect();
      return { x: box.left, y: box.top, width: box.width, height: box.height };
    });
    assert.deepEqual(strip, { x: 180, y: 960, width: 640, height: h.stripHeight });
    // Arm the menu, then press beside the canvas at the training button's height: nothing.
    await app.play('wait 16');
    await app.page.mouse.click(90, 570);
    await app.frames(2);
    assert.equal(await app.dialogOpen(), false);
    assert.equal(await app.page.evaluate(() => window.corelyn.sound.context), null, 'no press, no sound');
    await app.play('press 320 570\nwait 2');
    assert.equal(await app.dialogOpen(), true, 'the training button took the press');
    assert.notEqual(await app.page.evaluate(() => window.corelyn.sound.context), null, 'the first press unlocks the sound');
    await app.close();
  });
});
