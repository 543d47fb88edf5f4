// The site as a phone app in headless Chromium: installed by its service worker and opened with
// the server gone, a new build taking over, the share sheet, the screen kept awake, reminders,
// backups moved between the browser and the desktop app, a touch's gesture and the pressed look.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { after, before, describe, test } = require('node:test');

const h = require('./harness.cjs');

const screensDir = path.join(h.paths.source, 'docs', 'screens');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-phone-test-'));
// Where the phone's screenshots go: docs/web/ when they are being remade.
const shotDir = process.env.CORELYN_WEB_SHOTS ?? scratch;

let server;
let browser;
let browserSession;
before(async () => {
  server = await h.serve({ '/': h.paths.site });
  browser = await h.launch();
  browserSession = await browser.target().createCDPSession();
});
after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

function open(options) {
  return h.openApp(browser, `${server.url}/`, options);
}

function screenScript(name) {
  const file = fs.readdirSync(screensDir).find((f) => f.endsWith(`_${name}.script`));
  const script = fs.readFileSync(path.join(screensDir, file), 'utf8');
  const data = /^# data: (.*)$/m.exec(script)?.[1];
  return { script, saveFile: data ? fs.readFileSync(path.join(screensDir, data)) : undefined };
}

// The day trained to its set screen: the menu, the fitness test answered, the overview's start.
const toSetScreen = 'wait 16\npress 320 570\nwait 2\nanswer 25\nwait 2\npress 320 750\nwait 16';
// From there to the history: three sets and two rests skipped, the feedback, the day's result.
const restOfDay = 'press 320 850\nwait 16\npress 320 850\nwait 16\npress 320 850\nwait 16\npress 320 850\n' +
  'wait 16\npress 320 850\nwait 16\npress 320 750\nwait 16\npress 320 850\nwait 2';

async function until(page, predicate, arg) {
  await page.waitForFunction(predicate, { polling: 20, timeout: 20000 }, arg);
}

async function grant(app, permissions) {
  await browserSession.send('Browser.grantPermissions', {
    origin: new URL(app.page.url()).origin, permissions, browserContextId: app.context.id,
  });
}

describe('installed', () => {
  test('the service worker keeps every file, and the app opens with its progress once the server is gone', async () => {
    // Under a path of its own, as on a static host's project page.
    const own = await h.serve({ '/some/where/': h.paths.site });
    const app = await h.openApp(browser, `${own.url}/some/where/`, { clock: '2026-12-23 09:30' });
    await app.play(`${toSetScreen}\n${restOfDay}`);
    const kept = await app.saveFile();
    assert.ok(kept.includes('Day=1'), kept.toString());
    await until(app.page, () => navigator.serviceWorker.controller !== null);

    const worker = fs.readFileSync(path.join(h.paths.site, 'service_worker.js'), 'utf8');
    const cacheName = /const cacheName = '([^']+)'/.exec(worker)[1];
    const files = JSON.parse(/const files = (\[[^\]]*\])/.exec(worker)[1]);
    const cached = await app.page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      return { names, urls: (await cache.keys()).map((request) => request.url) };
    });
    assert.deepEqual(cached.names, [cacheName]);
    assert.deepEqual(cached.urls.map((url) => url.slice(`${own.url}/some/where/`.length)).sort(), [...files].sort());
    // Every file of the build is in the list, and the list names nothing the build lacks.
    const built = fs.readdirSync(h.paths.site, { recursive: true })
      .filter((name) => fs.statSync(path.join(h.paths.site, name)).isFile() && name !== 'service_worker.js');
    assert.deepEqual(files.filter((name) => !built.includes(name)), []);
    const manifest = await app.page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.deepEqual(manifest.icons.map((icon) => [icon.sizes, icon.purpose]),
      [['192x192', 'any'], ['512x512', 'any'], ['192x192', 'maskable'], ['512x512', 'maskable']]);
    assert.ok(manifest.icons.every((icon) => files.includes(icon.src)));

    await own.close();
    await app.reload();
    assert.deepEqual(await app.saveFile(), kept);
    await app.play('wait 16\npress 320 780\nwait 2');
    assert.ok((await app.texts()).includes('Record'), 'the history opened');
    const failed = await app.page.evaluate(() => [...window.corelyn.painter.images.frames.values()]
      .filter((made) => made.failed).length);
    assert.equal(failed, 0, 'every image came from the cache');
    assert.deepEqual(app.errors, []);
    await app.close();
  });

  test('a new build takes over from the old one and drops its cache', async () => {
    const copy = path.join(scratch, 'site');
    fs.cpSync(h.paths.site, copy, { recursive: true });
    const own = await h.serve({ '/': copy });
    const app = await h.openApp(browser, `${own.url}/`, { clock: '2026-12-23 09:30' });
    await until(app.page, () => navigator.serviceWorker.controller !== null);
    const oldName = await app.page.evaluate(async () => (await caches.keys())[0]);

    // The next build: another page and, with it, another cache name.
    const page = path.join(copy, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>', '<meta name="build" content="next"><title>'));
    const workerFile = path.join(copy, 'service_worker.js');
    const newName = 'corelyn-next';
    fs.writeFileSync(workerFile, fs.readFileSync(workerFile, 'utf8').replace(oldName, newName));
    await app.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await until(app.page, async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]), newName);
    await app.reload();
    assert.equal(await app.page.$eval('meta[name="build"]', (meta) => meta.content), 'next');
    await app.close();
    await own.close();
  });

  test('the whole site weighs at most 500 kB as transferred', () => {
    const worker = fs.readFileSync(path.join(h.paths.site, 'service_worker.js'));
    const files = JSON.parse(/const files = (\[[^\]]*\])/.exec(worker.toString())[1]);
    const sent = (data) => Math.min(data.length, zlib.gzipSync(data, { level: 6 }).length);
    const total = files.reduce((sum, file) => sum + sent(fs.readFileSync(path.join(h.paths.site, file))), sent(worker));
    assert.ok(total <= 500000, `${total} bytes`);
  });
});

