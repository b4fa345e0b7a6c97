// Plays the web build in Debian's chromium: a phone-sized touch page loads, starts a new game, opens
// the starter pack, stacks the villager on the berry bush by a touch drag, reloads and continues from
// IndexedDB; the dev server must have seen the login and signed reports. Then a desktop-sized page.
//   node browser_test.mjs --web DIR --devserver BIN --settings FILE [--out DIR] [--timeout SECONDS]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const VILLAGER = '10050111505102';
const BERRY_BUSH = '43010000000003';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const webDir = option('--web');
const devserver = option('--devserver');
const outDir = option('--out', fs.mkdtempSync(path.join(os.tmpdir(), 'fogbound-web-')));
const timeoutS = Number(option('--timeout', '240'));
if (!webDir || !devserver) {
  console.error('usage: node browser_test.mjs --web DIR --devserver BIN --settings FILE [--out DIR] [--timeout SECONDS]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fogbound-browser-'));
const eventsFile = path.join(work, 'events.jsonl');
const settingsFile = option('--settings');
if (!settingsFile) {
  console.error('browser test: --settings FILE (the settings packed into the web build) is needed');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let server, browser;
const results = {};

function fail(message) {
  throw new Error(message);
}
async function until(what, fn, ms = 20000, every = 100) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) fail('timed out waiting for ' + what);
    await sleep(every);
  }
}

