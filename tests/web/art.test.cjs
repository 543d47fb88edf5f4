// The pictures the page draws from drawing steps, held to the PNGs rendered from the same SVGs:
// every picture at 1x, 2x and 3x in headless Chromium, and the steps' maker refusing what it
// cannot draw rather than drawing it wrong.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const h = require('./harness.cjs');

const artDir = path.join(h.paths.source, 'assets', 'images');
const maker = path.join(h.paths.source, 'src', 'platform', 'web', 'tools', 'vector_art.py');
const siteSource = path.join(h.paths.source, 'src', 'platform', 'web', 'site');

// The maker's steps for each SVG, by stem; or its exit status and what it said.
function makeSteps(files) {
  const run = childProcess.spawnSync('/usr/bin/python3', [maker, ...files], { encoding: 'utf8' });
  const steps = new Map();
  for (const line of run.stdout.split('\n').filter(Boolean)) {
    const at = line.indexOf(' ');
    steps.set(line.slice(0, at).replace(/\.svg$/, ''), JSON.parse(line.slice(at + 1)));
  }
  return { status: run.status, said: run.stderr, steps };
}

let server;
let browser;
before(async () => {
  server = await h.serve({ '/': h.paths.site, '/source/': siteSource });
  browser = await h.launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

describe('pictures drawn from steps', () => {
  test('look like the PNGs of the same SVGs at 1x, 2x and 3x', async () => {
    const svgs = fs.readdirSync(artDir).filter((name) => name.endsWith('.svg')).sort();
    const { status, said, steps } = makeSteps(svgs.map((name) => path.join(artDir, name)));
    assert.equal(status, 0, said);
    // The app's page, for its faces: the pictures' words are drawn in them.
    const app = await h.openApp(browser, `${server.url}/`);
    const unlike = await app.page.evaluate(async (all) => {
      const { drawArt } = await import('/source/vector_art.js');
      const background = [0xf4, 0xf2, 0xee];
      // The picture over the app's background, averaged over cells of 4 x 4 pixels with its
      // pixels moved by (dx, dy), edges repeated.
      const cells = (pixels, width, height, dx, dy) => {
        const columns = Math.floor(width / 4);
        const rows = Math.floor(height / 4);
        const out = new Float32Array(columns * rows * 3);
        for (let y = 0; y < rows * 4; ++y) {
          const sy = Math.min(height - 1, Math.max(0, y + dy));
          for (let x = 0; x < columns * 4; ++x) {
            const from = (sy * width + Math.min(width - 1, Math.max(0, x + dx))) * 4;
            const to = (Math.floor(y / 4) * columns + Math.floor(x / 4)) * 3;
            const alpha = pixels[from + 3] / 255;
            for (let c = 0; c < 3; ++c) {
              out[to + c] += (pixels[from + c] * alpha + background[c] * (1 - alpha)) / 16;
            }
          }
        }
        return out;
      };
      const context = (width, height) => {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        return canvas.getContext('2d', { willReadFrequently: true });
      };
      const unlike = [];
      for (const [stem, art] of all) {
        for (const scale of [1, 2, 3]) {
          const width = Math.round(art.width * scale);
          const height = Math.round(art.height * scale);
          const drawn = context(width, height);
          drawArt(drawn, art, 0, 0, width, height);
          const file = new Image();
          file.src = `images/${stem}@${scale}x.png`;
          await file.decode();
          const rendered = context(width, height);
          rendered.drawImage(file, 0, 0);
          const want = cells(rendered.getImageData(0, 0, width, height).data, width, height, 0, 0);
          // As the screens are held to the window's: a cell may match a pixel away.
          const best = new Float32Array(want.length / 3).fill(255);
          for (let dy = -1; dy <= 1; ++dy) {
            for (let dx = -1; dx <= 1; ++dx) {
              const got = cells(drawn.getImageData(0, 0, width, height).data, width, height, dx, dy);
              for (let i = 0; i < best.length; ++i) {
                const k = i * 3;
                best[i] = Math.min(best[i], Math.max(Math.abs(want[k] - got[k]), Math.abs(want[k + 1] - got[k + 1]),
                  Math.abs(want[k + 2] - got[k + 2])));
              }
            }
          }
          // Edges and words may differ a little anywhere, a shade (a gradient's) only a little overall.
          const worst = Math.max(...best);
          const overall = best.reduce((sum, by) => sum + by, 0) / best.length;
          if (worst > 32 || overall > 4) {
            unlike.push(`${stem} at ${scale}x differs by ${Math.round(worst)}, ${overall.toFixed(1)} on average`);
          }
        }
      }
      return unlike;
    }, [...steps]);
    assert.deepEqual(unlike, []);
    await app.close();
  });
});

describe('the steps\' maker', () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-art-test-'));
  after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const svg = (inside) => `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">${inside}</svg>`;
  const refused = [
    ['an element it does not know', svg('<polygon points="0,0 10,0 5,5"/>')],
    ['an attribute it does not know', svg('<rect width="4" height="4" stroke-opacity="0.5"/>')],
    ['a slanted gradient stretched over a box', svg('<defs><linearGradient id="g" x2="1" y2="1"><stop offset="0" ' +
      'stop-color="#000000"/></linearGradient></defs><rect width="40" height="20" fill="url(#g)"/>')],
    ['an opacity over both fill and stroke', svg('<circle r="5" fill="#FFFFFF" stroke="#000000" opacity="0.5"/>')],
    ['a turned group', svg('<g transform="rotate(45)"><rect width="4" height="4"/></g>')],
    ['a view box other than the picture', '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" ' +
      'viewBox="0 0 20 10"><rect width="4" height="4"/></svg>'],
  ];
  for (const [what, text] of refused) {
    test(`stops the build on ${what}`, () => {
      const file = path.join(scratch, 'picture.svg');
      fs.writeFileSync(file, text);
      const { status, said } = makeSteps([file]);
      assert.notEqual(status, 0);
      assert.match(said, /^picture\.svg: cannot draw /);
    });
  }
});