describe('the share sheet', () => {
  const { script, saveFile } = screenScript('level_done_screen');
  const { clock, rest } = h.launchClock(script);
  const nativeFields = () => {
    const feed = /^\d+ facebook feed (.*)$/m.exec(h.nativeReplay(`${script}\nwait 16\npress 320 750\nwait 2\n`, saveFile)
      .trace.toString())[1];
    const values = JSON.parse(`[${feed.replace(/" "/g, '", "')}]`);
    return Object.fromEntries(values.flatMap((value, i) => (i % 2 === 0 ? [[value, values[i + 1]]] : [])));
  };
  const outcomes = [
    { name: 'takes the post', answer: null, opensPage: false },
    { name: 'is cancelled', answer: 'AbortError', opensPage: false },
    { name: 'is refused', answer: 'NotAllowedError', opensPage: true },
  ];
  for (const { name, answer, opensPage } of outcomes) {
    test(`is offered the post's title, message and link where the browser has one, and ${name}`, async () => {
      const app = await open({
        clock, saveFile,
        beforeLoad: (page) => page.evaluateOnNewDocument((refusal) => {
          window.__shared = [];
          window.__opened = [];
          window.open = (...args) => window.__opened.push(args[0]);
          Navigator.prototype.canShare = () => true;
          Navigator.prototype.share = (post) => {
            window.__shared.push(post);
            return refusal ? Promise.reject(new DOMException('no', refusal)) : Promise.resolve();
          };
        }, answer),
      });
      await app.play(`${rest}\nwait 16\npress 320 750\nwait 2`);
      const fields = nativeFields();
      assert.deepEqual(await app.page.evaluate(() => window.__shared),
        [{ title: fields.name, text: fields.message, url: fields.link }]);
      const opened = await app.page.evaluate(() => window.__opened);
      assert.equal(opened.length, opensPage ? 1 : 0, JSON.stringify(opened));
      if (opensPage) {
        assert.equal(new URL(opened[0]).searchParams.get('u'), fields.link);
      }
      await app.close();
    });
  }
});