// The page talks to the origins packed into it, so the dev server listens on that port.
async function startServer() {
  const settings = JSON.parse(fs.readFileSync(settingsFile, 'utf8'));
  const port = new URL(settings.game_server_origin).port || '80';
  const args = ['--web', webDir, '--port', port, '--events', eventsFile, '--settings', settingsFile];
  server = spawn(devserver, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  server.stdout.on('data', (d) => { out += d; });
  let exited = null;
  server.on('exit', (code) => { exited = code; });
  await until('the dev server to listen', () => {
    if (exited !== null) fail(`the dev server exited (${exited}); is port ${port} taken?`);
    return /^port (\d+)$/m.test(out);
  }, 10000);
  // A fixed game: the starter pack deals its cards to the same places every run.
  return `http://127.0.0.1:${port}/?seed=${option('--seed', '3')}`;
}

async function openPage(url, device) {
  const page = await browser.newPage();
  await page.setViewport(device);
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') console.log('  page:', m.text()); });
  page.on('pageerror', (e) => console.log('  page error:', e.message));
  const logins = [];
  page.on('response', (r) => {
    if (/\/game(_dev)?\?/.test(r.url()) && r.url().includes('login')) logins.push(r.status());
  });
  page.logins = logins;
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await waitStarted(page);
  results[`load_ms_${device.width}x${device.height}`] = Date.now() - t0;
  return page;
}

async function waitStarted(page) {
  await page.waitForFunction(
    () => (window.fogbound && window.fogbound.firstFrameMs !== null) || !document.getElementById('fatal').hidden,
    { timeout: 90000 });
  const fatal = await page.evaluate(() => document.getElementById('fatal').hidden ? null : document.getElementById('fatal-text').textContent);
  if (fatal) fail('the page shows an error: ' + fatal);
}

const dump = (page) => page.evaluate(() => window.fogbound.dump());
const control = (page, name) => page.evaluate((n) => window.fogbound.control(n), name);
const toScreen = (page, c, up = 0) => page.evaluate((x, y, z) => window.fogbound.toScreen(x, y, z), c.x, c.y + up, c.z);
const card = (d, id) => d.cards.find((c) => c.id === id);

// Two touch points at once, which the page's touchscreen helper cannot send.
async function pinch(page, cx, cy, fromHalf, toHalf) {
  const cdp = page.cdp || (page.cdp = await page.createCDPSession());
  const points = (h) => [{ x: cx - h, y: cy, id: 1 }, { x: cx + h, y: cy, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(fromHalf) });
  for (let i = 1; i <= 12; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(fromHalf + ((toHalf - fromHalf) * i) / 12) });
    await sleep(30);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function tapControl(page, name) {
  const at = await until(`control ${name}`, () => control(page, name), 10000);
  await page.touchscreen.tap(at[0], at[1]);
}

async function run() {
  const url = await startServer();
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: path.join(work, 'profile'),
    // WebGL from the software rasteriser: the test machine has no GPU.
    args: [...(root ? ['--no-sandbox'] : []), '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist'],
  });

  // A phone: 412 x 915 CSS pixels at 2.625 device pixels each, touch only.
  const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  let page = await openPage(url, phone);
  results.first_frame_ms = await page.evaluate(() => window.fogbound.firstFrameMs);
  let d = await dump(page);
  if (d.scene !== 'Main') fail('the first scene is ' + d.scene);
  if (!(await control(page, 'Start_New_Game'))) fail('the title screen shows no Start control');
  await sleep(500);
  await page.screenshot({ path: path.join(outDir, 'phone-title.png') });

  await tapControl(page, 'Start_New_Game');
  await until('the game scene', async () => (await dump(page)).scene === 'Game', 20000);
  await sleep(1500);

  // The starter pack gives a card per tap; the day starts once it is empty.
  for (let taps = 0; taps < 20; taps++) {
    d = await dump(page);
    const pack = await page.evaluate(() => window.fogbound.firstPack());
    if (!pack) {
      if (card(d, VILLAGER) && card(d, BERRY_BUSH)) break;
      await sleep(300);
      continue;
    }
    const at = await toScreen(page, { x: pack[0], y: pack[1], z: pack[2] });
    await page.touchscreen.tap(at[0], at[1]);
    await sleep(400);
  }
  d = await until('the villager and the berry bush', async () => {
    const x = await dump(page);
    return card(x, VILLAGER) && card(x, BERRY_BUSH) ? x : null;
  }, 10000);
  await sleep(1500);  // cards fly out of the pack; let them settle
  d = await dump(page);

  // A narrow screen may show only part of the board's width: one finger on empty board pans it until
  // both cards are in view.
  const phoneSize = { w: 412, h: 915 };
  for (let pans = 0; pans < 8; pans++) {
    const v0 = card(d, VILLAGER), b0 = card(d, BERRY_BUSH);
    const a = await toScreen(page, v0, 0.6), c = await toScreen(page, b0, 0.2);
    const inView = (p) => p[0] > 40 && p[0] < phoneSize.w - 40 && p[1] > 120 && p[1] < phoneSize.h - 120;
    if (process.env.FOGBOUND_TEST_VERBOSE) console.log('  pan', JSON.stringify({ a, c }));
    if (inView(a) && inView(c)) break;
    const atWidest = d.camera.size >= d.camera.widest - 1e-3;
    if (!atWidest && Math.abs(a[0] - c[0]) > phoneSize.w - 120) {
      // An upright screen starts closer in than the widest zoom; two fingers closing bring both cards
      // within one view.
      await pinch(page, phoneSize.w / 2, 560, 160, 90);
      await sleep(400);
      d = await dump(page);
      continue;
    }
    if (pans === 0 && atWidest) {
      // The board's whole height is in view at the widest zoom, so a narrow screen pans only once two
      // fingers spreading have zoomed in.
      await pinch(page, phoneSize.w / 2, 560, 30, 160);
      await sleep(400);
      d = await dump(page);
      continue;
    }
    const mid = [(a[0] + c[0]) / 2, (a[1] + c[1]) / 2];
    const clamp = (x) => Math.max(-150, Math.min(150, x));
    const dx = clamp(phoneSize.w / 2 - mid[0]), dy = clamp(phoneSize.h / 2 - mid[1]);
    const start = [phoneSize.w / 2 - dx / 2, 560 - dy / 2];
    await page.touchscreen.touchStart(start[0], start[1]);
    for (let i = 1; i <= 10; i++) {
      await page.touchscreen.touchMove(start[0] + (dx * i) / 10, start[1] + (dy * i) / 10);
      await sleep(30);
    }
    await page.touchscreen.touchEnd();
    await sleep(400);
    d = await dump(page);
  }

  // Touch drag by the villager's title strip onto the bush.
  const v = card(d, VILLAGER), b = card(d, BERRY_BUSH);
  const from = await toScreen(page, v, 0.6), to = await toScreen(page, b, 0.2);
  const onScreen = (p) => p[0] > 0 && p[0] < phoneSize.w && p[1] > 0 && p[1] < phoneSize.h;
  if (!onScreen(from) || !onScreen(to)) {
    await page.screenshot({ path: path.join(outDir, 'phone-failed-view.png') });
    fail('the villager and the berry bush are not both on screen: ' + JSON.stringify({ from, to }));
  }
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= 20; i++) {
    await page.touchscreen.touchMove(from[0] + ((to[0] - from[0]) * i) / 20, from[1] + ((to[1] - from[1]) * i) / 20);
    await sleep(30);
  }
  await sleep(200);
  await page.touchscreen.touchEnd();
  const stacked = await until('the villager on the berry bush', async () => {
    const x = await dump(page);
    const vi = x.cards.findIndex((c) => c.id === VILLAGER), bi = x.cards.findIndex((c) => c.id === BERRY_BUSH);
    return vi >= 0 && x.cards[vi].parent === bi ? x : null;
  }, 5000).catch(async (e) => {
    await page.screenshot({ path: path.join(outDir, 'phone-failed-drag.png') });
    console.log('  drag ' + JSON.stringify({ from, to, v, b }));
    throw e;
  });
  const bar1 = await until('a timer bar', async () => (card(await dump(page), BERRY_BUSH) || {}).bar, 5000).catch(async (e) => {
    await page.screenshot({ path: path.join(outDir, 'phone-failed-bar.png') });
    console.log('  cards ' + JSON.stringify((await dump(page)).cards));
    throw e;
  });
  await sleep(1000);
  const bar2 = card(await dump(page), BERRY_BUSH).bar;
  // The bar counts its load time down while a recipe runs.
  if (!(bar2 && bar2.running && bar2.current_time < bar1.current_time)) fail(`the bush's timer does not run: ${JSON.stringify([bar1, bar2])}`);
  results.timer = [bar1.current_time, bar2.current_time];
  await page.screenshot({ path: path.join(outDir, 'phone-stacked.png') });
  void stacked;

  // Going to the background writes the data folder back at once.
  const syncsBefore = await page.evaluate(() => window.fogbound.syncs);
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
    delete document.visibilityState;
  });
  await until('a write-back on going to the background', async () => (await page.evaluate(() => window.fogbound.syncs)) > syncsBefore, 400, 10);

  // The game saves every few seconds; reload right after a save has gone back to IndexedDB.
  if (!(await page.evaluate(() => window.fogbound.storagePersistent))) fail('the page has no persistent storage');
  const syncs = await page.evaluate(() => window.fogbound.syncs);
  await until('a save written back to IndexedDB', async () => (await page.evaluate(() => window.fogbound.syncs)) > syncs + 1, 15000, 20);
  const before = await dump(page);
  if (page.logins.length === 0 || !page.logins.every((s) => s === 200)) fail('no accepted login: ' + JSON.stringify(page.logins));
  await page.reload({ waitUntil: 'load' });
  await waitStarted(page);
  // Turning the phone: the canvas and the game's window follow the new viewport.
  const canvasSize = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const cssSize = () => page.evaluate(() => [document.getElementById('canvas').style.width, document.getElementById('canvas').style.height, devicePixelRatio, innerWidth, innerHeight]);
  const upright = await control(page, 'Continue_Game');
  const pixels = (w, h) => `${Math.round(w * phone.deviceScaleFactor)},${Math.round(h * phone.deviceScaleFactor)}`;
  if ((await canvasSize()).join() !== pixels(phone.width, phone.height))
    fail(`the canvas does not have the device's pixels: ${await canvasSize()} (css ${await cssSize()})`);
  await page.setViewport({ ...phone, width: phone.height, height: phone.width });
  await until('the canvas to turn', async () => (await canvasSize()).join() === pixels(phone.height, phone.width), 5000);
  const turned = await until('the title laid out again', async () => {
    const at = await control(page, 'Continue_Game');
    return at && at[1] < phone.width && at[0] !== upright[0] ? at : null;
  }, 5000);
  await page.screenshot({ path: path.join(outDir, 'phone-landscape-title.png') });
  await page.setViewport(phone);
  await until('the canvas to turn back', async () => (await canvasSize()).join() === pixels(phone.width, phone.height), 5000);
  results.continue_at = { upright, turned };

  await tapControl(page, 'Continue_Game');
  const after = await until('the restored board', async () => {
    const x = await dump(page);
    return x.scene === 'Game' && x.cards.length > 0 ? x : null;
  }, 20000);
  const ids = (x) => x.cards.map((c) => c.id).sort().join(',');
  if (ids(after) !== ids(before)) fail(`restored cards differ:\n  before ${ids(before)}\n  after  ${ids(after)}`);
  const vi = after.cards.findIndex((c) => c.id === VILLAGER), bi = after.cards.findIndex((c) => c.id === BERRY_BUSH);
  if (after.cards[vi].parent !== bi) fail('the restored villager is not on the berry bush');
  await sleep(800);
  await page.screenshot({ path: path.join(outDir, 'phone-continued.png') });
  await page.close();

  // A desktop window with a mouse, same storage: Continue is offered there too.
  page = await openPage(url, { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false });
  await sleep(500);
  await page.screenshot({ path: path.join(outDir, 'desktop-title.png') });
  const at = await until('control Continue_Game', () => control(page, 'Continue_Game'), 10000);
  await page.mouse.click(at[0], at[1]);
  await until('the game scene', async () => (await dump(page)).scene === 'Game', 20000);
  await sleep(1500);
  await page.screenshot({ path: path.join(outDir, 'desktop-game.png') });
  // Saves in a row while the page writes the folder back (after the phone's restore check, whose board
  // they would move past its last save): a write-back waits for the save being written, so none fails on a
  // temporary file renamed away under it, and IndexedDB ends up with the last save.
  const errorsBefore = await page.evaluate(() => window.fogbound.syncErrors);
  const waitsBefore = await page.evaluate(() => window.fogbound.storageWaits());
  for (let i = 0; i < 150; i++) {
    if (!(await page.evaluate(() => window.fogbound.saveNow()))) fail('the game scene took no save');
    await sleep(10);
  }
  const stored = () => page.evaluate(async () => {
    const local = Module.FS.readFile('/data/my.xml', { encoding: 'utf8' });
    const db = await new Promise((ok, no) => { const r = indexedDB.open('/data'); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
    const entry = await new Promise((ok, no) => {
      const r = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/data/my.xml');
      r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error);
    });
    db.close();
    return entry && entry.contents ? new TextDecoder().decode(entry.contents) === local : false;
  });
  await until('the last save in IndexedDB', stored, 10000, 100);
  const storm = {
    errors: (await page.evaluate(() => window.fogbound.syncErrors)) - errorsBefore,
    waits: (await page.evaluate(() => window.fogbound.storageWaits())) - waitsBefore,
  };
  results.saves_in_a_row = storm;
  if (storm.errors > 0) fail(`${storm.errors} write-backs to IndexedDB failed while the game saved`);
  if (storm.waits < 1) fail('no write-back waited for a save: the saves and write-backs never met');

  await page.close();

  // What a player sees when the browser cannot give the game what it needs.
  const troubles = [
    { name: 'no WebAssembly', before: () => { delete window.WebAssembly; }, fatal: /cannot run WebAssembly/ },
    { name: 'data download fails', block: /fogbound\.data$/, fatal: /Downloading or starting the game failed|Downloading the game failed/ },
    {
      name: 'storage refused',
      before: () => { Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } }); },
      notice: /runs without saving/,
    },
  ];
  for (const t of troubles) {
    const p = await browser.newPage();
    await p.setViewport(phone);
    if (t.before) await p.evaluateOnNewDocument(t.before);
    if (t.block) {
      await p.setRequestInterception(true);
      p.on('request', (r) => (t.block.test(r.url()) ? r.abort() : r.continue()));
    }
    await p.goto(url);
    await p.waitForFunction(() => (window.fogbound && window.fogbound.firstFrameMs !== null) || !document.getElementById('fatal').hidden,
      { timeout: 60000 });
    const seen = await p.evaluate(() => ({
      fatal: document.getElementById('fatal').hidden ? null : document.getElementById('fatal-text').textContent,
      notice: document.getElementById('notice').hidden ? null : document.getElementById('notice').textContent,
      started: window.fogbound.firstFrameMs !== null,
    }));
    if (t.fatal && !(seen.fatal && t.fatal.test(seen.fatal))) fail(`${t.name}: no clear message: ${JSON.stringify(seen)}`);
    if (t.notice && !(seen.started && seen.notice && t.notice.test(seen.notice)))
      fail(`${t.name}: the game should run and say it does not save: ${JSON.stringify(seen)}`);
    await p.screenshot({ path: path.join(outDir, 'trouble-' + t.name.replace(/ /g, '-') + '.png') });
    await p.close();
  }

  // Reports are recorded only when their signature checks out.
  const events = fs.existsSync(eventsFile) ? fs.readFileSync(eventsFile, 'utf8').trim().split('\n').filter(Boolean) : [];
  if (events.length === 0) fail('the dev server recorded no signed report');
  results.signed_reports = events.length;
  results.logins = page.logins.length;
}

const timer = setTimeout(() => { console.error(`browser test: over ${timeoutS} s`); cleanup(1); }, timeoutS * 1000);
function cleanup(code) {
  clearTimeout(timer);
  if (server) server.kill('SIGTERM');
  const done = browser ? browser.close().catch(() => {}) : Promise.resolve();
  done.finally(() => { fs.rmSync(work, { recursive: true, force: true }); process.exit(code); });
}
run().then(() => {
  console.log('browser test: passed ' + JSON.stringify(results));
  console.log('screenshots in ' + outDir);
  cleanup(0);
}, (e) => {
  console.error('browser test: FAILED: ' + e.message);
  cleanup(1);
});
