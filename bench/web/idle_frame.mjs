// Measures the web build in Debian's chromium on loopback: time to first frame of a fresh page, and the
// idle frame with 2,000 cards (the desktop benchmark's BM_IdleGameFrame) drawing nothing and drawing
// with WebGL. Medians of several runs.
//   node bench/web/idle_frame.mjs --web build/web --devserver BIN --settings FILE [--runs N]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

// puppeteer-core is installed once, for the browser test.
const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const opt = (n, d) => { const i = process.argv.indexOf(n); return i > 0 ? process.argv[i + 1] : d; };
const web = opt('--web'), devserver = opt('--devserver'), settingsFile = opt('--settings');
const runs = Number(opt('--runs', '5'));
if (!web || !devserver || !settingsFile) {
  console.error('usage: node idle_frame.mjs --web DIR --devserver BIN --settings FILE [--runs N]');
  process.exit(2);
}
const port = new URL(JSON.parse(fs.readFileSync(settingsFile, 'utf8')).game_server_origin).port;
const server = spawn(devserver, ['--web', web, '--port', port, '--settings', settingsFile], { stdio: ['ignore', 'pipe', 'inherit'] });
await new Promise((resolve) => server.stdout.on('data', (d) => { if (/^port /m.test(String(d))) resolve(); }));
const url = `http://127.0.0.1:${port}/?seed=3`;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const root = process.getuid && process.getuid() === 0;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fogbound-bench-'));
const result = { first_frame_ms: [], idle_2000_headless_ms: [], idle_2000_webgl_ms: [] };
try {
  for (let r = 0; r < runs; r++) {
    // A fresh profile per run: nothing cached, nothing stored.
    const browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
      userDataDir: path.join(work, 'profile' + r),
      args: [...(root ? ['--no-sandbox'] : []), '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url);
    await page.waitForFunction(() => window.fogbound && window.fogbound.firstFrameMs !== null, { timeout: 90000 });
    result.first_frame_ms.push(await page.evaluate(() => window.fogbound.firstFrameMs));
    const at = await page.evaluate(() => window.fogbound.control('Start_New_Game'));
    await page.mouse.click(at[0], at[1]);
    await page.waitForFunction(() => window.fogbound.dump().scene === 'Game', { timeout: 20000 });
    result.idle_2000_headless_ms.push(await page.evaluate(() => Module._fogbound_bench_idle_frame(2000, 300, 1)));
    const cards = await page.evaluate(() => window.fogbound.dump().cards.length);
    if (cards < 2000) throw new Error(`only ${cards} cards on the board`);
    // The second call adds no cards: the same 2,000 board, now drawn.
    result.idle_2000_webgl_ms.push(await page.evaluate(() => Module._fogbound_bench_idle_frame(0, 300, 0)));
    await browser.close();
  }
} finally {
  server.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
for (const [k, v] of Object.entries(result)) console.log(`${k}: median ${median(v).toFixed(2)} (runs ${v.map((x) => x.toFixed(2)).join(', ')})`);