describe('the screen kept awake', () => {
  test('holds a wake lock on a training screen, lets it go while hidden and takes it again', async () => {
    const app = await open({ clock: '2026-12-23 09:30', beforeLoad: async (page) => {
      await browserSession.send('Browser.grantPermissions', {
        origin: server.url, permissions: ['wakeLockScreen'], browserContextId: page.browserContext().id,
      });
    } });
    await app.play(toSetScreen);
    assert.ok((await app.texts()).includes('Please Complete'), 'on the set screen');
    await until(app.page, () => window.corelyn.services.awake.lock?.released === false);

    const other = await app.context.newPage();
    await other.bringToFront();
    await until(app.page, () => document.visibilityState === 'hidden' && window.corelyn.services.awake.lock === null);
    await app.page.bringToFront();
    await until(app.page, () => window.corelyn.services.awake.lock?.released === false);
    assert.deepEqual(app.errors, []);
    await other.close();
    await app.close();
  });

  for (const { name, removed } of [{ name: 'refuses it', removed: false }, { name: 'has none', removed: true }]) {
    test(`does nothing where the browser ${name}`, async () => {
      const app = await open({ clock: '2026-12-23 09:30', beforeLoad: async (page) => {
        if (removed) {
          await page.evaluateOnNewDocument(() => {
            delete Navigator.prototype.wakeLock;
          });
        } else {
          await browserSession.send('Browser.setPermission', {
            permission: { name: 'screen-wake-lock' }, setting: 'denied', origin: server.url,
            browserContextId: page.browserContext().id,
          });
        }
      } });
      await app.play(toSetScreen);
      assert.equal(await app.page.evaluate(() => window.corelyn.services.awake.lock), null);
      assert.deepEqual(app.errors, []);
      await app.close();
    });
  }
});

// Counts what the page shows as a message, and what it shows as notifications.
async function watchReminders(app) {
  await app.page.evaluate(() => {
    const notice = window.corelyn.notice;
    const show = notice.show.bind(notice);
    window.__notices = [];
    notice.show = (title, body) => {
      window.__notices.push([title, body]);
      show(title, body);
    };
  });
}

async function kept(app) {
  return app.page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '[]'), h.reminderKey);
}

describe('reminders', () => {
  test('one that falls due while the page is open shows once, as a message where notifications are not allowed', async () => {
    const app = await open({ clock: '2026-12-23 09:30' });
    await app.play(`${toSetScreen}\n${restOfDay}`);
    const [scheduled] = await kept(app);
    assert.equal(scheduled.title, 'Time to Workout!');
    await watchReminders(app);

    await app.play('clock 2026-12-25 09:29\nwait 1');
    assert.deepEqual(await app.page.evaluate(() => window.__notices), [], 'not due yet');
    await app.play('clock 2026-12-25 09:31\nwait 1\nwait 60');
    assert.deepEqual(await app.page.evaluate(() => window.__notices), [[scheduled.title, scheduled.body]]);
    assert.equal(await app.page.evaluate(() => window.corelyn.notice.text()), `${scheduled.title} ${scheduled.body}`);
    // With no room below the links, the message lies over the foot of the canvas, inside it.
    const box = await app.canvasBox();
    const message = await app.page.$eval('#notice', (notice) => notice.getBoundingClientRect().toJSON());
    assert.ok(message.top >= box.y && message.bottom <= box.y + box.height, JSON.stringify(message));
    assert.deepEqual(await kept(app), []);

    await app.reload();
    await watchReminders(app);
    await app.play('wait 30');
    assert.deepEqual(await app.page.evaluate(() => window.__notices), [], 'shown once');
    await app.close();
  });

  test('one that falls due shows as a notification where the user allows them', async () => {
    const app = await open({ clock: '2026-12-23 09:30' });
    await grant(app, ['notifications']);
    await app.play(`${toSetScreen}\n${restOfDay}`);
    const [scheduled] = await kept(app);
    await watchReminders(app);
    await until(app.page, () => navigator.serviceWorker.controller !== null);
    await app.play('clock 2026-12-25 10:00\nwait 1');
    await until(app.page, async () => (await (await navigator.serviceWorker.ready).getNotifications()).length > 0);
    const shown = await app.page.evaluate(async () => (await (await navigator.serviceWorker.ready).getNotifications())
      .map((note) => [note.title, note.body]));
    assert.deepEqual(shown, [[scheduled.title, scheduled.body]]);
    assert.deepEqual(await app.page.evaluate(() => window.__notices), []);
    await app.close();
  });

  test('those that fell due while the app was closed show as it opens, the newest once', async () => {
    const first = await open({ clock: '2026-12-19 09:30' });
    await first.page.evaluate(() => {
      const services = window.corelyn.services;
      services.schedule('2026-12-21 09:30:00', 'Time to Workout!', 'Every sit-up counts.', 'daily_reward');
      services.schedule('2026-12-27 09:30:00', 'Time to Workout!', 'Make your core proud today.', 'daily_reward');
      services.schedule('2026-12-23 09:00:00', 'Time to Workout!', 'Your future self will thank you.', 'daily_reward');
    });
    const context = first.context;
    await first.page.close();

    const later = await h.openApp(browser, `${server.url}/`, { clock: '2026-12-23 09:30', context });
    assert.equal(await later.page.evaluate(() => window.corelyn.notice.text()),
      'Time to Workout! Your future self will thank you.');
    assert.deepEqual((await kept(later)).map((note) => note.body), ['Make your core proud today.']);
    await later.reload();
    assert.equal(await later.page.evaluate(() => window.corelyn.notice.text()), null, 'once');
    await context.close();
  });

  test('the press that answers the day asks to show them, and no press before it', async () => {
    const { script, saveFile } = screenScript('feedback_screen');
    const { clock, rest } = h.launchClock(script);
    const app = await open({ clock, saveFile, beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      window.__asked = 0;
      Object.defineProperty(Notification, 'permission', { get: () => 'default', configurable: true });
      Notification.requestPermission = () => {
        window.__asked += 1;
        return Promise.resolve('default');
      };
    }) });
    await app.play(rest);
    assert.ok((await app.texts()).some((text) => text.includes('personal trainer')), 'on the feedback screen');
    assert.equal(await app.page.evaluate(() => window.__asked), 0);
    await app.play('press 320 400\nwait 16');
    assert.equal(await app.page.evaluate(() => window.__asked), 0, 'a press on no button');
    await app.play('press 320 750\nwait 2');
    assert.equal(await app.page.evaluate(() => window.__asked), 1);
    await app.close();
  });
});

// The desktop app's store command on a data directory of its own, run where file names itself.
function desktop(args, { dir, input } = {}) {
  const run = childProcess.spawnSync(h.paths.nativeApp, args, { cwd: dir, input, maxBuffer: 1 << 26 });
  return { status: run.status, out: run.stdout, err: run.stderr.toString() };
}

// Clicks a backup link (or presses Enter on it) and takes the file the browser downloads.
async function download(app, which, { keyboard = false } = {}) {
  const dir = fs.mkdtempSync(path.join(scratch, 'download-'));
  const done = new Promise((resolve) => {
    const watch = (event) => {
      if (event.state === 'completed') {
        browserSession.off('Browser.downloadProgress', watch);
        resolve(event.guid);
      }
    };
    browserSession.on('Browser.downloadProgress', watch);
  });
  await browserSession.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName', downloadPath: dir, browserContextId: app.context.id, eventsEnabled: true,
  });
  const [suggested] = await Promise.all([
    new Promise((resolve, reject) => {
      browserSession.once('Browser.downloadWillBegin', (event) => resolve(event.suggestedFilename));
      setTimeout(() => reject(new Error(`${which} began no download`)), 10000);
    }),
    (async () => {
      const link = `#backups button[data-export="${which}"]`;
      if (keyboard) {
        await app.page.focus(link);
        await app.page.keyboard.press('Enter');
      } else {
        await app.page.click(link);
      }
    })(),
  ]);
  const guid = await Promise.race([done, new Promise((_, reject) => setTimeout(
    () => reject(new Error(`no download from ${which}`)), 10000))]);
  return { name: suggested, bytes: fs.readFileSync(path.join(dir, guid)) };
}

async function restore(app, file) {
  const [chooser] = await Promise.all([app.page.waitForFileChooser(), app.page.click('#backups button[data-restore]')]);
  await chooser.accept([file]);
}

describe('backups between the browser and the desktop', () => {
  test('a backup made by the desktop restores in the browser, and the browser\'s restores on the desktop', async () => {
    const desk = fs.mkdtempSync(path.join(scratch, 'desk-'));
    fs.mkdirSync(path.join(desk, 'data'));
    fs.copyFileSync(path.join(screensDir, 'history.ini'), path.join(desk, 'data', 'savedata.ini'));
    const made = desktop(['--data-dir', 'data', '--export', 'progress.json'], { dir: desk });
    assert.equal(made.status, 0, made.err);
    const wanted = fs.mkdtempSync(path.join(scratch, 'wanted-'));
    assert.equal(desktop(['--data-dir', wanted, '--import', path.join(desk, 'progress.json')]).status, 0);
    const restoredFile = fs.readFileSync(path.join(wanted, 'savedata.ini'));

    const app = await open({ clock: '2026-12-23 09:30', saveFile: Buffer.from('[save1]\nTotal=5\n') });
    await Promise.all([app.page.waitForNavigation(), restore(app, path.join(desk, 'progress.json'))]);
    await app.booted();
    assert.deepEqual(await app.saveFile(), restoredFile, 'the save file the desktop restores');
    assert.match(await app.page.evaluate(() => window.corelyn.notice.text()), /^Restored .*progress\.json/);
    // The app started again on it: the history shows what the desktop's does.
    await app.play('wait 16\npress 320 780\nwait 2');
    const native = h.nativeReplay('clock 2026-12-23 09:30\nwait 16\npress 320 780\nwait 2\ndump\n', restoredFile);
    const shown = await app.texts();
    assert.deepEqual(h.dumpedTexts(native.trace, 19).filter((text) => !shown.includes(text)), []);

    // And back: the browser's backup, table and chart are the desktop's, byte for byte.
    for (const [which, option, extension] of [['backup', '--export', 'json'], ['csv', '--export-csv', 'csv'],
      ['chart', '--export-chart', 'svg']]) {
      const got = await download(app, which);
      assert.match(got.name, new RegExp(`^dud-azevazo-(backup|history)-\\d{4}-\\d\\d-\\d\\d\\.${extension}$`));
      const expected = desktop(['--data-dir', wanted, option, '-']);
      assert.deepEqual(got.bytes, expected.out, which);
      if (which === 'backup') {
        const home = fs.mkdtempSync(path.join(scratch, 'home-'));
        const backupFile = path.join(home, got.name);
        fs.writeFileSync(backupFile, got.bytes);
        assert.equal(desktop(['--data-dir', home, '--import', backupFile]).status, 0);
        assert.deepEqual(fs.readFileSync(path.join(home, 'savedata.ini')), restoredFile);
      }
    }
    assert.deepEqual(app.errors, []);
    await app.close();
  });

  test('a backup the desktop refuses is refused with the desktop\'s message, and an export says what it left out', async () => {
    const dir = fs.mkdtempSync(path.join(scratch, 'refused-'));
    const bad = path.join(dir, 'progress.json');
    fs.writeFileSync(bad, '{\n  "format": "corelyn-backup",\n  "version": 1,\n  "progress": 140\n}\n');
    const refusal = desktop(['--data-dir', dir, '--import', 'progress.json'], { dir });
    assert.equal(refusal.status, 2);

    const saveFile = Buffer.from('[save1]\nTotal=30\n[Date]\n03=1/2/2026\n');
    const app = await open({ clock: '2026-12-23 09:30', saveFile });
    await restore(app, bad);
    await until(app.page, () => window.corelyn.notice.text() !== null);
    assert.equal(await app.page.evaluate(() => window.corelyn.notice.text()), refusal.err.trim());
    assert.deepEqual(await app.saveFile(), saveFile, 'unchanged');

    fs.writeFileSync(path.join(dir, 'savedata.ini'), saveFile);
    const exported = desktop(['--data-dir', dir, '--export-csv', '-']);
    // From the keyboard too: the focused link takes Enter, not the app.
    await download(app, 'csv', { keyboard: true });
    assert.equal(await app.page.evaluate(() => window.corelyn.notice.text()), exported.err.trim());
    await app.close();
  });
});

describe('touch and the pressed look', () => {
  test('a page a touch asks for opens as the finger lifts, when the browser lets it', async () => {
    const app = await open({
      clock: '2026-12-23 09:30',
      viewport: { ...h.viewport, hasTouch: true, isMobile: true },
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        window.__opened = [];
        window.open = (...args) => window.__opened.push(args[0]);
      }),
    });
    await app.play('wait 16');
    const at = await app.pagePoint(140, 850);  // more apps
    await app.page.touchscreen.touchStart(at.x, at.y);
    await app.frames(1);
    assert.deepEqual(await app.page.evaluate(() => window.__opened), [], 'not while the finger is down');
    await app.page.touchscreen.touchEnd();
    assert.equal((await app.page.evaluate(() => window.__opened)).length, 1);
    await app.close();
  });

  test('a pressed button shows darkened for a moment, over the screen it brought up', async () => {
    const app = await open({ clock: '2026-12-23 09:30' });
    await app.play('wait 16');
    await app.painted();
    // A point on the training button's teal face, in the canvas's pixels.
    const pixel = () => app.page.evaluate(() => [...document.getElementById('screen').getContext('2d')
      .getImageData(200, 585, 1, 1).data.slice(0, 3)]);
    const face = await pixel();
    await app.play('press 320 570\nwait 1');
    await app.painted();
    const pressed = await pixel();
    const shade = 0.2196;
    face.forEach((channel, i) => assert.ok(Math.abs(pressed[i] - (channel * (1 - shade) + 26 * shade)) <= 2,
      `pressed ${pressed} over ${face}`));
    // 120 ms later, four frames, the training room shows as it is.
    await app.play('wait 4');
    const after = await pixel();
    assert.notDeepEqual(after, pressed);
    await app.page.evaluate(() => window.corelyn.painter.paintWithin(window.corelyn.painter.shown, null));
    assert.deepEqual(await pixel(), after, 'the pressed look is gone');
    await app.close();
  });
});

describe('on a phone', () => {
  // A phone held upright: 390 x 844 CSS pixels at three device pixels each.
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

  test('shows the canvas across the screen, the backup links below it and a reminder below them', async () => {
    const app = await open({ clock: '2026-12-23 09:30', viewport: phone });
    await app.play('wait 16');
    const box = await app.canvasBox();
    assert.equal(box.width, 390);
    assert.equal(box.height, 585);
    assert.deepEqual(await app.page.$eval('#screen', (canvas) => [canvas.width, canvas.height]), [1170, 1755]);
    const links = await app.page.$$eval('#backups button', (buttons) => buttons.map((button) => {
      const b = button.getBoundingClientRect();
      return { text: button.textContent, left: b.left, right: b.right, top: b.top, bottom: b.bottom };
    }));
    assert.deepEqual(links.map((link) => link.text), ['Back up', 'Restore', 'History as CSV', 'History chart']);
    for (const link of links) {
      assert.ok(link.left >= 0 && link.right <= 390, `${link.text} fits across`);
      assert.ok(link.top >= box.y + box.height && link.bottom <= box.y + box.height + h.stripHeight,
        `${link.text} stands below the canvas`);
    }
    await app.painted();
    await app.page.screenshot({ path: path.join(shotDir, 'phone_main_menu.png') });

    await app.page.evaluate(() => {
      const services = window.corelyn.services;
      services.schedule('2026-12-23 09:30:00', 'Time to Workout!', 'Your future self will thank you.', 'daily_reward');
    });
    await app.play('wait 1');
    const message = await app.page.$eval('#notice', (notice) => {
      const b = notice.getBoundingClientRect();
      return { shown: !notice.hidden, left: b.left, right: b.right, top: b.top, bottom: b.bottom };
    });
    assert.ok(message.shown);
    // Upright there is room below the links, so the message covers none of the screen's buttons.
    assert.ok(message.left >= box.x && message.right <= box.x + box.width &&
      message.top >= box.y + box.height + h.stripHeight && message.bottom <= phone.height, JSON.stringify(message));
    await app.page.screenshot({ path: path.join(shotDir, 'phone_reminder.png') });
    // A tap takes it away.
    await app.page.tap('#notice');
    assert.equal(await app.page.evaluate(() => window.corelyn.notice.text()), null);

    await app.play(toSetScreen.split('\n').slice(1).join('\n'));
    await app.painted();
    await app.page.screenshot({ path: path.join(shotDir, 'phone_set_screen.png') });
    assert.deepEqual(app.errors, []);
    await app.close();
  });
});
